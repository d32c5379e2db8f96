#!/usr/bin/env bash
# Installs, only when missing, every Debian package that the build, the tests and run.sh use.
# Safe to run again and again; a fresh Debian 12 machine needs all of them.
set -euo pipefail

packages=(
  git cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  libjpeg-dev libgtest-dev libboost-math-dev
  fonts-liberation qt6-translations-l10n
  clang libclang-rt-14-dev clang-format
  poppler-utils xvfb xauth x11-utils openbox xdotool librsvg2-bin desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
