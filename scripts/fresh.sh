#!/usr/bin/env bash
# `make fresh`: the README's two commands as a newcomer runs them, on a fresh
# Debian machine. A clean root of the release (mmdebstrap, variant apt, plus
# make, git and ca-certificates), its apt on this machine's own Debian mirror
# with the release's own suites; a clone of this checkout's HEAD in it; there
# `make demo`, a check of what the demo left (build/demo/samples.csv,
# build/demo/plot.png, "warnings: none"), then `make test`. Prints the time
# of each phase; fails when a command or the check fails.
#
# The empty root is made once per machine and kept as a tarball under
# /var/tmp, named by its release, package list and mirrors; each run unpacks
# a fresh copy of it (nothing one run installs is seen by the next) and
# removes the copy at its end. /proc, /dev (with /dev/pts and /dev/shm),
# /sys and a private /tmp are mounted in a mount and process namespace of
# the run's own (unshare): nothing stays mounted or running on the machine
# when the run ends, fails or is killed.
#
# Runs as root (or through sudo); installs mmdebstrap when it is missing.
#   fresh.sh [--release trixie|bookworm]   the release of the root (trixie)
set -euo pipefail
cd "$(dirname "$0")/.."

release=trixie
while [ $# -gt 0 ]; do
  case $1 in
    --release) release=${2:-}; shift ;;
    *) echo "usage: fresh.sh [--release trixie|bookworm]" >&2; exit 2 ;;
  esac
  shift
done
case $release in
  trixie | bookworm) ;;
  *) echo "fresh: release $release: trixie or bookworm" >&2; exit 2 ;;
esac
if [ "$(id -u)" != 0 ]; then exec sudo bash "$0" --release "$release"; fi
# Through sudo the checkout is another user's, which git reads only so.
export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0="$PWD"

names=()
times=()
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
note() {
  names+=("$1")
  times+=("$2")
  echo "==== fresh $release: $1: $(clock "$2")"
}

# The times, also kept in build/fresh-times.txt.
summary() {
  mkdir -p build
  {
    echo "make fresh ($release root), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
    for i in "${!names[@]}"; do
      printf '  %-32s %6s\n' "${names[$i]}" "$(clock "${times[$i]}")"
    done
  } | tee build/fresh-times.txt
}

# This machine's Debian mirror and security mirror: the URIs whose suites
# are this machine's release and its -security suite, from the one-line and
# the deb822 sources.
sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; print $i, $(i + 1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && awk '
      function flush(  n, u, s, i, j) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j]
        }
        types = uris = suites = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      tolower($1) == "types:" { $1 = ""; types = $0 }
      tolower($1) == "uris:" { $1 = ""; uris = $0 }
      tolower($1) == "suites:" { $1 = ""; suites = $0 }
      tolower($1) == "enabled:" { enabled = tolower($2) }
      END { flush() }' "$f"
  done
}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=${TELVIO_FRESH_MIRROR:-$(sources | awk -v s="$codename" '$2 == s { print $1; exit }')}
security=${TELVIO_FRESH_SECURITY:-$(sources | awk -v s="$codename-security" '$2 == s { print $1; exit }')}
if [ -z "$mirror" ] || [ -z "$security" ]; then
  echo "fresh: no Debian mirror for $codename and $codename-security in /etc/apt/sources.list*;" \
    "set TELVIO_FRESH_MIRROR and TELVIO_FRESH_SECURITY" >&2
  exit 1
fi
mirror=${mirror%/}
security=${security%/}

if ! command -v mmdebstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

# The empty root, made once and kept.
packages=make,git,ca-certificates
lines=("deb $mirror $release main" "deb $mirror $release-updates main"
  "deb $security $release-security main")
key=$(printf '%s\n' "$release" apt "$packages" "${lines[@]}" | sha256sum | cut -c1-12)
tarball=/var/tmp/telvio-root-$release-apt-${packages//,/-}-$key.tar
work=
partial=
child=
cleanup() {
  if [ -n "$child" ]; then
    kill "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  [ -z "$partial" ] || rm -rf "$partial"
  # The mounts live in the run's own namespace: here the copy is plain files.
  [ -z "$work" ] || rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Copies of runs that were killed before they could remove them.
for stale in /var/tmp/telvio-fresh-*/; do
  if [ -f "$stale/pid" ] && ! kill -0 "$(cat "$stale/pid")" 2>/dev/null; then
    rm -rf --one-file-system "$stale"
  fi
done

start=$SECONDS
if [ -f "$tarball" ]; then
  made="unpacking the root"
else
  made="making and unpacking the root"
  echo "fresh: making $tarball (${lines[*]})"
  # Made under a name of its own and renamed whole: another run sees the
  # tarball complete or not at all.
  partial=$(mktemp -d /var/tmp/telvio-root-XXXXXX)
  mmdebstrap --quiet --variant=apt --include="$packages" "$release" "$partial/root.tar" "${lines[@]}"
  mv -f "$partial/root.tar" "$tarball"
  rm -rf "$partial"
  partial=
fi
work=$(mktemp -d /var/tmp/telvio-fresh-XXXXXX)
echo $$ >"$work/pid"
root=$work/root
mkdir "$root"
tar -C "$root" --numeric-owner -xpf "$tarball"
note "$made" $((SECONDS - start))

# The checkout as a newcomer clones it: what is committed.
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "fresh: the checkout has changes that are not committed; the root gets HEAD without them"
fi
git clone -q --no-hardlinks . "$root/root/telvio"
head=$(git rev-parse HEAD)
if [ "$(git -C "$root/root/telvio" rev-parse HEAD)" != "$head" ]; then
  git -C "$root/root/telvio" fetch -q "$PWD" HEAD
  git -C "$root/root/telvio" checkout -q --detach "$head"
fi
echo "fresh: a clean Debian $release root, with $(git log --oneline -1)"

# inroot NAME COMMAND: COMMAND in the root as a login of root would run it,
# its output also kept in $work/NAME.log; the mounts and every process it
# started go with it.
inroot() {
  local name=$1 rc=0 tailer
  shift
  unshare --mount --pid --fork --kill-child --propagation private bash -c '
    set -e
    r=$1
    shift
    mount -t proc proc "$r/proc"
    mount --rbind /dev "$r/dev"
    mount -t sysfs sysfs "$r/sys"
    mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"
    exec chroot "$r" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      bash -c "cd /root/telvio && $*"' _ "$root" "$@" >"$work/$name.log" 2>&1 &
  child=$!
  tail -n +1 -f --pid="$child" "$work/$name.log" &
  tailer=$!
  wait "$child" || rc=$?
  child=
  wait "$tailer" || true
  return $rc
}
# The install step's time, as install-deps.sh prints it (0 when it installed
# nothing).
installed() {
  sed -n 's/^install-deps: installed .* in \([0-9]*\):\([0-9]*\)$/\1 \2/p' "$work/$1.log" |
    awk '{ s += $1 * 60 + $2 } END { print s + 0 }'
}

start=$SECONDS
rc=0
inroot demo "make demo" || rc=$?
note "make demo" $((SECONDS - start))
note "  of which installing" "$(installed demo)"
if [ "$rc" -ne 0 ]; then
  summary
  echo "fresh: make demo failed ($rc)" >&2
  exit "$rc"
fi

# What the demo leaves and prints.
bad=
[ "$(wc -l <"$root/root/telvio/build/demo/samples.csv")" -gt 1 ] || bad+=" build/demo/samples.csv holds no samples;"
[ "$(head -c 8 "$root/root/telvio/build/demo/plot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  bad+=" build/demo/plot.png is no PNG picture;"
grep -q '^warnings: none$' "$work/demo.log" || bad+=" no \"warnings: none\";"
! grep '^warnings: ' "$work/demo.log" | grep -vqx 'warnings: none' || bad+=" a run showed warnings;"
if [ -n "$bad" ]; then
  summary
  echo "fresh: the demo failed its check:$bad" >&2
  exit 1
fi
echo "fresh: the demo left build/demo/samples.csv and build/demo/plot.png and printed \"warnings: none\""

start=$SECONDS
rc=0
inroot test "make test" || rc=$?
took=$((SECONDS - start))
note "make test" "$took"
note "  of which installing" "$(installed test)"

summary
[ "$rc" -eq 0 ] || echo "fresh: make test failed ($rc)" >&2
exit "$rc"
