# The texts of tbcrush's numbered messages, through its error routine.
tb_test(tbcrush_messages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_messages_test.cpp
        DEPS tb_archiver tb_testsupport)
