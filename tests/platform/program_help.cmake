# --help and --version of the suite's programs, run as built.
tb_test(program_help_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_help_test.cpp
        DEPS tb_testsupport LABEL program)
target_compile_definitions(program_help_test PRIVATE "TB_SUITE_VERSION=\"${PROJECT_VERSION}\"")
add_dependencies(program_help_test tarnbox tbcrush tbimage tbclone tbpurge tbnotes)
# The command lines every program refuses before its first screen, and those it lets through.
tb_test(command_line_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
        DEPS tb_testsupport LABEL program)
add_dependencies(command_line_test tarnbox tbcrush tbimage tbclone tbpurge tbnotes)
