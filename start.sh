#!/usr/bin/env bash
# Builds the program into ./dist/XQTimer (its program folder) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake --install build --prefix dist/XQTimer >/dev/null

exec dist/XQTimer/XQTM
