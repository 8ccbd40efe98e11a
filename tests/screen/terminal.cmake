# What the programs do to the terminal itself: the shell's screen kept when they end, and a
# window that shrinks below 80 x 25 while they run.
tb_test(terminal_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_screen_test.cpp
        DEPS tb_screenharness tb_dosfs LABEL screen)
add_dependencies(terminal_screen_test tarnbox tbpurge tbcrush)
