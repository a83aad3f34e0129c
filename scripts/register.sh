#!/usr/bin/env bash
# Adds the program to the current user's application menu: a desktop entry that starts the installed
# program and offers to open its folder, and the program icon in the user's hicolor theme.
#   scripts/register.sh [PROGRAM_FOLDER]     add or update (default: dist/XQTimer beside this script)
#   scripts/register.sh --unregister         remove exactly the files that registering adds
# Honours XDG_DATA_HOME. Menus watch these folders, so no logout is needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/xqtm.desktop
icons=$data/icons/hicolor
sizes=(16 24 32 48 256)

added_files() {
    echo "$entry"
    for s in "${sizes[@]}"; do echo "$icons/${s}x$s/apps/xqtm.png"; done
    echo "$icons/scalable/apps/xqtm.svg"
}

# Tells icon caches that the theme changed; they compare the folder's time stamp.
refresh() {
    [ -d "$icons" ] && touch "$icons"
    return 0
}

if [ "${1:-}" = "--unregister" ]; then
    added_files | while read -r f; do rm -f "$f"; done
    refresh
    exit 0
fi

folder=$(cd "${1:-$here/dist/XQTimer}" && pwd)
[ -x "$folder/XQTM" ] || { echo "register.sh: no program in $folder" >&2; exit 1; }
# The desktop entry standard writes a % as %%, but GLib's launchers look for the program under
# the unexpanded name and hide the entry.
case $folder in *%*)
    echo "register.sh: the menu cannot start a program from a folder whose path holds %: $folder" >&2
    exit 1 ;;
esac

# One argument of an Exec line: quoted, with the characters that quoting reserves escaped, then the
# backslashes of the result doubled as every desktop-entry string needs.
exec_arg() {
    local s=$1
    s=${s//\\/\\\\}; s=${s//\"/\\\"}; s=${s//\`/\\\`}; s=${s//\$/\\\$}
    s="\"$s\""
    printf '%s' "${s//\\/\\\\}"
}

install_file() { # source target
    mkdir -p "$(dirname "$2")"
    cp "$1" "$2.new"
    mv -f "$2.new" "$2"
}

program=$(exec_arg "$folder/XQTM")
open_folder="xdg-open $(exec_arg "$folder")"
mkdir -p "$(dirname "$entry")"
# The main section's Exec comes before the action's; each line is replaced by its own rule.
# awk reads the values from the environment: -v would undo their backslashes.
PROGRAM=$program TRYEXEC="${folder//\\/\\\\}/XQTM" OPEN=$open_folder awk '
    /^\[/ { section = $0 }
    /^Exec=/ && section == "[Desktop Entry]" {
        print "TryExec=" ENVIRON["TRYEXEC"]; print "Exec=" ENVIRON["PROGRAM"]; next
    }
    /^Exec=/ { print "Exec=" ENVIRON["OPEN"]; next }
    { print }
' "$here/resources/xqtm.desktop" >"$entry.new"
mv -f "$entry.new" "$entry"

for s in "${sizes[@]}"; do
    install_file "$here/resources/icons/xqtm-$s.png" "$icons/${s}x$s/apps/xqtm.png"
done
install_file "$here/resources/src/xqtm.svg" "$icons/scalable/apps/xqtm.svg"
refresh
