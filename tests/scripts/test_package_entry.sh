#!/usr/bin/env bash
# The package's desktop entry as package/DesktopEntry.cmake makes it from the one of resources/:
# it passes desktop-file-validate, its main section and each action run the command on the PATH,
# xqtm, with their own arguments, and every other line is the source's. Small entries show that an
# action's arguments are kept as written and that an Exec line that does not start XQTM stops it.
#   tests/scripts/test_package_entry.sh CMAKE DesktopEntry.cmake SOURCE_ENTRY
set -euo pipefail
cmake=$1
script=$2
source_entry=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

make_entry() { # source output
    "$cmake" -DSOURCE="$1" -DOUTPUT="$2" -P "$script"
}
# The Exec lines of a section, by its name.
exec_of() { # entry section
    awk -v head="[$2]" '/^\[/ { on = ($0 == head); next } on && /^Exec=/' "$1"
}

entry="$tmp/package.desktop"
make_entry "$source_entry" "$entry" || fail "the source entry was refused"
desktop-file-validate "$entry" || fail "desktop-file-validate"
diff <(grep -v '^Exec=' "$source_entry") <(grep -v '^Exec=' "$entry") >"$tmp/diff" \
    || fail "lines other than Exec changed: $(cat "$tmp/diff")"

# section | its Exec line in the package. The entry has exactly these sections.
sections='Desktop Entry|Exec=xqtm
Desktop Action open-folder|Exec=xqtm --open-folder
Desktop Action countdown-3-minutes|Exec=xqtm --after 3:00
Desktop Action reset|Exec=xqtm --reset'
[ "$(sed -n 's/^\[\(.*\)\]$/\1/p' "$entry" | sort)" = "$(cut -d'|' -f1 <<<"$sections" | sort)" ] \
    || fail "the entry's sections are: $(grep '^\[' "$entry")"
while IFS='|' read -r section expected; do
    found=$(exec_of "$entry" "$section")
    [ "$found" = "$expected" ] || fail "[$section]: '$found', not '$expected'"
done <<<"$sections"

# An action's Exec line in the source (as its last line, without a newline after it) | the line
# in the package, or "refused" when the source entry stops the build.
while IFS='|' read -r line expected; do
    printf '[Desktop Entry]\nType=Application\nName=x\nExec=XQTM\nActions=a;\n\n' >"$tmp/source"
    printf '[Desktop Action a]\nName=a\n%s' "$line" >>"$tmp/source"
    rm -f "$tmp/out"
    if make_entry "$tmp/source" "$tmp/out" >"$tmp/log" 2>&1; then
        [ "$expected" != refused ] || fail "'$line' was not refused"
        [ "$(exec_of "$tmp/out" "Desktop Action a")" = "$expected" ] \
            || fail "'$line' became: $(exec_of "$tmp/out" "Desktop Action a")"
        [ "$(exec_of "$tmp/out" "Desktop Entry")" = Exec=xqtm ] \
            || fail "with '$line', the main section's Exec is $(exec_of "$tmp/out" "Desktop Entry")"
    else
        [ "$expected" = refused ] || fail "'$line' was refused: $(cat "$tmp/log")"
        grep -qF "'$line'" "$tmp/log" || fail "the message does not name '$line': $(cat "$tmp/log")"
        [ ! -e "$tmp/out" ] || fail "'$line' was refused, but an entry was written"
    fi
done <<'EOF'
Exec=XQTM --after 3:00|Exec=xqtm --after 3:00
Exec=XQTM --after "1 30"|Exec=xqtm --after "1 30"
Exec=XQTM  --reset|Exec=xqtm  --reset
Exec=XQTMS --reset|refused
Exec=xqtm --reset|refused
Exec=/usr/bin/XQTM --reset|refused
Exec=|refused
EOF
echo PASS
