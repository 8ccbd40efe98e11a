#!/usr/bin/env bash
# On a machine where no package is installed, scripts/run.sh asks apt-get for the build and run
# dependencies and none of the test tools, and scripts/test.sh asks for those and every test
# tool; each says what it installs before apt-get runs. The scripts run from a copy of scripts/
# with dpkg-query, id and apt-get stood in for on PATH: dpkg-query knows no package, id says
# root, and apt-get notes its words and fails, so that the script stops there.
source "$(dirname "$0")/support.sh"

readonly build_and_run="cmake g++ ninja-build libncurses-dev gzip mtools dosfstools"
readonly test_tools="pkg-config libgtest-dev libbenchmark-dev tmux strace clang-format man-db
  groff-base dpkg-dev file lintian time clang qemu-system-x86 busybox-static dmsetup"

mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
exit 1
STAND_IN
cat >"$work/bin/id" <<'STAND_IN'
#!/bin/sh
echo 0
STAND_IN
cat >"$work/bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "apt-get $*" >>"$APT_LOG"
echo "APT-GET RAN"
[ "$1" = update ] && exit 0
exit 100
STAND_IN
chmod +x "$work/bin/"*

# installs <script>: runs the copy's script; prints what it printed, then the words of
# "apt-get install" alone on the last line.
installs() {
  local copy=$work/copy.$1
  rm -rf "$copy"
  mkdir -p "$copy"
  cp -a "$source_dir/scripts" "$copy/scripts"
  : >"$work/apt.log"
  APT_LOG=$work/apt.log PATH="$work/bin:$PATH" bash "$copy/scripts/$1" >"$work/out" 2>&1 || true
  cat "$work/out"
  echo
  sed -n 's/^apt-get install -y //p' "$work/apt.log" | tr -s ' ' '\n' | sort | tr '\n' ' '
}

for script in run.sh test.sh; do
  out=$(installs "$script")
  asked=" $(tail -n 1 <<<"$out") "
  printed=$(head -n -1 <<<"$out")
  if [ "$asked" = "  " ]; then
    fail "$script: apt-get install was never called: $printed"
    continue
  fi
  for p in $build_and_run; do
    [[ "$asked" == *" $p "* ]] || fail "$script does not install $p (asked:$asked)"
  done
  for p in $test_tools; do
    if [ "$script" = run.sh ]; then
      [[ "$asked" != *" $p "* ]] || fail "run.sh installs the test tool $p"
    else
      [[ "$asked" == *" $p "* ]] || fail "test.sh does not install the test tool $p"
    fi
  done
  # What is installed is named before apt-get's first word.
  before=$(sed '/APT-GET RAN/,$d' <<<"$printed")
  for p in $asked; do
    grep -qw -- "$p" <<<"$before" || fail "$script does not name $p before apt-get runs"
  done
done

finish "setup: run.sh installs the build and run dependencies only, test.sh the test tools too"
