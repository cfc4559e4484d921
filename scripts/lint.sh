#!/usr/bin/env bash
# Checks the code without running it: every tracked C++ file against the
# repository's .clang-format, the includes of src/ against the layers (each
# library includes only what it links), then clang-tidy with the checks of .clang-tidy on
# every tracked source file that the build compiles. Fails on any difference
# or finding; prints them all first.
# Usage: scripts/lint.sh BUILD_DIR   (a configured and built build folder: its
# compile_commands.json, and the sources that the build generates)
set -uo pipefail
build=${1:?usage: $0 BUILD_DIR}
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-14}
clang_tidy=${CLANG_TIDY:-clang-tidy-14}
jobs=${LINT_JOBS:-2}
failed=0

echo "== clang-format"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run --Werror; then
    echo "Some files are not formatted: run make format (clang-format-14 -i FILE)." >&2
    failed=1
fi

echo "== layers"
if ! scripts/check-layers.py; then
    echo "An include reaches a library that its library does not link (see above)." >&2
    failed=1
fi

echo "== clang-tidy"
commands="$build/compile_commands.json"
if [[ ! -f "$commands" ]]; then
    echo "$commands is missing: build first (make build)." >&2
    exit 1
fi
# The tracked sources that the build compiles; a tracked source it does not
# compile could not be checked, and is named.
mapfile -t sources < <(python3 - "$commands" <<'EOF'
import json, os, subprocess, sys
compiled = {os.path.realpath(entry["file"]) for entry in json.load(open(sys.argv[1]))}
tracked = subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True,
                         check=True).stdout.split()
for path in tracked:
    if os.path.realpath(path) in compiled:
        print(path)
    else:
        print(f"not compiled, not checked: {path}", file=sys.stderr)
EOF
)
echo "${#sources[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One file to a process, two at a time; --quiet leaves only the findings.
printf '%s\0' "${sources[@]}" \
    | xargs -0 -P "$jobs" -n 1 "$clang_tidy" -p "$build" --quiet >"$log" 2>&1
tidy_status=$?
if [[ $tidy_status -ne 0 ]]; then
    cat "$log"
    # A header's finding comes once from every file that includes it.
    echo "== clang-tidy findings, each once:"
    grep -E ': (warning|error): ' "$log" | sort -u
    echo "clang-tidy has findings (or could not run): see above." >&2
    failed=1
fi

[[ $failed -eq 0 ]] && echo "lint: clean"
exit $failed
