#!/usr/bin/env bash
# Checks that every C++ source of the tree is laid out as .clang-format says; lists the files that are not.
# Mend them with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing (Debian: clang-format)" >&2
    exit 1
fi
list_sources() {
    git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print
}
# One clang-format for all files; each file it would change is named in its "error:" lines.
status=0
report="$(list_sources | xargs clang-format --dry-run --Werror 2>&1)" || status=$?
unformatted="$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)"
if [ -n "$unformatted" ]; then
    printf 'not formatted: %s\n' $unformatted >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    printf '%s\n' "$report" >&2
    exit 1
fi
echo "all sources formatted"
