# tbcrush, the archiver: its driver as a library (so tests call the logic directly) and the
# thin program over it.
tb_library(tb_archiver SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extract.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update.cpp
  DEPS tb_engine tb_dosfs tb_safe_files tb_process tb_shell tb_console)
tb_program(tbcrush SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp DEPS tb_archiver)
