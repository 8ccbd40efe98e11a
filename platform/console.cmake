# The console model, key decoding, time, signals and the terminals (ncursesw only here).
set(CURSES_NEED_WIDE TRUE)
set(CURSES_NEED_NCURSES TRUE)
find_package(Curses REQUIRED)

# The PC colours and the terminal colours that show them (pure; the screen tests read with it).
tb_library(tb_pc_palette SOURCES ${CMAKE_CURRENT_LIST_DIR}/pc_palette.cpp)

tb_library(tb_console SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ncurses_terminal.cpp
  DEPS tb_pc_palette)
# ncurses stays private to this library: no header of the suite includes it.
target_include_directories(tb_console PRIVATE ${CURSES_INCLUDE_DIRS})
target_compile_options(tb_console PRIVATE ${CURSES_CFLAGS})
target_link_libraries(tb_console PRIVATE ${CURSES_LIBRARIES})
