#!/usr/bin/env bash
# Builds the program into ./dist/XQTimer (its program folder), adds it to the user's application menu
# (scripts/register.sh) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake --install build --prefix dist/XQTimer >/dev/null
scripts/register.sh dist/XQTimer

exec dist/XQTimer/XQTM
