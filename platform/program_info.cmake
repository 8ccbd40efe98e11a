# --help and --version for every program; the version is the project's own.
tb_library(tb_program_info SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_info.cpp)
target_compile_definitions(tb_program_info PRIVATE "TARNBOX_VERSION=\"${PROJECT_VERSION}\"")
