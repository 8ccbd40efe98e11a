# Speed of the notes editor: replace everywhere on a full store, and a 1 MB file read and saved
# in parts. Scratch files go to the build folder.
add_executable(notes_bench ${CMAKE_CURRENT_LIST_DIR}/notes_bench.cpp)
target_link_libraries(notes_bench PRIVATE tb_notes benchmark::benchmark)
target_compile_definitions(notes_bench PRIVATE
                           TB_BENCH_SCRATCH_DIR="${CMAKE_BINARY_DIR}/bench/notes-scratch")
tb_set_options(notes_bench)
set_target_properties(notes_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
