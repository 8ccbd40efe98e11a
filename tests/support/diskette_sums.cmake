# The test diskettes are the same bytes on every machine: their SHA-256 sums are recorded in
# test-diskettes.sha256. After a deliberate change to scripts/test-diskettes.pl, record the new
# sums with: (cd build/fixtures && sha256sum fd-*.img) > tests/support/test-diskettes.sha256
add_test(NAME TestDiskettes.RecordedSums
  COMMAND sh -c "sha256sum --check --strict \"$1\" || { echo \"The test diskettes differ from \
$1: record new sums only when scripts/test-diskettes.pl changed on purpose.\" >&2; exit 1; }"
          sums ${CMAKE_CURRENT_LIST_DIR}/test-diskettes.sha256
  WORKING_DIRECTORY ${TB_FIXTURE_DIR})
set_tests_properties(TestDiskettes.RecordedSums PROPERTIES LABELS unit)
