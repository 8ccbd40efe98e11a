# tbimage in tmux: the capture's panels, status line and progress bar, and a whole capture.
tb_test(tbimage_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tbimage_screen_test.cpp
        DEPS tb_screenharness LABEL screen)
add_dependencies(tbimage_screen_test tbimage tbcrush test_diskettes)
