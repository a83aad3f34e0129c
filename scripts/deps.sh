#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all are present.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format-14
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-l10n-tools libgl-dev libxcb1-dev
    libsdl2-mixer-dev freepats libchm-dev libcanberra-dev
    fonts-ipafont-gothic fonts-noto-cjk fonts-liberation
    xdg-utils fp-utils
)
if [ "${1:-}" = "--test" ]; then
    packages+=(xvfb xauth openbox xdotool faketime tzdata imagemagick x11-apps x11-utils file
               libxcb-damage0-dev desktop-file-utils libglib2.0-bin dbus-daemon)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
