#!/usr/bin/env bash
# NAMES.md stays true to the tree: every name in its tables occurs in the sources, and every file
# or folder it points to exists. A rename or a move that forgets the page fails here.
set -euo pipefail
root=$1
cd "$root"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rows=0
while IFS='|' read -r _ names _ where _; do
    rows=$((rows + 1))
    mapfile -t listed < <(grep -o '`[^`]*`' <<<"$names" | tr -d '`')
    for name in "${listed[@]}"; do
        git grep -qwF -- "$name" -- '*.cpp' '*.h' '*.txt' || fail "NAMES.md: $name is in no source file"
    done
    mapfile -t places < <(grep -o '`[^`]*`' <<<"$where" | tr -d '`')
    for place in "${places[@]}"; do
        [[ "$place" == */* ]] || continue
        [ -e "$place" ] || fail "NAMES.md: $place does not exist"
    done
done < <(grep -E '^\| `' NAMES.md)
[ "$rows" -gt 0 ] || fail "NAMES.md: no table rows found"
[ "$failures" -eq 0 ] || exit 1
echo PASS
