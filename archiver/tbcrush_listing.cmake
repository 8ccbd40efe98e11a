# The listing of L and V, and --help and --version for tbcrush.
target_sources(tb_archiver PRIVATE ${CMAKE_CURRENT_LIST_DIR}/listing.cpp)
target_link_libraries(tbcrush PRIVATE tb_program_info)
