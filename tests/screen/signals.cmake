# The signal table as the programs live it in a terminal, and signals passed on to a child.
tb_test(signals_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/signals_screen_test.cpp
        DEPS tb_screenharness tb_dosfs LABEL screen)
add_dependencies(signals_screen_test tarnbox tbnotes tbpurge tbclone tbimage tbcrush)
