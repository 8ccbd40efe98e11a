tb_test(dosfs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosfs_test.cpp DEPS tb_dosfs tb_testsupport)

# The runner's test finds shell_probe beside itself, as the suite's programs find each other.
add_executable(shell_probe ${CMAKE_CURRENT_LIST_DIR}/shell_probe.cpp)
tb_set_options(shell_probe)
set_target_properties(shell_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
tb_test(shell_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
        DEPS tb_shell tb_console tb_testsupport)
add_dependencies(shell_test shell_probe)
tb_test(files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp DEPS tb_dosfs tb_testsupport)
