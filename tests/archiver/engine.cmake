# Tests of the archiver's coding engine and archive format.
foreach(name golden roundtrip damage format)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_tests.cpp)
    tb_test(engine_${name}_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_tests.cpp
            DEPS tb_engine tb_testsupport)
  endif()
endforeach()
# The round trips read the test diskettes.
if(TARGET engine_roundtrip_tests)
  add_dependencies(engine_roundtrip_tests test_diskettes)
endif()
