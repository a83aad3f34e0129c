#!/usr/bin/env bash
# Builds the program into ./dist/XQTimer (its program folder) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake --install build --prefix dist/XQTimer >/dev/null
# Window placement needs X11; on a Wayland session run through XWayland unless a platform was chosen.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=xcb
fi
exec dist/XQTimer/XQTM
