# The console model, key decoding, time, signals and the headless terminal: pure, no ncurses.
# The PC colours and the terminal colours that show them (pure; the screen tests read with it).
tb_library(tb_pc_palette SOURCES ${CMAKE_CURRENT_LIST_DIR}/pc_palette.cpp)

tb_library(tb_console SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  DEPS tb_pc_palette)

# The real terminal: the console shown through ncursesw on /dev/tty. ncurses stays private to
# this library: no header of the suite includes it, and only the programs' frame opens it.
set(CURSES_NEED_WIDE TRUE)
set(CURSES_NEED_NCURSES TRUE)
find_package(Curses REQUIRED)
tb_library(tb_terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/ncurses_terminal.cpp DEPS tb_console)
target_include_directories(tb_terminal PRIVATE ${CURSES_INCLUDE_DIRS})
target_compile_options(tb_terminal PRIVATE ${CURSES_CFLAGS})
target_link_libraries(tb_terminal PRIVATE ${CURSES_LIBRARIES})
