#!/usr/bin/env bash
# tests/install/check_package.sh BUILD_DIR SOURCE_DIR
#
# Makes the Debian packages of BUILD_DIR with `cpack -G DEB` (into a temporary
# folder), unpacks each into a temporary root of its own with `dpkg -x`, and
# checks them there:
#   - the toy's package depends on what dpkg-shlibdeps found (SDL2, libc), the
#     development package on the -dev packages of the libraries it needs;
#   - the launchers on the PATH reach the programs beside FUURIN.bmp: ovrun
#     through /usr/bin/ovrun draws the same screenshot as the build's ovrun,
#     and the toy through /usr/bin/fuurin runs under xvfb-run without an error
#     box (and each shows the box when the image is taken away, so the checks
#     can fail);
#   - the desktop entry passes desktop-file-validate and names the launcher and
#     an icon that exists at every usual size; ovpack, ovrun and fuurin have
#     manual pages;
#   - an out-of-tree program builds against the development package's files
#     (tests/install/check_install.sh with the unpacked root as its prefix).
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/ovpackage_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
toy=$(ls "$work"/out/fuurin_*.deb 2>/dev/null) || fail "no fuurin package made"
dev=$(ls "$work"/out/libovengine-dev_*.deb 2>/dev/null) || fail "no libovengine-dev package made"

depends=$(dpkg-deb -f "$toy" Depends)
for lib in libsdl2-2.0-0 libc6; do
    [[ ", $depends" == *", $lib "* ]] || fail "fuurin does not depend on $lib: '$depends'"
done
devDepends=$(dpkg-deb -f "$dev" Depends)
[[ "$devDepends" == *libsdl2-dev* ]] || fail "libovengine-dev does not depend on libsdl2-dev: '$devDepends'"

# Each package in a root of its own, so each is checked for what it holds itself.
dpkg -x "$toy" "$work/toy"
dpkg -x "$dev" "$work/dev"
usr=$work/toy/usr

# The launchers: symlinks that resolve inside the root to the programs beside the image.
for program in fuurin ovrun; do
    [ -L "$usr/bin/$program" ] || fail "usr/bin/$program is not a symlink"
    real=$(readlink -f "$usr/bin/$program")
    [ "$real" = "$(readlink -f "$usr/lib/fuurin/$program")" ] || fail "usr/bin/$program resolves to $real"
done
[ -f "$usr/lib/fuurin/FUURIN.bmp" ] || fail "FUURIN.bmp is not beside the toy"
[ -x "$usr/bin/ovpack" ] || fail "ovpack is not on the PATH"

# ovrun through its launcher: the toy's screen after a draw, as the build's ovrun draws it.
"$build/ovrun" --frames 1300 --shot "1250:$work/built.png" 2>"$work/built.err" || fail "the build's ovrun failed"
"$usr/bin/ovrun" --frames 1300 --shot "1250:$work/packaged.png" 2>"$work/packaged.err" ||
    { cat "$work/packaged.err"; fail "the packaged ovrun failed"; }
[ ! -s "$work/packaged.err" ] || { cat "$work/packaged.err"; fail "the packaged ovrun showed a box"; }
cmp -s "$work/built.png" "$work/packaged.png" || fail "the packaged ovrun draws another screen than the build's"

# The same without the image: the box names the loader, so the checks above can see it.
hidden=$work/FUURIN.bmp.hidden
mv "$usr/lib/fuurin/FUURIN.bmp" "$hidden"
"$usr/bin/ovrun" --frames 5 2>"$work/missing.err" >/dev/null || true
grep -q LoadObject "$work/missing.err" || fail "ovrun without FUURIN.bmp showed no box naming LoadObject"

# The real toy through /usr/bin/fuurin on an X server for six seconds: a
# missing image would stop it at a box naming LoadObject (printed first on
# standard error). Its lock and settings go to the work folder.
command -v xvfb-run >/dev/null || fail "xvfb-run is needed to start the toy (apt-get install xvfb xauth)"
runToy() {
    mkdir -p "$work/run"
    XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/run SDL_AUDIODRIVER=dummy \
        xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'timeout -s KILL 6 "$0"; echo "exit $?" >&2' "$usr/bin/fuurin" \
        >/dev/null 2>"$1" || true
}
runToy "$work/toy_missing.err"
grep -q LoadObject "$work/toy_missing.err" || { cat "$work/toy_missing.err"; fail "the toy without FUURIN.bmp showed no box"; }
mv "$hidden" "$usr/lib/fuurin/FUURIN.bmp"
runToy "$work/toy.err"
grep -q "^exit 137$" "$work/toy.err" || { cat "$work/toy.err"; fail "the toy did not keep running until stopped"; }
if grep -q LoadObject "$work/toy.err"; then cat "$work/toy.err"; fail "the packaged toy did not find FUURIN.bmp"; fi

# The desktop entry and its icon.
desktop=$usr/share/applications/fuurin.desktop
desktop-file-validate "$desktop" || fail "fuurin.desktop does not validate"
grep -qx 'Exec=fuurin' "$desktop" && grep -qx 'Icon=fuurin' "$desktop" || fail "fuurin.desktop does not start fuurin with its icon"
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/fuurin.png
    [ -f "$icon" ] || fail "no ${size}x$size icon"
    # The PNG's own width and height (big-endian, bytes 16..23).
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
        fail "the ${size}x$size icon is not ${size} x $size"
done
for page in man1/ovpack.1 man1/ovrun.1 man6/fuurin.6; do
    name=$(basename "$page")
    gzip -dc "$usr/share/man/$page.gz" | grep -q "^\.TH ${name%.*} " -i || fail "no manual page $page"
done

# The development package: an out-of-tree program built against its files only.
"$src/tests/install/check_install.sh" "$build" "$src" "" "$work/dev/usr" || fail "building against libovengine-dev failed"
echo "check_package: ok ($(basename "$toy"), $(basename "$dev"))"
