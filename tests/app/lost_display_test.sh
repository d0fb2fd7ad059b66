#!/usr/bin/env bash
# A display that goes away under the running program: Qt's X11 platform ends the process when
# its connection to the X server breaks, and what the window held must be in the settings file
# all the same. A portable copy of the program runs on a virtual X server of its own, driven by
# the user plugin through a first start and one Define; once that is on screen the X server is
# killed, and the word looked up and the window's place must have been written.
#
#   lost_display_test.sh PROGRAM USER_DRIVER_PLUGIN
set -uo pipefail
program=$1
driver=$2
command -v Xvfb >/dev/null || { echo "skipped: Xvfb not found (Debian package xvfb)"; exit 77; }

scratch=$(mktemp -d)
xvfb_pid=
client_pid=
cleanup() {
    [[ -n $client_pid ]] && kill -KILL "$client_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Waits, for at most a minute, until the file has something in it or the process has ended.
wait_for_file() {
    local file=$1 pid=$2
    for _ in $(seq 1200); do
        [[ -s $file ]] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# The X server picks a free display and names it once it accepts clients.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
wait_for_file "$scratch/display" "$xvfb_pid" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
display=:$(head -n 1 "$scratch/display")

mkdir -p "$scratch/copy" "$scratch/plugins/generic" "$scratch/config" "$scratch/xdg"
cp "$program" "$scratch/copy/lexidor"
cp "$driver" "$scratch/plugins/generic/"
# The server the driver adds refuses: the lookup's first transcript line is enough.
env -i PATH="$PATH" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CONFIG_DIRS="$scratch/xdg" \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_PLUGIN_PATH="$scratch/plugins" \
    QT_QPA_GENERIC_PLUGINS=lexidoruser LEXIDOR_USER_STAY=1 \
    LEXIDOR_USER_SERVER=127.0.0.1 LEXIDOR_USER_PORT=9 LEXIDOR_USER_WORD=lexicon \
    LEXIDOR_USER_EXPECT="Trying webster server" LEXIDOR_USER_REPORT="$scratch/report.txt" \
    "$scratch/copy/lexidor" >"$scratch/client.log" 2>&1 &
client_pid=$!
wait_for_file "$scratch/report.txt" "$client_pid" ||
    fail "no lookup on screen: $(cat "$scratch/client.log" "$scratch/report.txt" 2>/dev/null)"

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
wait "$client_pid"
status=$?
client_pid=
# Qt ends the program with status 1 when the display is gone.
[[ $status -ne 0 ]] || fail "the program went on as if nothing had happened: $(cat "$scratch/client.log")"
settings=$scratch/copy/lexidor.ini
for line in nWords=1 w0=lexicon noINDEX=0; do
    grep -q "^$line"$'\r\\?$' "$settings" || fail "$settings lacks $line: $(cat "$settings")"
done
grep -q '^xpos=' "$settings" || fail "the window's place was not saved: $(cat "$settings")"
echo "lost display: the history and the window's place were saved (status $status)"
