add_library(tb_testsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/program_run.cpp)
target_include_directories(tb_testsupport PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(tb_testsupport PRIVATE TB_TEST_BIN_DIR="${TB_BIN_DIR}"
                           TB_TEST_FIXTURE_DIR="${TB_FIXTURE_DIR}")
tb_set_options(tb_testsupport)
