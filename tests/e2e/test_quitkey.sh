#!/usr/bin/env bash
# Ctrl+Q, the desktop's key for quitting, ends the built program as its end button does, in
# Japanese and in English: from the main window, from a message box (once the box has closed),
# from the alarm dialog and from the help window, also one opened from the dialog. Each time the
# exit code is 0 and the settings are saved.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

folder=$(mktemp -d)
trap 'stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
ini="$folder/XQTM.ini"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset LC_ALL LC_MESSAGES LANGUAGE
start_xsession

# Starts the program afresh; sets pid and win.
start() {
    rm -f "$ini"
    (LANG=$locale exec "$folder/XQTM") &
    pid=$!
    win=$(wait_window "$main_title" "$pid")
    xdotool windowactivate --sync "$win"
    wait_focus "$win"
}

# Presses Ctrl+Q in the window and checks the end: exit code 0, the duration saved.
quit_in() {
    local where=$1 window=$2 minutes=$3 seconds=$4 status=0
    xdotool windowactivate --sync "$window"
    wait_focus "$window"
    xdotool key ctrl+q
    wait_exit "$pid" || status=$?
    [ "$status" = 0 ] || { echo "$locale, $where: exit code $status"; exit 1; }
    [ "$(ini_value "$ini" BMS)" = "$minutes" ] && [ "$(ini_value "$ini" BSS)" = "$seconds" ] || {
        echo "$locale, $where: the duration was not saved:"; tr -d '\r' <"$ini"; exit 1; }
    echo "$locale, $where: Ctrl+Q ended the program, settings saved"
}

for locale in ja_JP.UTF-8 en_US.UTF-8; do
    # The main window's title, the access keys of the duration mode and of the pause button, the
    # titles of the pause box, the alarm dialog and the help window.
    if [ "$locale" = ja_JP.UTF-8 ]; then
        main_title=' 日 [(]' duration_key=b pause_key=q pause_box='"情報"$'
        dialog_title='秒のお知らせ"$' help_title='"ヘルプ"$'
    else
        main_title='"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$' duration_key=d pause_key=p
        pause_box='"Information"$' dialog_title='"Alarm at [0-9]{1,2}:[0-9]{2}:[0-9]{2}"$'
        help_title='"Help"$'
    fi

    start
    start_jikan "$win" 0 4 5 "$duration_key"
    quit_in "main window, counting" "$win" 4 5

    start
    start_jikan "$win" 0 7 9 "$duration_key"
    xdotool key "alt+$pause_key"
    box=$(wait_window "$pause_box" "$pid")
    # The box closes as its OK does, the countdown resumes, and then the program ends.
    quit_in "pause box" "$box" 7 9

    start
    start_jikan "$win" 0 0 2 "$duration_key"
    dialog=$(wait_window "$dialog_title" "$pid")
    wait_dialog_takes_keys
    quit_in "alarm dialog" "$dialog" 0 2
    [ "$(ini_value "$ini" M_H)" -gt 0 ] || { echo "$locale: the dialog's geometry was not saved"; exit 1; }

    start
    start_jikan "$win" 0 6 1 "$duration_key"
    xdotool key F1
    help=$(wait_window "$help_title" "$pid")
    quit_in "help window" "$help" 6 1

    # Help opened from the alarm dialog: the dialog's own end, its geometry saved.
    start
    start_jikan "$win" 0 0 3 "$duration_key"
    dialog=$(wait_window "$dialog_title" "$pid")
    xdotool windowactivate --sync "$dialog"
    wait_focus "$dialog"
    xdotool key alt+h
    help=$(wait_window "$help_title" "$pid")
    quit_in "help window over the alarm dialog" "$help" 0 3
    [ "$(ini_value "$ini" M_H)" -gt 0 ] || { echo "$locale: the dialog's geometry was not saved"; exit 1; }
done
echo "Ctrl+Q: main window, message box, alarm dialog and help window, in Japanese and English"
