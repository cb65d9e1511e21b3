#!/usr/bin/env bash
# Installs the Debian packages a target needs when they are missing: with
# apt-get when run as root, otherwise it prints the install line and stops.
set -euo pipefail

case "${1:-test}" in
  test)  packages=(cmake g++ libgtest-dev libvterm-dev) ;;
  bench) packages=(cmake g++ libbenchmark-dev libvterm-dev) ;;
  fuzz)  packages=(cmake clang libclang-rt-dev) ;;
  *) echo "deps.sh: unknown target $1" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
