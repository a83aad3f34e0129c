#!/usr/bin/env bash
# xqtm-chmstamp on a help file that the build made: another time changes the header's time and the
# #SYSTEM timestamp and nothing else, the time of the build gives the build's file back, and a
# file that is no help file, or a time that is no number, is refused with one line and left as it
# was.
#   test_chmstamp.sh CHMSTAMP HELP_FILE SOURCE_TIME
set -euo pipefail
stamp=$1
help=$2
source_time=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$help" "$tmp/help.chm"
# 2026-12-19 13:00:00 UTC: 46800000 ms into the day.
"$stamp" "$tmp/help.chm" 1797771600 || fail "the help file was refused"
cmp -l "$help" "$tmp/help.chm" | awk '{ print $1 }' >"$tmp/changed" || true
header=$(awk '$1 >= 17 && $1 <= 20' "$tmp/changed" | wc -l)
others=$(awk '$1 < 17 || $1 > 20' "$tmp/changed")
[ "$(od -An -tu4 --endian=big -j16 -N4 "$tmp/help.chm" | tr -d ' ')" = 46800000 ] ||
    fail "the header's time is not 46800000 ms: $(od -An -tx1 -j16 -N4 "$tmp/help.chm")"
[ "$header" -ge 1 ] || fail "the header did not change"
# The #SYSTEM timestamp: at most four bytes in a row, beyond the header.
if [ -n "$others" ]; then
    first=$(head -1 <<<"$others")
    last=$(tail -1 <<<"$others")
    [ $((last - first)) -le 3 ] || fail "bytes beyond the two times changed: $(tr '\n' ' ' <<<"$others")"
fi
"$stamp" "$tmp/help.chm" "$source_time" || fail "the help file was refused the second time"
cmp "$help" "$tmp/help.chm" || fail "stamped with the build's time, it is not the build's file"

# Refusals: one line on standard error, exit code 1, the file as it was.
printf 'not a help file\n' >"$tmp/text.chm"
cp "$tmp/text.chm" "$tmp/text.before"
while IFS='|' read -r name file time; do
    status=0
    "$stamp" "$tmp/$file" "$time" 2>"$tmp/err" || status=$?
    [ "$status" = 1 ] || fail "$name: exit code $status, not 1"
    [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$name: not one line: $(cat "$tmp/err")"
    echo "$name: $(cat "$tmp/err")"
done <<'CASES'
no help file|text.chm|0
no number|help.chm|soon
a negative time|help.chm|-1
no such file|missing.chm|0
CASES
cmp "$tmp/text.chm" "$tmp/text.before" || fail "the refused file changed"
cmp "$help" "$tmp/help.chm" || fail "a refused time changed the help file"
[ -z "$(find "$tmp" -name '*.stamped')" ] || fail "a refusal left a half-written file"
echo PASS
