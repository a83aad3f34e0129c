#!/usr/bin/env bash
# Builds everything and runs every test: the unit, widget and end-to-end tests, the fuzzers, the
# formatting check, and the Debian packages with their checks, a second build that must give the
# same packages, and the end-to-end tests of what they install.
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

# The Debian packages of the committed tree, and its source package, checked by lintian,
# appstreamcli and desktop-file-validate; their tests ran above, so the package build leaves them
# out. Then: a second build, in another folder, time, time zone, umask and user, gives the same
# .debs; the program as the packages install it, unpacked here and run by an unprivileged user and
# by root; and the package's own tests (debian/tests) under autopkgtest in a throwaway Debian root.
# package.sh names what it built, whose version is HEAD's, which the working tree's may not be.
export DEB_BUILD_OPTIONS="nocheck parallel=$jobs" DEB_BUILD_PROFILES=nocheck
paths=$(scripts/package.sh build-package)
mapfile -t built <<<"$paths"
dsc=${built[0]}
debs=("${built[@]:1}")
scripts/check-reproducible.sh "$dsc" "${debs[@]}"
tests/package/test_installed.sh "${debs[@]}"
scripts/autopkgtest.sh "$dsc" "${debs[@]}"
