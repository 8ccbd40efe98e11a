# The whole road in tmux, on the real programs of the suite.
tb_test(road_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/road_test.cpp DEPS tb_screenharness
        LABEL screen)
foreach(program tarnbox tbnotes tbimage tbcrush tbclone tbpurge)
  if(TARGET ${program})
    add_dependencies(road_test ${program})
  endif()
endforeach()
