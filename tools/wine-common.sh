# Sourced by the scripts that run Windows programs under wine: where wine is, and the environment of a prefix.

# The path of one of wine's programs (Debian keeps them in /usr/lib/wine); exits when there is none.
find_wine_program() {
    for candidate in "/usr/lib/wine/$1" "$(command -v "$1" 2>/dev/null || true)"; do
        [ -n "$candidate" ] && [ -x "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "$(basename "$0"): $1 not found (Debian package wine64)" >&2
    exit 2
}

# Exports the environment of wine programs in the prefix given: no desktop entries or MIME types in the user's
# home for what they write into wine's registry, no offers to download Mono or Gecko. WINEDLLOVERRIDES can be
# extended after it.
use_wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEARCH=win64
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
    export XDG_DATA_HOME="$1.xdg/data" XDG_CONFIG_HOME="$1.xdg/config" XDG_CACHE_HOME="$1.xdg/cache"
}
