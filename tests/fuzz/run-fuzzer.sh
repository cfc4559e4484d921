#!/usr/bin/env bash
# Runs each fuzz target for a number of seconds, starting from its seed corpus
# in tests/fuzz/corpus/NAME; the inputs it adds and any crash go to
# tests/fuzz/findings/TARGET (not committed). Stops at the first target that
# finds a fault, and prints the crash's file.
# Usage: tests/fuzz/run-fuzzer.sh BUILD_DIR SECONDS [TARGET...]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR SECONDS [TARGET...]}
seconds=${2:-300}
shift 2 || true
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_data_file fuzz_filter_file fuzz_page_store_file fuzz_journal_file
    fuzz_open_library_books fuzz_open_library_edition fuzz_google_books fuzz_csv_file)

for target in "${targets[@]}"; do
    corpus=${target#fuzz_}
    findings="$here/findings/$target"
    mkdir -p "$findings/corpus" "$findings/crashes"
    echo "== $target: $seconds s from corpus/$corpus"
    "$build/tests/fuzz/$target" \
        -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/crashes/" \
        "$findings/corpus" "$here/corpus/$corpus"
done
