# The process's own set-up: its signals and the cores it may run on.
tb_library(tb_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/signal_setup.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/cpu_count.cpp)
