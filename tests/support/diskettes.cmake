# The project's test diskettes (scripts/make-test-diskettes.sh lists them), made once per build
# folder into TB_FIXTURE_DIR by the target test_diskettes, which is part of the normal build.
# Test and benchmark targets that read the images can add_dependencies(<target> test_diskettes).
if(NOT TARGET test_diskettes)
  set(tb_diskette_names fd-empty fd-docs fd-bins fd-mixed fd-packed fd-360)
  set(tb_diskette_files)
  foreach(name ${tb_diskette_names})
    list(APPEND tb_diskette_files ${TB_FIXTURE_DIR}/${name}.img)
  endforeach()
  add_custom_command(
    OUTPUT ${tb_diskette_files}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-test-diskettes.sh ${TB_FIXTURE_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-test-diskettes.sh
            ${PROJECT_SOURCE_DIR}/scripts/test-diskettes.pl
    COMMENT "Making the test diskettes in ${TB_FIXTURE_DIR}"
    VERBATIM)
  add_custom_target(test_diskettes ALL DEPENDS ${tb_diskette_files})
endif()
