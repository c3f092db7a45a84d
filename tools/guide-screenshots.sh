#!/usr/bin/env bash
# Makes the user guide's pictures of the window's helpers and of the debugger (resources/learn/helper-*.png,
# debugger-*.png) on a private desktop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$root/build" -j 2 --target test_shell_helpersx11 test_shell_debugger
RVX_GUIDE_SHOTS="$root/resources/learn" "$root/tools/with-desktop.sh" "$root/build/tests/test_shell_helpersx11" guideScreenshots
RVX_GUIDE_SHOTS="$root/resources/learn" "$root/tools/with-desktop.sh" "$root/build/tests/test_shell_debugger" guideScreenshots
