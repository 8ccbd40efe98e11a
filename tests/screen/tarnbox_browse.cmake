# TARNBOX's File To Disk and Erase Data in tmux, with the real browsers as its children.
tb_test(tarnbox_browse_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnbox_browse_test.cpp
        DEPS tb_screenharness tb_dosfs LABEL screen)
add_dependencies(tarnbox_browse_test tarnbox tbclone tbpurge tbcrush tbimage)
