#!/bin/sh
# Runs one test program in an environment of its own (see TavixTests.cmake).
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavix-test.XXXXXX") || exit 1
cleanup() {
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime" "$tmp/tmp"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/tmp"
export TZ="${TAVIX_TEST_TZ:-UTC}" LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
# Sound plays in real time into a sink that needs no sound card.
export PHONON_GST_AUDIOSINK=fake
unset DISPLAY
if [ "${TAVIX_TEST_DBUS:-0}" = 1 ]; then
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || exit 1
    bus_pid=$(echo "$bus" | sed -n 2p)
    DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
    export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
fi
"$@"
