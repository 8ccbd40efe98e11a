# Tests of TARNBOX: the answer checks, the flows over scripted keys, the program without a
# terminal.
tb_test(menu_validate_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/validate_test.cpp DEPS tb_menu)
tb_test(menu_flows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_flows_test.cpp
        DEPS tb_menu tb_testsupport)
tb_test(tarnbox_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnbox_program_test.cpp
        DEPS tb_testsupport LABEL program)
add_dependencies(tarnbox_program_test tarnbox)
