#!/usr/bin/env bash
# `make sanitize`, in three phases that all run (the answer is the first
# failure), each timed:
#   - the sanitizer build: the 32-bit Linux build with the address and
#     undefined-behaviour sanitizers (preset "sanitize", folder
#     build/sanitize), and every test of it but the Windows ones. A finding
#     stops the program that made it, so its test fails;
#   - the clang build: the whole tree built by clang, a warning an error
#     (preset "clang", build/clang), and its tests but the Windows ones
#     (only where 32-bit programs run natively);
#   - the fuzz targets (scripts/fuzz.sh --brief): each on its seeds and the
#     findings kept, then a few seconds of fuzzing.
# Extra arguments go to both runs of ctest.
#
# Where 32-bit programs run through qemu (binfmt_misc), the leak checker
# cannot stop the emulated threads and would hang each program at its exit:
# leak checks are off there. The options are set for the build too, because
# the test lists are read from the test programs while they are built.
set -euo pipefail
cd "$(dirname "$0")/.."

emulated=0
if [ -r /proc/sys/fs/binfmt_misc/qemu-i386 ] &&
    head -n 1 /proc/sys/fs/binfmt_misc/qemu-i386 | grep -qx enabled; then
    emulated=1
fi
leaks=$([ "$emulated" = 1 ] && echo 0 || echo 1)
export ASAN_OPTIONS="detect_leaks=$leaks:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "sanitize: ASAN_OPTIONS=$ASAN_OPTIONS"
echo "sanitize: UBSAN_OPTIONS=$UBSAN_OPTIONS"

status=0
failed=
phase() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "==== $name"
  "$@" || rc=$?
  local took=$((SECONDS - start))
  printf '==== %s: %d:%02d%s\n' "$name" $((took / 60)) $((took % 60)) "$([ $rc -eq 0 ] || echo ", failed ($rc)")"
  if [ $rc -ne 0 ] && [ $status -eq 0 ]; then
    status=$rc
    failed=$name
  fi
}
# The clang build with -Werror: a warning fails it, as `make test` fails the
# g++ builds.
sanitizer_build() { cmake --preset sanitize && cmake --build --preset sanitize && ctest --preset sanitize "$@"; }
# Where 32-bit programs are emulated its tests are left out: they would add
# a quarter of an hour there, and the sanitizer build's run the same tests.
clang_build() {
  TELVIO_WERROR=1 cmake --preset clang && TELVIO_WERROR=1 cmake --build --preset clang || return
  if [ "$emulated" = 1 ]; then
    echo "sanitize: 32-bit programs are emulated here: the clang build's tests are left out"
    return 0
  fi
  ctest --preset clang "$@"
}

phase "sanitizer build and tests" sanitizer_build "$@"
phase "clang build and tests" clang_build "$@"
phase "fuzz targets" bash scripts/fuzz.sh --brief
[ -z "$failed" ] || echo "sanitize: failed: $failed" >&2
exit $status
