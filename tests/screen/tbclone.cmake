# tbclone and tbpurge in tmux, with the real tbcrush and tbimage as their children.
foreach(t tbclone_screen_test tbpurge_screen_test)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
    tb_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp DEPS tb_screenharness tb_dosfs
            LABEL screen)
    add_dependencies(${t} tbclone tbpurge tbcrush tbimage)
  endif()
endforeach()
