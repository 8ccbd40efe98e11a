# What tbimage's transfers cost on virtual diskettes: a capture (with and without damaged
# sectors to read again one by one) and a restore with and without reading each side back.
add_executable(tbimage_bench ${CMAKE_CURRENT_LIST_DIR}/tbimage_bench.cpp)
target_link_libraries(tbimage_bench PRIVATE tb_diskimage benchmark::benchmark)
tb_set_options(tbimage_bench)
set_target_properties(tbimage_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
