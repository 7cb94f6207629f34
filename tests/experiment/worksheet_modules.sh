#!/usr/bin/env bash
# Every example worksheet measures against the modules `hostsim modules`
# reads from it, as the scripts serve them: each block starts, nothing is
# warned and no message box comes up. So does a counter module under the
# plug-in of every family, its widths in the digits of that family. And what
# `hostsim modules` refuses: a block on another port than the one asked, and
# bad usage.
#   worksheet_modules.sh HOSTSIM PLUGIN MODSIM EXAMPLES
set -euo pipefail
hostsim=$1 plugin=$2 modsim=$3 examples=$4

. "$(dirname "$0")/run_lib.sh"
run_setup "$hostsim" "$plugin"
trap 'echo "FAIL: line $LINENO answered $?" >&2' ERR
# The types only the default family registers come with a copy of the
# plug-in of such a name.
cp "$plugin" "$work/Ndxx.so"

# The counter block of alarm.wks alone, under the class name the plug-in
# at $1 gives the counter type in its family, into $2.
counter_worksheet() {
    local class
    class=$("$work/hostsim" classes "$1" | awk '$1 == 2965 { print $2 }')
    [ -n "$class" ] || fail "$1 registers no counter type"
    awk -v class="$class" 'BEGIN { print "worksheet 1" }
        /^block$/ { held = 1; next }
        held { held = 0; on = $0 ~ /"Q7080_MODULE"/; if (on) { print ""; print "block" } }
        on { if ($1 == "class") $0 = "  class = \"" class "\""; print }' \
        "$examples/alarm.wks" >"$2"
}

# The counter module's widths in four digits (modsim's :w4) exactly in the
# families whose counters give them so: the default family, XX04 and XX05.
# plug-in, arguments
counters="Telvio.so --module 4:6080
Ndxx.so --module 4:6080:w4
xx01.so --module 4:6080
xx03.so --module 4:6080
xx04.so --module 4:6080:w4
xx05.so --module 4:6080:w4
xx06.so --module 4:6080"
cases=
while read -r lib expected; do
    [ -e "$work/$lib" ] || cp "$plugin" "$work/$lib"
    counter_worksheet "$work/$lib" "$work/counter-$lib.wks"
    modules=$("$work/hostsim" modules "$work/counter-$lib.wks" --plugin "$work/$lib" --port 1) ||
        fail "counter under $lib: hostsim modules answered $?"
    [ "$modules" = "$expected" ] || fail "counter under $lib: $modules, not $expected"
    cases+="$work/counter-$lib.wks $lib"$'\n'
done <<<"$counters"

# worksheet, plug-in: each block starts against the modules served as
# `hostsim modules` says, the counters of every family among them.
cases+="$examples/thermocouples.wks Telvio.so
$examples/analogin.wks Telvio.so
$examples/alarm.wks Telvio.so
$examples/analogout.wks Telvio.so
$examples/digital.wks Telvio.so
$examples/multi.wks Telvio.so
$examples/digital-default.wks Ndxx.so
$examples/analogout-default.wks Ndxx.so
$examples/multi-6058.wks Ndxx.so"
while read -r path lib; do
    worksheet=$(basename "$path")
    blocks=$(grep -c '^block$' "$path")
    modules=$("$work/hostsim" modules "$path" --plugin "$work/$lib" --port 1) ||
        fail "$worksheet: hostsim modules answered $?"
    echo "$worksheet: $modules"
    # shellcheck disable=SC2086 # the words of $modules are modsim's arguments
    start_modsim "$modsim" $modules
    out=$("$work/hostsim" run "$path" --plugin "$work/$lib" --seconds 1 --monitor 2>&1) ||
        fail "$worksheet: run answered $?: $out"
    grep -q "^experiment: $blocks blocks started" <<<"$out" || fail "$worksheet: $out"
    grep -q '^warnings: none$' <<<"$out" || fail "$worksheet: $out"
    grep -q '^message boxes: none$' <<<"$out" || fail "$worksheet: $out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
done <<<"$cases"

# One line per module without --port: port, address:model and its blocks;
# a hardware module split among blocks once, under the block that talks to it.
list=$("$work/hostsim" modules "$examples/multi.wks" --plugin "$work/Telvio.so")
[ "$list" = "COM1 1:6014 Bridge
COM1 2:6016 Scale" ] || fail "multi.wks: $list"
# The output type that drives a module per input names each one.
list=$("$work/hostsim" modules "$examples/analogout.wks" --plugin "$work/Telvio.so")
grep -qx 'COM1 21:7021 Heaters' <<<"$list" && grep -qx 'COM1 22:7021 Heaters' <<<"$list" ||
    fail "analogout.wks: $list"

# A block on COM2 fails --port 1, naming the block; the list shows it.
sed '0,/field Port_Number int = 1/s//field Port_Number int = 2/' "$examples/alarm.wks" \
    >"$work/two-ports.wks"
set +e
err=$("$work/hostsim" modules "$work/two-ports.wks" --port 1 2>&1 >/dev/null)
code=$?
set -e
[ "$code" = 1 ] || fail "a block on COM2 answered $code"
grep -q 'block "Tank" is on COM2, not on COM1' <<<"$err" || fail "the refusal: $err"
list=$("$work/hostsim" modules "$work/two-ports.wks")
grep -qx 'COM2 1:6011 Tank' <<<"$list" || fail "COM2 line: $list"

# --help goes to standard output and answers 0; a wrong option is named.
help=$("$work/hostsim" --help 2>/dev/null) || fail "hostsim --help answered $?"
grep -q '^usage: hostsim report' <<<"$help" || fail "hostsim --help: $help"
help=$("$modsim" --help 2>/dev/null) || fail "modsim --help answered $?"
grep -q '^fault kinds: silence late' <<<"$help" || fail "modsim --help: $help"
set +e
err=$("$work/hostsim" modules "$examples/alarm.wks" --bogus 2>&1 >/dev/null)
code=$?
set -e
[ "$code" = 2 ] && grep -q '"--bogus"' <<<"$err" || fail "unknown option: $code $err"
echo PASS
