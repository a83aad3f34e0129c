#!/usr/bin/env bash
# Builds the program and installs it into the user's XQ Timer folder,
# ${XDG_DATA_HOME:-~/.local/share}/XQTimer: the program, its help reader and its help files, with
# the user's own files beside them, outside the clone. Copies over the user's files from
# dist/XQTimer, where older versions of this script installed it (scripts/move-dist.sh), adds the
# program to the user's application menu (scripts/register.sh) and starts it.
set -euo pipefail
cd "$(dirname "$0")"

# The folder the packaged program keeps the user's files in, found as it finds it, so that both
# find the same files.
. scripts/home.sh
data_home start.sh || exit 1
folder=$data/XQTimer
# No menu entry can start a program there.
if [[ $folder == *[[:cntrl:]]* ]]; then
    echo "start.sh: cannot install into $(printf '%q' "$folder"): its path holds a control" \
         "character (a newline, a tab, ...); set XDG_DATA_HOME to another folder" >&2
    exit 1
fi

scripts/deps.sh
# Only the program, its help reader and its help files, in a folder of their own apart from the
# test build's; a new compiler's warning does not stop it.
cmake -S . -B build-program -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXQ_WERROR=OFF -DXQ_TESTS=OFF >/dev/null
cmake --build build-program

# The install writes into the folder that holds the user's files, so it must write nothing that
# the program reads as one of theirs: a trial install in the build folder lists its files first,
# by their names below it, each ended by NUL. These are the program's own, which the copy from
# dist/XQTimer leaves out. The install's own manifest cannot name them: it splits names at ";".
trial=$PWD/build-program/trial-install
program_files=build-program/program-files
rm -rf -- "$trial"
cmake --install build-program --prefix "$trial" >/dev/null
(cd "$trial" && find . -mindepth 1 -printf '%P\0') >"$program_files"
shopt -s nocasematch
while IFS= read -r -d '' name; do
    case $name in
    XQTM.ini | Data.rtf | *.wav | *.mid | *.ogg | *.flac | *.mp3 | ダブルクリック | ダブルクリック/*)
        echo "start.sh: the build installs $name, a name of the user's own files;" \
             "nothing was installed in $folder" >&2
        exit 1 ;;
    esac
done <"$program_files"
shopt -u nocasematch
rm -rf -- "$trial"

# The folder and each missing one above it are private to the user (mode 0700), as the program
# makes them; the install would make them with the usual modes. Folders that exist keep theirs.
private_folder "$folder"
cmake --install build-program --prefix "$folder" >/dev/null
scripts/move-dist.sh dist/XQTimer "$folder" "$program_files"
if ! scripts/register.sh "$folder"; then
    echo "start.sh: the application menu was not updated; starting the program all the same" >&2
fi

exec "$folder/XQTM"
