#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the programs and the tests need; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools libgl1-mesa-dev
  libqt6network6 qt6-websockets-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libexpat1-dev
  clang libclang-rt-14-dev
  xvfb xauth
  libftdi1-dev
  ola libola-dev curl iproute2
  libasound2-dev alsa-utils sox hydrogen-drumkits hydrogen lmms libsndfile1-dev
  librtmidi-dev jackd2
  qlcplus-data
  chromium
  ableton-link-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to raise real-time limits; the tests run it without real-time.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
