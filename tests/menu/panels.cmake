# Tests of the screen panels; the shadow-buffer failure has a binary of its own, since it
# replaces the global operator new.
tb_test(panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_test.cpp DEPS tb_panels)
tb_test(panels_shadow_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_shadow_test.cpp
        DEPS tb_panels tb_testsupport)
