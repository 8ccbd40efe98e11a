# The process's own waits and limits: the cores it may run on, and blocking waits for input
# that end on a signal.
tb_library(tb_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_count.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/input_wait.cpp)
