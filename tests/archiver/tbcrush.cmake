# Tests of tbcrush: unit tests of its logic, and program tests of the built program in temporary
# folders (on the test diskettes).
tb_test(tbcrush_names_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_names_test.cpp
        DEPS tb_archiver)
tb_test(tbcrush_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_cli_test.cpp DEPS tb_archiver)
tb_test(tbcrush_fatal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_fatal_test.cpp
        DEPS tb_archiver tb_testsupport)

add_library(tb_tbcrush_program_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tbcrush_program_support.cpp)
target_link_libraries(tb_tbcrush_program_support PUBLIC tb_testsupport tb_engine)
tb_set_options(tb_tbcrush_program_support)
foreach(name tbcrush_command_program_test tbcrush_update_program_test
             tbcrush_extract_program_test tbcrush_interrupt_program_test
             tbcrush_safety_program_test tbcrush_keeping_program_test)
  tb_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
          DEPS tb_tbcrush_program_support LABEL program)
  add_dependencies(${name} tbcrush test_diskettes)
endforeach()
