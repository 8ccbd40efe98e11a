# The storage browsers: the pick-list kit, the storage list, both flows, and the two programs.
tb_library(tb_browse
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picklist.cpp
          ${CMAKE_CURRENT_LIST_DIR}/storage_list.cpp
          ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parking.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pick.cpp
          ${CMAKE_CURRENT_LIST_DIR}/clone.cpp
          ${CMAKE_CURRENT_LIST_DIR}/purge.cpp
  DEPS tb_panels tb_console tb_dosfs tb_shell tb_suite_names)
# The frame both programs' mains run in (the real terminal comes with it).
tb_library(tb_browse_program SOURCES ${CMAKE_CURRENT_LIST_DIR}/program.cpp
           DEPS tb_browse tb_program_info)
tb_program(tbclone SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbclone_main.cpp DEPS tb_browse_program)
tb_program(tbpurge SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbpurge_main.cpp DEPS tb_browse_program)
