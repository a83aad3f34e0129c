#!/usr/bin/env bash
# One user's session with the installed program, started as the user runs it: the command
# ROOT/usr/bin/xqtm, and once from the installed menu entry. Run by test_installed.sh as the user
# under test, with HOME a fresh folder of that user and every file it reads in KIT (this script,
# xsession.sh and the sound).
#   installed_session.sh ROOT KIT
# For each language: the first start makes the user's folder (once with XDG_DATA_HOME set, once
# without it), the window carries the class the desktop entry names (so that the desktop puts it
# under the entry's icon), F1 shows the help file of that language, quitting saves the settings there, and an
# alarm plays the user's sound and shows the user's message. Then --open-folder makes the folder
# and hands it to xdg-open, or says in one line why it cannot.
set -euo pipefail
root=$1
kit=$2
xqtm="$root/usr/bin/xqtm"
. "$kit/xsession.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(readlink "$xqtm")" = ../lib/xqtm/XQTM ] || fail "usr/bin/xqtm is not the link ../lib/xqtm/XQTM"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/io.github.xqtimer.XQTimer.desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"

work=$(mktemp -d)
trap 'stop_xsession; rm -rf "$work"' EXIT
mkdir "$work/runtime" "$work/cache"
chmod 700 "$work/runtime"
# Nothing of the desktop this runs on: no session bus (so that none is started either), no desktop
# files, and the sound goes to a file.
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" SDL_AUDIODRIVER=disk
unset LC_ALL LC_MESSAGES LANGUAGE XDG_DATA_HOME XDG_CONFIG_HOME
start_xsession

# A message whose words stand on a red background: the dialog shows it only when it read the file.
message_rtf='{\rtf1\ansi{\colortbl;\red255\green0\blue0;}\fs72\highlight1 XQ XQ XQ\highlight0\par}'
# Pixels of pure red in a picture of the window.
red_pixels() {
    import -window "$1" "$work/window.png" 2>/dev/null || return 1
    convert "$work/window.png" -alpha off -fill black -fuzz 8% +opaque '#ff0000' \
        -fill white -opaque '#ff0000' -format '%[fx:round(mean*w*h)]' info:
}

sound_played() {
    local loud
    [ -s "$SDL_DISKAUDIOFILE" ] || return 1
    loud=$(od -An -tx1 -v "$SDL_DISKAUDIOFILE" | tr -s ' ' '\n' | grep -c -v -E '^(00|80|)$' || true)
    [ "$loud" -gt 100 ]
}

# Starts the program; sets pid and win.
start() {
    (LANG=$locale exec "$xqtm") &
    pid=$!
    win=$(wait_window "$main_title" "$pid")
    xdotool windowactivate --sync "$win"
    wait_focus "$win"
}

# Language; the title of the main window (a pattern), of the help file, of the alarm dialog (a
# pattern); the access key of the duration mode; XDG_DATA_HOME under HOME, or unset.
while IFS=';' read -r locale main_title help_title dialog_title duration_key data_home; do
    [ -n "$locale" ] || continue
    if [ "$data_home" = unset ]; then
        unset XDG_DATA_HOME
        folder="$HOME/.local/share/XQTimer"
    else
        export XDG_DATA_HOME="$HOME/$data_home"
        folder="$XDG_DATA_HOME/XQTimer"
    fi
    [ ! -e "$folder" ] || fail "$locale: $folder is there before the first start"
    ini="$folder/XQTM.ini"

    # The first start: the folder with its double-click folder, the help of this language, and
    # the typed duration saved there at the end.
    start
    made() { [ -d "$folder/ダブルクリック" ]; }
    wait_for "the first start to make $folder/ダブルクリック" made || exit 1
    # WM_CLASS holds the instance and the class; the desktop matches StartupWMClass to either.
    classes=$(xprop -id "$win" WM_CLASS | sed 's/^[^=]*= //')
    case $classes in
    "\"$wm_class\", "* | *", \"$wm_class\"") ;;
    *) fail "$locale: the window's WM_CLASS is $classes; the desktop entry's StartupWMClass is $wm_class" ;;
    esac
    start_jikan "$win" 0 4 5 "$duration_key"
    xdotool key F1
    help=$(wait_window "\"$help_title\"\$" "$pid") || fail "$locale: F1 showed no help titled $help_title"
    xdotool windowactivate --sync "$help"
    wait_focus "$help"
    xdotool key ctrl+q
    status=0
    wait_exit "$pid" || status=$?
    [ "$status" = 0 ] || fail "$locale: quitting gave exit code $status"
    [ "$(ini_value "$ini" BMS)" = 4 ] && [ "$(ini_value "$ini" BSS)" = 5 ] ||
        fail "$locale: the duration was not saved in $ini"
    echo "$locale: the first start made $folder; WM_CLASS $classes; F1 showed $help_title;" \
        "quitting saved XQTM.ini there"

    # The alarm with the user's sound and message.
    cp "$kit/chime.wav" "$folder/"
    printf '%s\n' "$message_rtf" >"$folder/Data.rtf"
    export SDL_DISKAUDIOFILE="$work/audio-$locale.raw"
    start
    start_jikan "$win" 0 0 2 "$duration_key"
    dialog=$(wait_window "$dialog_title" "$pid") || fail "$locale: no alarm dialog"
    wait_for "the user's sound to be played" sound_played || fail "$locale: the user's sound was not played"
    shows_message() { local n; n=$(red_pixels "$dialog") && [ "$n" -gt 1000 ]; }
    wait_for "the alarm dialog to show the user's message" shows_message ||
        fail "$locale: the dialog does not show Data.rtf ($(red_pixels "$dialog") red pixels)"
    xdotool windowactivate --sync "$dialog"
    wait_focus "$dialog"
    wait_dialog_takes_keys
    xdotool key ctrl+q
    wait_exit "$pid"
    [ "$(ini_value "$ini" M_H)" -gt 0 ] || fail "$locale: the dialog's geometry was not saved in $ini"
    echo "$locale: the alarm played the user's sound and showed the user's message"
done <<'CASES'
ja_JP.UTF-8; 日 [(];ＸＱタイマー ヘルプ;秒のお知らせ"$;b;data
en_US.UTF-8;"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$;XQ Timer Help;"Alarm at [0-9]{1,2}:[0-9]{2}:[0-9]{2}"$;d;unset
CASES

# A user's folder that cannot be made (XDG_DATA_HOME under a file): the report, then the program
# runs with its defaults and reads no file of the user's from elsewhere, not even the message of
# the folder it was started in.
mkdir "$work/started-here"
printf '%s\n' "$message_rtf" >"$work/started-here/Data.rtf"
touch "$work/a-file"
(cd "$work/started-here" && XDG_DATA_HOME="$work/a-file/data" LANG=en_US.UTF-8 exec "$xqtm") &
pid=$!
box=$(wait_window '^_NET_WM_NAME.* = "XQ Timer"$' "$pid") || fail "no report of the folder that cannot be made"
xdotool windowactivate --sync "$box"
wait_focus "$box"
xdotool key Return
locale=en_US.UTF-8
win=$(wait_window '"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$' "$pid")
start_jikan "$win" 0 0 2 d
dialog=$(wait_window '"Alarm at [0-9]{1,2}:[0-9]{2}:[0-9]{2}"$' "$pid") || fail "no alarm dialog without the user's folder"
# The fallback's lines of black infinity signs are drawn in the same paint as any message.
dark_pixels() {
    import -window "$1" "$work/window.png" 2>/dev/null || return 1
    convert "$work/window.png" -alpha off -colorspace gray -threshold 30% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}
drawn() { local n; n=$(dark_pixels "$dialog") && [ "$n" -gt 200 ]; }
wait_for "the alarm dialog to draw its text" drawn || fail "the alarm dialog drew no text"
[ "$(red_pixels "$dialog")" -lt 100 ] ||
    fail "without the user's folder the dialog shows the message of the folder it was started in"
xdotool windowactivate --sync "$dialog"
wait_focus "$dialog"
wait_dialog_takes_keys
xdotool key ctrl+q
status=0
wait_exit "$pid" || status=$?
[ "$status" = 0 ] || fail "without the user's folder, quitting gave exit code $status"
[ ! -e "$work/started-here/XQTM.ini" ] || fail "the settings were written in the folder it was started in"
echo "a user's folder that cannot be made: reported, and the dialog showed the fallback text"

# The installed menu entry starts the program as a desktop does: gio reads its Exec line, which
# names the command on the PATH, and the window comes up under the entry's class.
PATH="$root/usr/bin:$PATH" LANG=en_US.UTF-8 gio launch \
    "$root/usr/share/applications/io.github.xqtimer.XQTimer.desktop" </dev/null >/dev/null
win=$(wait_window '"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$') || fail "the menu entry started no window"
pid=$(xdotool getwindowpid "$win")
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key ctrl+q
# Not this script's child, it stays a zombie until whoever adopted it reaps it: that counts as
# ended. The state is the field after the command's name, which is in parentheses.
state() { sed 's/.*) //; s/ .*//' "/proc/$pid/stat" 2>/dev/null; }
launched_ended() { local s; s=$(state); [ -z "$s" ] || [ "$s" = Z ] || [ "$s" = X ]; }
wait_for "the program started from the menu entry to end" launched_ended ||
    fail "the program started from the menu entry did not end (process $pid, state $(state):" \
        "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))"
echo "the menu entry started the program, which quit on Ctrl+Q"

# --open-folder, as the menu entry's action runs it: the folder is made where XDG_DATA_HOME says
# (only an absolute path counts) or else under HOME, with its double-click folder, each folder it
# makes with mode 0700, and handed to xdg-open, the first on PATH: here a stand-in alone on PATH,
# which records what it was given. Exit code 0 when xdg-open ends with success or is still running
# after the wait (and is left running). A folder that cannot be made is told in one line on
# standard error, with exit code 1, and nothing is written; so is a missing or failing xdg-open,
# once the folder is made.
record='printf "%s\n" "$@" >>"'"$work"'/opened"'
standin() {
    mkdir "$work/bin-$1"
    [ -z "$2" ] || { printf '#!/bin/sh\n%s\n' "$2" >"$work/bin-$1/xdg-open"; chmod +x "$work/bin-$1/xdg-open"; }
}
standin records "$record"
standin fails "$record; exit 3"
standin lingers "$record; echo \$\$ >\"$work/lingering\"; exec \"$(command -v sleep)\" 600"
standin none ""
timeout_program=$(command -v timeout)
opened() { [ -s "$work/opened" ]; }
lingering_written() { [ -s "$work/lingering" ]; }
# Case; XDG_DATA_HOME ("HOME/" for the fresh home folder, "unset" for none); the folder made under
# the home folder, or "none"; the stand-in xdg-open; the exit code. The program runs in the home
# folder, where a relative path would go.
while IFS=';' read -r name data_home made launcher expected; do
    [ -n "$name" ] || continue
    home=$(mktemp -d "$work/home.XXXXXX")
    touch "$home/a-file"
    find "$home" -printf '%P %y %s %m %T@\n' | LC_ALL=C sort >"$work/before"
    rm -f "$work/opened" "$work/lingering"
    settings=(-u XDG_DATA_HOME)
    [ "$data_home" = unset ] || settings=("XDG_DATA_HOME=${data_home/#HOME\//$home/}")
    status=0
    (cd "$home" && exec env "${settings[@]}" HOME="$home" PATH="$work/bin-$launcher" \
        "$timeout_program" 60 "$xqtm" --open-folder >"$work/out" 2>"$work/err" </dev/null) || status=$?
    [ "$status" = "$expected" ] || fail "--open-folder, $name: exit code $status, not $expected: $(cat "$work/err")"
    if [ "$status" = 1 ]; then
        [ "$(wc -l <"$work/err")" = 1 ] && grep -q . "$work/err" ||
            fail "--open-folder, $name: standard error is not one line: $(cat "$work/err")"
    else
        [ ! -s "$work/err" ] || fail "--open-folder, $name: standard error: $(cat "$work/err")"
    fi
    if [ "$made" = none ]; then
        [ ! -e "$work/opened" ] || fail "--open-folder, $name: xdg-open was run"
        find "$home" -printf '%P %y %s %m %T@\n' | LC_ALL=C sort | diff -u "$work/before" - >&2 ||
            fail "--open-folder, $name: files were written"
        echo "--open-folder, $name: exit code 1 and one line: $(cat "$work/err")"
        continue
    fi
    [ -d "$home/$made/ダブルクリック" ] || fail "--open-folder, $name: $home/$made/ダブルクリック was not made"
    # Every folder made under the home folder, from the first missing one down.
    path=$home
    for part in ${made//\// } ダブルクリック; do
        path="$path/$part"
        mode=$(stat -c %a "$path")
        [ "$mode" = 700 ] || fail "--open-folder, $name: $path was made with mode $mode, not 700"
    done
    if [ "$launcher" = none ]; then
        echo "--open-folder, $name: made ~/$made; exit code 1 and one line: $(cat "$work/err")"
        continue
    fi
    wait_for "xdg-open to be run" opened || fail "--open-folder, $name: xdg-open was not run"
    # The folder's file URL (the test's paths need no percent signs).
    [ "$(cat "$work/opened")" = "file://$home/$made" ] ||
        fail "--open-folder, $name: xdg-open was given $(cat "$work/opened"), not file://$home/$made"
    if [ "$launcher" = lingers ]; then
        wait_for "the lingering xdg-open to write its process id" lingering_written ||
            fail "--open-folder, $name: the lingering xdg-open wrote no process id"
        kill "$(cat "$work/lingering")" || fail "--open-folder, $name: xdg-open did not outlive the program"
    fi
    echo "--open-folder, $name: made ~/$made and handed it to xdg-open; exit code $status$([ "$status" = 0 ] || echo " and one line: $(cat "$work/err")")"
done <<'CASES'
XDG_DATA_HOME set;HOME/data;data/XQTimer;records;0
XDG_DATA_HOME unset;unset;.local/share/XQTimer;records;0
XDG_DATA_HOME empty;;.local/share/XQTimer;records;0
XDG_DATA_HOME relative;data;.local/share/XQTimer;records;0
XDG_DATA_HOME under a file;HOME/a-file/data;none;records;1
no xdg-open on PATH;unset;.local/share/XQTimer;none;1
xdg-open fails;unset;.local/share/XQTimer;fails;1
xdg-open still running after the wait;unset;.local/share/XQTimer;lingers;0
CASES
