# tbcrush l and v as a program: the listing of whole, empty and damaged archives.
tb_test(tbcrush_listing_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbcrush_listing_program_test.cpp
        DEPS tb_tbcrush_program_support LABEL program)
add_dependencies(tbcrush_listing_program_test tbcrush)
