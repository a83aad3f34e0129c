#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need; with --package also
# those that build and check the Debian package (its tools and debian/control's build
# dependencies); with --test those of the tests and benchmarks as well, the package's among them.
# Does nothing when all are present. Waits up to ten minutes while another package tool holds
# apt's locks. Debian 12 and 13.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
desktops=()

# Building and running the program. Every name here is the same on Debian 12 and 13.
packages=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-l10n-tools libgl-dev libxcb1-dev
    libsdl2-mixer-dev freepats libchm-dev libcanberra-dev
    fonts-ipafont-gothic fonts-noto-cjk fonts-liberation
    xdg-utils fp-utils
)
# The tests, the fuzzers (clang and its unversioned sanitizer runtime), the formatting check (the
# one pinned version: its output must not change between releases) and the benchmarks. The tests
# run the program under ja_JP.UTF-8 and en_US.UTF-8 (locales-all): without those locales Qt 6.8
# warns on standard error at every start. strace kills a settings save at each of its system
# calls. The start-up benchmark puts the accessibility bus (at-spi2-core) on its session bus, as a
# desktop has it. The package's own tests (debian/tests) run under autopkgtest in a root that
# mmdebstrap makes (for a user other than root, in a user namespace of the user's subordinate
# ids, which uidmap maps), and a second build of the package checks that it comes out the same
# (faketime).
if [ "${1:-}" = "--test" ]; then
    packages+=(clang libclang-rt-dev clang-format-19 locales-all
               xvfb xauth openbox xdotool faketime tzdata imagemagick x11-apps x11-utils file
               libxcb-damage0-dev desktop-file-utils libglib2.0-bin dbus-daemon dbus-bin strace
               at-spi2-core autopkgtest mmdebstrap uidmap)
    # The desktops that the alarm is tested on (tests/e2e/desktop.sh): Xfce's window manager,
    # KWin on X11 and on Wayland with XWayland and Plasma's shell (whose panel holds its
    # notification server; its shell package is plasma-desktop-data, and as a Wayland client it
    # needs Qt's Wayland platform of its Qt version), GNOME Shell (whose notification service runs
    # on gjs), a terminal to type into, and Mesa's software renderer for the compositors.
    # A release without one of them skips that desktop's tests (they return 77) instead of
    # failing the set-up.
    desktops=(xfwm4 kwin-x11 kwin-wayland xwayland plasma-workspace plasma-desktop-data
              gnome-shell gjs xterm libgl1-mesa-dri libegl-mesa0)
    case $(cat /etc/debian_version 2>/dev/null) in
    12*) desktops+=(qtwayland5) ;; # Plasma 5, Qt 5
    *) desktops+=(qt6-wayland) ;;  # Plasma 6, Qt 6
    esac
fi
# The package: the tools that build it from the committed tree and check it, build-essential (which
# every package build depends on), and every build dependency that debian/control names, those of
# the architecture-independent package too (their versions, architectures and profiles left out).
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--package" ]; then
    packages+=(git dpkg-dev build-essential lintian appstream desktop-file-utils)
    mapfile -t -O "${#packages[@]}" packages < <(
        awk '/^[^ ]/ { field = ($1 == "Build-Depends:" || $1 == "Build-Depends-Indep:"); sub(/^[^ ]+/, "") }
             field' "$here/debian/control" |
            tr ',' '\n' | sed 's/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g' |
            sed 's/^[[:space:]]*//; s/[[:space:]]*$//; s/^debhelper-compat$/debhelper/' | sed '/^$/d')
fi

# The names of those not installed.
not_installed() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_desktops < <(not_installed "${desktops[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_desktops[@]} -eq 0 ] && exit 0

# Another package tool (a software center, unattended-upgrades) may be using apt, as it often is
# on a desktop just installed. apt-get waits for dpkg's lock itself, as long as DPkg::Lock::Timeout
# says; apt-get update takes the package lists' lock at once or fails, so that lock is waited for
# here, as long.
lock_wait=600
apt_get=(apt-get -o "DPkg::Lock::Timeout=$lock_wait")
# The locks where apt's configuration has them: lock-frontend beside dpkg's status file, and lock
# in the lists' folder.
dpkg_status=/var/lib/dpkg/status
lists=/var/lib/apt/lists/
eval "$(apt-config shell dpkg_status Dir::State::status/f lists Dir::State::lists/d)"
frontend_lock=${dpkg_status%/*}/lock-frontend
lists_lock=${lists}lock
# holder FILE: the program that holds a lock on FILE, as "NAME (process PID)", or nothing.
# /proc/locks, which every user may read, names each lock's file by the major and minor number of
# its file system's device (as the mount table has them; stat may say otherwise, as on btrfs) and
# its inode.
holder() {
    local device inode id pid
    inode=$(stat -L -c %i -- "$1" 2>/dev/null) || return 0
    device=$(findmnt -rn -o MAJ:MIN -T "$1" 2>/dev/null) || return 0
    printf -v id '%02x:%02x:%d' "${device%:*}" "${device#*:}" "$inode"
    pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks 2>/dev/null)
    [ -z "$pid" ] || echo "$(cat "/proc/$pid/comm" 2>/dev/null || echo "?") (process $pid)"
}
# say_waiting FILE: one line when another program holds FILE's lock.
say_waiting() {
    local who
    who=$(holder "$1")
    [ -z "$who" ] || echo "Waiting up to $((lock_wait / 60)) minutes for $who to release $1"
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
say_waiting "$lists_lock"
for ((waited = 0; waited < lock_wait; waited++)); do
    [ -n "$(holder "$lists_lock")" ] || break
    sleep 1
done
$sudo "${apt_get[@]}" update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    say_waiting "$frontend_lock"
    $sudo "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ${#missing_desktops[@]} -gt 0 ]; then
    available=()
    for p in "${missing_desktops[@]}"; do
        if apt-cache show "$p" >/dev/null 2>&1; then
            available+=("$p")
        else
            echo "Not in this release: $p (the desktop tests that need it are skipped)"
        fi
    done
    if [ ${#available[@]} -gt 0 ]; then
        echo "Installing the desktops for the tests: ${available[*]}"
        say_waiting "$frontend_lock"
        $sudo "${apt_get[@]}" install -y -qq --no-install-recommends "${available[@]}" >/dev/null
    fi
fi
