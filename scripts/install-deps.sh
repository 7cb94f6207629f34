#!/usr/bin/env bash
# Installs what the builds and tests need, and only what is missing, so it is
# safe to run before every build.
#   - g++-multilib (the 32-bit Linux build), mingw-w64 (the Windows build),
#     GoogleTest (the tests)
#   - Wine with 32-bit support, its own fonts (the dialogs' "MS Sans Serif",
#     whose metrics the text-fit check measures) and Xvfb (the real DLL under
#     Wine)
#   - qemu-user-static, for machines whose kernel runs no 32-bit programs
#   - clang-format 19 (the format check of the tests; Debian 12 and 13 both
#     have it, so the check gives one verdict on both)
#   - the locales' sources (a test builds a locale with a decimal comma and
#     is skipped without them)
# With an argument, what one other target needs:
#   install-deps.sh demo          only what the Linux build of the programs the
#                                 demo runs needs (g++-multilib, cmake, make,
#                                 the resource compiler of mingw-w64 and the
#                                 headers its scripts include, GoogleTest's
#                                 sources, for which the build is configured,
#                                 qemu), and gnuplot (the demo's plot): no
#                                 Wine, no Windows compiler, no formatter
#   install-deps.sh screenshots   all of the above and ImageMagick (the
#                                 pictures of the dialogs)
#   install-deps.sh sanitize      all of the above and clang with its
#                                 sanitizer and libFuzzer run-times (the
#                                 clang build and the fuzz targets)
#   install-deps.sh fuzz          what the Linux build needs, and clang with
#                                 its run-times: the fuzz targets alone
#   install-deps.sh coverage      what the Linux build needs, and gcovr (the
#                                 coverage report; gcov comes with g++)
set -euo pipefail

SUDO=
if [ "$(id -u)" != "0" ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

linux=(g++-multilib binutils-mingw-w64-i686 mingw-w64-common cmake make googletest qemu-user-static)
pkgs=("${linux[@]}" g++-mingw-w64-i686 wine wine32:i386 fonts-wine xvfb xauth clang-format-19 locales)
# clang of the release, with the run-times of its sanitizers and libFuzzer
# (the 32-bit ones among them).
clang=(clang libclang-rt-dev)
case ${1:-} in
  "") ;;
  demo) pkgs=("${linux[@]}" gnuplot-nox) ;;
  screenshots) pkgs+=(imagemagick) ;;
  sanitize) pkgs+=("${clang[@]}") ;;
  fuzz) pkgs=("${linux[@]}" "${clang[@]}") ;;
  coverage) pkgs=("${linux[@]}" gcovr) ;;
  *) echo "usage: install-deps.sh [demo|screenshots|sanitize|fuzz|coverage]" >&2; exit 2 ;;
esac
need=()
for p in "${pkgs[@]}"; do have "$p" || need+=("$p"); done

if [ ${#need[@]} -gt 0 ]; then
  if [[ " ${need[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  start=$SECONDS
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  took=$((SECONDS - start))
  printf 'install-deps: installed %s in %d:%02d\n' "${need[*]}" $((took / 60)) $((took % 60))
fi

# 32-bit programs: run natively where the kernel can, else through qemu.
if ! /lib/ld-linux.so.2 --help >/dev/null 2>&1; then
  if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
    # mount is on every installed Debian, not in every minimal root.
    if ! command -v mount >/dev/null; then
      $SUDO apt-get update -qq
      $SUDO apt-get install -y -qq --no-install-recommends mount >/dev/null
    fi
    $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  fi
  if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      | $SUDO tee /proc/sys/fs/binfmt_misc/register >/dev/null
  fi
  /lib/ld-linux.so.2 --help >/dev/null 2>&1 || { echo "cannot run 32-bit programs" >&2; exit 1; }
fi
