#!/usr/bin/env bash
# The real executable's command line, with no display at all: --help and --version answer on
# stdout with status 0, a bad command line gets the usage line on stderr with status 2.
set -uo pipefail
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# run NAME EXPECTED_STATUS ARGUMENTS...: leaves stdout and stderr in $scratch/NAME.out/.err.
run() {
    local name=$1 expected=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" \
        >"$scratch/$name.out" 2>"$scratch/$name.err"
    local status=$?
    if [[ $status -ne $expected ]]; then
        echo "$name: status $status, expected $expected"
        failures=$((failures + 1))
    fi
}

# same NAME FILE EXPECTED: the file holds exactly the expected bytes.
same() {
    if ! cmp -s "$2" <(printf '%s' "$3"); then
        echo "$1: $(basename "$2") differs:"
        cat "$2"
        failures=$((failures + 1))
    fi
}

run version 0 --version
same version "$scratch/version.out" "lexidor $version
Copyright (c) 2026 The Lexidor developers
Licensed under the MIT License.
"
same version "$scratch/version.err" ""

run help 0 --help
head -n 1 "$scratch/help.out" | grep -qx 'Usage: lexidor \[options\]' ||
    { echo "help: no usage line on stdout"; failures=$((failures + 1)); }
same help "$scratch/help.err" ""

run unknown 2 --bogus
same unknown "$scratch/unknown.out" ""
same unknown "$scratch/unknown.err" "lexidor: unknown option --bogus
Usage: lexidor [--help] [--version] [Qt options]
"

exit $((failures != 0))
