# tbimage: the geometry probe, diskette to image and image to diskettes, and the program.
tb_library(tb_diskimage
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
          ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
          ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/restore.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tbimage.cpp
  DEPS tb_diskette tb_panels tb_console tb_dosfs tb_shell tb_suite_names)
tb_program(tbimage SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp DEPS tb_diskimage tb_program_info)
