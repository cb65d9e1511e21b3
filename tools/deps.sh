#!/usr/bin/env bash
# Installs the Debian packages a target needs when they are missing: with
# apt-get when run as root, otherwise it prints the install line and stops.
# When another package manager holds the lock, it waits for it.
set -euo pipefail

case "${1:-test}" in
  # One package a line, with what it is for, so that additions merge.
  test)  packages=(
           cmake g++ libgtest-dev
           libvterm-dev          # the end-to-end tests' terminal
           groff-base            # the manual page's test
           libansilove-dev zlib1g-dev libarchive-dev
           nlohmann-json3-dev    # --json and --cast read back
           python3-pil           # Pillow's APNG reader plays --png --animate back
           asciinema             # asciinema play plays --cast's recordings
           dpkg-dev file         # the Debian package's test
           unzip arj             # packs' old methods compared with a peer
           zip                   # packs as Info-ZIP writes them
           xvfb                  # real terminals under X, for the X11 tests:
           kitty xterm mlterm    #   the terminals
           tmux                  #   and tmux inside them
           x11-apps xdotool      #   screenshots and typed keys
           x11-xserver-utils     #   xrefresh: a window drawn again, as after another over it
           xfonts-base fonts-dejavu-core libgl1-mesa-dri
           unifont fonts-unifont # the pictures' characters beyond the code page,
           libfreetype-dev       #   and the headers to read Unifont's upper planes
         ) ;;
  bench) packages=(cmake g++ libbenchmark-dev libvterm-dev libansilove-dev zlib1g-dev libarchive-dev ansilove unzip libarchive-tools) ;;  # libansilove-dev for --png's fonts, ansilove to compare it with; unzip and bsdtar (libarchive-tools) to list and read packs beside the program
  fuzz)  packages=(cmake clang libclang-rt-dev libarchive-dev) ;;
  deb)   packages=(cmake g++ dpkg-dev file libansilove-dev zlib1g-dev libarchive-dev libfreetype-dev) ;;
  run)   packages=(zlib1g-dev libansilove-dev libarchive-dev unifont fonts-unifont libfreetype-dev) ;;  # zlib writes --png's pictures; libansilove's fonts draw them; libarchive reads packs; Unifont (FreeType for its upper planes) draws the characters beyond the code page
  *) echo "deps.sh: unknown target $1" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ "${1:-test}" = run ] && [ "${missing[*]}" = libansilove-dev ]; then
    echo "Building without --png; for it: sudo apt-get install -y ${missing[*]}"
    exit 0
  fi
  # Without Unifont pictures draw the characters beyond the code page as '?'.
  optional=" libansilove-dev unifont fonts-unifont libfreetype-dev "
  needed=()
  for p in "${missing[@]}"; do [[ $optional == *" $p "* ]] || needed+=("$p"); done
  if [ "${1:-test}" = run ] && [ ${#needed[@]} -eq 0 ]; then
    echo "Building without some of the pictures' glyphs; for them: sudo apt-get install -y ${missing[*]}"
    exit 0
  fi
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

# apt waits for the dpkg lock itself (DPkg::Lock::Timeout); the package
# lists' lock it does not wait for, so a run that failed on a lock is tried
# again, for ten minutes at the most.
wait_seconds=600
apt() {
  local log waited=0 status
  log=$(mktemp)
  while :; do
    status=0
    apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then rm -f "$log"; return 0; fi
    if grep -q -E 'Could not get lock|Unable to acquire|is held by process' "$log" && [ "$waited" -lt "$wait_seconds" ]; then
      [ "$waited" -eq 0 ] && echo "Waiting for another package manager to finish..."
      sleep 5
      waited=$((waited + 5))
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  done
}

echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt update -qq
apt install -y -qq "${missing[@]}"
