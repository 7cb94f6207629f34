#!/usr/bin/env bash
# The seeded simulation of whole experiments (tests/sim): a search over seeds
# on every core, against the shipped plug-in of the Linux build, or, with
# MUTANTS=1, against each mutant of tests/sim/mutants (an old mend taken back)
# built in a scratch build of its own, each until its first finding.
#   SEEDS=N    seeds to run (default 2000; with MUTANTS, up to 4000 per mutant)
#   FROM=S     the first seed (default 1)
#   JOBS=J     processes at a time (default: the processors)
#   MUTANTS=1  the mutants, each searched up to SEEDS seeds (MUTANTS=NAME: that one)
#   SANITIZE=1 the search on the sanitizer build (build/sanitize)
#   TESTS=1    with MUTANTS: also each mutant's Linux tests (all but the
#              Windows ones), built in its scratch build, and the tests it fails
# A mutant whose patch names a fuzz target on its first line ("fuzz: NAME")
# is held against that target (built by clang, as make fuzz builds it) in
# place of the search: on its seeds and findings, then FUZZ_SECONDS (60).
# A failing seed prints the command that replays it; its files go to
# build/simulate/seed-S (build/mutants/NAME/seed-S for a mutant's).
set -euo pipefail
cd "$(dirname "$0")/.."

mutants=${MUTANTS:-0}
seeds=${SEEDS:-$([ "$mutants" = 0 ] && echo 2000 || echo 4000)}
from=${FROM:-1}
jobs=${JOBS:-$(nproc)}
preset=linux
[ "${SANITIZE:-0}" = 1 ] && preset=sanitize

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target simulate Telvio
bin=build/$preset/bin

if [ "$mutants" = 0 ]; then
  exec "$bin/simulate" search --seeds "$seeds" --from "$from" --jobs "$jobs" \
    --findings "build/simulate"
fi

# Each mutant: the tree as it stands, the patch applied, the plug-in built.
status=0
summary=()
for patch in tests/sim/mutants/*.patch; do
  name=$(basename "$patch" .patch)
  [ "$mutants" = 1 ] || [ "$mutants" = "$name" ] || continue
  scratch=build/mutants/$name
  rm -rf "$scratch/src"
  mkdir -p "$scratch/src"
  { git ls-files -z; git ls-files -z --others --exclude-standard; } |
    xargs -0 cp --parents -t "$scratch/src" 2>/dev/null || true
  if ! patch -s -d "$scratch/src" -p1 <"$patch"; then
    echo "mutant $name: the patch does not apply to the tree as it stands" >&2
    summary+=("$name: patch does not apply")
    status=1
    continue
  fi
  cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Debug \
    $([ "$preset" = sanitize ] && echo -DTELVIO_SANITIZE=ON) >/dev/null
  cmake --build "$scratch/build" --target Telvio -j "$jobs" >/dev/null
  if [ "${TESTS:-0}" = 1 ]; then
    # The tests of `make test` on the mutant: which of them fail. The
    # binding tests compare with the Windows build, which a scratch build
    # has not, and the format check reads the patched sources.
    cmake --build "$scratch/build" -j "$jobs" >/dev/null
    failing=$(cd "$scratch/build" && ctest -LE wine -E '^(binding|format)[.]' -j "$jobs" 2>&1 |
      sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' | sort) || true
    count=$(grep -c . <<<"$failing" || true)
    echo "mutant $name: fails $count tests of make test"
    [ -z "$failing" ] || sed 's/^/  /' <<<"$failing"
    [ "$count" != 0 ] || { summary+=("$name: fails no test of make test"); status=1; }
  fi
  # A mutant of a parser of bytes from outside names its fuzz target on its
  # first line ("fuzz: replies"): no module of the simulation sends what
  # finds it, the target does, on its seeds and findings or within
  # FUZZ_SECONDS (default 60) of fuzzing.
  target=$(sed -n '1s/^fuzz: *\([a-z]*\)$/\1/p' "$patch")
  if [ -n "$target" ]; then
    cmake -S "$scratch/src" -B "$scratch/fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DTELVIO_FUZZ=ON >/dev/null
    cmake --build "$scratch/fuzz" --target "fuzz_$target" -j "$jobs" >/dev/null
    rm -rf "$scratch/fuzz-corpus" "$scratch/fuzz-found"
    mkdir -p "$scratch/fuzz-corpus" "$scratch/fuzz-found"
    dirs=("$scratch/fuzz-corpus" "fuzz/corpus/$target")
    [ ! -d "fuzz/findings/$target" ] || dirs+=("fuzz/findings/$target")
    fuzzer=("$scratch/fuzz/bin/fuzz_$target" -timeout=60 -artifact_prefix="$scratch/fuzz-found/")
    if ! "${fuzzer[@]}" -runs=0 "${dirs[@]:1}" >"$scratch/fuzz.log" 2>&1; then
      summary+=("$name: found by the fuzz target $target on its seeds and findings")
    elif ! "${fuzzer[@]}" -max_total_time="${FUZZ_SECONDS:-60}" "${dirs[@]}" >>"$scratch/fuzz.log" 2>&1; then
      summary+=("$name: found by the fuzz target $target while fuzzing")
    else
      summary+=("$name: NOT FOUND by the fuzz target $target")
      status=1
    fi
    grep -m1 'property broken' "$scratch/fuzz.log" || true
    continue
  fi
  echo "mutant $name: searching up to $seeds seeds from $from"
  out=$("$bin/simulate" search --seeds "$seeds" --from "$from" --jobs "$jobs" --first \
    --plugin "$scratch/build/bin/Telvio.so" --baseline "$bin/Telvio.so" \
    --findings "$scratch") || true
  echo "$out"
  found=$(sed -n 's/^first finding at seed \([0-9]*\), the \([0-9]*\)\. seed.*/\2 (seed \1)/p' <<<"$out")
  if [ -n "$found" ]; then
    summary+=("$name: found within $found")
  else
    summary+=("$name: NOT FOUND in $seeds seeds")
    status=1
  fi
done
echo
echo "mutants:"
for line in "${summary[@]}"; do echo "  $line"; done
exit $status
