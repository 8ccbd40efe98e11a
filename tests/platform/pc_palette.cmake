# The PC colours and the terminal colours that stand for them.
tb_test(pc_palette_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pc_palette_test.cpp DEPS tb_pc_palette)
