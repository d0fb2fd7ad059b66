#!/usr/bin/env bash
# Checks websterd's systemd units: systemd-analyze verify must accept them without a word, and
# the service must keep its hardening. Usage: verify_units.sh UNIT_FOLDER WEBSTERD
# The installed path in ExecStart does not exist in a build tree, so a copy of the units names
# the websterd just built instead; the manual page is not looked up for the same reason.
set -euo pipefail
units=$1
websterd=$2

if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze not found (Debian package systemd): units not verified"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$units/websterd.socket" "$units/websterd-dict.socket" "$units/websterd.service" "$scratch/"
sed -i "s|^ExecStart=/usr/sbin/websterd|ExecStart=$websterd|" "$scratch/websterd.service"
grep -q "^ExecStart=$websterd\$" "$scratch/websterd.service"

report=$(systemd-analyze verify --man=no "$scratch/websterd.socket" \
    "$scratch/websterd-dict.socket" "$scratch/websterd.service" 2>&1) || { echo "$report"; exit 1; }
if [[ -n "$report" ]]; then
    echo "systemd-analyze verify complained:"
    echo "$report"
    exit 1
fi

missing=0
for setting in ListenStream=127.0.0.1:765 'ListenStream=[::1]:765'; do
    grep -qxF "$setting" "$units/websterd.socket" || { echo "websterd.socket lacks $setting"; missing=1; }
done
for setting in ListenStream=127.0.0.1:2628 FileDescriptorName=dict Service=websterd.service; do
    grep -qxF "$setting" "$units/websterd-dict.socket" ||
        { echo "websterd-dict.socket lacks $setting"; missing=1; }
done
for setting in User=websterd ProtectSystem=strict NoNewPrivileges=yes PrivateTmp=yes \
    CapabilityBoundingSet= 'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6' \
    'ExecReload=/bin/kill -HUP $MAINPID'; do
    grep -qxF "$setting" "$units/websterd.service" || { echo "websterd.service lacks $setting"; missing=1; }
done
exit $missing
