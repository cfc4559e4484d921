#!/usr/bin/env bash
# Checks a Debian package of TOMARIO: the files a desktop program needs are in
# it, nothing of the build tree is, its control data names its dependencies,
# and lintian finds no error.
# Usage: scripts/check-deb.sh PACKAGE.deb
set -euo pipefail
deb=${1:?usage: $0 PACKAGE.deb}
id=example.tomario.Tomario
failed=0
fail() { echo "check-deb: $*" >&2; failed=1; }

listing=$(dpkg-deb -c "$deb")
# The paths alone, "./usr/bin/tomario" as "/usr/bin/tomario", links without
# their targets.
paths=$(awk '{ print $6 }' <<<"$listing" | sed 's|^\.||')

wanted=(
    /usr/bin/tomario
    /usr/libexec/tomario/Tomario
    /usr/share/applications/$id.desktop
    /usr/share/metainfo/$id.metainfo.xml
    /usr/share/mime/packages/$id.xml
    /usr/share/icons/hicolor/scalable/apps/$id.svg
    /usr/share/man/man1/tomario.1.gz
    /usr/share/doc/tomario/copyright
    /usr/share/doc/tomario/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
    wanted+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${wanted[@]}"; do
    grep -qxF "$path" <<<"$paths" || fail "missing $path"
done

# The executable is executable, and the command leads to it.
grep -E ' \./usr/libexec/tomario/Tomario$' <<<"$listing" | grep -q '^-rwxr-xr-x' \
    || fail "/usr/libexec/tomario/Tomario is not an executable file"
grep -qE ' \./usr/bin/tomario -> \.\./libexec/tomario/Tomario$' <<<"$listing" \
    || fail "/usr/bin/tomario does not lead to ../libexec/tomario/Tomario"

# Nothing but the installed tree: no build folders, objects, CMake or CTest
# files, sources, and nothing outside /usr.
while read -r path; do
    case "$path" in
        /usr/* | /) ;;
        *) fail "outside /usr: $path" ;;
    esac
    case "$path" in
        */CMakeFiles/* | *.o | *.a | *.cmake | */CMakeCache.txt | *CTestTestfile* | *.cpp | *.h \
            | *_autogen* | */build/* | */build-*/* | */dist/* | */tests/* | *.ninja)
            fail "from the build tree: $path" ;;
    esac
done <<<"$paths"
if dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/libexec/tomario/Tomario | grep -q "$(pwd)"; then
    fail "the executable holds the path of the build tree (not stripped?)"
fi

control=$(dpkg-deb -f "$deb")
grep -q '^Depends:.*libqt6widgets6' <<<"$control" || fail "no dependency on Qt's widgets"
grep -q '^Maintainer: ' <<<"$control" || fail "no maintainer"
[[ $(dpkg-deb -f "$deb" Package) == tomario ]] || fail "the package is not named tomario"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"

if [[ $failed -ne 0 ]]; then
    echo "check-deb: $deb FAILED" >&2
    exit 1
fi
echo "check-deb: $deb passed ($(wc -l <<<"$paths") entries)"
