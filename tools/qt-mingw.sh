#!/usr/bin/env bash
# Builds Qt 5 (qtbase: Core, Gui, Widgets and the Windows plugins; shared, release) for x86_64-w64-mingw32 from
# Debian's own source package, once per source version and options, into a cache folder outside the work tree:
#   ${RENDAVOXIL_CACHE:-/var/cache/rendavoxil}/qt5-mingw-<source version>-<options hash>/
# and prints that folder. A folder already there is reused. The build runs in a temporary folder beside it that is
# renamed when complete, so a killed build leaves no half Qt behind; a lock keeps two builds from running at once.
# JOBS sets make's jobs (default: the processors, at most 6). Needs root to add a deb-src source when missing.
set -euo pipefail
cache="${RENDAVOXIL_CACHE:-/var/cache/rendavoxil}"
jobs="${JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}"
source_package=qtbase-opensource-src
triple=x86_64-w64-mingw32

say() { echo "qt-mingw.sh: $*" >&2; }

# Debian's tarball lacks src/3rdparty/wintab and sqlite: no tablet events, no SQLite driver. The modules the
# program does not use are left out.
options=(
    -xplatform win32-g++ -device-option "CROSS_COMPILE=$triple-"
    -release -opensource -confirm-license -shared
    -nomake examples -nomake tests -opengl desktop
    -no-feature-tabletevent -no-icu -no-openssl -no-dbus
    -no-feature-sql -no-feature-xml -no-feature-testlib -no-feature-concurrent -no-feature-printer
    -no-feature-network
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-pcre -qt-harfbuzz
)

# The source archive: a deb-src twin of the system's own package sources when it has none.
have_sources() { [ -n "$(apt-cache showsrc "$source_package" 2>/dev/null)" ]; }
add_source_lists() {
    local list
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] && grep -Eq '^Types:(.*[[:space:]])?deb([[:space:]]|$)' "$list" || continue
        sed 's/^Types:.*$/Types: deb-src/' "$list" >"${list%.sources}-src.sources"
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] && grep -q '^deb ' "$list" || continue
        sed -n 's/^deb /deb-src /p' "$list" >"/etc/apt/sources.list.d/$(basename "${list%.list}")-src.list"
    done
}
if ! have_sources; then
    say "adding deb-src package sources"
    add_source_lists
    apt-get update -q >&2
    have_sources || { say "no source package $source_package in the package sources"; exit 1; }
fi
dsc="$(apt-get source --print-uris "$source_package" 2>/dev/null | sed -n "s/^'[^']*' \([^ ]*\.dsc\) .*/\1/p" | head -n 1)"
version="$(echo "$dsc" | sed -n "s/^${source_package}_\(.*\)\.dsc$/\1/p")"
[ -n "$version" ] || { say "cannot tell the version of $source_package"; exit 1; }

compiler="$("$triple-g++-posix" -dumpfullversion)"
# The recipe's revision goes up when a step other than the options changes what is built.
recipe=1
hash="$(printf '%s\n' "${options[@]}" "$compiler" "$recipe" | sha256sum | cut -c1-12)"
target="$cache/qt5-mingw-$version-$hash"

if [ -f "$target/lib/cmake/Qt5/Qt5Config.cmake" ]; then
    echo "$target"
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.qt5-mingw.lock"
flock 9
if [ -f "$target/lib/cmake/Qt5/Qt5Config.cmake" ]; then # built by another run while this one waited
    echo "$target"
    exit 0
fi
# Holding the lock, no build is running: what a killed one left is removed.
rm -rf "$cache"/.qt5-mingw-build-*
work="$(mktemp -d "$cache/.qt5-mingw-build-XXXXXX")"
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
started=$SECONDS
say "building Qt $version for $triple into $target with $jobs jobs (about 15 minutes on two cores, once)"

fail() {
    say "$1 failed; the end of its log:"
    tail -n 40 "$log" >&2
    exit 1
}
(cd "$work" && apt-get source --download-only "$source_package" >>"$log" 2>&1) || fail "apt-get source"
dpkg-source -x "$work/$dsc" "$work/src" >>"$log" 2>&1 || fail "unpacking the source"
mkdir "$work/build"
(cd "$work/build" && "$work/src/configure" -prefix "$target" "${options[@]}") >>"$log" 2>&1 || fail "configure"
make -C "$work/build" -j"$jobs" >>"$log" 2>&1 || fail "make"
make -C "$work/build" install INSTALL_ROOT="$work/root" >>"$log" 2>&1 || fail "make install"
# A release Qt carries no debugging sections worth its size in the DLLs that go to users.
find "$work/root$target" -name '*.dll' -exec "$triple-strip" --strip-unneeded {} +
mv "$work/root$target" "$target"
say "built in $((SECONDS - started)) s"
echo "$target"
