# The process's own set-up and waits: its signals, the cores it may run on, and blocking waits
# for input that end on a signal.
tb_library(tb_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/signal_setup.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/cpu_count.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/input_wait.cpp)
