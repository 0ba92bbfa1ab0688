#!/usr/bin/env bash
# The program as a player gets it, checked without changing the machine: every
# build runs as an ordinary user in a copy of the tree under a temporary folder.
# A build without the test libraries is installed with cmake into a folder and
# checked against the desktop's conventions. The Debian packages are built
# twice, in two folders, and must be identical; they are checked with lintian,
# blhc and hardening-check, unpacked into a folder and run from there. As root,
# the source package is also built, tests included, in a minimal Debian 12
# chroot that has only what its Build-Depends bring, as a build daemon builds a
# binNMU, then installed there and run by root and by a user; and there it is
# cross-built, tests included, for i386, s390x and arm64, whose unit tests run
# natively or under qemu (cross_test.sh). Only on a machine that is thrown away
# afterwards (CI=true) is the package also installed with apt-get, run, and purged.
# Usage: package_test.sh JOBS (run from the source tree)
source "$(dirname "$0")/lib.sh"
JOBS=${1:-2}

tmp=$(mktemp -d); chmod 755 "$tmp"
# What is mounted in the clean chroot, unmounted before anything is removed.
mounts=()
unmount_all() { local m; for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || true; done; }
# (through lib.sh's on_exit, which also removes its own folders; the last
# added runs first)
on_exit 'rm -rf --one-file-system "$tmp"'
on_exit unmount_all
# The tree may lie where the user cannot go (a clone under a folder of mode
# 0700, as mktemp -d makes): the user's commands run from the temporary folder,
# and the tree is only read, as root, by name.
tree=$PWD
cd "$tmp"
home=$tmp/home; mkdir "$home"; give_to_user "$home"
user=$( (($(id -u) == 0)) && echo nobody || id -un)

# copy_tree DIR: the work tree as git sees it (tracked and new files, nothing it
# ignores, so no build folder), copied into DIR, which then belongs to the user.
copy_tree() {
  mkdir -p "$1"
  (cd "$tree" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do if [[ -e $f ]]; then printf '%s\0' "$f"; fi; done |
    tar -c --null -T -) | tar -x -C "$1"
  [[ -f $1/debian/control ]] || { fail "could not copy the tree (is it a git work tree?)"; finish; exit 1; }
  give_to_user -R "$(dirname "$1")"
}

# on_menu_path ROOT COMMAND: the file a desktop session starts for COMMAND with
# the files under ROOT, searching the PATH a Debian login gets.
menu_path=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs 2>/dev/null || true)
: "${menu_path:=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}"
on_menu_path() {
  local d IFS=:
  for d in $menu_path; do [[ -x $1$d/$2 ]] && { echo "$d/$2"; return 0; }; done
  return 1
}
exec_of() { sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$1"; }

# --- a build that needs neither GoogleTest nor Google Benchmark, installed with cmake
src=$tmp/cmake/zuno
copy_tree "$src"
if as_user "$home" cmake -S "$src" -B "$src/build" -DBUILD_TESTING=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp/log" 2>&1 &&
   as_user "$home" cmake --build "$src/build" -j"$JOBS" >>"$tmp/log" 2>&1; then
  ok "builds with BUILD_TESTING=OFF and no test libraries"
else
  fail "build without test libraries:"; tail -20 "$tmp/log"; finish; exit 1
fi
# As the README's `sudo cmake --install build`: whoever runs this test, root in CI.
DESTDIR="$tmp/root" cmake --install "$src/build" >"$tmp/log" 2>&1 || cat "$tmp/log"
others=$(find "$src" ! -user "$user" -print -quit)
expect_eq "$others" "" "the install leaves no file of another owner in the build tree"
root=$tmp/root/usr/local
entry=$root/share/applications/org.zuno.Zuno.desktop
expect_eq "$(on_menu_path "$tmp/root" "$(exec_of "$entry")")" /usr/local/games/zuno \
  "the menu entry starts /usr/local/games/zuno through a login's PATH"
out=$(desktop-file-validate "$entry" 2>&1) && ok "the desktop entry is valid" || fail "desktop entry: $out"
out=$(appstreamcli validate-tree --no-net "$tmp/root/usr/local" 2>&1) && ok "the AppStream metainfo is valid" \
  || fail "metainfo: $out"
for s in 16 32 48 64 128 256; do
  got=$(/usr/bin/identify -format '%wx%h' "$root/share/icons/hicolor/${s}x$s/apps/zuno.png" 2>/dev/null)
  [[ "$got" == "${s}x$s" ]] || fail "icon ${s}x$s is '$got'"
done
ok "hicolor icons at 16 to 256 pixels"
man -l "$root/share/man/man6/zuno.6" 2>/dev/null | grep -q 'EXIT STATUS' && ok "the manual page reads" \
  || fail "manual page"
# The README's uninstall line, each name under the folder installed into.
sed "s|^|$tmp/root|" "$src/build/install_manifest.txt" | xargs -d '\n' rm -f
left=$(find "$tmp/root" ! -type d)
expect_eq "$left" "" "the install manifest names every installed file"

# --- the Debian packages, built twice from the same tree in two folders
version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=zuno_${version}_$arch.deb
dbgsym=zuno-dbgsym_${version}_$arch.deb
# build_debs DIR ARGS...: dpkg-buildpackage ARGS in DIR's copy of the tree, as the user.
build_debs() {
  local dir=$1; shift
  local options="nocheck parallel=$JOBS"
  # The log starts as a build daemon's does, with the options: blhc reads the
  # number of jobs there to know how far apart a compile's progress line and
  # its command may be printed (ten lines when it does not know).
  echo "DEB_BUILD_OPTIONS=$options" >"$dir.log"
  (cd "$dir" && as_user "$home" env DEB_BUILD_OPTIONS="$options" \
     dpkg-buildpackage -us -uc "$@") >>"$dir.log" 2>&1
}
copy_tree "$tmp/a/zuno-${version%-*}"
# The first build is a full one, from an upstream tarball of the tree less debian/.
tar -C "$tmp/a/zuno-${version%-*}" --exclude=./debian --sort=name --owner=0 --group=0 --numeric-owner \
  --mtime=@0 --transform "s,^\.,zuno-${version%-*}," -cJf "$tmp/a/zuno_${version%-*}.orig.tar.xz" .
give_to_user "$tmp/a/zuno_${version%-*}.orig.tar.xz"
copy_tree "$tmp/elsewhere/other-folder"
# Its files dated before the changelog, as in a checkout made earlier.
find "$tmp/elsewhere/other-folder" -exec touch --no-dereference \
  --date=@$(($(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp) - 86400)) {} +
if build_debs "$tmp/a/zuno-${version%-*}" && build_debs "$tmp/elsewhere/other-folder" -b &&
   [[ -f $tmp/a/$deb && -f $tmp/a/$dbgsym ]]; then
  ok "dpkg-buildpackage as $user makes $deb and $dbgsym"
else
  fail "dpkg-buildpackage:"; tail -20 "$tmp/a/zuno-${version%-*}.log" "$tmp/elsewhere/other-folder.log"
  finish; exit 1
fi
cmp "$tmp/a/$deb" "$tmp/elsewhere/$deb" && cmp "$tmp/a/$dbgsym" "$tmp/elsewhere/$dbgsym" &&
  ok "two builds in two folders give byte-identical packages" || fail "the two builds differ"
out=$(blhc --debian --all "$tmp/a/zuno-${version%-*}.log" 2>&1) && [[ -z "$out" ]] &&
  ok "blhc finds every compile and link with the build flags" || fail "blhc: $out"
rc=0; out=$(as_user "$home" lintian --pedantic -I "$tmp/a/zuno_${version}_$arch.changes" 2>&1) || rc=$?
rest=$(grep -v '^W: zuno: initial-upload-closes-no-bugs ' <<<"$out" || true)
[[ $rc -eq 0 && -z "$rest" ]] &&
  ok "lintian --pedantic -I on the source and binaries: nothing but initial-upload-closes-no-bugs" \
  || fail "lintian: $out"
sed 's/^/     /' <<<"$out"

fields=$(dpkg-deb -f "$tmp/a/$deb" Section Recommends Maintainer)
expect_eq "$fields" "Section: games
Recommends: xdg-utils
Maintainer: $(sed -n 's/^Maintainer: *//p' "$tree/debian/control")" "Section, Recommends and Maintainer"
[[ "$(dpkg-deb -f "$tmp/a/$deb" Depends)" == *libfltk1.3* ]] && ok "dependencies found by dpkg-shlibdeps" \
  || fail "Depends: $(dpkg-deb -f "$tmp/a/$deb" Depends)"

# --- the package unpacked into a folder
pkg=$tmp/pkg
dpkg-deb -x "$tmp/a/$deb" "$pkg"
# Read-only, as installed: the results go to the user's state folder, not beside it.
chmod -R a-w "$pkg"
on_exit 'chmod -R u+w "$pkg"'
zuno=$pkg/usr/games/zuno
# Fortify is in every compile (blhc above), but the calls it could check write
# buffers whose sizes are known only at run time, so none is fortified and
# hardening-check would say "no" (lintian's hardening-no-fortify-functions,
# overridden for that reason).
out=$(hardening-check --nocfprotection --nofortify "$zuno" 2>&1) &&
  ok "hardening-check: PIE, stack protector, RELRO and bind-now" || fail "hardening-check: $out"
# Both are in the program's own code, though hardening-check cannot say so on
# Debian 12: the C library's start files (Scrt1.o, crti.o, crtn.o) carry no
# IBT/SHSTK property, so the linker gives the program none; and its stack-clash
# line looks for the probe loop of a frame over four pages, which no function here has.
code=$(objdump -d --no-show-raw-insn "$zuno")
probes=$(grep -A1 -E $'\tsub +\\$0x1000,%rsp$' <<<"$code" | grep -cE $'\tor[q]? +\\$0x0,\\(%rsp\\)$' || true)
((probes > 0)) && ok "stack frames over a page are probed ($probes probes)" || fail "no stack-clash probes"
marks=$(grep -c $'\tendbr64' <<<"$code" || true)
((marks > 100)) && ok "indirect-branch targets are marked ($marks endbr64)" || fail "only $marks endbr64"
expect_eq "$(on_menu_path "$pkg" "$(exec_of "$pkg"/usr/share/applications/org.zuno.Zuno.desktop)")" \
  /usr/games/zuno "the menu entry starts /usr/games/zuno through a login's PATH"
expect_eq "$(ls -A "$pkg/usr")" "games
share" "nothing outside /usr/games and /usr/share"
man -l "$pkg/usr/share/man/man6/zuno.6.gz" 2>/dev/null | grep -q 'OPTIONS' &&
  ok "the section-6 manual page reads" || fail "manual page in section 6"
id=$(readelf -n "$zuno" | sed -n 's/.*Build ID: *//p')
dpkg-deb -c "$tmp/a/$dbgsym" | grep "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" >/dev/null &&
  ok "the debug symbols belong to the binary" || fail "no debug file for build id $id"

# --- the unpacked program as an ordinary user, with a home of its own
run() { as_user "$home" env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
expect_eq "$(run "$zuno" --version)" "Zuno ${version%-*}" "--version says the changelog's upstream version"
rc=0; out=$(run "$zuno" --help) || rc=$?
[[ $rc -eq 0 && "$out" == "Usage: zuno "* && "$out" == *zuno.val* ]] && ok "--help prints the usage" \
  || fail "--help: status $rc, '$out'"
rc=0; out=$(run "$zuno" --bogus 2>&1 >/dev/null) || rc=$?
[[ $rc -eq 2 && $(wc -l <<<"$out") -eq 1 && "$out" == *--bogus* ]] && ok "an unknown argument is refused in one line" \
  || fail "unknown argument: status $rc, '$out'"
rc=0; out=$(run "$zuno" 2>&1) || rc=$?
[[ $rc -eq 1 && "$out" == "zuno: cannot open the X display (DISPLAY is not set)"* ]] &&
  ok "without a display: one clear line, status 1" || fail "no display: status $rc, '$out'"

start_x
launch() {
  run DISPLAY="$DISPLAY" "$zuno" 2>>"$tmp/stderr" & ZP=$!
  track $ZP
  W=$(find_window "$TITLE") || { fail "window did not appear: $(cat "$tmp/stderr")"; finish; exit 1; }
  settled "$W"
}
launch
class=$(xprop -id "$W" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')
expect_eq "$class" "$(sed -n 's/^StartupWMClass=//p' "$pkg"/usr/share/applications/*zuno*.desktop)" \
  "the window's class is the entry's StartupWMClass"
result "$W" 1; result "$W" 36
expect_soon "results entered are saved in the player's state folder" "01 24" hexbytes "$home/.local/state/zuno/zuno.val"
escape "$W"
wait_exit $ZP || fail "the program did not end with status 0 on Escape"
launch
expect_eq "$(column_text "$W")" "36 1" "results entered survive a restart"
kill $ZP; wait_exit $ZP || true
out=$(ZUNO=$zuno bash "$tree/debian/tests/window" 2>&1) && ok "the autopkgtest window test passes on it" \
  || fail "debian/tests/window: $out"

# --- the release check (scripts/release-check.sh): this tree is a release of
# its maintainer's, and a build daemon's binNMU of it is not one. The check
# runs before a release, never in a package build.
out=$(bash "$tree/scripts/release-check.sh" "$tree" 2>&1) && ok "the release check passes on this tree" \
  || fail "the release check: $out"
# binnmu_entry ARCH: the changelog entry sbuild puts before the others for a
# binNMU, dated a day after the newest one.
binnmu_entry() {
  local date
  date=$(date -u -R -d "@$(($(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp) + 86400))")
  printf '%s\n' "zuno ($version+b1) unstable; urgency=low, binary-only=yes" "" \
    "  * Binary-only non-maintainer upload for $1; no source changes." "  * Rebuild against new libraries." "" \
    " -- $1 Build Daemon (x86-01) <buildd_$1-x86-01@buildd.invalid>  $date" ""
}
mkdir -p "$tmp/binnmu/debian"
cp "$tree/CMakeLists.txt" "$tmp/binnmu/"; cp "$tree/debian/control" "$tmp/binnmu/debian/"
{ binnmu_entry "$arch"; cat "$tree/debian/changelog"; } >"$tmp/binnmu/debian/changelog"
out=$(bash "$tree/scripts/release-check.sh" "$tmp/binnmu" 2>&1) && fail "the release check passes a binNMU: $out" ||
  { [[ $out == *"FAIL - the newest changelog entry is binary-only"* ]] &&
      ok "the release check refuses a binNMU entry" || fail "the release check on a binNMU: $out"; }

# --- the source package in a clean Debian 12 chroot: debootstrap's minimal
# system from the machine's own apt source, then exactly what apt-get build-dep
# installs for the tree, then dpkg-buildpackage as an ordinary user there, tests
# included, so that a tool the build or its tests use but Build-Depends does not
# name fails here; as a build daemon makes a binNMU (its entry first in the
# changelog, signed by it, binary packages only), which must build as any
# upload does. Nothing is kept from one run to the next.

# debian_uri SUITE: the first apt source configured for SUITE's main component
# (one-line sources.list entries, then deb822 .sources files).
debian_uri() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -r $f ]] || continue
    sed 's/\[[^]]*\]//' "$f" | awk -v s="$1" '
      $1 == "deb" && $3 == s { for (i = 4; i <= NF; i++) if ($i == "main") { print $2; exit } }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -r $f ]] || continue
    awk -v s="$1" '
      function flush() {
        if (!done && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " s " ") &&
            (" " comps " ") ~ / main / && enabled != "no") { split(uris, u, " "); print u[1]; done = 1 }
        types = suites = comps = uris = enabled = "" }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "") }
      key == "types" { types = $0 } key == "suites" { suites = $0 } key == "components" { comps = $0 }
      key == "uris" { uris = $0 } key == "enabled" { enabled = tolower($0) }
      END { flush() }' "$f"
  done | head -1
}

# needed_libs DEB: the libraries the packaged program needs, one a line.
needed_libs() {
  dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/games/zuno >"$tmp/needed.bin"
  readelf -d "$tmp/needed.bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}
# depends_names DEB: the packages it depends on, without versions, one a line.
depends_names() { dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; /^$/d' | sort; }

clean_chroot_build() {
  local croot=$tmp/chroot uri start=$SECONDS t0 took=() src=/build/zuno-${version%-*}
  # debootstrap and chroot live in sbin, which a root shell's PATH may lack.
  local PATH=$PATH:/usr/sbin:/sbin
  uri=$(debian_uri bookworm)
  [[ -n "$uri" ]] || { fail "clean chroot: no apt source for bookworm main in /etc/apt"; return; }
  # in_root CMD...: CMD in the chroot as root, with a plain environment.
  in_root() {
    chroot "$croot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
      ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} "$@"
  }
  t0=$SECONDS
  if ! debootstrap --variant=minbase bookworm "$croot" "$uri" >"$tmp/chroot.log" 2>&1; then
    fail "debootstrap --variant=minbase bookworm: $(tail -5 "$tmp/chroot.log")"; return
  fi
  took+=("debootstrap $((SECONDS - t0)) s")
  mount -t proc proc "$croot/proc" && mounts+=("$croot/proc") || { fail "clean chroot: cannot mount /proc"; return; }
  in_root sh -c '! command -v python3' >/dev/null && ok "the clean chroot has no python3" ||
    fail "the clean chroot has python3: it would hide an undeclared use"

  # The source package made above, unpacked there as a builder gets it.
  mkdir -p "$croot/build"
  dpkg-source -x "$tmp/a/zuno_$version.dsc" "$croot$src" >>"$tmp/chroot.log" 2>&1 &&
    cp "$tmp/a/zuno_${version%-*}.orig.tar.xz" "$croot/build/" ||
    { fail "dpkg-source -x: $(tail -5 "$tmp/chroot.log")"; return; }
  cp "$tmp/binnmu/debian/changelog" "$croot$src/debian/changelog"
  local bindeb=zuno_${version}+b1_$arch.deb
  t0=$SECONDS
  if ! in_root sh -c "apt-get update -qq && apt-get build-dep -y -qq -o APT::Install-Recommends=false $src" \
       >>"$tmp/chroot.log" 2>&1; then
    fail "apt-get build-dep in the clean chroot: $(tail -5 "$tmp/chroot.log")"; return
  fi
  took+=("build-dep $((SECONDS - t0)) s")
  in_root useradd --create-home builder
  local uid; uid=$(in_root id -u builder)
  in_root chown -R builder:builder /build
  t0=$SECONDS
  if chroot --userspec="$uid:$uid" "$croot" env -i HOME=/home/builder PATH=/usr/bin:/bin LANG=C.UTF-8 \
       DEB_BUILD_OPTIONS="parallel=$JOBS" sh -c "cd $src && dpkg-buildpackage -us -uc -B" >"$tmp/chroot-build.log" 2>&1 &&
     [[ -f $croot/build/$bindeb ]]; then
    took+=("build and unit tests $((SECONDS - t0)) s")
    ok "a build daemon's binNMU ($version+b1) builds in the clean chroot, as a user, with the unit tests"
  else
    fail "dpkg-buildpackage in the clean chroot:"; tail -30 "$tmp/chroot-build.log"; return
  fi

  grep -qE '^100% tests passed, 0 tests failed out of [0-9]+$' "$tmp/chroot-build.log" &&
    ok "its unit tests ran: $(grep -E '^100% tests passed' "$tmp/chroot-build.log")" ||
    fail "no unit test totals in the clean chroot's build"
  expect_eq "$(needed_libs "$croot/build/$bindeb" | tr '\n' ' ')" "$(needed_libs "$tmp/a/$deb" | tr '\n' ' ')" \
    "the program needs the same libraries built in the clean chroot as built here"
  expect_eq "$(depends_names "$croot/build/$bindeb" | tr '\n' ' ')" "$(depends_names "$tmp/a/$deb" | tr '\n' ' ')" \
    "and the package depends on the same packages"

  # Installed there, with an X server and the tools to drive it; then run by
  # root and by a user, and /usr compared before and after.
  if ! in_root apt-get install -y -qq -o APT::Install-Recommends=false "/build/$bindeb" xvfb xdotool xclip \
       >>"$tmp/chroot.log" 2>&1; then
    fail "apt-get install in the clean chroot: $(tail -5 "$tmp/chroot.log")"; return
  fi
  local before after out
  before=$(cd "$croot/usr" && find . -printf '%y %m %s %T@ %p\n' | sort)
  local wm; wm=$(find "$croot$src" -name wmDelete -type f -perm -u+x | head -1)
  # The window's layout as that build wrote it, for the clicks.
  local layout; layout=$(find "$croot$src" -path '*/tests/window/layout.sh' -type f | head -1)
  if out=$(in_root env ZUNO_LAYOUT="${layout#"$croot"}" bash "$src/tests/window/installed_run.sh" \
             /usr/games/zuno "${wm#"$croot"}" 2>&1); then
    ok "installed in the clean chroot: root and a user each keep their results in their own state folder"
  else
    fail "the installed program in the clean chroot:"
  fi
  # (its own totals left out: the totals of this test come last)
  grep -v '^[0-9]* passed, [0-9]* failed$' <<<"$out" | sed 's/^/     /' || true
  after=$(cd "$croot/usr" && find . -printf '%y %m %s %T@ %p\n' | sort)
  expect_eq "$(diff <(echo "$before") <(echo "$after") | grep '^[<>]' || true)" "" \
    "nothing under /usr written by the installed program, run as root and as a user"

  # The other architectures, in the same chroot (its index and packages).
  t0=$SECONDS
  if out=$(bash "$tree/tests/window/cross_test.sh" "$croot" "$tmp/a/zuno_$version.dsc" "$JOBS" i386 s390x arm64 2>&1); then
    ok "cross-built for i386, s390x and arm64 with -Pcross, tests built, and their unit tests pass"
  else
    fail "the cross builds:"
  fi
  grep -v '^[0-9]* passed, [0-9]* failed$' <<<"$out" | sed 's/^/     /' || true
  took+=("cross builds $((SECONDS - t0)) s")
  echo "     the clean chroot took $((SECONDS - start)) s: ${took[*]}"
}

if (($(id -u) == 0)); then
  clean_chroot_build
  unmount_all
  rm -rf --one-file-system "$tmp/chroot"
else
  echo "skip - the clean chroot build: it needs root (debootstrap, mounting /proc); run as root, as CI does"
fi

# --- installed with apt-get, only where the machine is thrown away afterwards
if [[ "${CI:-}" == true ]]; then
  if dpkg-query -W -f='${Status}' zuno 2>/dev/null | grep -q "install ok installed"; then
    fail "zuno is installed on this machine already: not replacing it"
  else
    cp "$tmp/a/$deb" "$tmp/install.deb"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
      "$tmp/install.deb" >"$tmp/log" 2>&1 && ok "apt-get installs the package" \
      || fail "apt-get install: $(tail -5 "$tmp/log")"
    out=$(bash "$tree/debian/tests/window" 2>&1) && ok "the installed /usr/games/zuno starts and ends as a user" \
      || fail "installed program: $out"
    as_root apt-get purge -y -qq zuno >"$tmp/log" 2>&1 && ! [[ -e /usr/games/zuno ]] &&
      ok "apt-get purge removes it" || fail "purge: $(tail -5 "$tmp/log")"
  fi
fi

finish
