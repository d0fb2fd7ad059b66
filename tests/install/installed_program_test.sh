#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the files, the
# validators' verdict on the desktop file, the metainfo, the systemd units and the manual pages,
# and the programs themselves. The installed websterd serves the system's dictionaries on a free loopback port;
# the installed client, offscreen, with its install folder read-only, is driven through a first
# start (the Servers dialog) and one Define, and its settings must land in the user's
# configuration folder. So must those of a client installed into the prefix it was built for,
# with that folder writable, run by whoever runs the test (root included). With a system-wide
# settings file in the XDG configuration folders the first start needs no Servers dialog, and
# the user's file gets no server list of its own. A portable copy in a writable folder must
# keep its settings beside itself, and keeps them too when SIGTERM, SIGHUP or SIGINT ends it
# instead of Quit.
#
#   installed_program_test.sh BUILD_DIR USER_DRIVER_PLUGIN BUILT_FOR_PREFIX CLIENT_BUILT_FOR_IT
set -euo pipefail
build=$1
driver=$2
built_for_prefix=$3
client_built_for_prefix=$4
desktop_id=org.lexidor.lexidor
here=$(dirname "$0")

scratch=$(mktemp -d)
server_pid=
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    chmod -R u+w "$scratch" "$built_for_prefix" 2>/dev/null
    rm -rf "$scratch" "$built_for_prefix"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "-- installed files"
# Exactly the listed files, and no others.
diff <(grep -v '^#' "$here/installed_files.txt" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the installed files differ from installed_files.txt (< listed, > installed)"
[[ -x "$prefix/bin/lexidor" && -x "$prefix/sbin/websterd" ]] || fail "programs not executable"
# Each PNG is as large as its folder says (width and height stand at bytes 16 to 23).
for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 "$png")
    pixels="$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))x$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))"
    [[ "$pixels" == "$size" ]] || fail "$png is $pixels, not $size"
done
grep -qx "ExecStart=$prefix/sbin/websterd" "$prefix/lib/systemd/system/websterd.service" ||
    fail "the installed service does not start the installed websterd"

echo "-- validators"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$desktop_id.desktop" ||
        fail "desktop-file-validate"
else
    echo "skipped: desktop-file-validate not found (Debian package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$desktop_id.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
else
    echo "skipped: appstreamcli not found (Debian package appstream)"
fi
if command -v systemd-analyze >/dev/null; then
    # The installed service names the installed websterd, so the units verify where they lie.
    report=$(systemd-analyze verify --man=no "$prefix/lib/systemd/system/websterd.socket" \
        "$prefix/lib/systemd/system/websterd.service" 2>&1) || fail "systemd-analyze verify: $report"
    [[ -z "$report" ]] || fail "systemd-analyze verify complained: $report"
else
    echo "skipped: systemd-analyze not found (Debian package systemd)"
fi
if command -v man >/dev/null; then
    for page in share/man/man1/lexidor.1.gz share/man/man8/websterd.8.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/$page" 2>&1 >/dev/null)
        [[ -z "$warnings" ]] || fail "man -l $page warns: $warnings"
    done
else
    echo "skipped: man not found (Debian package man-db)"
fi

echo "-- the manual page knows every option"
page=$(zcat "$prefix/share/man/man8/websterd.8.gz" | sed 's/\\-/-/g')
for option in $("$prefix/sbin/websterd" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "websterd(8) does not describe $option: add it to man/websterd.8"
done

echo "-- the installed websterd"
# The programs run as a user who cannot write the install folder: root may write anywhere
# (and websterd refuses to serve as root), so they run as nobody then.
run_as=()
if [[ $(id -u) -eq 0 ]]; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${run_as[@]}" "$prefix/sbin/websterd" --listen 127.0.0.1 --port 0 >"$scratch/websterd.out" 2>"$scratch/websterd.err" &
server_pid=$!
for _ in $(seq 200); do
    [[ -s "$scratch/websterd.out" ]] && break
    kill -0 "$server_pid" 2>/dev/null || fail "websterd ended: $(cat "$scratch/websterd.err")"
    sleep 0.05
done
listening=$(head -n 1 "$scratch/websterd.out")
[[ "$listening" == "listening on 127.0.0.1:"* ]] || fail "websterd said: $listening"
port=${listening##*:}

mkdir -p "$scratch/plugins/generic"
cp "$driver" "$scratch/plugins/generic/"
chmod 0755 "$scratch"
chmod 0555 "$prefix/bin"

# Runs a client executable through one first start and one Define of "lexicon", with the
# given configuration folder, as nobody when the test runs as root, or as the test's own user
# when the third argument is "self"; the report lands in report.txt. The system-wide
# configuration folders are the scratch folder's xdg, empty unless a check puts a file there.
mkdir -p "$scratch/xdg"
run_client() {
    local client=$1 config=$2 who=${3:-}
    local as=("${run_as[@]}")
    [[ $who == self ]] && as=()
    mkdir -p "$config" "$scratch/home"
    [[ ${#as[@]} -eq 0 ]] || chown 65534:65534 "$config" "$scratch/home" "$scratch"
    rm -f "$scratch/report.txt"
    env -i PATH="$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$config" XDG_CONFIG_DIRS="$scratch/xdg" \
        QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$scratch/plugins" \
        QT_QPA_GENERIC_PLUGINS=lexidoruser \
        LEXIDOR_USER_SERVER=127.0.0.1 LEXIDOR_USER_PORT="$port" LEXIDOR_USER_WORD=lexicon \
        LEXIDOR_USER_EXPECT=vocabulary LEXIDOR_USER_REPORT="$scratch/report.txt" \
        timeout 60 "${as[@]}" "$client" >"$scratch/client.log" 2>&1 ||
        fail "$client ended with status $?: $(cat "$scratch/client.log" "$scratch/report.txt" 2>/dev/null)"
    [[ -f "$scratch/report.txt" ]] || fail "no report from the driven client"
}

# A settings file holding the server the Servers dialog added and the word looked up.
check_settings() {
    local file=$1
    [[ -f "$file" ]] || fail "no settings file at $file"
    for line in nServers=1 server0=127.0.0.1 "port0=$port" nWords=1 w0=lexicon; do
        grep -q "^$line"$'\r\\?$' "$file" || fail "$file lacks $line: $(cat "$file")"
    done
}

# The installed program in the prefix it was built for: `cmake --install` there, with the
# client of this build replaced by the one built for that prefix.
rm -rf "$built_for_prefix"
cmake --install "$build" --prefix "$built_for_prefix" >/dev/null
install -m 0755 "$client_built_for_prefix" "$built_for_prefix/bin/lexidor"

echo "-- the installed client, its folder read-only"
run_client "$prefix/bin/lexidor" "$scratch/config"
grep -qx "desktop file: $desktop_id" "$scratch/report.txt" ||
    fail "the window names another desktop file: $(head -n 1 "$scratch/report.txt")"
grep -q "vocabulary" "$scratch/report.txt" || fail "no definition: $(cat "$scratch/report.txt")"
check_settings "$scratch/config/lexidor/lexidor.ini"
[[ ! -e "$prefix/bin/lexidor.ini" ]] || fail "a settings file appeared in the install folder"

echo "-- an installed client in the prefix it was built for, its folder writable, run by $(id -un)"
[[ -w "$built_for_prefix/bin" ]] || fail "$built_for_prefix/bin is not writable"
run_client "$built_for_prefix/bin/lexidor" "$scratch/self-config" self
grep -q "vocabulary" "$scratch/report.txt" || fail "no definition: $(cat "$scratch/report.txt")"
check_settings "$scratch/self-config/lexidor/lexidor.ini"
[[ ! -e "$built_for_prefix/bin/lexidor.ini" && ! -e "$built_for_prefix/bin/lexidor.ini.lock" ]] ||
    fail "the installed client wrote into its install folder: $(ls "$built_for_prefix/bin")"

echo "-- the system-wide settings name the server: no Servers dialog, no server list of the user's"
[[ -f "$built_for_prefix/etc/xdg/lexidor/lexidor.ini" ]] || fail "no system-wide settings file installed"
mkdir -p "$scratch/xdg/lexidor"
sed "s/^port0=.*/port0=$port/" "$built_for_prefix/etc/xdg/lexidor/lexidor.ini" >"$scratch/xdg/lexidor/lexidor.ini"
run_client "$built_for_prefix/bin/lexidor" "$scratch/system-config" self
grep -q "vocabulary" "$scratch/report.txt" || fail "no definition: $(cat "$scratch/report.txt")"
user_file=$scratch/system-config/lexidor/lexidor.ini
grep -q $'^w0=lexicon\r\\?$' "$user_file" || fail "$user_file lacks the word: $(cat "$user_file")"
if grep -q '^nServers=' "$user_file"; then
    fail "the Servers dialog ran, or the system's servers were copied: $(cat "$user_file")"
fi
rm -rf "$scratch/xdg/lexidor"

echo "-- a portable copy in a writable folder"
mkdir -p "$scratch/portable"
# The one built for the other prefix: outside its install folder it is a portable copy.
cp "$client_built_for_prefix" "$scratch/portable/lexidor"
[[ ${#run_as[@]} -eq 0 ]] || chown -R 65534:65534 "$scratch/portable"
run_client "$scratch/portable/lexidor" "$scratch/portable-config"
check_settings "$scratch/portable/lexidor.ini"
[[ -z "$(ls -A "$scratch/portable-config")" ]] || fail "the portable copy wrote its settings elsewhere"
echo "-- a termination signal closes the window as Quit does"
for signal in TERM HUP INT; do
    rm -f "$scratch/portable/lexidor.ini" "$scratch/report.txt"
    env -i PATH="$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/portable-config" XDG_CONFIG_DIRS="$scratch/xdg" \
        QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$scratch/plugins" \
        QT_QPA_GENERIC_PLUGINS=lexidoruser LEXIDOR_USER_STAY=1 \
        LEXIDOR_USER_SERVER=127.0.0.1 LEXIDOR_USER_PORT="$port" LEXIDOR_USER_WORD=lexicon \
        LEXIDOR_USER_EXPECT=vocabulary LEXIDOR_USER_REPORT="$scratch/report.txt" \
        "${run_as[@]}" "$scratch/portable/lexidor" >"$scratch/client.log" 2>&1 &
    client_pid=$!
    # The report is written once the definition is on screen; the window then stays open.
    for _ in $(seq 600); do
        [[ -s "$scratch/report.txt" ]] && break
        kill -0 "$client_pid" 2>/dev/null || fail "the client ended early: $(cat "$scratch/client.log")"
        sleep 0.05
    done
    [[ -s "$scratch/report.txt" ]] || { kill -KILL "$client_pid"; fail "no report before SIG$signal"; }
    kill -"$signal" "$client_pid"
    status=0
    wait "$client_pid" || status=$?
    [[ $status -eq 0 ]] || fail "SIG$signal: the client ended with status $status: $(cat "$scratch/client.log")"
    check_settings "$scratch/portable/lexidor.ini"
    grep -q '^xpos=' "$scratch/portable/lexidor.ini" || fail "SIG$signal: the window's place was not saved"
done

echo "installed program: all checks passed"
