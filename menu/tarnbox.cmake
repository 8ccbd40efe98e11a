# TARNBOX: the main menu library (screen, prompts, flows) and the program over it.
tb_library(tb_menu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainmenu.cpp
          ${CMAKE_CURRENT_LIST_DIR}/prompts.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validate.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parking.cpp
  DEPS tb_panels tb_console tb_dosfs tb_shell tb_suite_names)
tb_program(tarnbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp DEPS tb_menu tb_program_info)
