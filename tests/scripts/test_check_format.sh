#!/usr/bin/env bash
# The formatting check in a small repository of its own: a formatted tree passes quietly; each
# unformatted tracked file is named once, and only those; an error in .clang-format and a missing
# clang-format are shown as such, never as an empty list of files.
set -euo pipefail
script=$1
config=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

fresh() {
    rm -rf "$tmp/repo"
    mkdir -p "$tmp/repo/scripts" "$tmp/repo/sub"
    cp "$script" "$tmp/repo/scripts/check-format.sh"
    cp "$config" "$tmp/repo/.clang-format"
    printf 'int answer();\n' >"$tmp/repo/sub/good.h"
    printf 'int answer()\n{\n    return 42;\n}\n' >"$tmp/repo/good.cpp"
    git -C "$tmp/repo" init -q
    git -C "$tmp/repo" add -A
}

formatted() { :; }
unformatted() {
    printf 'int  x;\nint   y ;\n' >"$tmp/repo/sub/bad.cpp"
    printf 'int  z;\n' >"$tmp/repo/bad.h"
}
untracked_only() { printf 'int  x;\n' >"$tmp/repo/stray.cpp"; }
unknown_key() { printf 'NoSuchKey: 3\n' >>"$tmp/repo/.clang-format"; }
broken_yaml() { printf 'ColumnLimit: [\n' >>"$tmp/repo/.clang-format"; }
missing_program() { export CLANG_FORMAT=no-such-clang-format; }

# case | exit status | lines the errors hold (;-separated) | a text they must not hold
while IFS='|' read -r name want says not; do
    fresh
    unset CLANG_FORMAT
    "$name"
    [ "$name" = untracked_only ] || git -C "$tmp/repo" add -A
    status=0
    "$tmp/repo/scripts/check-format.sh" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" = "$want" ] || fail "$name: exit status $status: $(cat "$tmp/err")"
    [ ! -s "$tmp/out" ] || fail "$name: wrote to standard output: $(cat "$tmp/out")"
    if [ -z "$says" ]; then
        [ ! -s "$tmp/err" ] || fail "$name: said: $(cat "$tmp/err")"
    fi
    IFS=';' read -ra lines <<<"$says"
    for line in "${lines[@]}"; do
        [ "$(grep -cxF -- "$line" "$tmp/err")" = 1 ] || fail "$name: not once '$line' in: $(cat "$tmp/err")"
    done
    if [ -n "$not" ] && grep -qF -- "$not" "$tmp/err"; then
        fail "$name: '$not' in: $(cat "$tmp/err")"
    fi
done <<'CASES'
formatted|0||
untracked_only|0||
unformatted|1|check-format.sh: not formatted with clang-format-19:;  bad.h;  sub/bad.cpp|good
unknown_key|1|check-format.sh: clang-format-19 cannot read its configuration:|not formatted
broken_yaml|1|check-format.sh: clang-format-19 cannot read its configuration:|not formatted
missing_program|1|check-format.sh: no-such-clang-format is missing (scripts/deps.sh installs it)|
CASES

# clang-format's own words reach the reader.
unset CLANG_FORMAT
fresh
unknown_key
git -C "$tmp/repo" add -A
"$tmp/repo/scripts/check-format.sh" 2>"$tmp/err" && fail "a broken .clang-format passed"
grep -qF "unknown key 'NoSuchKey'" "$tmp/err" || fail "no clang-format message in: $(cat "$tmp/err")"
echo PASS
