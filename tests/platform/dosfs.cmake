tb_test(dosfs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosfs_test.cpp DEPS tb_dosfs tb_testsupport)
