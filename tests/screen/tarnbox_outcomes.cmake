# TARNBOX over the real tbimage and tbcrush: Esc at the prompts, outcomes that stay readable,
# and the user's images kept at Quit.
tb_test(tarnbox_outcomes_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnbox_outcomes_screen_test.cpp
        DEPS tb_screenharness LABEL screen)
add_dependencies(tarnbox_outcomes_screen_test tarnbox tbimage tbcrush)
