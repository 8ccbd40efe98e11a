# Tests of tbcrush: unit tests of its logic, and program tests of the built program in temporary
# folders (on the test diskettes).
tb_test(tbcrush_names_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_names_test.cpp
        DEPS tb_archiver)
tb_test(tbcrush_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_cli_test.cpp DEPS tb_archiver)
