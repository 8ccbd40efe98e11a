# Tests of the console model, the key decoder and the time functions, linked with the pure
# console library alone (no ncurses), and of the terminal logic, real terminal included.
foreach(name console_test keys_test clock_test)
  tb_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp DEPS tb_console)
endforeach()
tb_test(terminal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp DEPS tb_terminal)
