#!/usr/bin/env bash
# tools/soak.sh - the toy on the headless backend for a long run, with a
# Space press every 3000 frames: once built plainly (its peak memory after
# 20 000 frames and at the end), once under AddressSanitizer with leak
# checking at exit. Logs: build/soak.log and build-asan/soak.log, read by
# tools/reliability_report.py.
#
#   tools/soak.sh [FRAMES]     default 200000
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-200000}"
jobs="${OV_JOBS:-2}"

[ -x build/ovrun ] || { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; cmake --build build -j "$jobs" --target ovrun; }
if [ ! -x build-asan/ovrun ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON -DOV_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build-asan -j "$jobs" --target ovrun
fi

run() {  # build-dir
    local log="$1/soak.log" start end rc=0
    start=$(date +%s)
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$1/ovrun" --frames "$frames" --every 3000:space --memory 20000 --memory "$frames" >"$log" 2>&1 || rc=$?
    end=$(date +%s)
    echo "soak: frames $frames exit $rc seconds $((end - start))" >>"$log"
    cat "$log"
}
run build &
run build-asan
wait
