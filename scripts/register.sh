#!/usr/bin/env bash
# Adds the program to the current user's application menu: a desktop entry that starts the installed
# program and offers the actions of the source entry, each running it with that action's own
# arguments (open its folder, start a 3-minute countdown, reset), and the program icon in the
# user's hicolor theme, all named by the application id, so that this entry takes the place of a
# system-wide one of the same id.
#   scripts/register.sh [--autostart] [PROGRAM_FOLDER]
#                                    add or update (default: the XQ Timer folder that ./start.sh
#                                    installs, ${XDG_DATA_HOME:-~/.local/share}/XQTimer); with
#                                    --autostart the program also starts at login
#   scripts/register.sh --no-autostart   stop starting at login, keep the menu entry
#   scripts/register.sh --unregister     remove exactly the files that registering adds
# Honours XDG_DATA_HOME and XDG_CONFIG_HOME when they are absolute paths, as the XDG base directory
# rules say; without HOME, the home folder is the account's in the password database, as the
# program finds it. A data or config folder that is missing is made with mode 0700, and so is each
# missing folder above it; the folders below them get the usual modes. Menus watch these folders,
# so no logout is needed.
# Once on, starting at login stays on when the program is registered again, for its new folder.
# Registering removes the files that older versions wrote under the name xqtm, so that no second
# entry stays behind; a login entry of theirs keeps starting at login on.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
app_id=io.github.xqtimer.XQTimer
. "$here/scripts/home.sh"
data_home register.sh || exit 1
config=${XDG_CONFIG_HOME:-}
if [[ $config != /* ]]; then
    home=$(user_home register.sh) || exit 1
    config=$home/.config
fi
entry=$data/applications/$app_id.desktop
autostart=$config/autostart/$app_id.desktop
icons=$data/icons/hicolor
sizes=(16 24 32 48 256)

# The files registering adds, under a name: the id, or the old name xqtm.
added() {
    printf '%s\0' "$data/applications/$1.desktop" "$config/autostart/$1.desktop" \
                  "$icons/scalable/apps/$1.svg"
    for s in "${sizes[@]}"; do printf '%s\0' "$icons/${s}x$s/apps/$1.png"; done
}
remove_old() {
    local files
    mapfile -d '' files < <(added xqtm)
    rm -f -- "${files[@]}"
}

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
    mapfile -d '' files < <(added "$app_id")
    rm -f -- "${files[@]}"
    remove_old
    refresh
    exit 0 ;;
no-autostart)
    rm -f -- "$autostart" "$config/autostart/xqtm.desktop"
    exit 0 ;;
esac

# The "." keeps the newlines that end a folder's name, which $(...) would strip.
folder=$(cd -- "${source_folder:-$data/XQTimer}" && pwd && echo .) || {
    echo "register.sh: cannot enter the folder $(printf '%q' "${source_folder:-$data/XQTimer}")" >&2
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
private_folder "$data"
mkdir -p "$(dirname "$entry")"
# Each Exec line of the source entry, the main section's and every action's, is "XQTM" and that
# line's own arguments: the installed program's path takes the place of XQTM, the arguments stay
# as they are. The main section also gets a TryExec.
# awk reads the values from the environment: -v would undo their backslashes.
PROGRAM=$program TRYEXEC="${folder//\\/\\\\}/XQTM" awk '
    /^\[/ { section = $0 }
    /^Exec=/ {
        if ($0 != "Exec=XQTM" && substr($0, 1, 10) != "Exec=XQTM ") {
            print "register.sh: an Exec line that does not start XQTM: " $0 >"/dev/stderr"
            exit 1
        }
        if (section == "[Desktop Entry]") print "TryExec=" ENVIRON["TRYEXEC"]
        print "Exec=" ENVIRON["PROGRAM"] substr($0, 10)
        next
    }
    { print }
' "$here/resources/$app_id.desktop" >"$entry.new" || { rm -f -- "$entry.new"; exit 1; }
mv -f "$entry.new" "$entry"

# The login entry is the menu entry's main section: the same program, without the actions.
if $with_autostart || [ -e "$autostart" ] || [ -e "$config/autostart/xqtm.desktop" ]; then
    private_folder "$config"
    mkdir -p "$(dirname "$autostart")"
    awk '/^\[Desktop Action / { exit } /^Actions=/ || /^$/ { next } { print }' "$entry" \
        >"$autostart.new"
    mv -f "$autostart.new" "$autostart"
fi

for s in "${sizes[@]}"; do
    install_file "$here/resources/icons/xqtm-$s.png" "$icons/${s}x$s/apps/$app_id.png"
done
install_file "$here/resources/src/xqtm.svg" "$icons/scalable/apps/$app_id.svg"
remove_old
refresh
