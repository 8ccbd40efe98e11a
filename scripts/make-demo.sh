#!/usr/bin/env bash
# Makes the demo Storage for TARNBOX in the folder given as $1 (default ./demo): the Storage
# itself (demo/storage) and two virtual diskettes beside it (demo/diskettes): drive A a
# formatted 1.44 MB diskette holding a few files, drive B a blank 1.44 MB one. What is there
# already is kept, so stored diskettes survive a second run; --fresh makes it all anew.
set -euo pipefail
cd "$(dirname "$0")/.."

fresh=no
if [ "${1:-}" = "--fresh" ]; then fresh=yes; shift; fi
demo=${1:-demo}
storage=$demo/storage
diskettes=$demo/diskettes
readonly diskette_bytes=1474560  # 80 tracks, 2 heads, 18 sectors of 512 bytes

if [ "$fresh" = yes ]; then rm -rf "$demo"; fi
mkdir -p "$storage" "$diskettes"

mkfs_fat=$(command -v mkfs.fat || true)
for candidate in /usr/sbin/mkfs.fat /sbin/mkfs.fat; do
  if [ -z "$mkfs_fat" ] && [ -x "$candidate" ]; then mkfs_fat=$candidate; fi
done
if [ -z "$mkfs_fat" ] || ! command -v mcopy >/dev/null; then
  echo "make-demo: mkfs.fat (dosfstools) and mcopy (mtools) are needed; run scripts/setup.sh" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_diskette_a() {
  local image=$1
  printf 'DEMO DISKETTE\r\nMade by make-demo.sh for trying TARNBOX.\r\n' > "$work/README.TXT"
  {
    printf 'Shopping list\r\n'
    for item in flour eggs milk apples "floppy labels"; do printf -- '- %s\r\n' "$item"; done
  } > "$work/LIST.TXT"
  # Some numbers, repeated enough to give the coder something to do.
  for i in $(seq 1 400); do printf '%05d %05d %05d\r\n' "$i" $((i * i % 99991)) $((i * 7)); done \
    > "$work/TABLE.DAT"
  # A block of bytes of every value, as a program file would have.
  for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done > "$work/BYTES.BIN"

  rm -f "$image.part"
  "$mkfs_fat" -C -F 12 -n DEMODISK "$image.part" $((diskette_bytes / 1024)) >/dev/null
  MTOOLS_SKIP_CHECK=1 mmd -i "$image.part" ::NOTES
  for f in README.TXT LIST.TXT TABLE.DAT BYTES.BIN; do
    MTOOLS_SKIP_CHECK=1 mcopy -i "$image.part" "$work/$f" "::$f"
  done
  MTOOLS_SKIP_CHECK=1 mcopy -i "$image.part" "$work/README.TXT" ::NOTES/READ2.TXT
  mv "$image.part" "$image"
}

if [ ! -f "$diskettes/drive-a.img" ]; then make_diskette_a "$diskettes/drive-a.img"; fi
if [ ! -f "$diskettes/drive-b.img" ]; then
  head -c "$diskette_bytes" /dev/zero > "$diskettes/drive-b.img.part"
  mv "$diskettes/drive-b.img.part" "$diskettes/drive-b.img"
fi
echo "$demo"
