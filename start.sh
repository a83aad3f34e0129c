#!/usr/bin/env bash
# Builds the program into ./dist/XQTimer (its program folder), adds it to the user's application menu
# (scripts/register.sh) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Only the program, its help reader and its help files, in a folder of their own apart from the
# test build's; a new compiler's warning does not stop it.
cmake -S . -B build-program -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXQ_WERROR=OFF -DXQ_TESTS=OFF >/dev/null
cmake --build build-program
cmake --install build-program --prefix dist/XQTimer >/dev/null
scripts/register.sh dist/XQTimer

exec dist/XQTimer/XQTM
