#!/usr/bin/env bash
# Installs the Debian packages that are missing, checking each package first.
#
#   scripts/setup.sh run     what building and running TARNBOX needs (scripts/run.sh)
#   scripts/setup.sh test    that and the test tools besides (scripts/test.sh, CI); the default
#   scripts/setup.sh run|test --list   prints the packages of the set, one a line, installs nothing
#
# Says what it installs before apt-get runs. As a user who is not root, prints the command to
# run instead.
set -euo pipefail

set_name=test
list_only=no
for word in "$@"; do
  case "$word" in
    run | test) set_name=$word ;;
    --list) list_only=yes ;;
    *)
      echo "usage: scripts/setup.sh [run|test] [--list]" >&2
      exit 2
      ;;
  esac
done

# Building the programs and their manual pages, and the demo's virtual diskettes.
packages=(cmake g++ ninja-build libncurses-dev gzip)
packages+=(mtools dosfstools)
purpose="build and run TARNBOX"
if [ "$set_name" = test ]; then
  purpose="build and test TARNBOX"
  packages+=(pkg-config libgtest-dev libbenchmark-dev tmux strace clang-format)
  # The manual pages' test, the .deb, its Depends and Debian's own check of it.
  packages+=(man-db groff-base dpkg-dev file lintian)
  # The benchmark's peak memory comes from /usr/bin/time.
  packages+=(time)
  # The fuzz targets (scripts/fuzz.sh): clang brings libFuzzer.
  packages+=(clang)
  # The drive tests: a virtual machine's floppy controller, and the busybox of its initramfs.
  packages+=(qemu-system-x86 busybox-static)
  # Bad sectors and lost writes on a real kernel: device-mapper in that virtual machine.
  packages+=(dmsetup)
fi

if [ "$list_only" = yes ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "To $purpose, these packages are missing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing them with apt-get."
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "Run this, then try again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
