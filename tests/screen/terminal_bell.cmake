# A beep in a real terminal: the bell the user hears, and silence with TARNBOX_SOUND=off.
tb_test(terminal_bell_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_bell_test.cpp
        DEPS tb_screenharness LABEL screen)
add_dependencies(terminal_bell_test tbimage)
