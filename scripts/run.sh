#!/usr/bin/env bash
# Installs what building and running needs (not the test tools), builds the programs (not the
# tests, so the first start does not wait for them), makes the demo Storage with two virtual
# diskettes, and starts TARNBOX there with those diskettes as drives A and B. The demo made by
# an earlier run is kept (its stored diskettes and notes too); with --fresh it is made anew.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=()
case "${1:-}" in
  --fresh) fresh=(--fresh) ;;
  "") ;;
  *)
    echo "usage: scripts/run.sh [--fresh]" >&2
    exit 2
    ;;
esac
scripts/setup.sh run
scripts/build.sh --programs build
demo=$(scripts/make-demo.sh "${fresh[@]}" demo)
root=$(pwd)
cd "$demo/storage"
export TARNBOX_DRIVE_A="$root/$demo/diskettes/drive-a.img"
export TARNBOX_DRIVE_B="$root/$demo/diskettes/drive-b.img"
status=0
"$root/build/bin/tarnbox" || status=$?
# TARNBOX ends with 1 after Quit: that is its normal end.
if [ "$status" -eq 1 ]; then exit 0; fi
exit "$status"
