#!/usr/bin/env bash
# Makes the project's test diskettes: FAT12 images as a diskette reader makes them (raw sectors,
# track by track, head 0 before head 1), written by scripts/test-diskettes.pl from content it
# generates with fixed seeds. Nothing comes from the machine, and no tool's version shows in the
# bytes, so every machine makes the same images; the test TestDiskettes.RecordedSums checks them
# against tests/support/test-diskettes.sha256.
#
# Usage: scripts/make-test-diskettes.sh <outdir>
#
# Images made (names are stable; tests and benchmarks rely on them):
#   fd-empty.img   1.44 MB, 80 x 2 x 18, freshly formatted, no files
#   fd-docs.img    1.44 MB, about 90 English-like text files, a few everyday files (a read-me,
#                  a C program, a list of names and numbers) and an empty file; 292 KB free
#   fd-bins.img    1.44 MB, about 50 machine-code-like programs (code, strings, tables, zero
#                  padding), full
#   fd-mixed.img   720 KB, 80 x 2 x 9, text files and programs by turns, two start-up files,
#                  a picture of runs and an empty file; 85 KB free
#   fd-packed.img  1.44 MB, files of random bytes (incompressible, as packed files are); 100 KB
#                  free
#   fd-360.img     360 KB, 40 x 2 x 9, a few text files, a read-me and an empty file, about half
#                  full
# Files are dated 2000-01-01 12:00; volume serial numbers are fixed.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <outdir>" >&2
  exit 2
fi
if ! command -v perl >/dev/null; then
  echo "$0: perl is missing (Debian's perl-base package)" >&2
  exit 1
fi
mkdir -p "$1"
exec perl "$(dirname "$0")/test-diskettes.pl" "$1"
