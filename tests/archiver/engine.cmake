# Tests of the archiver's coding engine and archive format.
foreach(name golden roundtrip exactness damage format fuzz)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_test.cpp)
    tb_test(engine_${name}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_test.cpp
            DEPS tb_engine tb_testsupport)
  endif()
endforeach()
# These read the test diskettes.
foreach(name roundtrip exactness)
  if(TARGET engine_${name}_test)
    add_dependencies(engine_${name}_test test_diskettes)
  endif()
endforeach()
