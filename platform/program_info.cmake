# The frame of every program's main: --help and --version (the version is the project's own),
# the command-line checks, the signals, the terminal and the way out.
tb_library(tb_program_info SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_info.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/program_frame.cpp
                           DEPS tb_terminal)
target_compile_definitions(tb_program_info PRIVATE "TARNBOX_VERSION=\"${PROJECT_VERSION}\"")
