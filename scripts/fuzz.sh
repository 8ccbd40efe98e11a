#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/ under libFuzzer: scripts/fuzz.sh [SECONDS [TARGET...]].
# Builds them with clang into build-fuzz (the whole tree instrumented for coverage, with
# AddressSanitizer and UndefinedBehaviorSanitizer), writes the seed corpus from fixed seeds, and
# runs each target (decoder, archive, extract; all by default) for SECONDS (default 60) on it.
# The corpus grows in build-fuzz/fuzz/corpus/TARGET from run to run; a finding is kept in
# build-fuzz/fuzz/findings/. One line per target sums up the run; the exit status is non-zero
# when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(decoder archive extract)
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ is needed (scripts/setup.sh installs it)" >&2
  exit 2
fi
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DTARNBOX_FUZZ=ON -DTARNBOX_SANITIZE=ON \
  -DTARNBOX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target fuzzers
out=$PWD/$dir/fuzz
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"
mkdir -p "$out/findings"
# The driver's targets make a folder per input: on a memory file system when there is one.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=$out
log=$(mktemp)
scratch=$(mktemp -d "$scratch_root/tarnbox-fuzz-XXXXXX")
trap 'rm -rf "$scratch" "$log"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
summary=()
found=0
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$scratch/$target"
  status=0
  (cd "$scratch/$target" &&
    "$out/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$out/findings/$target-" "$out/corpus/$target" "$out/seeds/$target") \
    >"$log" 2>&1 || status=$?
  # A run that stops at once prints none of these.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
  corpus=$(find "$out/corpus/$target" -type f | wc -l)
  if [ "$status" -ne 0 ]; then
    found=1
    tail -n 40 "$log" >&2
    summary+=("$target: FOUND something after ${runs:-?} runs (see $out/findings)")
  else
    summary+=("$target: ${runs:-?} runs in ${seconds} s, coverage ${cov:-?} edges, ${features:-?} features, corpus $corpus, no findings")
  fi
done
printf '%s\n' "${summary[@]}"
exit "$found"
