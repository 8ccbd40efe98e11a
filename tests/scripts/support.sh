# What the script tests share, sourced by each: the source tree as $source_dir (their first
# argument), a work folder $work deleted at the end, and fail, which notes a failure and goes
# on; `finish <what passed>` ends the test.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
