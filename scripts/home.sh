# Sourced by the scripts that write under the user's home: the home folder as the program finds
# it. HOME when it is set and not empty, else the account's home folder in the password database.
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
