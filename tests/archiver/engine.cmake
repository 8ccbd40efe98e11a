# Tests of the archiver's coding engine and archive format.
foreach(name golden roundtrip exactness damage format fuzz)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_tests.cpp)
    tb_test(engine_${name}_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_tests.cpp
            DEPS tb_engine tb_testsupport)
  endif()
endforeach()
# These read the test diskettes.
foreach(name roundtrip exactness)
  if(TARGET engine_${name}_tests)
    add_dependencies(engine_${name}_tests test_diskettes)
  endif()
endforeach()
