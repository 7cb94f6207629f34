# What the scripts that run `hostsim run` against the module simulator's
# command line share; sourced. run_setup HOSTSIM PLUGIN makes a folder with
# the host, the plug-in and a driver INI file of COM1 (9600 baud, 8 data
# bits, 1 stop bit, no parity) and removes it, and the simulator, on exit;
# start_modsim MODSIM ARGS... serves ARGS on COM1 of that folder, quietly
# unless modsim_quiet is set empty (then every line goes to modsim.log);
# stop_modsim ends it once it has logged every line written to it.

fail() { echo "FAIL: $*" >&2; exit 1; }

run_setup() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/telvio-run-XXXXXX")
    pid=
    trap run_cleanup EXIT
    cp "$1" "$2" "$work/"
    printf '[Com Ports]\nNumComPorts=1\nComPort#0=1,3,8,1,0,1\n' >"$work/XX02.ini"
    export TELVIO_COM_DIR=$work
}

stop_modsim() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    pid=
}

run_cleanup() {
    stop_modsim
    rm -rf "$work"
}

start_modsim() {
    local modsim=$1
    shift
    "$modsim" --link "$work/com1" ${modsim_quiet---quiet} "$@" >"$work/modsim.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do [ -L "$work/com1" ] && break; sleep 0.05; done
    [ -L "$work/com1" ] || fail "modsim did not come up: $(cat "$work/modsim.log")"
}

# The stamps (to the millisecond) of the samples of CHANNEL in OUT, the
# output of `hostsim run --table`, before UNTIL seconds; one line.
stamps_before() {
    awk -v head="$2: " -v until="$3" '
        index($0, head) == 1 && $0 ~ /samples$/ { on = 1; next }
        on && /^$/ { on = 0 }
        on && $1 ~ /^[0-9.]+$/ && $1 + 0 < until + 0 { printf "%s%s", sep, $1; sep = " " }
        END { print "" }' <<<"$1"
}

# expect_slots OUT CHANNEL DISTANCE UNTIL: the channel has a sample in every
# slot of DISTANCE seconds from 0 to UNTIL, once, stamped with its slot.
# Where the monitor (OUT from `hostsim run --table --monitor`) notes that a
# block could not keep its sweeps ("NAME: N skipped"; the blocks that share
# a module share its rounds), a channel may lack a slot after its first. A
# sample may come late on a loaded machine, so the run lasts longer than
# UNTIL; only the slots before it are counted.
expect_slots() {
    local out=$1 channel=$2 distance=$3 until=$4 want got
    want=$(awk -v d="$distance" -v u="$until" \
        'BEGIN { for (k = 0; k * d < u - 1e-9; k++) printf "%s%.3f", (k ? " " : ""), k * d; print "" }')
    got=$(stamps_before "$out" "$channel" "$until")
    [ "$got" = "$want" ] && return 0
    if grep -qE -- "-- ! -- +[0-9.]+ sec +.+: [0-9]+ skipped$" <<<"$out"; then
        # Some of the slots, in order, the first among them.
        awk -v got="$got" -v want="$want" 'BEGIN {
            n = split(got, g, " "); m = split(want, w, " "); j = 1
            if (n == 0 || g[1] != w[1]) exit 1
            for (i = 1; i <= n; i++) { while (j <= m && w[j] != g[i]) j++; if (j > m) exit 1; j++ }
        }' && return 0
    fi
    fail "$channel: samples at '$got' before $until s, not one in each slot: '$want'"
}
