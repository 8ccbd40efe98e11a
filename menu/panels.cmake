# The screen panels and prompts shared by TARNBOX, tbimage, the browsers and the editor.
tb_library(tb_panels SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels.cpp DEPS tb_console)
