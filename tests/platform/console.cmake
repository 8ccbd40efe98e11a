# Tests of the console model, the key decoder, the time functions and the terminal logic.
foreach(name console_test keys_test clock_test terminal_test)
  tb_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp DEPS tb_console)
endforeach()
