#!/usr/bin/env bash
# Builds the tree with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (the fuzz
# targets too), then runs its tests under a private X server: any sanitizer report fails the test that made it.
# Arguments go to ctest (for example -L fuzz, or -LE fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
# A folder configured before the tree had C sources picked the C compiler later without CC set: start it again.
if [ -f build-sanitize/CMakeCache.txt ] && grep -q '^CMAKE_C_COMPILER:' build-sanitize/CMakeCache.txt &&
    ! grep -q '^CMAKE_C_COMPILER:.*clang' build-sanitize/CMakeCache.txt; then
    rm -rf build-sanitize/CMakeCache.txt build-sanitize/CMakeFiles
fi
if [ ! -f build-sanitize/CMakeCache.txt ]; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -DRVX_SANITIZE=ON -DRVX_BENCHMARKS=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
fi
cmake --build build-sanitize -j "$(nproc)"
# A small quarantine: the tests that bound a process's memory measure the program, not the sanitizer's store
# of freed blocks.
# LeakSanitizer stops the process's threads with ptrace; a container that forbids it makes every test fail
# with "LeakSanitizer has encountered a fatal error". There the leak check is left out, and said so.
leaks=1
probe="build-sanitize/leak-check-probe"
if [ ! -x "$probe" ]; then
    echo 'int main(void) { return 0; }' | clang -fsanitize=address -x c - -o "$probe"
fi
if ! ASAN_OPTIONS=detect_leaks=1 "$probe" >/dev/null 2>&1; then
    leaks=0
    echo "LeakSanitizer cannot run on this machine (ptrace refused?): the sanitizer tests run without the leak check." >&2
fi
export ASAN_OPTIONS="detect_leaks=$leaks:check_initialization_order=1:detect_stack_use_after_return=0:quarantine_size_mb=16"
# The program draws its widgets without OpenGL; Qt's xcb plugin would still load the GL driver to probe it, and
# Mesa's software driver, unloaded at exit, leaves a block whose stack LeakSanitizer cannot name, so no
# suppression can match it.
export QT_XCB_GL_INTEGRATION=none
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
exec "$root/tools/with-desktop.sh" ctest --test-dir build-sanitize --output-on-failure -j 2 "$@"
