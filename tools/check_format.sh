#!/usr/bin/env bash
# Checks that every C++ source of the tree is laid out as .clang-format says; lists the files that are not.
# Mend them with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format || true)"
if [ -z "$format" ]; then
    echo "clang-format is missing (Debian: clang-format)" >&2
    exit 1
fi
unformatted=()
while IFS= read -r file; do
    "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "all sources formatted"
