#!/usr/bin/env bash
# Makes the project's test diskettes: real FAT12 images, formatted with mkfs.fat (dosfstools)
# and filled with mcopy (mtools) from files this machine has. Raw sector images, track by track,
# head 0 before head 1, as a diskette reader makes them.
#
# Usage: scripts/make-test-diskettes.sh <outdir>
#
# Images made (names are stable; tests and benchmarks rely on them):
#   fd-empty.img   1.44 MB, 80 x 2 x 18, freshly formatted, no files
#   fd-docs.img    1.44 MB, about 100 English text files and an empty file, about 290 KB free
#   fd-bins.img    1.44 MB, small ELF programs, full
#   fd-mixed.img   720 KB, 80 x 2 x 9, text files and programs, about 85 KB free
#   fd-packed.img  1.44 MB, gzip'ed files (hardly compressible), about 100 KB free
#   fd-360.img     360 KB, 40 x 2 x 9, a few text files and an empty file, about half full
#
# The same machine always gives the same images: files are taken in sorted order, named
# C1.TXT, B1.BIN, Z1.GZ ..., dated 2000-01-01 12:00, and the file systems are made with fixed
# volume IDs (--invariant). Another machine gives images of the same kinds, not the same bytes.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 1 ]; then
  echo "usage: $0 <outdir>" >&2
  exit 2
fi
outdir=$1
for tool in mkfs.fat mcopy mdir gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing; install dosfstools, mtools and gzip (scripts/setup.sh)" >&2
    exit 1
  fi
done
mkdir -p "$outdir"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1

# Candidate lists, one path a line, sorted. Files that cannot be read are left out.
readable() { while IFS= read -r f; do [ -r "$f" ] && [ -f "$f" ] && echo "$f"; done; }
texts() {
  { find /usr/share/common-licenses -maxdepth 1 -type f -size +1k -size -70k
    find /usr/share/doc -mindepth 2 -maxdepth 2 -name copyright -type f -size +1k -size -70k
  } 2>/dev/null | sort | readable
}
programs() {
  find /usr/bin -maxdepth 1 -type f -size +8k -size -100k 2>/dev/null | sort | readable |
    while IFS= read -r f; do
      [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] && echo "$f"
    done
}
packed() {
  find /usr/share/doc -mindepth 2 -maxdepth 2 -name 'changelog*.gz' -type f -size +4k \
    -size -120k 2>/dev/null | sort | readable
}

# Bytes free on an image, as mdir reports them.
freeBytes() { mdir -i "$1" :: 2>/dev/null | sed -n 's/ bytes free//p' | tr -dc 0-9; }

# format <image> <kilobytes> <label>
format() {
  rm -f "$1"
  mkfs.fat -C --invariant -n "$3" "$1" "$2" >/dev/null
}

# fill <image> <prefix> <extension> <bytes to leave free> <max files>: copies the candidate
# files read from standard input as <prefix><n>.<extension> while they fit, skipping those that
# do not, until no more than <bytes to leave free> are left or <max files> are stored.
fill() {
  local image=$1 prefix=$2 ext=$3 leave=$4 max=$5 n=0 cluster free size need
  cluster=$(( $(od -An -tu1 -j13 -N1 "$image") * 512 ))
  free=$(freeBytes "$image")
  while IFS= read -r f && [ "$free" -gt "$leave" ] && [ "$n" -lt "$max" ]; do
    size=$(stat -c %s "$f")
    need=$(( (size + cluster - 1) / cluster * cluster ))
    [ "$need" -le $((free - leave)) ] || continue
    n=$((n + 1))
    cp "$f" "$stage/$prefix$n.$ext"
    touch -d '2000-01-01 12:00:00' "$stage/$prefix$n.$ext"
    mcopy -m -i "$image" "$stage/$prefix$n.$ext" "::$prefix$n.$ext"
    rm -f "$stage/$prefix$n.$ext"
    free=$((free - need))
  done
  cat >/dev/null  # the rest of the list, so that its writer ends normally
}

addEmpty() {
  : >"$stage/EMPTY.TXT"
  touch -d '2000-01-01 12:00:00' "$stage/EMPTY.TXT"
  mcopy -m -i "$1" "$stage/EMPTY.TXT" ::EMPTY.TXT
}

# Interleaves two candidate lists, line by line.
interleave() { paste -d '\n' <(texts) <(programs) | sed '/^$/d'; }

# Without enough gzip'ed change logs, gzip'ed copies of the texts stand in for them.
packedFiles() {
  local list
  list=$(packed)
  if [ "$(echo "$list" | grep -c .)" -lt 40 ]; then
    mkdir -p "$stage/gz"
    texts | while IFS= read -r f; do
      gzip -9 -n -c "$f" >"$stage/gz/$(echo "$f" | tr / _).gz"
    done
    list=$(printf '%s\n' "$list" "$stage"/gz/*.gz | sed '/^$/d')
  fi
  echo "$list"
}

format "$outdir/fd-empty.img" 1440 EMPTY

format "$outdir/fd-docs.img" 1440 DOCS
addEmpty "$outdir/fd-docs.img"
texts | fill "$outdir/fd-docs.img" C TXT 292352 100

format "$outdir/fd-bins.img" 1440 BINS
programs | fill "$outdir/fd-bins.img" B BIN 0 200

format "$outdir/fd-mixed.img" 720 MIXED
addEmpty "$outdir/fd-mixed.img"
interleave | fill "$outdir/fd-mixed.img" M DAT 84992 100

format "$outdir/fd-packed.img" 1440 PACKED
packedFiles | fill "$outdir/fd-packed.img" Z GZ 99840 200

format "$outdir/fd-360.img" 360 D360
addEmpty "$outdir/fd-360.img"
texts | tail -n 20 | fill "$outdir/fd-360.img" T TXT 180000 10
