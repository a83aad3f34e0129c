#!/usr/bin/env bash
# NAMES.md stays true to the tree: every name in its tables is defined in each file its row names,
# and every file or folder it points to exists; and no two tracked paths differ only in letter
# case, which a case-insensitive file system cannot check out. A rename or a move that forgets the
# page fails here.
#
# Where a name counts as defined in a named place:
#   a .cpp file   a member function: "Class::name(" there; any other name: the name in its code
#   a .h file     a function: its declaration "name("; any other name: the name in its code
#   a folder      the name in the code of a file under it
# "Code" leaves out // comments. The places of a row are those its "where" cell names plainly;
# a place with words before it ("class in `ui/main/UpDown.h`", "`DigitId` in ...") points to a
# neighbour of the name and only has to exist. "as above" repeats the row before.
set -euo pipefail
root=$1
cd "$root"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Two tracked paths, or folders on them, that are one path when letter case is ignored.
while IFS= read -r same; do
    fail "tracked paths differ only in letter case: $same"
done < <(git ls-files | awk -F/ '{ p = $1; print p; for (i = 2; i <= NF; i++) { p = p "/" $i; print p } }' |
    sort -u | sort -f | uniq -Di | paste -sd ' ' | grep .)

# The lines of code of the given tracked files, without // comments.
code_of() { git grep -h -e '' -- "$@" 2>/dev/null | sed 's://.*$::'; }

is_identifier() { [[ $1 =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; }
is_member_function() { git grep -qE -- "::$1\(" -- '*.cpp'; }

# Whether name is defined in place, as said above.
defined_in() {
    local name=$1 code
    code=$(code_of "$2")
    if ! is_identifier "$name"; then
        grep -qF -- "$name" <<<"$code"
    elif [[ $2 == *.cpp ]] && is_member_function "$name"; then
        grep -qE -- "::$name\(" <<<"$code"
    elif [[ $2 == *.h ]] && is_member_function "$name"; then
        grep -qE -- "\b$name\(" <<<"$code"
    else
        grep -qw -- "$name" <<<"$code"
    fi
}

# The places that a "where" cell names plainly: each part of it (split at ";", "," and "(") that
# is only one path in backticks.
plain_places() {
    tr ';,(' '\n\n\n' <<<"$1" | sed -n 's/^[[:space:]]*`\([^`]*\/[^`]*\)`[[:space:])]*$/\1/p'
}

rows=0
previous=()
while IFS='|' read -r _ names _ where _; do
    rows=$((rows + 1))
    mapfile -t places < <(grep -o '`[^`]*`' <<<"$where" | tr -d '`')
    for place in "${places[@]}"; do
        [[ "$place" == */* ]] || continue
        [ -e "$place" ] || fail "NAMES.md: $place does not exist"
    done
    if [[ "$where" =~ ^[[:space:]]*as\ above[[:space:]]*$ ]]; then
        plain=("${previous[@]}")
    else
        mapfile -t plain < <(plain_places "$where")
    fi
    previous=("${plain[@]}")
    mapfile -t listed < <(grep -o '`[^`]*`' <<<"$names" | tr -d '`')
    for name in "${listed[@]}"; do
        git grep -qwF -- "$name" -- '*.cpp' '*.h' '*.txt' || fail "NAMES.md: $name is in no source file"
        for place in "${plain[@]}"; do
            [ -e "$place" ] || continue
            defined_in "$name" "$place" || fail "NAMES.md: $name is not defined in $place"
        done
    done
done < <(grep -E '^\| `' NAMES.md)
[ "$rows" -gt 0 ] || fail "NAMES.md: no table rows found"
[ "$failures" -eq 0 ] || exit 1
echo PASS
