#!/usr/bin/env bash
# websterd started by systemd's own socket-activation helper, which hands the listening socket
# over exactly as systemd does (LISTEN_FDS, LISTEN_PID, LISTEN_FDNAMES): the first connection
# starts websterd, which must answer on it. Usage: systemd_activation.sh WEBSTERD
set -euo pipefail
websterd=$1
gcide=/usr/share/dictd/gcide

if ! command -v systemd-socket-activate >/dev/null; then
    echo "systemd-socket-activate not found (Debian package systemd): skipped"
    exit 77
fi
if [[ ! -r $gcide.index ]]; then
    echo "GCIDE not found (Debian package dict-gcide): skipped"
    exit 77
fi
run_as=()
[[ $(id -u) -eq 0 ]] && run_as=(--user nobody)

scratch=$(mktemp -d)
helper=
trap '[[ -n $helper ]] && kill "$helper" 2>/dev/null; rm -rf "$scratch"' EXIT

# The helper binds the port itself; a port someone else holds ends it at once, so try others.
# Each wait below is for a line or a reply; its count only keeps a helper that says nothing from
# holding the test past its own time-out.
for _ in $(seq 20); do
    port=$((20000 + RANDOM % 20000))
    systemd-socket-activate -l "127.0.0.1:$port" "$websterd" "${run_as[@]}" --threads 2 \
        --index "dictionary=$gcide" >"$scratch/out" 2>"$scratch/err" &
    helper=$!
    for _ in $(seq 500); do
        grep -q "^Listening on" "$scratch/err" && break
        kill -0 "$helper" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "^Listening on" "$scratch/err" && break
    wait "$helper" || true
    helper=
done
[[ -n $helper ]] || { echo "no free port for the helper"; cat "$scratch/err"; exit 1; }

exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'DEFINE cat\r\n' >&3
IFS= read -r -t 50 first <&3 || true
exec 3<&-
if [[ $first != "DEFINITION "* ]]; then
    echo "expected a DEFINITION reply, got: $first"
    cat "$scratch/err"
    exit 1
fi
# The loops may answer before the line is written: wait for it as long as websterd runs.
for _ in $(seq 500); do
    grep -qx "listening on 127.0.0.1:$port" "$scratch/out" && break
    kill -0 "$helper" 2>/dev/null || break
    sleep 0.1
done
if ! grep -qx "listening on 127.0.0.1:$port" "$scratch/out"; then
    echo "websterd did not say it listens on the socket handed over:"
    cat "$scratch/out" "$scratch/err"
    exit 1
fi
echo "served on the socket handed over: $first"
