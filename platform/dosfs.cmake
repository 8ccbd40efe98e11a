# DOS-style files (no terminal needed) and the command runner.
tb_library(tb_dosfs SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosfs.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/dosfs_names.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/new_files.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/fd.cpp)
tb_library(tb_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell.cpp DEPS tb_dosfs tb_console)
