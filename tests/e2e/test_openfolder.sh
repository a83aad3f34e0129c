#!/usr/bin/env bash
# "XQTM --open-folder" with a stand-in xdg-open on PATH, without a display: the built program,
# copied into a folder whose name holds a blank and a Latin-1 byte, makes ダブルクリック/ there
# (mode 0700) and hands xdg-open the folder's file URL. Exit code 0 when xdg-open ends with 0 or
# is still running after the wait (and is left running); 1 with one line on standard error, in
# the user's language, when there is no xdg-open on PATH, when it cannot be run, when it fails
# or when a signal ends it.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

work=$(mktemp -d)
lingering=""
trap '[ -z "$lingering" ] || kill "$lingering" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The URL below spells out the folder's escapes; the rest of the path must need none.
[ -z "${work//[A-Za-z0-9._\/-]/}" ] || { echo "$work needs escaping in a URL: set TMPDIR" >&2; exit 1; }
folder="$work/XQ caf"$'\xe9'
url="file://$work/XQ%20caf%E9"
mkdir "$folder"
cp "$program" "$folder/XQTM"
sleep_program=$(command -v sleep)

# The stand-ins, each alone in a folder that is all of PATH. Each but the last two writes its
# arguments to "opened", one a line.
record='printf "%s\n" "$@" >"'"$work"'/opened"'
standin() {
    mkdir "$work/bin-$1"
    printf '#!/bin/sh\n%s\n' "$2" >"$work/bin-$1/xdg-open"
    chmod "${3:-755}" "$work/bin-$1/xdg-open"
}
standin succeeds "$record"
standin fails "$record; exit 3"
standin killed "$record; kill -KILL \$\$"
standin lingers "$record; echo \$\$ >\"$work/lingering\"; exec \"$sleep_program\" 600"
standin not-executable "$record" 644
mkdir "$work/bin-none"

lingering_written() { [ -s "$work/lingering" ]; }

# Case; the stand-in; the locale; the exit code; what the line on standard error holds (a
# pattern), or nothing for no line.
while IFS=';' read -r name launcher locale expected line; do
    [ -n "$name" ] || continue
    rm -f "$work/opened" "$work/lingering"
    if [ "$launcher" = not-executable ] && [ -x "$work/bin-$launcher/xdg-open" ]; then
        echo "$name: skipped, this user may run a file that is not executable"
        continue
    fi
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES -u LANGUAGE \
        LANG="$locale" PATH="$work/bin-$launcher" \
        "$folder/XQTM" --open-folder >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" = "$expected" ] || { fail "$name: exit code $status, not $expected: $(cat "$work/err")"; continue; }
    [ ! -s "$work/out" ] || fail "$name: standard output: $(cat "$work/out")"
    if [ -z "$line" ]; then
        [ ! -s "$work/err" ] || fail "$name: standard error: $(cat "$work/err")"
    elif [ "$(wc -l <"$work/err")" != 1 ] || ! grep -q -E "$line" "$work/err"; then
        fail "$name: standard error is not one line that matches $line: $(cat "$work/err")"
    fi
    case $launcher in
    none | not-executable)
        [ ! -e "$work/opened" ] || fail "$name: a launcher was run" ;;
    *)
        [ "$(cat "$work/opened" 2>/dev/null)" = "$url" ] ||
            fail "$name: xdg-open was given $(cat "$work/opened" 2>/dev/null), not $url" ;;
    esac
    if [ "$launcher" = lingers ]; then
        if wait_for "the lingering xdg-open to write its process id" lingering_written; then
            lingering=$(cat "$work/lingering")
            kill -0 "$lingering" 2>/dev/null || fail "$name: xdg-open did not outlive the program"
            kill "$lingering" 2>/dev/null || true
            lingering=""
        else
            fail "$name: the lingering xdg-open wrote no process id"
        fi
    fi
    echo "$name: exit code $status${line:+, one line: $(cat "$work/err")}"
done <<'CASES'
xdg-open succeeds;succeeds;C.UTF-8;0;
xdg-open fails;fails;C.UTF-8;1;^The XQ Timer folder could not be opened: xdg-open failed with exit code 3\.$
xdg-open fails, Japanese;fails;ja_JP.UTF-8;1;^ＸＱタイマーのフォルダーを開けませんでした。xdg-open がエラーで終了しました（終了コード 3）。$
a signal ends xdg-open;killed;C.UTF-8;1;^The XQ Timer folder could not be opened: xdg-open was ended by signal 9\.$
xdg-open still running after the wait;lingers;C.UTF-8;0;
no xdg-open on PATH;none;C.UTF-8;1;^The XQ Timer folder could not be opened: xdg-open could not be started \(No such file or directory\)\.$
no xdg-open on PATH, Japanese;none;ja_JP.UTF-8;1;^ＸＱタイマーのフォルダーを開けませんでした。xdg-open を起動できません（No such file or directory）。$
xdg-open not executable;not-executable;C.UTF-8;1;^The XQ Timer folder could not be opened: xdg-open could not be started \(Permission denied\)\.$
CASES

# Made by the first case, for the user alone.
mode=$(stat -c %a "$folder/ダブルクリック" 2>/dev/null || echo none)
[ "$mode" = 700 ] || fail "ダブルクリック/ has mode $mode, not 700"

[ "$failures" -eq 0 ] || exit 1
echo PASS
