#!/usr/bin/env bash
# Checks the layering of the tree: every #include of every C++ source must be one that the
# README.md of its folder allows. The nearest README.md above a source that holds a line
#
#     Allowed includes: panels/ platform/ <system>
#
# governs it. Each word is a folder from the top of the tree (a quoted include "panels/x.h" is
# allowed by "panels/"; "archiver/" allows "archiver/engine/" too) or <system>, which allows
# the headers of the operating system and of other libraries (<unistd.h>, <termios.h>,
# <linux/fd.h>, <ncurses.h>, <gtest/gtest.h> ...). The C and C++ standard headers and the
# compiler's vector intrinsics may be included everywhere. A source that no such README governs
# fails as well, so a new folder says what it may include before its first file.
#
# Usage: scripts/check-includes.sh [top of the tree] (default: the tree this script is in).
# Lists every include refused, then fails; prints one line and succeeds when all are allowed.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The C standard headers (C17), which C++ programs may include as <name.h> too.
readonly c_standard=" assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h
  limits.h locale.h math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h
  stdint.h stdio.h stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h
  wctype.h "

# The sources: the files git tracks (and those it does not ignore) where the tree is a git
# checkout, every file below the top elsewhere (a copy); build folders never count.
list_sources() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp'
  else
    find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \
      -o -name '*.hpp' \) -print | sed 's#^\./##'
  fi | sort
}

# find_rules <folder>: sets `rules` to "<README> <words...>" of the nearest README.md at or
# above the folder (below the top) that has an "Allowed includes:" line, or to "" when there is
# none. Folders already looked at are remembered.
declare -A rules_cache=()
find_rules() {
  local dir=$1
  if [ -n "${rules_cache[$dir]+set}" ]; then
    rules=${rules_cache[$dir]}
    return
  fi
  rules=""
  if [ -f "$dir/README.md" ] && grep -q '^Allowed includes:' "$dir/README.md"; then
    rules="$dir/README.md $(sed -n 's/^Allowed includes:[[:space:]]*//p' "$dir/README.md" |
      head -n 1)"
  elif [[ "$dir" == */* ]]; then
    find_rules "${dir%/*}"
  fi
  rules_cache[$dir]=$rules
}

is_standard() {
  local header=$1
  case "$header" in
    */* | *.*) ;;
    *) return 0 ;;  # <vector>, <cstdio> ...: the C++ standard library
  esac
  [[ "$c_standard" == *" $header "* ]] && return 0
  [[ "$header" == *intrin.h ]]  # <emmintrin.h> ...: the compiler's own
}

# An include line: the opening character ('"' or '<') and the header's name.
readonly include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
refused=()
mapfile -t sources < <(list_sources)
files=${#sources[@]}
checked=0
# The README that governs each source, and the words it allows.
declare -A readme_of=() allowed_of=()
for file in "${sources[@]}"; do
  dir=$(dirname "$file")
  if [ "$dir" = . ]; then
    refused+=("$file: a source at the top of the tree, where no README.md governs it")
    continue
  fi
  find_rules "$dir"
  if [ -z "$rules" ]; then
    refused+=("$file: no README.md at or above $dir/ has an \"Allowed includes:\" line")
    continue
  fi
  readme_of[$file]=${rules%% *}
  allowed_of[$file]=${rules#* }
done

# Every include line of every source at once: "file:line:text".
while IFS= read -r found; do
  file=${found%%:*} rest=${found#*:}
  number=${rest%%:*} text=${rest#*:}
  [[ "$text" =~ $include_line ]] || continue
  [ -n "${readme_of[$file]+set}" ] || continue
  readme=${readme_of[$file]}
  read -r -a allowed <<<"${allowed_of[$file]}"
  checked=$((checked + 1))
  kind=${BASH_REMATCH[1]} header=${BASH_REMATCH[2]} ok=no
  if [ "$kind" = "<" ]; then
    if is_standard "$header"; then
      ok=yes
    else
      for word in "${allowed[@]}"; do [ "$word" = "<system>" ] && ok=yes; done
    fi
    [ "$ok" = yes ] ||
      refused+=("$file:$number: <$header>: $readme allows no system or library headers")
  else
    for word in "${allowed[@]}"; do
      [[ "$word" == */ && "$header" == "$word"* ]] && ok=yes
    done
    [ "$ok" = yes ] || refused+=("$file:$number: \"$header\": not allowed by $readme")
  fi
done < <([ "$files" -eq 0 ] || grep -n -H -E '^[[:space:]]*#[[:space:]]*include' -- "${sources[@]}")

if [ "$files" -eq 0 ]; then
  echo "check-includes: no C++ sources found below $(pwd)" >&2
  exit 1
fi
if [ ${#refused[@]} -gt 0 ]; then
  echo "These includes break the layering that the READMEs allow:" >&2
  printf '  %s\n' "${refused[@]}" >&2
  exit 1
fi
echo "check-includes: $checked includes in $files sources, all allowed by their READMEs"
