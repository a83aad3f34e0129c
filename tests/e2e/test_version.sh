#!/usr/bin/env bash
# "XQTM --version" prints "XQ Timer <version>" and exits 0 whatever the display: none at all, one
# that does not answer, a Wayland one. Nothing on standard error, nothing written beside the program.
# A standard output that cannot be written is an error.
set -euo pipefail
program=$1
version=$2

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Each line: a name for the case, then the environment it runs in.
while read -r name environment; do
    status=0
    # shellcheck disable=SC2086 # the environment is a list of words
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $environment \
        "$folder/XQTM" --version >"$folder/out" 2>"$folder/err" || status=$?
    [ "$status" -eq 0 ] || fail "$name: exit code $status"
    [ "$(cat "$folder/out")" = "XQ Timer $version" ] || fail "$name: printed '$(cat "$folder/out")'"
    [ ! -s "$folder/err" ] || fail "$name: standard error: $(cat "$folder/err")"
done <<'CASES'
no-display LANG=C.UTF-8
no-display-japanese LANG=ja_JP.UTF-8
unanswered-x-display DISPLAY=:97 LANG=C.UTF-8
wayland WAYLAND_DISPLAY=wayland-97 LANG=C.UTF-8
offscreen QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
CASES
rm -f "$folder/out" "$folder/err"
left=$(ls -A "$folder")
[ "$left" = XQTM ] || fail "files written beside the program: $left"

# A full disk: the version could not be told, which must not look like success.
if [ -w /dev/full ]; then
    status=0
    env -u DISPLAY "$folder/XQTM" --version >/dev/full 2>/dev/null || status=$?
    [ "$status" -ne 0 ] || fail "an unwritable standard output still exits 0"
fi

[ "$failures" -eq 0 ] || exit 1
echo PASS
