#!/usr/bin/env bash
# The floppy drive on a real kernel: boots Debian's kernel in QEMU, whose PC floppy controller
# Linux's floppy driver drives as it drives a real one, with an initramfs made of busybox, the
# kernel's floppy module and the suite's programs linked statically. In there diskettes of
# 1.44 MB, 720 KB and 2.88 MB are captured from drive A and restored onto blank ones in drive B
# by tbimage's library with the real floppy drive code (tests/drives/vm_drive_check.cpp, which
# counts the statuses), a write-protected drive and an empty one are tried, and tbimage itself
# captures and restores a 1.44 MB diskette on the serial console, its terminal, with Enter
# typed from here at each prompt: onto a blank diskette, onto the write-protected source (the
# diskette is changed for a writable one at the prompt), and onto a diskette that is taken out
# during the pass (another is put in at the prompt). Out here the diskettes are compared byte
# for byte. The machines run side by side.
#
# Usage: scripts/vm-floppy-test.sh <work folder>
# The kernel is downloaded once into the work folder (apt-get download, unpacked there, not
# installed), so are the static programs built (a build folder of their own).
# Ends with 0 when every check passed, 1 when one failed, 77 when the test cannot run here
# (no QEMU, no static busybox, no kernel package), each with a line that says why.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 1 ]; then
  echo "usage: $0 <work folder>" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
work=$(cd "$1" && pwd)
started=$(date +%s%N)

skip() {
  echo "SKIPPED: the floppy drive in a virtual machine was not tried: $*"
  exit 77
}
failures=0
check() {  # check <description> <command...>: counts a failure, goes on
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# --- what the machine needs of this one -------------------------------------------------------
qemu=$(command -v qemu-system-x86_64) || skip "qemu-system-x86_64 is missing (qemu-system-x86)"
busybox=""
for b in /bin/busybox /usr/bin/busybox; do
  if [ -x "$b" ] && ! ldd "$b" >/dev/null 2>&1; then busybox=$b; break; fi
done
[ -n "$busybox" ] || skip "no statically linked busybox (busybox-static)"
# The machines are emulated (TCG), which boots them in a few seconds everywhere. KVM is faster
# where it works, but where this machine is itself virtual it may hang the guest at its first
# instructions: TARNBOX_VM_ACCEL=kvm asks for it.
accel=${TARNBOX_VM_ACCEL:-tcg}

# --- Debian's kernel and its floppy module, unpacked here --------------------------------------
kernel=$work/kernel
# The floppy driver, and loop devices with device-mapper (its error and flakey targets) for
# media that fail as worn ones do.
# Each module comes after those it needs in the load order, which is this list's reverse.
wanted="dm_flakey dm_mod loop floppy"
if [ ! -f "$kernel/ready" ] || [ "$(cat "$kernel/ready")" != "$wanted" ]; then
  rm -rf "$kernel"
  mkdir -p "$kernel"
  package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n 1)
  [ -n "$package" ] || skip "apt knows no linux-image-amd64 (apt-get update?)"
  if ! (cd "$kernel" && apt-get download "$package") >"$kernel/download.log" 2>&1; then
    skip "apt-get download $package failed: $(tail -n 1 "$kernel/download.log")"
  fi
  deb=$(ls "$kernel"/*.deb)
  dpkg-deb --fsys-tarfile "$deb" | tar -t >"$kernel/contents"
  # Only the kernel and the wanted modules with what they need are unpacked; a module's
  # needs ("depends=" in its .modinfo) are loaded before it.
  pending=$wanted
  seen=" "
  : >"$kernel/modules"
  while [ -n "${pending// /}" ]; do
    set -- $pending
    name=${1//-/_}  # "depends=" may spell a name with dashes
    shift
    pending="$*"
    case $seen in *" $name "*) continue ;; esac
    seen="$seen$name "
    path=$(grep -E "/kernel/.*/${name//_/[_-]}\.ko(\.xz|\.zst|\.gz)?$" "$kernel/contents" |
      head -n 1) || true
    [ -n "$path" ] || skip "$package has no module $name"
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$kernel" "$path"
    case $path in
      *.xz) xz -d "$kernel/$path" ;;
      *.zst) zstd -q -d --rm "$kernel/$path" ;;
      *.gz) gzip -d "$kernel/$path" ;;
    esac
    file=$kernel/${path%.*z*}
    [ -f "$file" ] || file=$kernel/$path
    printf '%s\n%s' "$file" "$(cat "$kernel/modules")" >"$kernel/modules"
    deps=$(tr '\0' '\n' <"$file" | sed -n 's/^depends=//p' | head -n 1 | tr ',' ' ')
    pending="$pending $deps"
  done
  vmlinuz=$(grep -E '^\./boot/vmlinuz-' "$kernel/contents" | head -n 1)
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$kernel" "$vmlinuz"
  mv "$kernel/$vmlinuz" "$kernel/vmlinuz"
  echo "$package" >"$kernel/package"
  rm -f "$deb" "$kernel/contents"
  echo "$wanted" >"$kernel/ready"
fi
echo "kernel: $(cat "$kernel/package"), accelerator: $accel"

# --- the suite's programs, linked statically ---------------------------------------------------
static=$work/static
lib() { "${CXX:-c++}" -print-file-name="$1"; }
cmake -S "$root" -B "$static" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF -DCMAKE_EXE_LINKER_FLAGS=-static \
  -DCURSES_CURSES_LIBRARY="$(lib libncursesw.a)" -DCURSES_NCURSES_LIBRARY="$(lib libncursesw.a)" \
  -DCURSES_FORM_LIBRARY="$(lib libformw.a)" -DCURSES_EXTRA_LIBRARY="$(lib libtinfo.a)" \
  >"$work/static-configure.log" 2>&1 || { tail -n 20 "$work/static-configure.log"; exit 1; }
cmake --build "$static" --target tbcrush tbimage tb_vm_drive_check >"$work/static-build.log" 2>&1 ||
  { tail -n 20 "$work/static-build.log"; exit 1; }
check="$static/tests/tb_vm_drive_check"

# --- the initramfs -----------------------------------------------------------------------------
stage=$work/initramfs
rm -rf "$stage"
mkdir -p "$stage"/{bin,dev,proc,sys,tmp,modules}
cp "$busybox" "$stage/bin/busybox"
strip -o "$stage/bin/tbcrush" "$static/bin/tbcrush"
strip -o "$stage/bin/tbimage" "$static/bin/tbimage"
terminfo=$(find /lib/terminfo /usr/share/terminfo -name linux -path '*/l/*' 2>/dev/null | head -n 1)
[ -n "$terminfo" ] || skip "no terminfo entry for TERM=linux (ncurses-base)"
mkdir -p "$stage/terminfo/l"
cp "$terminfo" "$stage/terminfo/l/linux"
strip -o "$stage/bin/tb_vm_drive_check" "$check"
# dmsetup with the libraries it is linked with, and their loader, where the host has them.
dmsetup=$(command -v dmsetup) || skip "dmsetup is missing (dmsetup)"
cp "$dmsetup" "$stage/bin/dmsetup"
for l in $(ldd "$dmsetup" | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) .*/\1/p'); do
  mkdir -p "$stage$(dirname "$l")"
  cp -L "$l" "$stage$l"
done
while IFS= read -r m; do
  [ -n "$m" ] || continue
  cp "$m" "$stage/modules/"
  basename "$m" >>"$stage/modules/order"
done < <(cat "$kernel/modules"; echo)  # its last line has no line end
cat >"$stage/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin TARNBOX_TIME_SCALE=0 TARNBOX_SOUND=off
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules/order); do insmod "/modules/$m" || echo "insmod $m failed"; done
case=$(sed -n 's/.*tbcase=\([a-z]*\).*/\1/p' /proc/cmdline)
mkdir -p /tmp/w
cd /tmp/w
step() { echo "== $*"; tb_vm_drive_check "$@"; }
case $case in
  hd | dd | ed)
    step capture a disk.lis
    tbcrush x disk.lis >/dev/null 2>&1
    echo "image: $(sha256sum disk.img 2>/dev/null | cut -d ' ' -f 1)"
    step restore b disk.lis 1
    ;;
  tty)
    stty -F /dev/ttyS0 rows 25 cols 80
    export TERM=linux TERMINFO=/terminfo
    echo "== tbimage a disk.lis"
    setsid -c tbimage a disk.lis </dev/ttyS0 >/dev/ttyS0 2>&1
    echo "tbimage-exit: $?"
    tbcrush x disk.lis >/dev/null 2>&1
    echo "image: $(sha256sum disk.img 2>/dev/null | cut -d ' ' -f 1)"
    echo "== tbimage disk.lis b 1"
    setsid -c tbimage disk.lis b 1 </dev/ttyS0 >/dev/ttyS0 2>&1
    echo "tbimage-exit: $?"
    tbcrush x disk.lis >/dev/null 2>&1
    echo "== tbimage disk.lis a 1"
    setsid -c tbimage disk.lis a 1 </dev/ttyS0 >/dev/ttyS0 2>&1
    echo "tbimage-exit: $?"
    tbcrush x disk.lis >/dev/null 2>&1
    echo "== tbimage disk.lis b 1 again"
    setsid -c tbimage disk.lis b 1 </dev/ttyS0 >/dev/ttyS0 2>&1
    echo "tbimage-exit: $?"
    ;;
  dm)
    # Device-mapper over loop devices: a 1.44 MB diskette whose sectors at LBA 204 (track 5,
    # head 1, sector 7) and 1082-1083 (track 30, head 0, sectors 3-4) cannot be read, and blank
    # diskettes that drop every write, or those of track 20, head 0 (LBA 720-737) alone.
    export LD_LIBRARY_PATH=/lib/x86_64-linux-gnu DM_DISABLE_UDEV=1
    dm() { dmsetup create "$1" --noudevsync --verifyudev; }
    tb_vm_drive_check pattern 1474560 7 >damaged.img
    losetup /dev/loop0 damaged.img
    printf '0 204 linear /dev/loop0 0\n204 1 error\n205 877 linear /dev/loop0 205\n1082 2 error\n1084 1796 linear /dev/loop0 1084\n' | dm bad
    TARNBOX_DRIVE_A=/dev/mapper/bad step capture a bad.lis
    tbcrush x bad.lis >/dev/null 2>&1
    echo "image: $(sha256sum bad.img 2>/dev/null | cut -d ' ' -f 1)"
    tb_vm_drive_check pattern 1474560 8 >source.img
    for t in drop off some; do head -c 1474560 /dev/zero >"$t.img"; done
    losetup /dev/loop1 drop.img
    losetup /dev/loop2 off.img
    losetup /dev/loop3 some.img
    echo "0 2880 flakey /dev/loop1 0 0 3600 1 drop_writes" | dm drop
    echo "0 2880 flakey /dev/loop2 0 0 3600 1 drop_writes" | dm off
    printf '0 720 linear /dev/loop3 0\n720 18 flakey /dev/loop3 720 0 3600 1 drop_writes\n738 2142 linear /dev/loop3 738\n' | dm some
    cp source.img disk.img
    TARNBOX_DRIVE_B=/dev/mapper/drop step restore b disk.lis 1
    cp source.img disk.img
    TARNBOX_VERIFY=off TARNBOX_DRIVE_B=/dev/mapper/off step restore b disk.lis 1
    cp source.img disk.img
    TARNBOX_DRIVE_B=/dev/mapper/some step restore b disk.lis 1
    echo "== media"
    sync
    cp source.img expected.img
    dd if=/dev/zero of=expected.img bs=512 seek=720 count=18 conv=notrunc 2>/dev/null
    for t in drop off some; do echo "$t: $(sha256sum "$t.img" | cut -d ' ' -f 1)"; done
    echo "zero: $(head -c 1474560 /dev/zero | sha256sum | cut -d ' ' -f 1)"
    echo "expected some: $(sha256sum expected.img | cut -d ' ' -f 1)"
    ;;
  fat)
    # FAT diskettes with more than the standard format: 21-sector DMF in A, 82 tracks in B.
    step capture a dmf.lis
    tbcrush x dmf.lis >/dev/null 2>&1
    echo "image: $(sha256sum dmf.img 2>/dev/null | cut -d ' ' -f 1) $(wc -c <dmf.img 2>/dev/null)"
    # Written back onto the same diskette, each side read back in the format its boot sector
    # records.
    step restore a dmf.lis 1
    step capture b x82.lis
    tbcrush x x82.lis >/dev/null 2>&1
    echo "image: $(sha256sum x82.img 2>/dev/null | cut -d ' ' -f 1) $(wc -c <x82.img 2>/dev/null)"
    ;;
  lost)
    # A diskette in A that keeps no write (every sector reads as zeros): each side written
    # must be read back from the diskette, not from what the driver keeps of the track.
    tb_vm_drive_check pattern 1474560 9 >disk.img
    step restore a disk.lis 1
    tb_vm_drive_check pattern 1474560 9 >disk.img
    TARNBOX_VERIFY=off step restore a disk.lis 1 e
    ;;
  guard)
    head -c 1474560 /dev/zero >disk.img
    step restore a disk.lis 1 ex
    step capture b disk.lis ex
    ;;
esac
echo "== end"
sync
poweroff -f
EOF
chmod +x "$stage/init"
(cd "$stage" && find . | "$busybox" cpio -o -H newc 2>/dev/null) | gzip -1 >"$work/initramfs.gz"

# --- the diskettes -----------------------------------------------------------------------------
disks=$work/diskettes
rm -rf "$disks"
mkdir -p "$disks"
declare -A size=([hd]=1474560 [dd]=737280 [ed]=2949120)
seed=1
for c in hd dd ed; do
  "$check" pattern "${size[$c]}" "$seed" >"$disks/$c-source.img"
  head -c "${size[$c]}" /dev/zero >"$disks/$c-blank.img"
  seed=$((seed + 1))
done
# FAT-formatted diskettes of the extended formats, their files filling them.
mkfs.fat -C "$disks/fat-dmf.img" 1680 -g 2/21 >/dev/null
mkfs.fat -C "$disks/fat-x82.img" 1476 -g 2/18 >/dev/null
"$check" pattern 1650000 11 >"$disks/fill-dmf.bin"
"$check" pattern 1450000 12 >"$disks/fill-x82.bin"
mcopy -i "$disks/fat-dmf.img" "$disks/fill-dmf.bin" ::FILL.BIN
mcopy -i "$disks/fat-x82.img" "$disks/fill-x82.bin" ::FILL.BIN
cp "$disks/fat-dmf.img" "$disks/fat-dmf-source.img"
cp "$disks/fat-x82.img" "$disks/fat-x82-source.img"
head -c 1474560 /dev/zero >"$disks/guard-protected.img"
head -c 1474560 /dev/zero >"$disks/tty-blank.img"
cp "$disks/hd-source.img" "$disks/tty-source.img"
head -c 1474560 /dev/zero >"$disks/tty-swap.img"
head -c 1474560 /dev/zero >"$disks/tty-swap2.img"

# --- the machines, side by side ----------------------------------------------------------------
boot() {  # boot <case> <serial> <drive options...>
  local c=$1 serial=$2
  shift 2
  timeout 60 "$qemu" -nodefaults -no-reboot -accel "$accel" -m 256 -display none \
    -serial "$serial" -kernel "$kernel/vmlinuz" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 quiet edd=off panic=-1 tbcase=$c" "$@" >"$work/$c.qemu.log" 2>&1
}
floppy() {  # floppy <index> <file> [readonly]
  local ro=""
  [ "${3-}" = readonly ] && ro=",readonly=on"
  echo "-drive if=floppy,index=$1,format=raw,file=$2$ro"
}
booted=$(date +%s%N)
rm -f "$work"/*.log
pids=()
for c in hd dd ed; do
  types=()
  [ "$c" = ed ] && types=(-global isa-fdc.fdtypeA=288 -global isa-fdc.fdtypeB=288)
  # shellcheck disable=SC2046
  boot "$c" "file:$work/$c.log" "${types[@]}" \
    $(floppy 0 "$disks/$c-source.img") $(floppy 1 "$disks/$c-blank.img") &
  pids+=($!)
done
# shellcheck disable=SC2046
boot guard "file:$work/guard.log" $(floppy 0 "$disks/guard-protected.img" readonly) \
  -drive if=floppy,index=1 &
pids+=($!)
boot dm "file:$work/dm.log" &
pids+=($!)
# A drive whose diskette drops every write and reads zeros (QEMU's null block driver).
boot lost "file:$work/lost.log" \
  -drive if=floppy,index=0,driver=null-co,size=1474560,read-zeroes=on &
pids+=($!)
# shellcheck disable=SC2046
boot fat "file:$work/fat.log" $(floppy 0 "$disks/fat-dmf.img") $(floppy 1 "$disks/fat-x82.img") &
pids+=($!)
# tbimage itself on the serial console, which is its terminal: the keys come from here, each
# typed when its prompt shows.
rm -f "$work/tty.in" "$work/tty.out" "$work/monitor.in" "$work/monitor.out"
mkfifo "$work/tty.in" "$work/tty.out" "$work/monitor.in" "$work/monitor.out"
# shellcheck disable=SC2046
boot tty "pipe:$work/tty" -monitor "pipe:$work/monitor" \
  $(floppy 0 "$disks/tty-source.img" readonly) $(floppy 1 "$disks/tty-blank.img") &
ttyMachine=$!
pids+=($ttyMachine)
cat "$work/tty.out" >"$work/tty.log" &
reader=$!
cat "$work/monitor.out" >"$work/monitor.log" &
monitor=$!
exec 3<>"$work/tty.in"  # read and write: opening never waits for QEMU
exec 4<>"$work/monitor.in"
shown() {  # shown <marker> <text>: waits until <text> shows after <marker>
  local i
  for ((i = 0; i < 400; i++)); do
    if tr -d '\r' <"$work/tty.log" | sed -n "/$1/,\$p" | grep -q "$2"; then return 0; fi
    kill -0 "$ttyMachine" 2>/dev/null || break
    sleep 0.1
  done
  echo "tbimage on the serial console never showed \"$2\""
  return 1
}
enter() { printf '\r' >&3; }
if shown "== tbimage a disk.lis" "OPERATION PANEL"; then enter; fi
if shown "== tbimage disk.lis b 1" "press ENTER to confirm"; then enter; fi
# Onto the write-protected source in A: at the prompt the user puts a writable blank in.
if shown "== tbimage disk.lis a 1" "press ENTER to confirm"; then enter; fi
if shown "== tbimage disk.lis a 1" "Insert Disk and press ENTER"; then
  echo "change floppy0 $disks/tty-swap.img raw read-write" >&4
  sleep 1
  enter
fi
# Onto B again, whose diskette is taken out during the pass and another put in at the prompt.
if shown "== tbimage disk.lis b 1 again" "press ENTER to confirm"; then enter; fi
if shown "== tbimage disk.lis b 1 again" "Restoring data to Disk"; then
  echo "eject -f floppy1" >&4
fi
if shown "== tbimage disk.lis b 1 again" "Insert Disk and press ENTER"; then
  echo "change floppy1 $disks/tty-swap2.img raw read-write" >&4
  sleep 1
  enter
fi
exec 3>&- 4>&-
# (A machine that ended long ago may be forgotten by the shell: then it needs no waiting.)
for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
kill "$reader" "$monitor" 2>/dev/null || true
ran=$(date +%s%N)

# --- what came out -----------------------------------------------------------------------------
# The lines of one step's report: from "== <step>" to the next "==".
report() { tr -d '\r' <"$work/$1.log" | sed -n "/^== $2\$/,/^== /p" | sed '1d;$d'; }
said() { report "$1" "$2" | grep -qx "$3"; }
# A machine whose console stayed empty did not start (or hung before its first word).
for c in hd dd ed guard tty dm fat lost; do
  if [ ! -s "$work/$c.log" ]; then
    skip "QEMU did not start: $(head -n 1 "$work/$c.qemu.log" 2>/dev/null || echo "no message")"
  fi
done
declare -A shape=([hd]="80 18" [dd]="80 9" [ed]="80 36")
for c in hd dd ed; do
  label=${c^^}
  set -- ${shape[$c]}
  echo "--- $label: ${size[$c]} bytes, $1 tracks of $2 sectors"
  report "$c" "capture a disk.lis" | sed 's/^/  capture from A: /'
  report "$c" "restore b disk.lis 1" | sed 's/^/  restore onto B: /'
  check "$label probes found $1 tracks" said "$c" "capture a disk.lis" "probe: MAX_Tracks : $1 *"
  check "$label probes found $2 sectors" said "$c" "capture a disk.lis" "probe: MAX_Sectors: $2 *"
  if [ "$("$check" geometry "${size[$c]}")" = none ]; then
    # tbimage keeps no image that its image-size table cannot give a geometry for.
    echo "  ($label: tbimage has no geometry for an image of ${size[$c]} bytes: not captured)"
    check "$label capture refused with 1" said "$c" "capture a disk.lis" "exit: 1"
    continue
  fi
  check "$label capture ended with 3" said "$c" "capture a disk.lis" "exit: 3"
  check "$label capture read the diskette byte for byte" \
    grep -qx "image: $(sha256sum "$disks/$c-source.img" | cut -d ' ' -f 1)" \
    <(tr -d '\r' <"$work/$c.log")
  check "$label restore ended with 3" said "$c" "restore b disk.lis 1" "exit: 3"
  check "$label restored diskette equals the source byte for byte" \
    cmp -s "$disks/$c-source.img" "$disks/$c-blank.img"
done
echo "--- tbimage itself on the serial console: HD from A into an archive, onto B, onto A, onto B"
# The console's text without its escape sequences.
tty=$(tr -d '\r' <"$work/tty.log" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g')
exits=$(grep -ao 'tbimage-exit: [0-9]*' <<<"$tty" | tr '\n' ' ') || true
echo "  exit codes: ${exits:-none}"
check "tbimage's capture and restores each ended with 3" \
  test "$exits" = "tbimage-exit: 3 tbimage-exit: 3 tbimage-exit: 3 tbimage-exit: 3 "
check "tbimage showed the probes' 80 tracks" grep -aq 'MAX_Tracks : 80 ' <<<"$tty"
check "tbimage showed the probes' 18 sectors" grep -aq 'MAX_Sectors: 18 ' <<<"$tty"
check "tbimage's capture read the diskette byte for byte" \
  grep -qx "image: $(sha256sum "$disks/hd-source.img" | cut -d ' ' -f 1)" \
  <(tr -d '\r' <"$work/tty.log")
check "tbimage's restored diskette equals the source byte for byte" \
  cmp -s "$disks/tty-source.img" "$disks/tty-blank.img"
check "tbimage showed the write-protection prompt for the source in A" \
  grep -aq 'Disk write protected' <<<"$tty"
check "the diskette put in its place got the image byte for byte" \
  cmp -s "$disks/hd-source.img" "$disks/tty-swap.img"
check "the write-protected source stayed as it was" \
  cmp -s "$disks/hd-source.img" "$disks/tty-source.img"
check "taking B's diskette out during the pass gave \"No Disk in Drive\"" \
  grep -aq 'No Disk in Drive' <<<"$(sed -n '/== tbimage disk.lis b 1 again/,$p' <<<"$tty")"
check "the diskette put in then got the image byte for byte" \
  cmp -s "$disks/hd-source.img" "$disks/tty-swap2.img"

echo "--- write-protected drive A, empty drive B"
report guard "restore a disk.lis 1 ex" | sed 's/^/  restore onto protected A: /'
report guard "capture b disk.lis ex" | sed 's/^/  capture from empty B: /'
check "protected drive gave the write-protection prompt" \
  said guard "restore a disk.lis 1 ex" "shown: Disk write protected"
check "protected drive's restore ended with 1 on Esc" \
  said guard "restore a disk.lis 1 ex" "exit: 1"
check "protected diskette left unchanged" \
  cmp -s "$disks/guard-protected.img" <(head -c 1474560 /dev/zero)
check "empty drive gave \"No Disk in Drive\"" \
  said guard "capture b disk.lis ex" "shown: No Disk in Drive"
check "empty drive's capture ended with 1 on Esc" said guard "capture b disk.lis ex" "exit: 1"

echo "--- device-mapper over loop devices: sectors that cannot be read, writes that vanish"
report dm "capture a bad.lis" | sed 's/^/  capture of unreadable sectors: /'
check "damaged diskette's capture ended with 3" said dm "capture a bad.lis" "exit: 3"
check "it counted the two track sides with a lost sector" \
  said dm "capture a bad.lis" "row: .*Copy Completed with 2 errors.*"
check "it said 3 sectors were lost" said dm "capture a bad.lis" "row: .* 3 sectors lost .*"
check "it named track 5, head 1, sector 7" said dm "capture a bad.lis" \
  "stderr: tbimage: lost: track 5, head 1, sector 7 (zeros at bytes 104448-104959)"
check "it named track 30, head 0, sectors 3-4" said dm "capture a bad.lis" \
  "stderr: tbimage: lost: track 30, head 0, sectors 3-4 (zeros at bytes 553984-555007)"
"$check" pattern 1474560 7 >"$disks/dm-expected.img"
for lba in 204 1082 1083; do
  dd if=/dev/zero of="$disks/dm-expected.img" bs=512 seek=$lba count=1 conv=notrunc 2>/dev/null
done
check "it kept every other sector byte for byte" \
  grep -qx "image: $(sha256sum "$disks/dm-expected.img" | cut -d ' ' -f 1)" \
  <(tr -d '\r' <"$work/dm.log")
# The n-th of the three restores' reports.
dmrestore() {
  tr -d '\r' <"$work/dm.log" | awk -v n="$1" '
    /^== / { if ($0 == "== restore b disk.lis 1") s++; inside = ($0 == "== restore b disk.lis 1" && s == n); next }
    inside'
}
dmsaid() { dmrestore "$1" | grep -qx "$2"; }
for n in 1 2 3; do dmrestore $n | sed "s/^/  restore $n: /"; done
check "a restore onto a device that drops every write gave up with 254" dmsaid 1 "exit: 254"
check "it said too many errors" dmsaid 1 "shown: Too many errors"
check "it never said the copy was complete" test -z "$(dmrestore 1 | grep -x 'shown: Copy Complete')"
check "the same with TARNBOX_VERIFY=off ended with 3" dmsaid 2 "exit: 3"
check "and was reported complete (the writes never read back)" dmsaid 2 "shown: Copy Complete"
check "dropped writes of one track side alone ended with 3" dmsaid 3 "exit: 3"
check "and made one failed side" dmsaid 3 "row: .*Copy Completed with 1 errors.*"
media() { report dm media | sed -n "s/^$1: //p"; }
check "the dropping devices' media stayed blank" \
  test "$(media drop) $(media off)" = "$(media zero) $(media zero)"
check "the other device got every other side byte for byte" \
  test "$(media some)" = "$(media "expected some")"

echo "--- FAT diskettes of extended formats through the floppy driver: DMF in A, 82 tracks in B"
for f in "dmf a 1720320" "x82 b 1511424"; do
  set -- $f
  report fat "capture $2 $1.lis" | sed "s/^/  $1 from ${2^^}: /"
  image=$(report fat "capture $2 $1.lis" | sed -n 's/^image: //p')
  whole="$(sha256sum "$disks/fat-$1-source.img" | cut -d ' ' -f 1) $3"
  if said fat "capture $2 $1.lis" "exit: 3"; then
    echo "  $1: captured, the image is $image"
    check "$1 came out whole and byte for byte" test "$image" = "$whole"
  else
    echo "  $1: not captured"
    check "$1 was refused with exit code 1" said fat "capture $2 $1.lis" "exit: 1"
    check "$1's refusal said the drive path cannot read it whole and which path can" \
      said fat "capture $2 $1.lis" "stderr: tbimage: /dev/fd.: .*reads only .*FDRAWCMD.*"
  fi
  check "$1's diskette stayed as it was" cmp -s "$disks/fat-$1-source.img" "$disks/fat-$1.img"
done
report fat "restore a dmf.lis 1" | sed "s/^/  dmf image onto the DMF diskette: /"
check "the DMF image written back onto its diskette and read back ended with 3" \
  said fat "restore a dmf.lis 1" "exit: 3"
check "with no failed side" said fat "restore a dmf.lis 1" "shown: Copy Complete"
check "and no error count" test -z "$(report fat "restore a dmf.lis 1" | grep 'Completed with')"

echo "--- a floppy diskette that keeps no write: restores read each side back from the diskette"
lostrun() {
  tr -d '\r' <"$work/lost.log" | awk -v n="$1" '
    /^== / { if ($0 ~ /^== restore a disk.lis 1/) s++; inside = ($0 ~ /^== restore a disk.lis 1/ && s == n); next }
    inside'
}
lostsaid() { lostrun "$1" | grep -qx "$2"; }
for n in 1 2; do lostrun $n | sed "s/^/  restore $n: /"; done
check "the restore onto it gave up with 254" lostsaid 1 "exit: 254"
check "it said too many errors" lostsaid 1 "shown: Too many errors"
check "with TARNBOX_VERIFY=off the same was reported complete" lostsaid 2 "shown: Copy Complete"

finished=$(date +%s%N)
ms() { echo "$(((${2} - ${1}) / 1000000)) ms"; }
echo "time: $(ms "$started" "$finished") in all, of which the machines $(ms "$booted" "$ran")"
if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed; the machines' consoles are in $work/*.log"
  exit 1
fi
echo "the floppy drive passed in the virtual machines"
