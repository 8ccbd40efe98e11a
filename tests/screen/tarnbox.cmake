# TARNBOX in tmux: the main screen and its prompts, and the flows with stand-in children.
foreach(t tarnbox_screen_test tarnbox_flows_test)
  tb_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp DEPS tb_screenharness LABEL screen)
  add_dependencies(${t} tarnbox)
endforeach()
