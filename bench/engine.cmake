# Speed of the coding engine on the test diskettes, beside gzip -6 and gzip -d on the same images.
add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE tb_engine tb_process benchmark::benchmark)
# Its scratch files (gzip's output) go to the build folder, not /tmp.
set(TB_BENCH_SCRATCH_DIR ${CMAKE_BINARY_DIR}/bench/scratch)
file(MAKE_DIRECTORY ${TB_BENCH_SCRATCH_DIR})
target_compile_definitions(engine_bench PRIVATE TB_BENCH_FIXTURE_DIR="${TB_FIXTURE_DIR}"
                           TB_BENCH_SCRATCH_DIR="${TB_BENCH_SCRATCH_DIR}")
tb_set_options(engine_bench)
set_target_properties(engine_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(engine_bench test_diskettes)

# One archive entry tested by the engine's decoder or by the plain reference one, in a process of
# its own, for bench/tbcrush-vs-gzip.sh.
add_executable(engine_decode ${CMAKE_CURRENT_LIST_DIR}/engine_decode.cpp)
target_link_libraries(engine_decode PRIVATE tb_engine)
tb_set_options(engine_decode)
target_link_options(engine_decode PRIVATE -static-libstdc++ -static-libgcc)
set_target_properties(engine_decode PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
