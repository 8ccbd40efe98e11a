# tbimage: geometry and names (unit), the two modes on virtual drives (the capture runs the
# real archiver), and the program's command line as a black box.
tb_test(tbimage_geometry_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/geometry_test.cpp
        DEPS tb_diskimage tb_testsupport)
# Captures run the real archiver and read the test diskettes.
tb_test(tbimage_capture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_test.cpp
        DEPS tb_diskimage tb_testsupport LABEL program)
add_dependencies(tbimage_capture_test tbcrush test_diskettes)
tb_test(tbimage_restore_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/restore_test.cpp
        DEPS tb_diskimage tb_testsupport)
tb_test(tbimage_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp DEPS tb_testsupport
        LABEL program)
add_dependencies(tbimage_cli_test tbimage)
# Round trips through the real archiver of the formats whose images need rows of their own.
tb_test(tbimage_format_roundtrip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_roundtrip_test.cpp
        DEPS tb_diskimage tb_testsupport LABEL program)
add_dependencies(tbimage_format_roundtrip_test tbcrush)
