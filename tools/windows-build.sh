#!/usr/bin/env bash
# Builds the Windows program from Linux into build-windows/: Qt for mingw-w64 first (tools/qt-mingw.sh, once per
# machine), then the program, its backend's test program and the program folder build-windows/Rendavoxil/;
# with --package also build-windows/rendavoxil-<version>-win64.zip and ...-win64-setup.exe.
# JOBS sets the jobs of both builds (default: the processors, at most 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-windows"
jobs="${JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}"
targets=(all)
[ "${1:-}" = "--package" ] && targets+=(windows_package)

qt="$(JOBS="$jobs" "$root/tools/qt-mingw.sh")"
# Configured again when Qt moved (a new source version or other options) or the options below changed: a cached
# option of an earlier configure would otherwise outlive its removal here.
options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt"
    -DRENDAVOXIL_SPREADSHEET=ON)
if [ "$(cat "$build/configure-options" 2>/dev/null)" != "${options[*]}" ] || [ ! -f "$build/CMakeCache.txt" ]; then
    mkdir -p "$build"
    rm -f "$build/CMakeCache.txt" "$build/configure-options"
    cmake -S "$root" -B "$build" "${options[@]}" >"$build/configure.log" 2>&1 || {
        cat "$build/configure.log" >&2
        exit 1
    }
    printf '%s' "${options[*]}" >"$build/configure-options"
fi
for target in "${targets[@]}"; do
    cmake --build "$build" -j "$jobs" --target "$target" >"$build/build-$target.log" 2>&1 || {
        tail -n 60 "$build/build-$target.log" >&2
        exit 1
    }
done
