#!/usr/bin/env bash
# Installs what building (and, with --test, testing) the program needs on Debian 12.
# Packages already present are left alone, so a second run is quick.
set -euo pipefail

build_pkgs=(build-essential cmake pkg-config libfltk1.3-dev libgl1-mesa-dev libglu1-mesa-dev
            libboost-dev libboost-filesystem-dev)
test_pkgs=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick xclip strace openbox wmctrl)

pkgs=("${build_pkgs[@]}")
[[ "${1:-}" == "--test" ]] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "missing packages: ${missing[*]}; run this script as root to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
