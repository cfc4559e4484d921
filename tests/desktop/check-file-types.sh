#!/usr/bin/env bash
# Builds a MIME database of the program's file types alone and checks that a
# filter file and a pages file are recognised by their names and by their
# first bytes, and that the database tool took the XML without a complaint.
# Usage: check-file-types.sh TYPES.xml WORK_FOLDER
set -euo pipefail
xml=$1
work=$2
rm -rf "$work"
mkdir -p "$work/packages"
cp "$xml" "$work/packages/tomario.xml"
# Its note that the folder is not searched is not a complaint.
if ! output=$(XDG_DATA_HOME=$(dirname "$work") XDG_DATA_DIRS=$(dirname "$work") update-mime-database "$work" 2>&1) || [[ -n "$output" ]]; then
    echo "update-mime-database: $output"
    exit 1
fi

failed=0
expect() {
    local file=$1 wanted=$2
    if ! grep -qxF "$wanted" "$work/$file"; then
        echo "not in $file: $wanted"
        failed=1
    fi
}
expect globs2 "50:application/x-tomario-filter:*.flt"
expect globs2 "50:application/x-tomario-pages:*.trp"
expect types application/x-tomario-filter
expect types application/x-tomario-pages
expect subclasses "application/x-tomario-filter text/plain"
# The magic file is binary: each type and the bytes it begins with.
for pair in "application/x-tomario-filter:TOMARIO filter " "application/x-tomario-pages:TOMRPAGE"; do
    type=${pair%%:*}
    bytes=${pair#*:}
    if ! grep -aA1 -F "[60:$type]" "$work/magic" | grep -aqF "$bytes"; then
        echo "no magic for $type: $bytes"
        failed=1
    fi
done
exit $failed
