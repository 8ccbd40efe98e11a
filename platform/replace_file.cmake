# Replacing a file in one rename and scratch files without a name (the editor's saving).
tb_library(tb_replace_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/replace_file.cpp DEPS tb_dosfs tb_safe_files)
