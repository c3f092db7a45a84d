#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any of them is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5x11extras5-dev
    libx11-dev libxtst-dev libxext-dev libxcb1-dev
    xvfb xauth openbox xdotool xclip x11-utils trayer
    # setxkbmap and xkbcomp: the typing tests set keyboard layouts and compare keymaps.
    x11-xkb-utils
    fonts-dejavu-core fonts-wqy-microhei qttranslations5-l10n shared-mime-info xdg-utils
    python3 libssl-dev openssl
    # The desktop's launcher (gio) that tests start the desktop entries with; useradd and setpriv (passwd,
    # util-linux) for the tests with a second local user.
    libglib2.0-bin passwd util-linux
    # The layout check of the sources; the sanitizer and fuzzing build (clang and its runtimes).
    clang-format clang libclang-rt-14-dev
    # The Debian package and its checks: dpkg-shlibdeps (dpkg-dev) and file for the dependencies, lintian,
    # groff for the manual page, desktop-file-validate for the menu entry.
    dpkg-dev file lintian groff-base desktop-file-utils
    # Spreadsheet forms: LibreOffice Calc with its desktop window (it replaces libreoffice-calc-nogui,
    # which has no window for excelcall("visible")) and the SDK the build generates its UNO headers with.
    libreoffice-calc libreoffice-dev libreoffice-dev-common
    # The Windows program: cross-built with mingw-w64 against a Qt built from Debian's source package
    # (tools/qt-mingw.sh: dpkg-dev, xz-utils), packaged with NSIS, tested under wine; screenshots of its window.
    g++-mingw-w64-x86-64-posix wine64 xz-utils nsis imagemagick
    # The Wayland desktops: the client library, the keymaps the virtual keyboard uploads, the protocol code
    # generator, and the window on the compositor; their tests run a headless sway and compare with grim and
    # wl-clipboard.
    libwayland-dev libxkbcommon-dev wayland-protocols qtwayland5 sway grim wl-clipboard
    # GNOME on Wayland: screen casts read through PipeWire; the headless GNOME Shell session of the tests with
    # its PipeWire, and the desktop portal whose screenshots serve where screen casts are refused.
    libpipewire-0.3-dev gnome-shell mutter pipewire pipewire-bin wireplumber dbus-daemon dconf-service
    xdg-desktop-portal xdg-desktop-portal-gnome
    # KDE Plasma on Wayland: the tests run a headless KWin (its virtual backend) on a session bus of their own.
    kwin-wayland
)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
