# The signal table: what each signal does to a program, and signals passed on to a child.
tb_test(signals_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/signals_test.cpp
        DEPS tb_shell tb_console tb_testsupport)
