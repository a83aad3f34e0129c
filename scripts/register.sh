#!/usr/bin/env bash
# Adds the program to the current user's application menu: a desktop entry that starts the installed
# program and offers to open its folder, and the program icon in the user's hicolor theme.
#   scripts/register.sh [--autostart] [PROGRAM_FOLDER]
#                                    add or update (default: dist/XQTimer beside this script); with
#                                    --autostart the program also starts at login
#   scripts/register.sh --no-autostart   stop starting at login, keep the menu entry
#   scripts/register.sh --unregister     remove exactly the files that registering adds
# Honours XDG_DATA_HOME and XDG_CONFIG_HOME. Menus watch these folders, so no logout is needed.
# Once on, starting at login stays on when the program is registered again, for its new folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/xqtm.desktop
autostart=${XDG_CONFIG_HOME:-$HOME/.config}/autostart/xqtm.desktop
icons=$data/icons/hicolor
sizes=(16 24 32 48 256)

usage() {
    echo "usage: register.sh [--autostart] [PROGRAM_FOLDER] | --no-autostart | --unregister" >&2
    exit 2
}

# Tells icon caches that the theme changed; they compare the folder's time stamp.
refresh() {
    [ -d "$icons" ] && touch "$icons"
    return 0
}

# True when the text holds a control character, in any locale: C0, DEL, or C1 written as UTF-8.
has_control() {
    local LC_ALL=C
    [[ $1 == *[[:cntrl:]]* || $1 == *$'\xc2'[$'\x80'-$'\x9f']* ]]
}

action=register
with_autostart=false
source_folder=""
for arg in "$@"; do
    case $arg in
    --unregister) action=unregister ;;
    --no-autostart) action=no-autostart ;;
    --autostart) with_autostart=true ;;
    -*) usage ;;
    *) [ -z "$source_folder" ] || usage; source_folder=$arg ;;
    esac
done
if [ "$action" != register ] && [ $# -ne 1 ]; then usage; fi

case $action in
unregister)
    added=("$entry" "$autostart" "$icons/scalable/apps/xqtm.svg")
    for s in "${sizes[@]}"; do added+=("$icons/${s}x$s/apps/xqtm.png"); done
    rm -f -- "${added[@]}"
    refresh
    exit 0 ;;
no-autostart)
    rm -f -- "$autostart"
    exit 0 ;;
esac

# The "." keeps the newlines that end a folder's name, which $(...) would strip.
folder=$(cd -- "${source_folder:-$here/dist/XQTimer}" && pwd && echo .) || {
    echo "register.sh: cannot enter the folder $(printf '%q' "${source_folder:-$here/dist/XQTimer}")" >&2
    exit 1
}
folder=${folder%$'\n.'}
# A desktop entry's values are single lines without control characters: a newline in the path
# would end the Exec line early.
if has_control "$folder"; then
    echo "register.sh: the menu cannot start a program from a folder whose path holds a control" \
         "character (a newline, a tab, ...): $(printf '%q' "$folder")" >&2
    exit 1
fi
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

# The login entry is the menu entry's main section: the same program, without the folder action.
if $with_autostart || [ -e "$autostart" ]; then
    mkdir -p "$(dirname "$autostart")"
    awk '/^\[Desktop Action / { exit } /^Actions=/ || /^$/ { next } { print }' "$entry" \
        >"$autostart.new"
    mv -f "$autostart.new" "$autostart"
fi

for s in "${sizes[@]}"; do
    install_file "$here/resources/icons/xqtm-$s.png" "$icons/${s}x$s/apps/xqtm.png"
done
install_file "$here/resources/src/xqtm.svg" "$icons/scalable/apps/xqtm.svg"
refresh
