# A key press read from the terminal while it is handed over (the editor's commands).
tb_library(tb_key_wait SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_wait.cpp DEPS tb_console tb_dosfs)
