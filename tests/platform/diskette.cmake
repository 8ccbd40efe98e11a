tb_test(diskette_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/diskette_test.cpp
        DEPS tb_diskette tb_testsupport)
