#!/bin/sh
# The Debian packages that a make target needs, for `make run`, `make test` and the browser
# version alike.
#
#     tools/setup-packages.sh TARGET "PACKAGE..." ["TOOL..."]
#
# Nothing happens when every package is installed. As root the missing ones are installed with
# apt-get, without the packages they merely recommend (the lists name every package really
# needed), after a line that names what is installed besides and how much it takes; apt-get
# waits up to APT_LOCK_WAIT seconds (300 unless set) for another package manager
# (apt, dpkg, unattended-upgrades, a software centre) to let go of its lock. Every step that
# fails stops the set-up with a line saying what to do, so that nothing later fails in its
# place with a stranger message. Without root the command to run is printed and the set-up
# stops. Where there is no dpkg (another distribution) only the TOOLs are looked for.
#
# apt-get reads its configuration as always (APT_CONFIG included: the tests point apt's state
# and dpkg's lock into a scratch directory with it).
set -u

target=$1
packages=$2
tools=${3-}
wait=${APT_LOCK_WAIT:-300}
options="-o DPkg::Lock::Timeout=$wait -o APT::Install-Recommends=false"

stop() {
    printf 'make %s: the set-up stopped: %s\n' "$target" "$*" >&2
    exit 1
}

if ! command -v dpkg-query >/dev/null 2>&1; then
    missing=""
    for t in $tools; do command -v "$t" >/dev/null 2>&1 || missing="$missing $t"; done
    [ -z "$missing" ] || stop "missing tools:$missing; install them and run make $target again"
    exit 0
fi

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $p"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" != 0 ]; then
    stop "packages missing:$missing. Install them with
  sudo apt-get install -y --no-install-recommends$missing
and run make $target again"
fi

log=$(mktemp) || stop "no temporary file for apt-get's output"
trap 'rm -f "$log"' EXIT

# apt-get with its output shown and kept in the log; its exit status.
run_apt() {
    status=$( { { apt-get $options "$@" 2>&1; echo $? >&3; } | tee "$log" >&2; } 3>&1 )
    return "$status"
}

# Whether apt-get gave up for a lock that another process held (not while it waited).
lock_held() {
    grep -q '^E: .*lock' "$log"
}

stop_for_lock() {
    stop "another package manager held its lock for APT_LOCK_WAIT=$wait seconds. Wait" \
         "until it has finished (or set APT_LOCK_WAIT higher), then run make $target again."
}

# apt-get update does not wait for the lock of the package lists by itself.
deadline=$(( $(date +%s) + wait ))
while ! run_apt update; do
    if ! lock_held; then
        stop "'apt-get update' failed (its message is above); check the network and" \
             "/etc/apt/sources.list, then run make $target again."
    fi
    [ "$(date +%s)" -lt "$deadline" ] || stop_for_lock
    echo "Waiting for another package manager to finish..." >&2
    sleep 2
done

# What the install brings, as apt-get plans it (a plan takes no lock): the packages and their
# sizes from the package lists.
plan=$(LC_ALL=C apt-get $options -s install $missing 2>/dev/null | awk '/^Inst / {print $2}')
if [ -n "$plan" ]; then
    count=$(echo "$plan" | wc -l)
    # shellcheck disable=SC2086 # one word per package
    sizes=$(LC_ALL=C apt-cache show --no-all-versions $plan 2>/dev/null | awk '
        /^Size:/ {download += $2} /^Installed-Size:/ {disk += $2}
        END {printf "%.1f MB to download, %.1f MB on disk", download / 1e6, disk / 1e3}')
    printf 'make %s: installing %s packages (%s):
  %s
' "$target" "$count" "$sizes" \
        "$(echo $plan)" >&2
fi

DEBIAN_FRONTEND=noninteractive
export DEBIAN_FRONTEND
if ! run_apt install -y $missing; then
    lock_held && stop_for_lock
    stop "'apt-get install -y$missing' failed (its message is above); install the packages" \
         "yourself and run make $target again."
fi
