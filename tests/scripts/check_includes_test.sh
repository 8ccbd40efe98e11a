#!/usr/bin/env bash
# scripts/check-includes.sh passes on the tree, and fails on a copy of it with one include
# planted that the READMEs do not allow, naming the file and line. Each case plants one line
# into a fresh copy; the allowed plantings must pass.
source "$(dirname "$0")/support.sh"

# The tree as the repository holds it: its sources and READMEs, no build folders.
mkdir "$work/tree"
(cd "$source_dir" && git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*README.md' | tar -cf - -T -) |
  tar -xf - -C "$work/tree"

if ! out=$(bash "$source_dir/scripts/check-includes.sh" "$work/tree" 2>&1); then
  fail "the tree itself is refused: $out"
fi

# plant <file> <include line>: a fresh copy with the line added at the top of <file>; prints the
# copy's folder.
plant() {
  local copy=$work/copy.$RANDOM
  cp -a "$work/tree" "$copy"
  mkdir -p "$(dirname "$copy/$1")"
  { printf '%s\n' "$2"; cat "$copy/$1" 2>/dev/null || true; } >"$copy/$1.new"
  mv "$copy/$1.new" "$copy/$1"
  echo "$copy"
}

# file | planted line | expected: refused or allowed
while IFS='|' read -r file line expected; do
  copy=$(plant "$file" "$line")
  status=0
  out=$(bash "$source_dir/scripts/check-includes.sh" "$copy" 2>&1) || status=$?
  if [ "$expected" = refused ]; then
    if [ "$status" -eq 0 ]; then
      fail "$file: '$line' was let through"
    elif ! grep -q "^  $file:" <<<"$out"; then
      fail "$file: '$line' refused without naming $file: $out"
    fi
  elif [ "$status" -ne 0 ]; then
    fail "$file: '$line' refused though allowed: $out"
  fi
  rm -rf "$copy"
done <<'CASES'
menu/validate.cpp|#include "browse/commands.h"|refused
panels/panels.cpp|#include "menu/mainmenu.h"|refused
platform/dosfs.cpp|#include "panels/panels.h"|refused
archiver/engine/decoder.cpp|#include "archiver/driver.h"|refused
archiver/engine/decoder.cpp|#include "platform/fd.h"|refused
browse/pick.cpp|#include <ncurses.h>|refused
notes/editor_keys.cpp|  #  include <termios.h>|refused
diskimage/capture.cpp|#include <linux/fd.h>|refused
menu/mainmenu.cpp|#include <sys/ioctl.h>|refused
menu/mainmenu.cpp|#include "mainmenu.h"|refused
newmodule/thing.cpp|#include <string>|refused
platform/terminal.cpp|#include <linux/fd.h>|allowed
archiver/driver.cpp|#include "archiver/engine/codec.h"|allowed
menu/mainmenu.cpp|#include <cstdio>|allowed
menu/mainmenu.cpp|#include <stdio.h>|allowed
archiver/engine/decoder.cpp|#include <emmintrin.h>|allowed
tests/menu/menu_flows_test.cpp|#include <termios.h>|allowed
CASES

finish "check-includes: the tree passes, every planted include is judged as expected"
