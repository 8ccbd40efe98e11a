# The tmux screen-test harness that every screen test links, its launcher, and its own test.
add_executable(tb_screen_launch ${CMAKE_CURRENT_LIST_DIR}/launch.cpp)
tb_set_options(tb_screen_launch)
set_target_properties(tb_screen_launch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_library(tb_screenharness STATIC ${CMAKE_CURRENT_LIST_DIR}/harness.cpp)
target_include_directories(tb_screenharness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tb_screenharness PUBLIC tb_testsupport tb_pc_palette)
target_compile_definitions(tb_screenharness PRIVATE
                           TB_SCREEN_LAUNCHER="$<TARGET_FILE:tb_screen_launch>")
add_dependencies(tb_screenharness tb_screen_launch)
tb_set_options(tb_screenharness)

tb_test(harness_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/harness_test.cpp DEPS tb_screenharness
        LABEL screen)
