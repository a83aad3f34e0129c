#!/usr/bin/env bash
# Builds everything and runs every test: the unit, widget and end-to-end tests, the fuzzers, the
# formatting check, and the Debian package with its checks and the end-to-end test of what it
# installs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
scripts/check-format.sh
jobs=$(nproc)

# Warnings are errors here, where the developers look at them; each setting is passed every time,
# since a build folder keeps the last one it was given.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXQ_WERROR=ON -DXQ_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-fuzz -G Ninja -DXQ_FUZZ=ON -DXQ_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure

# The Debian package of the committed tree, checked by lintian, appstreamcli and
# desktop-file-validate; its tests ran above, so the package build leaves them out. Then the
# program as the package installs it, run by an unprivileged user and by root. package.sh names the
# .deb it built, whose version is HEAD's, which the working tree's may not be.
deb=$(DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck scripts/package.sh build-package)
tests/package/test_installed.sh "$deb"
