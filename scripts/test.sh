#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, program and screen tests, then the
# unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$(nproc)")
scripts/build.sh build-sanitize -DTARNBOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -L unit --parallel "$(nproc)")
