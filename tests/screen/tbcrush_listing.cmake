# tbcrush l in tmux: the listing on the screen and in the terminal afterwards.
tb_test(tbcrush_listing_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_listing_screen_test.cpp
        DEPS tb_screenharness tb_tbcrush_program_support LABEL screen)
add_dependencies(tbcrush_listing_screen_test tbcrush)
