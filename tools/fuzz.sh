#!/usr/bin/env bash
# tools/fuzz.sh - build and run the libFuzzer targets of tests/fuzz.
#
#   tools/fuzz.sh build                 configure and build build-fuzz/ (clang-14, ASan, UBSan)
#   tools/fuzz.sh ci                    build, replay every reproducer in tests/fuzz/reproducers/,
#                                       then a short fixed run of each target over its seeds
#                                       (OV_FUZZ_RUNS executions, default 20000; at most
#                                       OV_FUZZ_SECONDS seconds each, default 25)
#   tools/fuzz.sh run TARGET SECONDS    a long run of one target, its corpus kept in
#                                       build-fuzz/corpus/TARGET (crashes land in build-fuzz/crashes/)
#   tools/fuzz.sh long SECONDS          every target for SECONDS, two at a time, leaks left to the
#                                       soak; logs in build-fuzz/long/ for tools/reliability_report.py
#   tools/fuzz.sh coverage              line coverage of each target's readers by its kept corpus
#                                       (a second build with clang's source coverage, build-fuzz-cov/)
#
# Seeds are made by tools/gen_fuzz_seeds.py into build-fuzz/seeds/. A crash
# becomes a reproducer: copy the crash file to tests/fuzz/reproducers/TARGET/
# under a name that says what it found, and CI replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-ci}"
jobs="${OV_JOBS:-2}"
out=build-fuzz

build() {
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_FUZZ=ON \
        -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$out" -j "$jobs"
    rm -rf "$out/seeds"
    python3 tools/gen_fuzz_seeds.py "$out/seeds"
}

targets() { ls "$out"/fuzz/fuzz_* | xargs -n1 basename; }

# Fuzzing options common to every run: abort on the first finding, keep the
# memory a malformed size could ask for within a bound, no stray files: every
# run names where its crash, leak and timeout files go, always under a build
# folder (a target run by hand puts them in artifacts/ beside itself).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
common=(-rss_limit_mb=2048 -timeout=20 -print_final_stats=1)

case "$mode" in
build)
    build
    ;;
ci)
    build
    mkdir -p "$out/crashes"
    runs="${OV_FUZZ_RUNS:-20000}"
    seconds="${OV_FUZZ_SECONDS:-25}"
    failed=0
    for t in $(targets); do
        repro="tests/fuzz/reproducers/$t"
        if [ -d "$repro" ] && [ -n "$(ls -A "$repro")" ]; then
            echo "fuzz: $t replays $(ls "$repro" | wc -l) reproducers"
            "$out/fuzz/$t" "${common[@]}" -artifact_prefix="$out/crashes/$t-" "$repro"/* >"$out/$t.replay.log" 2>&1 ||
                { echo "fuzz: $t FAILED on a reproducer"; tail -30 "$out/$t.replay.log"; failed=1; continue; }
        fi
        corpus=$(mktemp -d)
        seeds="$out/seeds/$t"
        [ -d "$seeds" ] || seeds=$(mktemp -d)
        if "$out/fuzz/$t" "${common[@]}" -seed=1 -runs="$runs" -max_total_time="$seconds" \
            -artifact_prefix="$out/crashes/$t-" "$corpus" "$seeds" >"$out/$t.log" 2>&1; then
            echo "fuzz: $t $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$t.log" | tail -1 | cut -d' ' -f2) executions, no finding"
        else
            echo "fuzz: $t FAILED"; grep -E 'ERROR|SUMMARY|#0 |#1 |#2 |#3 ' "$out/$t.log" | head -20; failed=1
        fi
        rm -rf "$corpus"
    done
    [ "$failed" = 0 ] && echo "fuzz: every target ran clean"
    exit "$failed"
    ;;
run)
    t="${2:?target}"; seconds="${3:?seconds}"
    [ -x "$out/fuzz/$t" ] || build
    mkdir -p "$out/corpus/$t" "$out/crashes"
    extra=()
    [ -d "tests/fuzz/reproducers/$t" ] && extra+=("tests/fuzz/reproducers/$t")
    # Leak checks after every input that allocated more than it freed cost far
    # more than the reading itself; a long run leaves them to the sanitizer
    # test suite and the soak (docs/RELIABILITY.md) and looks for the rest.
    exec "$out/fuzz/$t" "${common[@]}" -detect_leaks=0 -max_total_time="$seconds" -artifact_prefix="$out/crashes/$t-" \
        "$out/corpus/$t" "$out/seeds/$t" "${extra[@]}"
    ;;
long)
    seconds="${2:?seconds}"
    [ -x "$out/fuzz/fuzz_bitmap" ] || build
    mkdir -p "$out/long" "$out/crashes"
    for t in $(targets); do
        mkdir -p "$out/corpus/$t"
        extra=()
        [ -d "tests/fuzz/reproducers/$t" ] && extra+=("tests/fuzz/reproducers/$t")
        "$out/fuzz/$t" "${common[@]}" -detect_leaks=0 -max_total_time="$seconds" \
            -artifact_prefix="$out/crashes/$t-" "$out/corpus/$t" "$out/seeds/$t" "${extra[@]}" \
            >"$out/long/$t.log" 2>&1 &
        # Two at a time: one per core.
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    done
    wait
    for t in $(targets); do
        echo "fuzz: $t $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/long/$t.log" | cut -d' ' -f2) executions"
    done
    ;;
coverage)
    cov=build-fuzz-cov
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$cov" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_FUZZ=ON \
        -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
        -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
    cmake --build "$cov" -j "$jobs" >/dev/null
    mkdir -p "$cov/crashes"
    for t in $(targets); do
        [ -x "$cov/fuzz/$t" ] || continue
        dirs=("$out/seeds/$t")
        [ -d "$out/corpus/$t" ] && dirs+=("$out/corpus/$t")
        LLVM_PROFILE_FILE="$cov/$t.profraw" "$cov/fuzz/$t" -runs=0 -artifact_prefix="$cov/crashes/$t-" \
            "${dirs[@]}" >/dev/null 2>&1 || true
        llvm-profdata-14 merge -sparse "$cov/$t.profraw" -o "$cov/$t.profdata"
        # Every file the target reached; tools/reliability_report.py picks its readers.
        llvm-cov-14 report "$cov/fuzz/$t" -instr-profile="$cov/$t.profdata" |
            awk -v t="$t" 'NR > 2 && $1 !~ /^-/ && $1 != "TOTAL" { printf "%s %s lines %s\n", t, $1, $(NF-3) }'
    done | sort | tee "$out/coverage.txt"
    ;;
*)
    echo "usage: tools/fuzz.sh build|ci|run TARGET SECONDS|long SECONDS|coverage" >&2
    exit 2
    ;;
esac
