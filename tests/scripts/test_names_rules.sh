#!/usr/bin/env bash
# test_names.sh on small trees: a name in the file its row names passes; a member function named
# in a file that only calls it, a name in a file that only mentions it in a comment, and two
# tracked paths that differ only in letter case each fail, naming the fault.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree with a window class whose Open handler is defined in Window.cpp and called in Keys.cpp.
make_tree() {
    local tree=$work/$1
    mkdir -p "$tree/ui"
    printf '%s\n' 'class Window' '{' '    void Open();' '    int Field;' '};' >"$tree/ui/Window.h"
    printf '%s\n' '#include "ui/Window.h"' 'void Window::Open() {}' >"$tree/ui/Window.cpp"
    printf '%s\n' '#include "ui/Window.h"' '// Field is set in Window.cpp.' 'void key(Window &w) { w.Open(); }' \
        >"$tree/ui/Keys.cpp"
    printf '%s\n' '| name | what | where |' '|---|---|---|' "$2" >"$tree/NAMES.md"
    git -C "$tree" init -q
    [ -z "${3:-}" ] || printf 'x\n' >"$tree/$3"
    git -C "$tree" add -A
    echo "$tree"
}

# expect NAME ROW EXTRA_FILE STATUS MESSAGE: test_names.sh on the tree ends with STATUS and, when
# failing, says MESSAGE.
expect() {
    local tree output status=0
    tree=$(make_tree "$1" "$2" "$3")
    output=$("$check" "$tree" 2>&1) || status=$?
    if [ "$status" -ne "$4" ] || ! grep -qF -- "$5" <<<"$output"; then
        echo "FAIL: $1: status $status, output: $output" >&2
        failures=$((failures + 1))
    fi
}

expect right-places '| `Open`, `Field` | the handler, a field | `ui/Window.h` |' '' 0 PASS
expect member-in-its-cpp '| `Open` | the handler | `ui/Window.cpp` |' '' 0 PASS
expect qualified-place '| `Open` | the handler | `ui/Window.cpp`; called in `ui/Keys.cpp` |' '' 0 PASS
expect member-where-only-called '| `Open` | the handler | `ui/Keys.cpp` |' '' 1 \
    'Open is not defined in ui/Keys.cpp'
expect field-only-in-a-comment '| `Field` | a field | `ui/Keys.cpp` |' '' 1 \
    'Field is not defined in ui/Keys.cpp'
expect missing-place '| `Open` | the handler | `ui/Gone.cpp` |' '' 1 'ui/Gone.cpp does not exist'
expect case-twins '| `Open` | the handler | `ui/Window.cpp` |' ui/window.cpp 1 \
    'differ only in letter case: ui/Window.cpp ui/window.cpp'
expect folder-case-twins '| `Open` | the handler | `ui/Window.cpp` |' UI 1 \
    'differ only in letter case: UI ui'

[ "$failures" -eq 0 ] || exit 1
echo PASS
