# The file names the suite's programs share (no system calls at all).
tb_library(tb_suite_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/suite_names.cpp)
