#!/usr/bin/env bash
# tests/install/check_install.sh BUILD_DIR SOURCE_DIR [EXTRA_FLAGS] [PREFIX]
#
# Installs the engine (the development files) from BUILD_DIR to a temporary
# prefix, or takes the files already under PREFIX (an unpacked development
# package), and builds against that prefix only: the hello example and a
# headless check of it through the CMake package, and the same check through
# pkg-config; runs both checks, and
# the example itself without a display (one line, exit 1). Every installed
# header must compile on its own, and nothing of platform/core may be there.
# EXTRA_FLAGS go to every compile and link (the sanitizer build's flags).
set -euo pipefail
build=$1
src=$2
flags=${3:-}
cxx=${CXX:-c++}
work=$(mktemp -d /tmp/ovinstall_XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=${4:-$work/prefix}
fail() { echo "check_install: $*" >&2; exit 1; }

if [ -z "${4:-}" ]; then cmake --install "$build" --prefix "$prefix" --component dev >/dev/null; fi
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# The headers: the source layout, nothing of platform/core, each one complete.
[ -f "$prefix/include/ovengine/draw/draw.h" ] || fail "draw/draw.h is not installed under include/ovengine"
if find "$prefix/include" -path '*platform/core*' | grep -q .; then fail "platform/core headers are installed"; fi
for h in $(cd "$prefix/include/ovengine" && find . -name '*.h' | sed 's|^\./||'); do
    echo "#include <$h>" | $cxx -std=c++20 -fsyntax-only -x c++ -I"$prefix/include/ovengine" - ||
        fail "$h does not compile on its own against the installed headers"
done

# The CMake package.
cmake -S "$src/tests/install/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DOV_EXAMPLE_DIR="$src/examples/hello" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/cmake.log" || { cat "$work/cmake.log"; fail "configure against the package failed"; }
cmake --build "$work/cmake" -j2 >"$work/build.log" || { cat "$work/build.log"; fail "build against the package failed"; }
"$work/cmake/hello_check" || fail "the CMake-built check failed"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY "$work/cmake/hello/hello" >"$work/out.txt" 2>"$work/err.txt"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "hello without a display exited with $rc, not 1"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] && grep -q '^hello: .*DISPLAY' "$work/err.txt" ||
    fail "hello without a display did not print one line naming DISPLAY: $(cat "$work/err.txt")"

# pkg-config.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion ovengine)" = "$version" ] || fail "ovengine.pc is not version $version"
# shellcheck disable=SC2046
$cxx $flags $(pkg-config --cflags ovengine) $(pkg-config --variable=shift_jis_cflags ovengine) \
    -I"$src/examples/hello" "$src/examples/hello/hello.cpp" "$src/tests/install/consumer/hello_check.cpp" \
    -o "$work/hello_check_pc" $(pkg-config --libs ovengine) || fail "build through pkg-config failed"
"$work/hello_check_pc" || fail "the pkg-config-built check failed"
echo "check_install: ok (version $version)"
