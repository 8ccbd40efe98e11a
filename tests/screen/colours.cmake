# The colours TARNBOX sends to terminals of 256, 88 and 8 colours, read back from tmux.
tb_test(colours_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/colours_screen_test.cpp
        DEPS tb_screenharness LABEL screen)
add_dependencies(colours_screen_test tarnbox)
