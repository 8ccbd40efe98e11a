# The panel demo (a test program, so it lives in build/tests beside the test binaries, not in
# build/bin among the suite's programs) and its screen test.
add_executable(tb_panel_demo ${CMAKE_CURRENT_LIST_DIR}/panel_demo.cpp)
target_link_libraries(tb_panel_demo PRIVATE tb_menu tb_panels tb_console tb_terminal)
tb_set_options(tb_panel_demo)
set_target_properties(tb_panel_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/panel_demo_test.cpp)
  tb_test(panel_demo_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel_demo_test.cpp DEPS tb_screenharness
          LABEL screen)
  add_dependencies(panel_demo_test tb_panel_demo)
endif()
