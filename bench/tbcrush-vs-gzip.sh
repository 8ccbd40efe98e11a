#!/usr/bin/env bash
# Benchmark of tbcrush against gzip on the test diskettes, whole processes side by side:
# "tbcrush a" of an image into a new archive against "gzip -6 -c", and "tbcrush t" and
# "tbcrush x" against "gzip -d -c", and "tbcrush t" against a process that tests the same entry
# with the plain reference decoder of the tests (bench/engine_decode, built with
# -DTARNBOX_BENCH=ON). Runs alternate, each measured RUNS times; the table shows medians of the
# wall time, the sizes, the time ratios and the peak memory (maximum resident set size). The
# measuring itself (the clock reads, /usr/bin/time and setsid, about 2 to 3 ms) is timed with
# /bin/true in the same rounds and taken off every time, since it would otherwise pull every ratio
# towards 1. A 100 MB file checks that tbcrush's memory does not grow with
# the file size.
#
# Usage: bench/tbcrush-vs-gzip.sh [build folder] [runs]     (default: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
tbcrush=$(realpath "$build/bin/tbcrush")
decode=$(realpath "$build/bench/engine_decode")
fixtures=$(realpath "$build/fixtures")
for tool in "$tbcrush" "$decode" /usr/bin/time gzip; do
  [ -x "$tool" ] || command -v "$tool" >/dev/null ||
    { echo "$0: $tool is missing (build first: scripts/build.sh $build -DTARNBOX_BENCH=ON)" >&2
      exit 1; }
done
[ -f "$fixtures/fd-docs.img" ] || { echo "$0: no test diskettes in $fixtures" >&2; exit 1; }

# Scratch files (copies, archives, the 100 MB file) go under the build folder, not /tmp.
mkdir -p "$build/bench"
work=$(mktemp -d "$(realpath "$build/bench")/scratch.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
unset TMP MOXEN
export TARNBOX_TIME_SCALE=0 TARNBOX_SOUND=off

# measure <file for "ms kb"> <command...>: one run without a terminal, output thrown away.
measure() {
  local out=$1; shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o mem.txt setsid "$@" </dev/null >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat mem.txt)" >>"$out"
}
# median <file> <column>: the median of one column.
median() { sort -n -k"$2","$2" "$1" | awk -v c="$2" '{v[NR]=$c} END {print v[int((NR+1)/2)]}'; }
ms() { awk -v us="$1" 'BEGIN {printf "%.1f", us / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

printf '| diskette | size | tbcrush a | gzip -6 | a ms | gzip ms | a/gzip | t ms | x ms | gzip -d ms | t/gzip | x/gzip | reference t ms | t/reference | peak KB a/t/x | peak KB gzip/-d |\n'
printf '| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n'
for image in "$fixtures"/fd-*.img; do
  name=$(basename "$image" .img)
  cp "$image" disk.img
  rm -f ./*.txt
  for ((i = 0; i < runs; i++)); do
    measure true.txt /bin/true
    rm -f arc.lis
    measure pack.txt "$tbcrush" a arc disk.img
    measure gzip.txt sh -c 'gzip -6 -c disk.img >disk.gz'
    measure test.txt "$tbcrush" t arc
    rm -rf out && mkdir out
    measure extract.txt "$tbcrush" x arc 'out\'
    measure gunzip.txt sh -c 'gzip -d -c disk.gz >/dev/null'
    measure reference.txt "$decode" reference arc.lis
    cmp -s out/disk.img disk.img || { echo "$0: $name does not come back unchanged" >&2; exit 1; }
  done
  base=$(median true.txt 1)
  net() { echo $(($(median "$1" 1) - base)); }
  a=$(net pack.txt); g=$(net gzip.txt); t=$(net test.txt)
  x=$(net extract.txt); d=$(net gunzip.txt); ref=$(net reference.txt)
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s/%s/%s | %s/%s |\n' \
    "$name" "$(stat -c %s disk.img)" "$(stat -c %s arc.lis)" "$(stat -c %s disk.gz)" \
    "$(ms "$a")" "$(ms "$g")" "$(ratio "$a" "$g")" "$(ms "$t")" "$(ms "$x")" "$(ms "$d")" \
    "$(ratio "$t" "$d")" "$(ratio "$x" "$d")" "$(ms "$ref")" "$(ratio "$t" "$ref")" \
    "$(median pack.txt 2)" "$(median test.txt 2)" "$(median extract.txt 2)" \
    "$(median gzip.txt 2)" "$(median gunzip.txt 2)"
done

# Peak memory on a 100 MB file of mixed text and binary bytes.
rm -f ./*.txt arc.lis disk.img disk.gz
rm -rf out && mkdir out
echo
echo "Taken off every time above: $(ms "$base") ms of measuring (the last diskette's rounds)."
for ((i = 0; i < 46; i++)); do cat "$fixtures/fd-mixed.img" "$fixtures/fd-docs.img"; done >big.dat
truncate -s 100000000 big.dat
measure bigpack.txt "$tbcrush" a big big.dat
measure bigtest.txt "$tbcrush" t big
measure bigextract.txt "$tbcrush" x big 'out\'
cmp -s out/big.dat big.dat || { echo "$0: the 100 MB file does not come back unchanged" >&2; exit 1; }
echo
echo "100 MB file: archive $(stat -c %s big.lis) bytes; peak KB a $(median bigpack.txt 2)," \
  "t $(median bigtest.txt 2), x $(median bigextract.txt 2);" \
  "ms a $(ms "$(median bigpack.txt 1)"), t $(ms "$(median bigtest.txt 1)"), x $(ms "$(median bigextract.txt 1)")"
