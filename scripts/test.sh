#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit and window tests
# on the normal build; the package checks (a build without the test libraries,
# the installed files, the Debian package installed and run as an ordinary
# user, and as root its build in a clean Debian 12 chroot); then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and the seen
# set's and the last save's tests under ThreadSanitizer;
# last the paste parser, loader, reload and undo steps under libFuzzer (clang),
# 40 seconds each. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh --test

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

bash tests/window/package_test.sh "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZUNO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

# The seen set grows beside the search and hands memory back on the engine's
# helper threads, and the last save's copy is renewed while another thread may
# write it: their tests under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DZUNO_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target seenSet_test splitEngine_test splitSearch_test lastSave_test
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R '^(seenSet|splitEngine|splitSearch|lastSave)_test\.'

# Coverage-guided fuzzing, in a clang build of its own; a crash or failed check
# fails the run and keeps its input in build-fuzz/fuzz/crashes.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$jobs" --target zuno_fuzzers
bash fuzz/run.sh build-fuzz 40
