#!/usr/bin/env bash
# Runs Windows test programs under wine, each on a private X server (Xvfb + openbox), in a wine prefix of
# the test run's own:
#   wine-test.sh init PREFIX           makes a fresh prefix (the slow part, about 10 s)
#   wine-test.sh run PREFIX PROGRAM ARGS...
#   wine-test.sh clean PREFIX          removes the prefix
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

. "$root/tools/wine-common.sh"

action="${1:?action: init, run or clean}"
prefix="${2:?wine prefix folder}"
shift 2
case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac

wine="$(find_wine_program wine64)"
wineserver="$(find_wine_program wineserver)"
use_wine_prefix "$prefix"
# A shutdown.exe put into the prefix by a test runs instead of wine's own.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;shutdown.exe=n,b"

case "$action" in
init)
    rm -rf "$prefix" "$prefix.xdg"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    "$root/tools/with-desktop.sh" bash -c '"$1" wineboot --init && "$2" -w' _ "$wine" "$wineserver"
    ;;
run)
    program="${1:?program}"
    shift
    [ -f "$prefix/system.reg" ] || { echo "wine-test.sh: no wine prefix at $prefix (run init first)" >&2; exit 2; }
    [ -f "$program" ] || { echo "wine-test.sh: $program is missing (build the cross-built tests first)" >&2; exit 2; }
    # The wine session ends with the program: nothing of it may outlive this X server.
    "$root/tools/with-desktop.sh" bash -c 'status=0; "$1" "${@:3}" || status=$?; "$2" -k || true; exit $status' \
        _ "$wine" "$wineserver" "$program" "$@"
    ;;
clean)
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix" "$prefix.xdg"
    ;;
*)
    echo "wine-test.sh: unknown action $action" >&2
    exit 2
    ;;
esac
