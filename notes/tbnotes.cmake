# tbnotes: the text store, the editing commands, files and screen, and the program.
tb_library(tb_notes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_text.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor_keys.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor_files.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor_tools.cpp
          ${CMAKE_CURRENT_LIST_DIR}/notes_file.cpp
  DEPS tb_panels tb_console tb_dosfs tb_shell tb_replace_file tb_key_wait)
tb_program(tbnotes SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp DEPS tb_notes tb_program_info)
