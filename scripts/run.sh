#!/usr/bin/env bash
# Installs what is missing (asking sudo for apt-get when not root), builds as the
# calling user, and opens the program's window.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" ]]; then
  echo "zuno: no X display (DISPLAY is not set); start it from a desktop session" >&2
  exit 1
fi
if [[ -e build && ! -w build ]]; then
  echo "zuno: build/ belongs to $(stat -c %U build) (an earlier run as root?); remove it first:" \
       "sudo rm -rf build" >&2
  exit 1
fi
bash scripts/install-deps.sh
# The tests are not built here, so neither test library is needed.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zuno
exec ./build/zuno
