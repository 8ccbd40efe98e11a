# How long the browsers take to list a Storage of 5,000 archives, in both orders.
add_executable(storage_list_bench ${CMAKE_CURRENT_LIST_DIR}/storage_list_bench.cpp)
target_link_libraries(storage_list_bench PRIVATE tb_browse benchmark::benchmark)
tb_set_options(storage_list_bench)
set_target_properties(storage_list_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
