#!/bin/bash
# The package's version and maintainer each come from one place: the upstream
# version from CMake's project(), the maintainer from debian/control. The
# changelog repeats both and must agree.
# Usage: debian_test.sh PROJECT_VERSION SOURCE_DIR
set -u
fail=0
changelog=$2/debian/changelog
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
upstream=${upstream#*:}
if [[ "$upstream" == "$1" ]]; then echo "ok   - changelog $version is upstream $1"
else echo "FAIL - changelog $version, but project(VERSION) is $1"; fail=1; fi
maintainer=$(sed -n 's/^Maintainer: *//p' "$2/debian/control")
signed=$(dpkg-parsechangelog -l "$changelog" -S Maintainer)
if [[ -n "$maintainer" && "$signed" == "$maintainer" ]]; then echo "ok   - changelog signed by the Maintainer"
else echo "FAIL - changelog signed by '$signed', Maintainer is '$maintainer'"; fail=1; fi
exit $fail
