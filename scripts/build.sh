#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1 with extra cmake options after it).
# With --programs first, builds only the programs (build/bin), not the tests and fixtures, so
# that neither GoogleTest nor the other test tools are needed; without it, the tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
tests=ON
if [ "${1:-}" = "--programs" ]; then
  targets=(--target programs)
  tests=OFF
  shift
fi
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DTARNBOX_TESTS="$tests" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
