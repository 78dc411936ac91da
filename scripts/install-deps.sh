#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
packages=(build-essential cmake g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-translations-l10n libgl-dev fonts-ipafont-gothic
          xvfb openbox xdotool x11-utils imagemagick desktop-file-utils appstream
          weston qt6-wayland ibus ibus-anthy dbus-daemon python3-gi libglib2.0-bin
          fcitx5 fcitx5-anthy fcitx5-frontend-qt6 at-spi2-core python3-pyatspi lintian dpkg-dev fakeroot man-db
          poppler-utils
          syncthing
          gocryptfs fuse3
          libxcb-damage0-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
