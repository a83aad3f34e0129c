# shellcheck shell=bash
# Sourced by the scripts that write under the user's home.

# The home folder as the program finds it: HOME when it is set and not empty, else the account's
# home folder in the password database.
#   home=$(user_home NAME) || exit 1     NAME begins the message when there is none
user_home() {
    local home=${HOME:-}
    [ -n "$home" ] || home=$(getent passwd "$(id -u)" | cut -d: -f6) || home=""
    if [ -n "${HOME:-}" ] && [[ $home != /* ]]; then
        echo "$1: HOME is not an absolute path: $(printf '%q' "$HOME")" >&2
        return 1
    elif [[ $home != /* ]]; then
        echo "$1: HOME is not set, and the password database names no home folder for" \
             "user $(id -u); set HOME" >&2
        return 1
    fi
    printf '%s\n' "$home"
}

# Sets data to the XDG data home as the program finds it: XDG_DATA_HOME when it is an absolute
# path (a relative one counts as unset), else .local/share in the home folder (user_home).
#   data_home NAME || exit 1
data_home() {
    data=${XDG_DATA_HOME:-}
    [[ $data != /* ]] || return 0
    local home
    home=$(user_home "$1") || return 1
    data=$home/.local/share
}

# Makes the folder $1 and each missing folder above it with mode 0700, private to the user;
# folders that exist keep their modes.
private_folder() {
    local path=$1 missing=()
    while [ -n "$path" ] && [ ! -d "$path" ]; do
        missing=("$path" "${missing[@]}")
        path=${path%/*}
    done
    for path in "${missing[@]}"; do
        [ -d "$path" ] || mkdir -m 0700 -- "$path"
    done
}
