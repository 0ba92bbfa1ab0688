#!/usr/bin/env bash
# The program as a user gets it: a build without the test libraries, installed
# into a folder and checked against the desktop's conventions, then packaged,
# installed with apt-get and run from /usr/bin as an ordinary user.
# Usage: package_test.sh BUILD_DIR JOBS (run from the source tree, as root or with sudo)
source "$(dirname "$0")/lib.sh"
BUILD=$1
JOBS=${2:-2}
TITLE='^Zuno 14\.3$'
as_root=(); (($(id -u) == 0)) || as_root=(sudo)

tmp=$(mktemp -d); chmod 755 "$tmp"
trap 'cleanup; rm -rf "$tmp"' EXIT

# --- a build that needs neither GoogleTest nor Google Benchmark
if cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp/log" 2>&1 &&
   cmake --build "$BUILD" -j"$JOBS" >>"$tmp/log" 2>&1; then
  ok "builds with BUILD_TESTING=OFF and no test libraries"
else
  fail "build without test libraries:"; tail -20 "$tmp/log"; finish; exit 1
fi

# --- cmake --install into a folder
DESTDIR="$tmp/root" cmake --install "$BUILD" --prefix /usr >"$tmp/log" 2>&1 || cat "$tmp/log"
root=$tmp/root/usr
[[ -x $root/bin/zuno ]] && ok "installs the program" || fail "no $root/bin/zuno"
entry=$(ls "$root"/share/applications/*.desktop 2>/dev/null | head -1)
out=$(desktop-file-validate "$entry" 2>&1) && [[ -n "$entry" ]] && ok "the desktop entry is valid" \
  || fail "desktop entry '$entry': $out"
out=$(appstreamcli validate-tree --no-net "$tmp/root" 2>&1) && ok "the AppStream metainfo is valid" \
  || fail "metainfo: $out"
for s in 16 32 48 64 128 256; do
  got=$(/usr/bin/identify -format '%wx%h' "$root/share/icons/hicolor/${s}x$s/apps/zuno.png" 2>/dev/null)
  [[ "$got" == "${s}x$s" ]] || fail "icon ${s}x$s is '$got'"
done
ok "hicolor icons at 16 to 256 pixels"
man -l "$root/share/man/man1/zuno.1.gz" 2>/dev/null | grep -q 'EXIT STATUS' && ok "the manual page reads" \
  || fail "manual page"

# --- the Debian package
(cd "$BUILD" && cpack -G DEB >"$tmp/log" 2>&1) || cat "$tmp/log"
deb=$(ls "$BUILD"/zuno_14.3-*_amd64.deb 2>/dev/null | head -1)
[[ -n "$deb" ]] && ok "cpack makes $(basename "$deb")" || { fail "no zuno_14.3-*_amd64.deb"; finish; exit 1; }
expect_eq "$(dpkg-deb -f "$deb" Recommends)/$(dpkg-deb -f "$deb" Section)" "xdg-utils/games" "Recommends and Section"
[[ "$(dpkg-deb -f "$deb" Depends)" == *libfltk* ]] && ok "dependencies found by dpkg-shlibdeps" \
  || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
out=$(lintian --fail-on error "$deb" 2>&1) && ok "lintian reports no errors" || fail "lintian: $out"
cp "$deb" "$tmp/"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  "$tmp/$(basename "$deb")" >"$tmp/log" 2>&1 && ok "apt-get installs the package" \
  || { fail "apt-get install: $(tail -5 "$tmp/log")"; finish; exit 1; }
trap '"${as_root[@]}" apt-get purge -y -qq zuno >/dev/null 2>&1; cleanup; rm -rf "$tmp"' EXIT

# --- /usr/bin/zuno as an ordinary user with a home of its own
home=$tmp/home; mkdir "$home"; give_to_user "$home"
start_x
launch() {
  as_user "$home" env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin /usr/bin/zuno \
    2>>"$tmp/stderr" & ZP=$!
  track $ZP
  W=$(find_window "$TITLE") || { fail "window did not appear: $(cat "$tmp/stderr")"; finish; exit 1; }
  settle 0.5
}
column() {
  xdotool mousemove --window "$W" 400 200 key --window "$W" ctrl+a ctrl+c; settle 0.2
  xclip -o -selection clipboard 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
launch
class=$(xprop -id "$W" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')
expect_eq "$class" "$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/*zuno*.desktop)" \
  "the window's class is the entry's StartupWMClass"
click "$W" 305 45; settle 0.2; click "$W" 365 375; settle 0.2   # 1, then 36
xdotool key --window "$W" Escape 2>/dev/null; wait_exit $ZP
launch
expect_eq "$(column)" "36 1" "results entered survive a restart"
kill $ZP

finish
