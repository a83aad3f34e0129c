#!/usr/bin/env bash
# The menu entry and icons that scripts/register.sh adds for a program folder whose path needs
# quoting: the entry passes desktop-file-validate, its Exec lines start exactly that program and
# open exactly that folder, a folder that no launcher can start from is refused, a second run changes nothing, and --unregister removes exactly what was
# added and nothing the user had.
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

folder="$tmp/my \"XQ\" \$HOME \\ \`x\`"
mkdir -p "$folder"
# A stand-in program that records how it was started.
printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$#" >"%s/started"\n' "$tmp" >"$folder/XQTM"
chmod +x "$folder/XQTM"

export XDG_DATA_HOME="$tmp/data"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/icons/hicolor/48x48/apps"
touch "$XDG_DATA_HOME/applications/other.desktop" "$XDG_DATA_HOME/icons/hicolor/48x48/apps/other.png"
before=$(cd "$XDG_DATA_HOME" && find . | sort)

# A folder whose path the menu cannot start from is refused and adds nothing.
mkdir "$tmp/100%"
cp "$folder/XQTM" "$tmp/100%/XQTM"
if "$script" "$tmp/100%" 2>/dev/null; then fail "a folder with % was registered"; fi
[ "$(cd "$XDG_DATA_HOME" && find . | sort)" = "$before" ] || fail "the refused folder added files"

"$script" "$folder"
entry="$XDG_DATA_HOME/applications/xqtm.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
first=$(cd "$XDG_DATA_HOME" && find . -type f -exec md5sum {} + | sort)

for key in 'Name=XQ Timer' 'Name\[ja\]=ＸＱタイマー' 'Icon=xqtm' 'Categories=Utility;Clock;' \
           'StartupWMClass=XQTM' 'Name\[ja\]=プログラムフォルダーを開く'; do
    grep -qx "$key" "$entry" || fail "no line $key"
done
for size in 16x16 24x24 32x32 48x48 256x256; do
    [ -s "$XDG_DATA_HOME/icons/hicolor/$size/apps/xqtm.png" ] || fail "no $size icon"
done
[ -s "$XDG_DATA_HOME/icons/hicolor/scalable/apps/xqtm.svg" ] || fail "no scalable icon"

# The main Exec line, launched as a desktop would launch it.
gio launch "$entry"
for _ in $(seq 50); do [ -s "$tmp/started" ] && break; sleep 0.1; done
[ "$(cat "$tmp/started")" = "$folder/XQTM"$'\n'0 ] || fail "started as: $(cat "$tmp/started")"

# The folder action's Exec line in an entry of its own, with a stand-in xdg-open.
mkdir "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/opened"\n' "$tmp" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
action=$(sed -n '/^\[Desktop Action open-folder\]/,$s/^Exec=//p' "$entry")
printf '[Desktop Entry]\nType=Application\nName=action\nExec=%s\n' "$action" >"$tmp/action.desktop"
PATH="$tmp/bin:$PATH" gio launch "$tmp/action.desktop"
for _ in $(seq 50); do [ -s "$tmp/opened" ] && break; sleep 0.1; done
[ "$(cat "$tmp/opened")" = "$folder" ] || fail "opened: $(cat "$tmp/opened")"

"$script" "$folder"
second=$(cd "$XDG_DATA_HOME" && find . -type f -exec md5sum {} + | sort)
[ "$first" = "$second" ] || fail "a second run changed the files: $second"
[ "$(grep -rl '^StartupWMClass=XQTM' "$XDG_DATA_HOME" | wc -l)" = 1 ] || fail "more than one entry"

"$script" --unregister
after=$(cd "$XDG_DATA_HOME" && find . -type f | sort)
[ "$after" = "$(cd "$XDG_DATA_HOME" && printf '%s\n' "$before" | while read -r p; do [ -f "$p" ] && echo "$p"; done)" ] \
    || fail "left after --unregister: $after"
[ -f "$XDG_DATA_HOME/applications/other.desktop" ] || fail "removed the user's entry"
echo PASS
