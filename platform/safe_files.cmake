# Files beneath a folder without following links, folder locks and replacing renames.
tb_library(tb_safe_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/beneath.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/durable.cpp
                         DEPS tb_dosfs)
