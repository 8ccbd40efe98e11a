# The tmux screen-test harness that every screen test links, and its own test.
add_library(tb_screenharness STATIC ${CMAKE_CURRENT_LIST_DIR}/harness.cpp)
target_include_directories(tb_screenharness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tb_screenharness PUBLIC tb_testsupport)
tb_set_options(tb_screenharness)

tb_test(harness_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/harness_test.cpp DEPS tb_screenharness
        LABEL screen)
