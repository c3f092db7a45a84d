#!/usr/bin/env bash
# Installs the references the benchmarks compare with, which the tests do not need: OpenCV's template
# matching for bench_picturesearch (found when CMake configures next), tesseract for bench_recognisechar, and
# valgrind, whose callgrind counts the instructions of bench_controlflow's loops.
set -euo pipefail

PACKAGES=(libopencv-dev tesseract-ocr tesseract-ocr-eng valgrind)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Configure again so that the picture search benchmark is built against OpenCV.
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] && cmake -S . -B build >/dev/null
echo "Now: cmake --build build --target bench_picturesearch bench_recognisechar bench_screengrab bench_controlflow"
