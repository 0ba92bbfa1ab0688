#!/bin/bash
# Before a release is tagged and uploaded: the package's version and maintainer
# each come from one place, the upstream version from CMake's project(), the
# maintainer from debian/control, and the newest changelog entry repeats both.
# Not a build-time test: a build daemon's binNMU entry, an NMU or a team upload
# is signed by someone else, and those builds must pass.
# Usage: scripts/release-check.sh [SOURCE_DIR]   (default: this tree)
set -u
tree=${1:-$(dirname "$0")/..}
fail=0
changelog=$tree/debian/changelog
project=$(sed -n 's/^project([^ ]* VERSION \([^ )]*\).*/\1/p' "$tree/CMakeLists.txt")
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
upstream=${upstream#*:}
if [[ -n "$project" && "$upstream" == "$project" ]]; then echo "ok   - changelog $version is upstream $project"
else echo "FAIL - changelog $version, but project(VERSION) is '$project'"; fail=1; fi
maintainer=$(sed -n 's/^Maintainer: *//p' "$tree/debian/control")
signed=$(dpkg-parsechangelog -l "$changelog" -S Maintainer)
if [[ -n "$maintainer" && "$signed" == "$maintainer" ]]; then echo "ok   - changelog signed by the Maintainer"
else echo "FAIL - changelog signed by '$signed', Maintainer is '$maintainer'"; fail=1; fi
# A binary-only entry is a rebuild by the archive, never a release of ours.
if dpkg-parsechangelog -l "$changelog" -S Binary-Only 2>/dev/null | grep -qx yes; then
  echo "FAIL - the newest changelog entry is binary-only"; fail=1
else echo "ok   - the newest changelog entry is a sourceful one"; fi
exit $fail
