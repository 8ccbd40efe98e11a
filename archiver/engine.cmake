# The archiver's coding engine and archive format: standard library only.
tb_library(tb_engine SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/engine/adaptive_huffman.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/archive_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/codec_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/match_finder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/parallel_coder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/text_ring.cpp)
find_package(Threads REQUIRED)
target_link_libraries(tb_engine PUBLIC Threads::Threads)
