#!/usr/bin/env bash
# Installs what is missing (the test tools too), builds, and runs every test in phases: unit, program and screen
# tests, then the unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Every phase runs even when an earlier one fails; the last line sums them all up, and the exit
# status is non-zero when any phase failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0
summary=()

# runPhase <name> <build folder> <ctest options...>: runs the tests, notes "<name> P/T passed"
# and how many were skipped.
runPhase() {
  local name=$1 dir=$2 status=0 counts skipped
  shift 2
  (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)" "$@") 2>&1 | tee "$log" ||
    status=$?
  # ctest ends with "NN% tests passed, F tests failed out of T".
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' \
    "$log" | tail -n 1)
  if [ -z "$counts" ]; then
    summary+=("$name: none ran")
    failed=1
  else
    read -r bad total <<<"$counts"
    # Skipped tests (no loop devices, no QEMU, not root ...) count as passed with ctest; they
    # are named in its "did not run" list and counted here.
    skipped=$(grep -c '^[[:space:]]*[0-9]* - .* (Skipped)$' "$log" || true)
    if [ "$skipped" -gt 0 ]; then
      summary+=("$name $((total - bad - skipped))/$total passed ($skipped skipped)")
    else
      summary+=("$name $((total - bad))/$total passed")
    fi
    if [ "$status" -ne 0 ] || [ "$bad" -ne 0 ]; then failed=1; fi
  fi
}

# TARNBOX_WERROR=ON (as CI sets it) makes every compiler warning an error.
werror=-DTARNBOX_WERROR=${TARNBOX_WERROR:-OFF}
if scripts/build.sh build "$werror"; then
  runPhase unit build -L '^unit$'
  runPhase program build -L '^program$'
  runPhase screen build -L '^screen$'
  # Tests without one of those labels would otherwise never run.
  if (cd build && ctest -N -LE '^(unit|program|screen)$' | grep -q 'Total Tests: [1-9]'); then
    runPhase unlabelled build -LE '^(unit|program|screen)$'
  fi
else
  summary+=("build failed: no tests ran")
  failed=1
fi
if scripts/build.sh build-sanitize -DTARNBOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "$werror"; then
  export ASAN_OPTIONS=detect_leaks=0
  runPhase sanitizers build-sanitize -L '^unit$'
else
  summary+=("sanitizers: build failed")
  failed=1
fi

verdict=$([ "$failed" -eq 0 ] && echo "all passed" || echo "FAILED")
line=$(printf '%s, ' "${summary[@]}")
echo "Tests: ${line%, } -- $verdict"
exit "$failed"
