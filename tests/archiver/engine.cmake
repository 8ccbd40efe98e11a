# Tests of the archiver's coding engine and archive format.
foreach(name golden roundtrip damage format)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_tests.cpp)
    tb_test(engine_${name}_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_${name}_tests.cpp
            DEPS tb_engine)
  endif()
endforeach()
