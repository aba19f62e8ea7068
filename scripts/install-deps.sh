#!/usr/bin/env bash
# Installs what Velmora's build, tests and program need on a Debian 12 machine.
# Packages already present are skipped, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libglu1-mesa-dev
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libpng-dev zlib1g-dev libcairo2-dev
  xvfb xauth xdotool poppler-utils openbox icewm wmctrl libxtst-dev
  # Comparison libraries of the benchmarks only; nothing the program ships
  # links them, and a benchmark runs without its comparison when one is absent.
  libcgal-dev libmeshoptimizer-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
