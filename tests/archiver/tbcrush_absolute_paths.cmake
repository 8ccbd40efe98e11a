# tbcrush with absolute names: archives, base folders and file names that begin with "/".
tb_test(tbcrush_absolute_paths_program_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_absolute_paths_program_test.cpp
        DEPS tb_tbcrush_program_support LABEL program)
add_dependencies(tbcrush_absolute_paths_program_test tbcrush)
