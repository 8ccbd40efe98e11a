#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, checking each package first.
# As a user who is not root, prints the command to run instead.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config libncurses-dev libgtest-dev libbenchmark-dev tmux
          mtools dosfstools gzip strace clang-format)
packages+=(man-db groff-base dpkg-dev file)  # the manual pages' test, the .deb and its Depends
# The benchmark's peak memory comes from /usr/bin/time.
packages+=(time)
# The fuzz targets (scripts/fuzz.sh): clang brings libFuzzer.
packages+=(clang)
# The drive tests: a virtual machine's floppy controller, and the busybox of its initramfs.
packages+=(qemu-system-x86 busybox-static)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "Missing packages. Run this, then try again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
