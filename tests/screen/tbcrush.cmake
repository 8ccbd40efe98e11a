# tbcrush in tmux: its picture, message window and progress display.
tb_test(tbcrush_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_screen_test.cpp
        DEPS tb_screenharness tb_tbcrush_program_support LABEL screen)
add_dependencies(tbcrush_screen_test tbcrush)
