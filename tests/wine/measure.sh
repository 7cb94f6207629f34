#!/usr/bin/env bash
# The real DLL measures under Wine: the Windows hostsim.exe runs a worksheet
# with Telvio.dll, COM1 of the Wine prefix mapped to a pseudo-terminal of the
# module simulator, and every delivered value must be the one the simulated
# modules were told to answer.
#   measure.sh WINE_SH PREFIX MODSIM WIN32_BIN WORKSHEET LINUX_HOSTSIM EXPECT
# EXPECT is a bash file that sets what the run needs and what it must show:
#   plugin       the file name the DLL runs under, which picks its family
#                (default Telvio.dll)
#   modules      the simulator's --module arguments; empty: every module the
#                worksheet names, as the Linux hostsim reads them from it
#                (`hostsim modules`)
#   modsim_args  the simulator's other arguments (channel values, lines)
#   blocks       how many blocks start
#   want         "block,channel=value" for every channel: each sample of it
#   replies      "REQUEST REPLY": the simulator answered every REQUEST with
#                exactly REPLY
#   distance     the blocks' sample distance: every channel delivered a
#                sample for each due time from 0 s on (without it: at least
#                two, the first at 0 s)
set -euo pipefail
wine_sh=$1 prefix=$2 modsim=$3 win_bin=$4 worksheet=$5 linux_host=$6 expect=$7
[ -f "$win_bin/hostsim.exe" ] && [ -f "$win_bin/Telvio.dll" ] || {
  echo "missing the win32 build in $win_bin"; exit 1; }

plugin=Telvio.dll modules=() modsim_args=() blocks= want=() replies=() distance=
# shellcheck source=/dev/null
. "$expect"

work=$(mktemp -d "${TMPDIR:-/tmp}/telvio-wine-XXXXXX")
com1=$prefix/dosdevices/com1
saved=
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -f "$com1"
  if [ -n "$saved" ]; then ln -s "$saved" "$com1"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/win32"
cp "$win_bin/hostsim.exe" "$worksheet" "$work/win32/"
cp "$win_bin/Telvio.dll" "$work/win32/$plugin"
# COM1 at 9600 baud (index 3), 8 data bits, 1 stop bit, no parity.
printf '[Com Ports]\r\nNumComPorts=1\r\nComPort#0=1,3,8,1,0,1\r\n' >"$work/win32/XX02.ini"

if [ ${#modules[@]} -eq 0 ]; then
  read -ra modules <<<"$("$linux_host" modules "$worksheet" --port 1)" ||
    fail "the worksheet's modules"
fi
"$modsim" --link "$work/com1" "${modules[@]}" "${modsim_args[@]}" >"$work/modsim.log" 2>&1 &
pid=$!
for _ in $(seq 100); do [ -L "$work/com1" ] && break; sleep 0.05; done
[ -L "$work/com1" ] || fail "modsim did not come up: $(cat "$work/modsim.log")"

# The prefix's COM1 is a link to a device; point it at the simulator.
mkdir -p "$prefix/dosdevices"
if [ -L "$com1" ]; then saved=$(readlink "$com1"); fi
rm -f "$com1"
ln -s "$work/com1" "$com1"

exe=$("$wine_sh" "$prefix" path "$work/win32/hostsim.exe")
wks=$("$wine_sh" "$prefix" path "$work/win32/$(basename "$worksheet")")
dll=$("$wine_sh" "$prefix" path "$work/win32/$plugin")
set +e
"$wine_sh" "$prefix" run "$exe" run "$wks" --plugin "$dll" --seconds 3 --csv \
  >"$work/out.csv" 2>"$work/summary"
rc=$?
set -e
tr -d '\r' <"$work/out.csv" >"$work/values.csv"
tr -d '\r' <"$work/summary" >"$work/summary.txt"
cat "$work/summary.txt"
[ $rc -eq 0 ] || fail "hostsim.exe answered $rc"
grep -q '^warnings: none$' "$work/summary.txt" || fail "the plug-in warned"
grep -q '^message boxes: none$' "$work/summary.txt" || fail "the plug-in showed a message box"
grep -q "^experiment: $blocks blocks started" "$work/summary.txt" || fail "not every block started"

# Every request named was answered with exactly its reply, and at least once.
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
for pair in "${replies[@]}"; do
  read -r request reply <<<"$pair"
  awk -v request="$request" -v reply="$reply" '
    $3 == "<-" && $4 == request {
      n++
      if ($5 != "->" || !sub(/\\r$/, "", $6) || $6 != reply) { print "answered " $6; bad = 1 }
    }
    END { if (n == 0) print "never asked"; exit bad || n == 0 }' "$work/modsim.log" ||
    fail "$request not answered $reply"
done

[ "$(head -1 "$work/values.csv")" = "block,channel,time,value" ] ||
  fail "header: $(head -1 "$work/values.csv")"
# Every sample is the value its module was told, and every channel delivered
# a sample for each due time from 0 s on.
printf '%s\n' "${want[@]}" >"$work/want"
awk -F, -v distance="$distance" '
  FILENAME == ARGV[1] { at = index($0, "="); want[substr($0, 1, at - 1)] = substr($0, at + 1) + 0; next }
  FNR == 1 { next }
  {
    key = $1 "," $2
    if (!(key in want)) { printf "unexpected channel %s\n", key; bad = 1; next }
    if ($4 + 0 != want[key]) { printf "%s at %s s: %s, told %s\n", key, $3, $4, want[key]; bad = 1 }
    due = distance == "" ? (n[key] == 0 ? 0 : $3) : n[key] * distance
    if (($3 - due) ^ 2 > 1e-6) { printf "%s: a sample at %s s, due at %s s\n", key, $3, due; bad = 1 }
    n[key]++
  }
  END {
    for (k in want) {
      if (n[k] < 2) { printf "%s: %d samples\n", k, n[k]; bad = 1 }
      else printf "%s: %d samples of %s\n", k, n[k], want[k]
    }
    exit bad
  }' "$work/want" "$work/values.csv" || fail "the delivered values differ"
echo PASS
