#!/usr/bin/env bash
# tools/setup.sh - set up a fresh Debian 12 machine, build, and play or test.
#
#   tools/setup.sh play   install what is missing, build, run the toy (build/fuurin)
#   tools/setup.sh test   install what is missing, check that docs/API.md is what
#                         tools/gen_api.py makes of the headers, build, check
#                         that the effects gallery (docs/EFFECTS.md,
#                         docs/effects/) is what build/effects_gallery draws, run
#                         every test: the headless suite (with the install test
#                         and the examples' tests), the Debian packages' test
#                         (label package), the window tests under xvfb-run,
#                         the headless suite again on the plain per-pixel
#                         reference kernels (build-ref/, the tests only), then
#                         once more with AddressSanitizer and
#                         UndefinedBehaviorSanitizer (build-asan/), a short
#                         soak of the toy under them, and the fuzz targets
#                         (tools/fuzz.sh ci: clang, build-fuzz/)
#
# Packages come from apt (with sudo when not root). Builds use two jobs.
set -euo pipefail

cd "$(dirname "$0")/.."
mode="${1:-play}"
jobs="${OV_JOBS:-2}"

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfreetype-dev
          libfontconfig-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libpixman-1-dev libsdl2-gfx-dev
          libfluidsynth-dev libunibreak-dev timgm6mb-soundfont fonts-ipafont-mincho fonts-ipafont-gothic)
if [ "$mode" = test ]; then packages+=(xvfb xauth python3 clang-14 libclang-rt-14-dev llvm-14 dpkg-dev desktop-file-utils); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# Compiler caching when the machine has ccache (paths taken relative to the
# checkout, so another clone of the project reuses the same cache).
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"
fi

case "$mode" in
play)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCHMARKS=OFF
    cmake --build build -j "$jobs" --target fuurin
    exec ./build/fuurin
    ;;
test)
    python3 tools/gen_api.py --check
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON
    cmake --build build -j "$jobs"
    build/effects_gallery --check docs/effects/
    ctest --test-dir build -L headless -j "$jobs" --output-on-failure
    ctest --test-dir build -L package --output-on-failure
    xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build -L sdl --output-on-failure
    cmake -S . -B build-ref -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON -DOV_FORCE_REFERENCE=ON \
        -DOV_BUILD_BENCHMARKS=OFF
    cmake --build build-ref -j "$jobs" --target ovtests ovexamples_tests
    ctest --test-dir build-ref -L headless -j "$jobs" --output-on-failure
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOV_WERROR=ON -DOV_SANITIZE=ON -DOV_BUILD_BENCHMARKS=OFF
    cmake --build build-asan -j "$jobs" --target ovtests ovexamples_tests
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"  # system libraries' own losses
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan -L headless -j "$jobs" --output-on-failure
    # A short soak of the toy under the sanitizers, leaks checked at exit
    # (the long one and its memory figures: docs/RELIABILITY.md).
    cmake --build build-asan -j "$jobs" --target ovrun
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        build-asan/ovrun --frames 20000 --every 3000:space --memory 20000
    # Every reader's fuzz target: the kept reproducers, then a short run.
    tools/fuzz.sh ci
    echo "setup: every test passed"
    ;;
*)
    echo "usage: tools/setup.sh play|test" >&2
    exit 2
    ;;
esac
