#!/usr/bin/env bash
# `hostsim run` against the module simulator's command line: the bundled
# worksheet measured for two seconds, as a table and as CSV, with the values
# the simulated modules were given (the module at address 3 uses checksums,
# so its probe costs the two expected time-outs); and the exit codes of usage
# errors and of a run that cannot begin.
#   hostsim_run.sh HOSTSIM PLUGIN MODSIM WORKSHEET
set -euo pipefail
hostsim=$1 plugin=$2 modsim=$3 worksheet=$4

. "$(dirname "$0")/run_lib.sh"
run_setup "$hostsim" "$plugin"
# The simulator logs every line it receives (for the monitor's count below).
modsim_quiet=
# Every module the worksheet names; the one at address 3 uses checksums.
modules=$("$work/hostsim" modules "$worksheet" --port 1) || fail "hostsim modules answered $?"
# shellcheck disable=SC2086 # the words of $modules are modsim's arguments
start_modsim "$modsim" $modules --module 3:6018:cs \
    --value 1:0=180.5 --value 1:1=175.25 --value 1:2=-12.75 \
    --value 2:0=95 --value 2:3=60.75 --wave 3:0:square:20:1.5:1000 --value 15:1=812.5

# One line per channel, and with --table every sample under its channel:
# every slot of the first two seconds; the run goes on for a third, in which
# a loaded machine may still read the last of them.
out=$("$work/hostsim" run "$worksheet" --seconds 3 --table --monitor) || fail "run answered $?: $out"
echo "$out"
expect() { grep -qE -- "$1" <<<"$out" || fail "no line matching '$1'"; }
expect_slots "$out" "Oven / Oven top" 0.5 2
expect_slots "$out" "Oven / Oven bottom" 0.5 2
expect_slots "$out" "Exhaust / Stack" 0.5 2
expect_slots "$out" "Room / Ambient" 1 2
expect '^ +0\.000 +180\.5000$'
expect '^ +1\.500 +175\.2500$'
expect '^ +0\.500 +-12\.7500$'
expect '^ +1\.000 +21\.5000$'
expect '^Oven / Oven top: [0-9]+ samples, 0\.000 to [0-9.]+ s, min 180\.5000, max 180\.5000, last 180\.5000$'
expect '^Oven / Oven bottom: [0-9]+ samples, 0\.000 to [0-9.]+ s, min -12\.7500, max -12\.7500, last -12\.7500$'
expect '^Room / Ambient: [0-9]+ samples, 0\.000 to [0-9.]+ s, min 21\.5000, max 21\.5000, last 21\.5000$'
expect '^experiment: 10 blocks started, ran 3\.[0-9]+ s'
expect '^warnings: none$'
# The analog input types' blocks after the thermocouples.
expect_slots "$out" "Mixed / Burner" 2 2
expect '^ +0\.000 +812\.5000$'
# Without --table only the lines of the channels.
short=$("$work/hostsim" run "$worksheet" --seconds 1) || fail "run answered $?: $short"
grep -qE '^Exhaust / Flue gas: [12] samples, 0\.000 to 0\.[05]00 s, min 95\.0000, max 95\.0000, last 95\.0000$' \
  <<<"$short" || fail "channel line: $short"
! grep -qE '^ +0\.000 ' <<<"$short" || fail "a table without --table: $short"

# --rest-ms: the host rests that long after every cycle in which no block
# delivered. In one second of 200 ms rests at most six such cycles begin;
# each other cycle delivered at least one sample (a row of the CSV). And
# --timing: the longest call, which call it was and the 99.9th percentile
# beside the medians.
csv=$("$work/hostsim" run "$worksheet" --seconds 1 --rest-ms 200 --timing --csv --no-monitor \
    2>"$work/summary") || fail "rest run: $(cat "$work/summary")"
rows=$(($(grep -c . <<<"$csv") - 1))
cycles=$(sed -n 's/^experiment: .* in \([0-9]*\) cycles.*/\1/p' "$work/summary")
[ -n "$cycles" ] && [ "$cycles" -le $((rows + 6)) ] ||
    fail "$cycles cycles with 200 ms rests and $rows samples: $(cat "$work/summary")"
line=$(grep '^processing calls: ' "$work/summary") || fail "no timing: $(cat "$work/summary")"
grep -qE '^processing calls: [0-9]+, longest [0-9.]+ ms \([0-9.]+ ms of processor time\), median idle call [0-9.]+ us \([0-9]+ idle\), median busy call [0-9.]+ us, p99\.9 [0-9.]+ ms, longest call [0-9]+$' \
    <<<"$line" || fail "processing calls: $line"
read -r calls longest_call < <(sed 's/^processing calls: \([0-9]*\),.*longest call \([0-9]*\)$/\1 \2/' <<<"$line")
[ "$longest_call" -ge 1 ] && [ "$longest_call" -le "$calls" ] || fail "longest call: $line"

# CSV on stdout, the summary on stderr; the rows of the first second are
# counted, the run going on for another in which a loaded machine may still
# read the last of them. The monitor counts every request the modules received
# (the simulator's log has a line for each), none repeated but the plain
# probe of the checksum module, asked once more after its time-out; its two
# time-outs are counted apart from errors.
before=$(grep -c ' <- ' "$work/modsim.log" || true)
csv=$("$work/hostsim" run "$worksheet" --seconds 2 --csv 2>"$work/summary") || fail "csv run: $(cat "$work/summary")"
stop_modsim # every line the run wrote is in the simulator's log
requests=$(($(grep -c ' <- ' "$work/modsim.log") - before))
grep -q "^RS-232 monitor: $requests requests, 1 repeats, 0 errors; 2 time-outs of the checksum probe" \
    "$work/summary" || fail "monitor: $(grep RS-232 "$work/summary"), $requests requests sent"
[ "$(head -1 <<<"$csv")" = "block,channel,time,value" ] || fail "csv header: $csv"
grep -qx 'Oven,Oven middle,0.500,175.2500' <<<"$csv" || fail "csv row: $csv"
grep -qx 'Exhaust,Flue gas,0.000,95.0000' <<<"$csv" || fail "csv row: $csv"
# Before 1 s: 11 thermocouple rows, 15 of the analog input types.
[ "$(awk -F, 'NR > 1 && $3 < 1' <<<"$csv" | grep -c .)" -eq 26 ] || fail "csv rows: $csv"
grep -q '^warnings: none$' "$work/summary" || fail "summary: $(cat "$work/summary")"
grep -q '^Oven / Oven middle: [0-9]* samples, 0\.000 to ' "$work/summary" || fail "summary: $(cat "$work/summary")"

# Usage errors answer 2; a plug-in that cannot be loaded and a worksheet
# that cannot be read answer 1.
code() { set +e; "$@" >/dev/null 2>&1; echo $?; set -e; }
[ "$(code "$work/hostsim" run "$worksheet")" = 2 ] || fail "no --seconds"
[ "$(code "$work/hostsim" run "$worksheet" --seconds x)" = 2 ] || fail "bad --seconds"
[ "$(code "$work/hostsim" run "$worksheet" --seconds 1 --block-size 70000)" = 2 ] || fail "size"
for rest in -1 1.5 x 1001; do
    err=$("$work/hostsim" run "$worksheet" --seconds 1 --rest-ms "$rest" 2>&1 >/dev/null) &&
        fail "--rest-ms $rest answered 0"
    grep -q 'hostsim: --rest-ms takes whole milliseconds from 0 to 1000' <<<"$err" ||
        fail "--rest-ms $rest: $err"
done
[ "$(code "$work/hostsim" run "$worksheet" --seconds 1 --plugin "$work/none.so")" = 1 ] ||
    fail "missing plug-in"
[ "$(code "$work/hostsim" run "$work/none.wks" --seconds 1)" = 1 ] || fail "missing worksheet"
echo PASS
