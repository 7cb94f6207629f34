#!/usr/bin/env bash
# The fuzz targets of fuzz/: builds the preset "fuzz" (clang with libFuzzer,
# ASan and UBSan, in build/fuzz) and runs every target on its seed corpus
# (fuzz/corpus/TARGET) and on every finding kept (fuzz/findings/TARGET), then
# fuzzes it, with the words of fuzz/TARGET.dict where there is one. A finding
# (a crash, a sanitizer report, a broken property, an input that hangs or
# eats memory) fails the run; libFuzzer keeps its input in
# fuzz/findings/TARGET/, where it stays as a regression input.
#
#   fuzz.sh           `make fuzz`: the targets one after another, each for
#                     FUZZ_SECONDS (default 60) on every core: FUZZ_JOBS
#                     processes (default the number of cores) that share
#                     their corpus; what they found stays in
#                     build/fuzz/corpus/TARGET for the next run
#   fuzz.sh --brief   `make sanitize`: every target at once, one process each:
#                     its seeds and findings once, then 5 seconds of fuzzing
#                     from them alone
#   FUZZ_TARGETS="replies framing"   only these targets
#
# Prints one line per target: the inputs run, the findings, the log.
set -euo pipefail
cd "$(dirname "$0")/.."

brief=0
case ${1:-} in
  "") ;;
  --brief) brief=1 ;;
  *) echo "usage: fuzz.sh [--brief]" >&2; exit 2 ;;
esac

targets=(${FUZZ_TARGETS:-replies framing ports installer worksheet})
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
[ "$brief" = 0 ] || seconds=5

# Leak checks as in scripts/sanitize.sh: off where 32-bit programs run
# through qemu. The quarantine is kept small: the targets run millions of
# inputs, and every job holds its own.
leaks=1
if [ -r /proc/sys/fs/binfmt_misc/qemu-i386 ] &&
    head -n 1 /proc/sys/fs/binfmt_misc/qemu-i386 | grep -qx enabled; then
  leaks=0
fi
export ASAN_OPTIONS="detect_leaks=$leaks:quarantine_size_mb=64:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

TELVIO_WERROR=1 cmake --preset fuzz >/dev/null
TELVIO_WERROR=1 cmake --build --preset fuzz

logs=build/fuzz/logs
mkdir -p "$logs"
common=(-timeout=60 -rss_limit_mb=2048 -print_final_stats=1)

# The corpus folders of a target: where new inputs go first, then its seeds,
# its findings and, for worksheets, the bundled examples.
root=$PWD

# The corpus folders of a target, whole paths: where new inputs go first,
# then its seeds, its findings and, for worksheets, the bundled examples.
folders() {
  local t=$1 work=$2
  mkdir -p "$work" "fuzz/findings/$t"
  printf '%s\n' "$work" "$root/fuzz/corpus/$t" "$root/fuzz/findings/$t"
  [ "$t" != worksheet ] || echo "$root/examples"
}

findings() { find "fuzz/findings/$1" -type f | wc -l; }

# The inputs run: the last count libFuzzer printed in each log, added up.
runs() {
  local n=0 f last
  for f in "$@"; do
    last=$(grep -aoE '^#[0-9]+' "$f" 2>/dev/null | tail -n 1 | tr -d '#' || true)
    n=$((n + ${last:-0}))
  done
  echo $n
}

# The target's logs: the run on its seeds and findings, then one per job.
logs_of() { echo "$logs/$1.log"; find "$logs/$1" -name 'fuzz-*.log' 2>/dev/null | sort; }

report() {
  local t=$1 rc=$2 before=$3
  local found=$(($(findings "$t") - before))
  mapfile -t files < <(logs_of "$t")
  # With jobs, their logs count; alone, the fuzzing's count ends the log.
  local counted=("${files[@]:1}")
  [ ${#counted[@]} -gt 0 ] || counted=("${files[0]}")
  printf 'fuzz: %-10s %10s inputs run, %d new findings (%s)%s\n' "$t" "$(runs "${counted[@]}")" \
    "$found" "$logs/$t.log" "$([ "$rc" = 0 ] && [ "$found" = 0 ] || echo ', FAILED')"
  if [ "$rc" != 0 ] || [ "$found" != 0 ]; then
    local f
    for f in "${files[@]}"; do
      if grep -aqE '==ERROR|runtime error|property broken|ALARM|out-of-memory|deadly signal' "$f"; then
        echo "---- $f"
        grep -a -B2 -A30 -m1 -E '==ERROR|runtime error|property broken|ALARM|out-of-memory|deadly signal' "$f" | head -n 60
        return 1
      fi
    done
    tail -n 40 "$logs/$t.log"
    return 1
  fi
}

# One target: its seeds and findings once, on their own (a finding kept
# that fails again fails here, its report in the log), then the fuzzing:
# one process, or FUZZ_JOBS processes that share their corpus, each with a
# log of its own in build/fuzz/logs/TARGET/.
run() {
  local t=$1 work=$2
  local log=$logs/$t.log
  mapfile -t dirs < <(folders "$t" "$work")
  mkdir -p "build/fuzz/regressions/$t"
  rm -rf "${logs:?}/$t"
  "build/fuzz/bin/fuzz_$t" "${common[@]}" -runs=0 -artifact_prefix="build/fuzz/regressions/$t/" \
    "${dirs[@]:1}" >"$log" 2>&1 || return
  local fuzzing=(-max_total_time="$seconds" -artifact_prefix="$root/fuzz/findings/$t/")
  [ ! -f "fuzz/$t.dict" ] || fuzzing+=(-dict="$root/fuzz/$t.dict")
  if [ "$brief" = 1 ]; then
    "build/fuzz/bin/fuzz_$t" "${common[@]}" "${fuzzing[@]}" "${dirs[@]}" >>"$log" 2>&1
  else
    mkdir -p "$logs/$t"
    (cd "$logs/$t" && "$root/build/fuzz/bin/fuzz_$t" "${common[@]}" "${fuzzing[@]}" \
      -jobs="$jobs" -workers="$jobs" "${dirs[@]}") >>"$log" 2>&1
  fi
}

status=0
declare -A before
for t in "${targets[@]}"; do
  mkdir -p "fuzz/findings/$t"
  before[$t]=$(findings "$t")
done
if [ "$brief" = 1 ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/telvio-fuzz-corpus-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  pids=()
  for t in "${targets[@]}"; do
    run "$t" "$scratch/$t" &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    t=${targets[$i]}
    rc=0
    wait "${pids[$i]}" || rc=$?
    report "$t" "$rc" "${before[$t]}" || status=1
  done
else
  for t in "${targets[@]}"; do
    echo "fuzz: $t for ${seconds} s on $jobs cores"
    rc=0
    run "$t" "$root/build/fuzz/corpus/$t" || rc=$?
    report "$t" "$rc" "${before[$t]}" || status=1
  done
fi
exit $status
