#!/usr/bin/env bash
# Installs the Debian packages that TOMARIO needs for a given task, and only
# those that are missing.
# Usage: scripts/install-deps.sh build|test|run|bench|clang|asan|fuzz|lint|deb
set -euo pipefail

# Qt Charts' CMake files need Qt OpenGL's, which Debian's qt6-charts-dev
# does not bring along.
build_packages=(
    make cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev libicu-dev
    # Qt's own Italian texts, for its file, print and colour dialogs.
    qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation fonts-dejavu-core
    librsvg2-bin
    # The look-up of books asks the on-line catalogues over HTTPS, whose
    # certificates are checked against the system's.
    ca-certificates
)
# The checks of the desktop entry, the AppStream metadata and the file types;
# the CSV export is read back by Python's csv module and by LibreOffice.
test_packages=(poppler-utils chromium xvfb xdotool openbox
    desktop-file-utils appstream shared-mime-info python3 libreoffice-calc-nogui)
# CPack's Debian package: dpkg-shlibdeps works out its dependencies with file.
deb_packages=(dpkg-dev file lintian)
bench_packages=(python3 sqlite3 time)
# Debian 12's clang, with the runtimes of its sanitizers and of libFuzzer.
clang_packages=(clang-14)
sanitizer_packages=(clang-14 libclang-rt-14-dev)
lint_packages=(clang-format-14 clang-tidy-14 git python3)

wanted=("${build_packages[@]}")
case "${1:-build}" in
    build | run) ;;
    test) wanted+=("${test_packages[@]}") ;;
    bench) wanted+=("${bench_packages[@]}") ;;
    clang) wanted+=("${clang_packages[@]}") ;;
    asan) wanted+=("${test_packages[@]}" "${sanitizer_packages[@]}") ;;
    fuzz) wanted+=("${sanitizer_packages[@]}") ;;
    lint) wanted+=("${lint_packages[@]}") ;;
    deb) wanted+=("${deb_packages[@]}") ;;
    *) echo "usage: $0 build|test|run|bench|clang|asan|fuzz|lint|deb" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# A user who is neither root nor has sudo cannot install them: say which are
# missing and the one command that root runs.
cannot_install() {
    cat >&2 <<EOF
These Debian packages are missing: ${missing[*]}
Install them as root, with this command (it asks for the root password), then run this again:
    su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'
EOF
    exit 1
}

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    cannot_install
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [[ ${#as_root[@]} -eq 0 ]]; then
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    # sudo refused (not in sudoers, wrong password): the same advice.
    "${as_root[@]}" apt-get update -q || cannot_install
    "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" || cannot_install
fi
