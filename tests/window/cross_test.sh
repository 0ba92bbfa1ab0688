#!/usr/bin/env bash
# The source package built for the archive's other architectures, in the
# package test's clean Debian 12 chroot (foreign packages there match the
# native ones, which the machine's own may not), each with
# `dpkg-buildpackage -a ARCH -Pcross` and its tests built:
# - i386, which stands for every 32-bit port's sizes: built while no i386
#   program can start (the chroot's i386 dynamic loader moved away), so that a
#   build without an emulator is seen to run none of what it builds; then its
#   unit tests run natively, through multiarch, in that build's tree.
# - any other (s390x, big-endian; arm64): built with qemu-user named as the
#   emulator (binfmt_misc is not needed), through which dh_auto_test runs the
#   unit tests.
# Each result is checked with lintian --pedantic, as the native one is.
# Usage: cross_test.sh CHROOT DSC JOBS ARCH...   (as root; DSC is a path outside
# the chroot; the chroot has a user `builder` and the Build-Depends for its own
# architecture)
source "$(dirname "$0")/lib.sh"
croot=$1 dsc=$2 jobs=$3; shift 3
arches=("$@")
export PATH=$PATH:/usr/sbin:/sbin
version=$(dpkg-parsechangelog -l "$(dirname "$0")/../../debian/changelog" -S Version)
upstream=${version%-*}

in_root() {
  chroot "$croot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} "$@"
}
uid=$(in_root id -u builder)
as_builder() {
  chroot --userspec="$uid:$uid" "$croot" env -i HOME=/home/builder PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
log=$croot/build/cross.log
home=$(mktemp -d); give_to_user "$home"
on_exit 'rm -rf "$home"'

# Every architecture at once: one index update, one install.
t0=$SECONDS
tools=()
for a in "${arches[@]}"; do
  in_root dpkg --add-architecture "$a"
  tools+=("crossbuild-essential-$a")
  [[ $a == i386 ]] || tools+=(qemu-user-static)
done
if ! in_root sh -c "apt-get update -qq && apt-get install -y -qq -o APT::Install-Recommends=false ${tools[*]}" \
     >"$log" 2>&1; then
  fail "cross toolchains in the clean chroot: $(tail -5 "$log")"; finish
fi
echo "     the cross toolchains took $((SECONDS - t0)) s"

# cross_lintian ARCH CHANGES: lintian --pedantic on a cross build's packages
# finds nothing but what it finds on the native ones' (the first upload's bug).
cross_lintian() {
  local rc=0 out rest
  out=$(as_user "$home" lintian --pedantic -I "$2" 2>&1) || rc=$?
  rest=$(grep -v '^W: zuno: initial-upload-closes-no-bugs ' <<<"$out" || true)
  [[ $rc -eq 0 && -z "$rest" ]] && ok "$1: lintian --pedantic -I: nothing but initial-upload-closes-no-bugs" \
    || fail "$1: lintian: $out"
  sed 's/^/     /' <<<"$out"
}

# unit_totals LOG: ctest's totals line in LOG ("100% tests passed, 0 tests failed out of N").
unit_totals() { grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$1" | tail -1; }

for a in "${arches[@]}"; do
  t0=$SECONDS
  dir=/build/$a src=/build/$a/zuno-$upstream
  rm -rf "$croot$dir"; mkdir -p "$croot$dir"
  if ! dpkg-source -x "$dsc" "$croot$src" >"$croot$dir/log" 2>&1 ||
     ! in_root apt-get build-dep -y -qq -o APT::Install-Recommends=false -a "$a" -Pcross "$src" \
       >>"$croot$dir/log" 2>&1; then
    fail "$a: the source and its cross Build-Depends: $(tail -5 "$croot$dir/log")"; continue
  fi
  in_root chown -R builder:builder "$dir"
  changes=$croot$dir/zuno_${version}_$a.changes
  build=(sh -c "cd $src && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc -B -a $a -Pcross")
  if [[ $a == i386 ]]; then
    # A probe first: an i386 program starts here, and not with the loader away.
    triplet=$(in_root dpkg-architecture -a"$a" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    printf 'int main(void) { return 0; }\n' >"$croot$dir/probe.c"
    in_root "$triplet-gcc" -o "$dir/probe" "$dir/probe.c"
    loader=$(in_root readlink -f /lib/ld-linux.so.2)
    mv "$croot$loader" "$croot$loader.away"
    if in_root "$dir/probe" 2>/dev/null; then
      fail "$a: an i386 program still starts without its loader: the build cannot show that none runs"
    fi
    rc=0; as_builder "${build[@]}" >"$croot$dir/build.log" 2>&1 || rc=$?
    mv "$croot$loader.away" "$croot$loader"
    in_root "$dir/probe" || fail "$a: the probe does not start with its loader back"
    if ((rc == 0)) && [[ -f $changes ]]; then
      ok "$a: dpkg-buildpackage -a $a -Pcross, tests built, while no $a program can start"
    else
      fail "$a: dpkg-buildpackage -a $a -Pcross:"; tail -20 "$croot$dir/build.log"; continue
    fi
    obj=$(in_root dpkg-architecture -a"$a" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    rc=0; as_builder ctest --test-dir "$src/obj-$obj" -j"$jobs" -L unit --output-on-failure \
      >"$croot$dir/test.log" 2>&1 || rc=$?
    totals=$(unit_totals "$croot$dir/test.log")
    if ((rc == 0)) && [[ $totals == "100% tests passed, 0 tests failed out of "* ]]; then
      ok "$a: the unit tests run natively: $totals"
    else
      fail "$a: the unit tests: $totals"; grep -E '\(Failed\)|\(Timeout\)|Not Run' "$croot$dir/test.log" | head -20
    fi
  else
    emulator=/usr/bin/qemu-$(in_root dpkg-architecture -a"$a" -qDEB_HOST_GNU_CPU 2>/dev/null)-static
    rc=0; as_builder env CMAKE_CROSSCOMPILING_EMULATOR="$emulator" "${build[@]}" \
      >"$croot$dir/build.log" 2>&1 || rc=$?
    totals=$(unit_totals "$croot$dir/build.log")
    if ((rc == 0)) && [[ -f $changes && $totals == "100% tests passed, 0 tests failed out of "* ]] &&
       grep -q "Test command: $emulator " "$croot$dir/build.log"; then
      ok "$a: dpkg-buildpackage -a $a -Pcross with ${emulator##*/}: the unit tests under it: $totals"
    else
      fail "$a: dpkg-buildpackage -a $a -Pcross with $emulator: ${totals:-no totals}"
      grep -E '\(Failed\)|\(Timeout\)|Not Run' "$croot$dir/build.log" | head -20; tail -20 "$croot$dir/build.log"
      continue
    fi
  fi
  cross_lintian "$a" "$changes"
  echo "     $a took $((SECONDS - t0)) s"
done
finish
