#!/usr/bin/env bash
# Checks the two Debian packages that dpkg-buildpackage made, then installs them as a user
# would, with apt-get, and takes them away again:
# - their fields (version from debian/changelog, websterd free of Qt, what each recommends),
#   that between them they hold exactly an install's files, lintian (no error, no warning)
#   and hardening-check on both programs;
# - installed: websterd's system user, its socket enabled, websterd started through the
#   socket unit's own addresses by systemd's activation helper (PID 1 need not be systemd) and
#   answering on each, as its user, and the client's system-wide settings naming that server;
# - removed and purged: nothing of theirs left in the system's folders (the system user
#   stays, as Debian keeps system users whose files might outlive the package).
#
#   package_test.sh FOLDER VERSION     (FOLDER holds the .deb files and the .changes)
set -euo pipefail
folder=$(realpath "$1")
version=$2
here=$(cd "$(dirname "$0")" && pwd)
arch=$(dpkg --print-architecture)
websterd_deb=$folder/websterd_${version}_$arch.deb
lexidor_deb=$folder/lexidor_${version}_$arch.deb
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[[ -f $websterd_deb && -f $lexidor_deb ]] || fail "no websterd and lexidor packages of $version in $folder"

echo "-- fields"
field() { dpkg-deb --field "$1" "$2"; }
for deb in "$websterd_deb" "$lexidor_deb"; do
    [[ $(field "$deb" Version) == "$version" ]] || fail "$deb: version $(field "$deb" Version)"
done
in_list() { [[ ", $1," == *", $2"[\ ,]* ]]; }
websterd_depends=$(field "$websterd_deb" Depends)
[[ $websterd_depends != *qt* ]] || fail "websterd depends on Qt: $websterd_depends"
for library in libc6 libstdc++6 libdeflate0; do
    in_list "$websterd_depends" $library || fail "websterd's Depends lacks $library: $websterd_depends"
done
for recommended in dict-gcide dict-wn; do
    in_list "$(field "$websterd_deb" Recommends)" $recommended || fail "websterd does not recommend $recommended"
done
lexidor_depends=$(field "$lexidor_deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 qt6-base-abi; do
    in_list "$lexidor_depends" $library || fail "lexidor's Depends lacks $library: $lexidor_depends"
done
for recommended in websterd qt6-wayland; do
    in_list "$(field "$lexidor_deb" Recommends)" $recommended || fail "lexidor does not recommend $recommended"
done

echo "-- files"
files_of() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||'; }
# An install's files, where the packages put them: the units where this release's systemd
# looks, settings under /etc, the rest under /usr; besides them only each package's
# documentation, websterd's system user and its lintian overrides.
diff <(grep -v '^#' "$here/installed_files.txt" |
    sed -E '/^(lib\/systemd\/|etc\/)/!s#^#usr/#' | sort) \
    <({ files_of "$websterd_deb"; files_of "$lexidor_deb"; } |
        grep -Ev '^usr/share/doc/(websterd|lexidor)/(copyright|changelog\.gz)$|^usr/lib/sysusers\.d/websterd\.conf$|^usr/share/lintian/overrides/websterd$' | sort) ||
    fail "the packages' files differ from installed_files.txt (< listed, > packaged)"
files_of "$websterd_deb" | grep -qx usr/sbin/websterd || fail "websterd is not in /usr/sbin"
if files_of "$lexidor_deb" | grep -q '^usr/sbin/\|websterd'; then
    fail "the client's package holds websterd's files"
fi

if command -v lintian >/dev/null; then
    echo "-- lintian"
    # Root is warned off, not refused; the overrides' reasons are in debian/.
    # The source package too, when one was made beside them.
    checked=("$folder/lexidor_${version}_$arch.changes")
    [[ -f $folder/lexidor_$version.dsc ]] && checked+=("$folder/lexidor_$version.dsc")
    report=$(lintian --info "${checked[@]}" 2>&1 | grep -v '^running with root privileges' || true)
    lintian --fail-on error,warning "${checked[@]}" >/dev/null 2>&1 || fail "lintian: $report"
    [[ -z $report ]] && echo "no tags" || echo "$report"
else
    echo "skipped: lintian not found (Debian package lintian)"
fi

scratch=$(mktemp -d)
helper=
installed=
cleanup() {
    [[ -n $helper ]] && kill "$helper" 2>/dev/null
    # A run that failed half-way leaves nothing installed for the next one to trip over.
    [[ -n $installed ]] && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 -y -q purge websterd lexidor >/dev/null 2>&1
    rm -rf "$scratch"
}
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
trap cleanup EXIT

if command -v hardening-check >/dev/null; then
    echo "-- hardening"
    dpkg-deb -x "$websterd_deb" "$scratch/unpacked"
    dpkg-deb -x "$lexidor_deb" "$scratch/unpacked"
    for program in usr/sbin/websterd usr/bin/lexidor; do
        report=$(hardening-check "$scratch/unpacked/$program" || true)
        for line in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
            "Read-only relocations" "Immediate binding"; do
            grep -q "^ $line: yes" <<<"$report" || fail "$program: $line is not yes: $report"
        done
    done
    echo "PIE, stack protector, fortified functions, full RELRO and bind now in both"
else
    echo "skipped: hardening-check not found (Debian package devscripts)"
fi

# What follows changes the machine: it needs root, no copy of ours already installed (it
# would be taken away), and one run at a time.
for package in websterd lexidor; do
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' $package 2>/dev/null || true)
    if [[ -n $state && $state != u* && $state != p* ]]; then
        echo "skipped: $package is installed here, and installing, removing and purging would take it away"
        echo "packages $folder: the checks before installing passed"
        exit 0
    fi
done
exec 9>"${TMPDIR:-/tmp}/lexidor-package-test.lock"
flock 9

# Everything under the system's folders, by name, before and after.
system_files() {
    find /etc /usr /lib /var/lib /srv /opt -xdev \
        \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/ucf \
        -o -path /var/lib/systemd/deb-systemd-helper-enabled \
        -o -path /var/lib/systemd/deb-systemd-helper-masked \) -prune -o -print 2>/dev/null | sort
}
# The system user an earlier run left must be made again by this install.
if getent passwd websterd >/dev/null && ! pgrep -u websterd >/dev/null; then
    "${sudo[@]}" userdel websterd
    getent group websterd >/dev/null && "${sudo[@]}" groupdel websterd
fi
system_files >"$scratch/before"
apt_get() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends "$@" >"$scratch/apt.log" 2>&1 ||
        fail "apt-get $*: $(cat "$scratch/apt.log")"
}

echo "-- installed"
apt_get install "$websterd_deb" "$lexidor_deb"
installed=yes
[[ -x /usr/sbin/websterd && -x /usr/bin/lexidor ]] || fail "the programs are not installed"
[[ $(/usr/sbin/websterd --version | head -n 1) == "websterd $version" ]] ||
    fail "websterd --version says $(/usr/sbin/websterd --version | head -n 1)"
IFS=: read -r _ _ uid _ _ home shell < <(getent passwd websterd) || fail "no user websterd"
((uid > 0 && uid < 1000)) || fail "websterd's uid $uid is not a system uid"
[[ $home == /nonexistent && ! -e $home && $shell == */nologin ]] ||
    fail "websterd's home $home or shell $shell is not a system user's"
getent group websterd >/dev/null || fail "no group websterd"
link=/etc/systemd/system/sockets.target.wants/websterd.socket
[[ $(readlink "$link") == /lib/systemd/system/websterd.socket ]] || fail "websterd.socket is not enabled"

echo "-- websterd through its socket"
unit=/lib/systemd/system/websterd.socket
mapfile -t addresses < <(sed -n 's/^ListenStream=//p' "$unit")
[[ ${addresses[*]} == "127.0.0.1:765 [::1]:765" ]] || fail "the socket listens on ${addresses[*]}"
# A host without IPv6 on its loopback gets the IPv4 socket alone (the unit binds freely).
grep -q ' lo$' /proc/net/if_inet6 2>/dev/null || addresses=("${addresses[0]}")
command=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/websterd.service)
[[ $command == /usr/sbin/websterd ]] || fail "the service starts $command"
# The helper binds the unit's addresses itself: on the unit's port when it is free here,
# else on another port that is.
ports=(765)
for _ in $(seq 20); do ports+=($((20000 + RANDOM % 20000))); done
for port in "${ports[@]}"; do
    listen=()
    for address in "${addresses[@]}"; do listen+=(-l "${address%:*}:$port"); done
    "${sudo[@]}" systemd-socket-activate "${listen[@]}" \
        setpriv --reuid=websterd --regid=websterd --init-groups "$command" \
        >"$scratch/out" 2>"$scratch/err" &
    helper=$!
    # The helper says "Listening on" once per socket, or ends when a port is taken.
    while kill -0 "$helper" 2>/dev/null &&
        (($(grep -c '^Listening on' "$scratch/err") < ${#addresses[@]})); do
        sleep 0.05
    done
    (($(grep -c '^Listening on' "$scratch/err") == ${#addresses[@]})) && break
    wait "$helper" || true
    helper=
done
[[ -n $helper ]] || fail "no free port for the activation helper: $(cat "$scratch/err")"
for address in "${addresses[@]}"; do
    host=${address%:*}
    host=${host#[}
    host=${host%]}
    exec 3<>"/dev/tcp/$host/$port" || fail "cannot connect to $host port $port"
    printf 'DEFINE cat\r\n' >&3
    IFS= read -r -t 30 first <&3 || true
    exec 3<&-
    [[ $first == "DEFINITION "* ]] || fail "websterd on $host port $port answered: $first $(cat "$scratch/err")"
done
pgrep -u websterd -x websterd >/dev/null || fail "websterd does not run as the user websterd"
kill "$helper"
wait "$helper" 2>/dev/null || true
helper=
echo "answered on ${addresses[*]%:*} port $port as the user websterd"

echo "-- the client's server"
if grep -qx 'etc/xdg/lexidor/lexidor.ini' "$here/installed_files.txt"; then
    defaults=/etc/xdg/lexidor/lexidor.ini
    dpkg-query -W -f='${Conffiles}\n' lexidor | grep -q " $defaults " ||
        fail "$defaults is not a conffile of lexidor"
    for line in nServers=1 server0=127.0.0.1 port0=765; do
        grep -q "^$line"$'\r\\?$' "$defaults" || fail "$defaults lacks $line: $(cat "$defaults")"
    done
    echo "$defaults names websterd's socket"
else
    echo "not checked: the client has no system-wide settings file to name websterd yet"
fi

echo "-- removed, then purged"
apt_get remove websterd lexidor
[[ ! -e /usr/sbin/websterd && ! -e /usr/bin/lexidor && ! -e $unit ]] || fail "files left after removal"
apt_get purge websterd lexidor
installed=
[[ ! -L $link ]] || fail "$link left after purge"
getent passwd websterd >/dev/null || fail "the system user websterd was taken away"
system_files >"$scratch/after"
left=$(comm -13 "$scratch/before" "$scratch/after")
[[ -z $left ]] || fail "left after purge: $left"
echo "packages $folder: all checks passed"
