# tbnotes in tmux: the screen and its colours, the keys as terminals send them, saving, and
# TARNBOX's Disk To File storing the notes typed in it.
foreach(t tbnotes_screen_test tbnotes_disk_to_file_test)
  tb_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp DEPS tb_screenharness LABEL screen)
  add_dependencies(${t} tbnotes)
endforeach()
add_dependencies(tbnotes_disk_to_file_test tarnbox tbimage tbcrush test_diskettes)
