# tbcrush in tmux: the listing on the screen and in the terminal afterwards, and a failure's
# report kept on the screen for the pause.
tb_test(tbcrush_outcomes_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_outcomes_screen_test.cpp
        DEPS tb_screenharness tb_tbcrush_program_support LABEL screen)
add_dependencies(tbcrush_outcomes_screen_test tbcrush)
