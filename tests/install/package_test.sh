#!/usr/bin/env bash
# Checks the Debian package that cpack built: its name and version, the dependencies found
# from the executables (Qt 6, zlib, the C and C++ run times), what it recommends (the
# dictionaries, Qt's Wayland platform), the files it holds (exactly those of an install, under
# /usr), the service's path to websterd, and, where apt-get can tell, that the dependencies
# can be met here.
#
#   package_test.sh PACKAGE.deb VERSION
set -euo pipefail
package=$1
version=$2
here=$(dirname "$0")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

field() { dpkg-deb --field "$package" "$1"; }
[[ $(field Package) == lexidor ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version" ]] || fail "version $(field Version), not $version"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 zlib1g; do
    [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(field Recommends)
for recommended in dict-gcide dict-wn qt6-wayland; do
    [[ ", $recommends," == *", $recommended,"* ]] || fail "Recommends lacks $recommended: $recommends"
done

diff <(grep -v '^#' "$here/installed_files.txt" | sed 's|^|usr/|' | sort) \
    <(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' | sort) ||
    fail "the package's files differ from installed_files.txt (< listed, > packaged)"
dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/lib/systemd/system/websterd.service |
    grep -qx 'ExecStart=/usr/bin/websterd' || fail "the packaged service does not start /usr/bin/websterd"

if command -v apt-get >/dev/null; then
    apt-get install --simulate --no-install-recommends "$(realpath "$package")" >/dev/null ||
        fail "apt-get cannot install the package here"
fi
echo "package $package: all checks passed"
