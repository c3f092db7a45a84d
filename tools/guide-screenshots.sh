#!/usr/bin/env bash
# Makes the user guide's pictures of the window's helpers (resources/learn/helper-*.png) on a private desktop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$root/build" -j 2 --target test_shell_helpersx11
RVX_GUIDE_SHOTS="$root/resources/learn" "$root/tools/with-desktop.sh" "$root/build/tests/test_shell_helpersx11" guideScreenshots
