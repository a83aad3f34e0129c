#!/usr/bin/env bash
# Runs a test program on Qt's X11 platform under a private X server of the given colour depth,
# without a window manager, so that windows stand exactly where the program puts them.
#     under_x.sh DEPTH PROGRAM [ARGS...]
set -euo pipefail
depth=$1
shift
. "$(dirname "$0")/../../e2e/xsession.sh"
start_xsession "$depth" --no-wm
trap stop_xsession EXIT
QT_QPA_PLATFORM=xcb "$@"
