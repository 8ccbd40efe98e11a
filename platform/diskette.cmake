# Diskette drives A and B over virtual diskette files, Linux floppy devices and block devices.
tb_library(tb_diskette SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diskette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diskette_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diskette_device.cpp)
