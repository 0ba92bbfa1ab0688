#!/usr/bin/env bash
# Installs what building and running (and, with --test, testing) the program
# needs on Debian 12. Packages already present are left alone, so a second run
# is quick. Run as an ordinary user it asks sudo for apt-get only.
set -euo pipefail
cd "$(dirname "$0")/.."

# What building needs is debian/control's Build-Depends; what only the checks
# need is marked <!nocheck> there, and debhelper only makes the package, which
# the tests do.
build_pkgs=(build-essential)
test_pkgs=()
while read -r dep; do
  name=${dep%%[ (<[]*}
  if [[ $name == debhelper-compat ]]; then test_pkgs+=(debhelper)
  elif [[ $dep == *'<!nocheck>'* ]]; then test_pkgs+=("$name")
  else build_pkgs+=("$name"); fi
done < <(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") } /^[^ \t]/ && !/^Build-Depends:/ { on = 0 }
              on' debian/control | tr ',' '\n' | sed 's/^[[:space:]]*//; /^$/d')
# The desktop's opener, used by the Tip button.
run_pkgs=(xdg-utils)
# The window tests (xset for the keyboard's repeat; with the desktop programs
# they are tried beside: PCManFM, GTK 3 for python3, weston's XWayland), the
# desktop files' validators, the package's checkers and the clean chroot it
# builds in, and libFuzzer for the fuzz targets.
test_pkgs+=(xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick xclip strace openbox wmctrl
            pcmanfm python3-gi gir1.2-gtk-3.0 weston xwayland
            desktop-file-utils appstream lintian file man-db devscripts blhc debootstrap
            clang libclang-rt-dev)

pkgs=("${build_pkgs[@]}" "${run_pkgs[@]}")
[[ "${1:-}" == "--test" ]] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "installing: ${missing[*]}" >&2
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "missing packages: ${missing[*]}; install them as root (sudo is not available)" >&2
    exit 1
  fi
  as_root=(sudo)
fi
# Another apt-get or the desktop's updater may hold the package lock: wait for it.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
