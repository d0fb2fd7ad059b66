#!/usr/bin/env bash
# Without any display the program says so in one line and ends with status 1, instead of Qt
# aborting when it finds no window system.
set -uo pipefail
program=$1
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1 >/dev/null)
status=$?
expected="lexidor: no display; set DISPLAY or WAYLAND_DISPLAY"
if [[ $status -ne 1 || "$errors" != "$expected" ]]; then
    echo "status $status, stderr:"
    printf '%s\n' "$errors"
    exit 1
fi
