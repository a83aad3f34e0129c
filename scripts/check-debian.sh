#!/usr/bin/env bash
# Builds and tests the committed tree on another Debian release: makes a Debian root with
# debootstrap (or reuses the complete one made before), clones HEAD of this repository into it with
# the shared/ folder beside the clone, mounts /proc, /dev, /dev/pts and /dev/shm, runs a command in
# the clone with the root as its / (a chroot in a mount namespace of its own) and unmounts again.
# Run as root on Debian.
#   scripts/check-debian.sh [--release R | R] [--root DIR] [--new] [--no-clone]
#                           [--start | -- COMMAND...]
#     --release R  the Debian release (default trixie; bookworm, sid, ...)
#     --root DIR   where the Debian root lives (default $XQ_DEBIAN_ROOT, else
#                  /var/cache/xqtm-debian/R, a folder that only root may write to)
#     --new        throw an existing root that this script made away and make it anew
#     --no-clone   run in the clone the last run left in the root, with its build folders, instead
#                  of cloning anew (to look into a failure without building everything again)
#     --start      run start.sh's build and install steps, without starting the program
#     COMMAND      what to run in the clone (default ./check.sh), e.g. -- bash -c 'make; ./check.sh'
# A root is used only if it, each folder above it and the folders that the script writes or mounts
# into are real folders, not links, that root owns and no one else may write to (a folder above it
# may be one like /tmp, where only an entry's owner may rename or delete it); else the script stops
# before it runs anything. A root that an earlier version left in /var/tmp/xqtm-debian-R is moved
# to the default place if it passes those checks; else it is left alone and a new one made.
# XQ_DEBIAN_MIRROR names the Debian mirror (default http://deb.debian.org/debian). Says how long
# each step took and exits with the command's exit code. XQ_CHECK_DEBIAN_VAR, for the tests, names
# a folder that stands for /var, where the default roots and the old place are looked for.
set -euo pipefail
self=$(realpath "${BASH_SOURCE[0]}")
repo=$(cd "$(dirname "$self")/.." && pwd)
me=check-debian.sh
args=("$@")

die() {
    echo "$me: $*" >&2
    exit 1
}
usage() {
    echo "usage: $me [--release R | R] [--root DIR] [--new] [--no-clone] [--start | -- COMMAND...]" >&2
    exit 2
}

release=trixie
root=${XQ_DEBIAN_ROOT:-}
new=false
fresh_clone=true
command=(./check.sh)
start=false
while [ $# -gt 0 ]; do
    case $1 in
    --release) [ $# -ge 2 ] || usage; release=$2; shift 2 ;;
    --release=*) release=${1#*=}; shift ;;
    --root) [ $# -ge 2 ] || usage; root=$2; shift 2 ;;
    --root=*) root=${1#*=}; shift ;;
    --new) new=true; shift ;;
    --no-clone) fresh_clone=false; shift ;;
    --start) start=true; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$self"; exit 0 ;;
    --) shift; [ $# -gt 0 ] || usage; command=("$@"); break ;;
    -*) usage ;;
    *) release=$1; shift ;;
    esac
done
[[ $release =~ ^[a-z][a-z0-9-]*$ ]] || die "not a Debian release name: $release"
if $start; then
    # start.sh ends by starting the program; everything before that is the build.
    command=(bash -c 'sed "/^exec /d" start.sh >.start-build.sh && exec bash .start-build.sh')
fi
var=${XQ_CHECK_DEBIAN_VAR:-/var}
roots=$var/cache/xqtm-debian
# Where earlier versions of this script made the root, in a folder where anyone may write.
old_root=$var/tmp/xqtm-debian-$release
default_root=false
[ -n "$root" ] || { root=$roots/$release; default_root=true; }
mirror=${XQ_DEBIAN_MIRROR:-http://deb.debian.org/debian}

[ "$(id -u)" -eq 0 ] || die "must run as root (debootstrap, mount and pivot_root need it); try: sudo $0 ${args[*]}"
[ -f /etc/debian_version ] || die "runs on Debian only (debootstrap and apt make the root)"

# Paths are compared as findmnt prints them, which escapes blanks and the like.
[[ $root =~ ^/[A-Za-z0-9._/+-]*$ ]] || die "--root must be an absolute path of letters, digits and ._+-/: $root"
[[ $var =~ ^/[A-Za-z0-9._/+-]+$ ]] || die "XQ_CHECK_DEBIAN_VAR must be an absolute path of letters, digits and ._+-/: $var"
root=$(realpath -m "$root")
# The system's folders, and those that hold other things than a root (what --new would delete).
case ${root%/}/ in
/ | /bin/* | /boot/* | /dev/* | /etc/* | /lib*/* | /proc/* | /run/* | /sbin/* | /sys/* | /usr/* | \
    /home/ | /media/ | /mnt/ | /opt/ | /root/ | /srv/ | /tmp/ | /var/ | /var/cache/ | /var/lib/ | \
    /var/tmp/ | "$(realpath -m "$roots")"/)
    die "refusing to make a Debian root at $root" ;;
"$repo"/*) die "the Debian root must lie outside the repository: $root" ;;
esac
case $repo/ in
"$root"/*) die "the Debian root must not hold the repository: $root" ;;
esac
for tool in pivot_root findmnt mountpoint unshare flock git; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done
if ! command -v debootstrap >/dev/null; then
    echo "$me: debootstrap is missing; installing the Debian package debootstrap" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null ||
        die "could not install debootstrap: run apt-get update, then apt-get install debootstrap"
fi

# The mounts are made in a mount namespace of our own, so that none of them outlives this script,
# however it ends; they are still taken down in order below.
if [ "${XQ_CHECK_DEBIAN_NAMESPACE:-}" != "$$" ]; then
    XQ_CHECK_DEBIAN_NAMESPACE=$$ exec unshare --mount --propagation private -- "$self" "${args[@]}"
fi
unset XQ_CHECK_DEBIAN_NAMESPACE
# Only root may write to what the script makes (the root, its folder, the clone), whatever the
# caller's umask, so that the next run may use it.
umask 022

marker=$root/.xqtm-debian-root
making=$root/.xqtm-debian-making
clone_parent=$root/work
name=$(basename "$repo")
[ "$name" != shared ] || name=repository
clone=/work/$name

phase=""
phase_began=0
timings=()
begin() {
    phase=$1
    phase_began=$SECONDS
    echo "== $me: $phase" >&2
}
end() {
    local took=$((SECONDS - phase_began))
    timings+=("$(printf '%-22s %dm%02ds' "$phase:" $((took / 60)) $((took % 60)))")
    echo "== $me: $phase took ${took}s" >&2
    phase=""
}

# Everything mounted at DIR or beneath it, deepest first.
mounts_under() {
    findmnt -rn -o TARGET | awk -v d="$1" '$0 == d || index($0, d "/") == 1' | sort -r
}
# Deletes DIR, but only once nothing is mounted at it or beneath it: a bind of the host's /dev
# must never be emptied through the root.
remove_tree() {
    local dir=$1 left
    [ -e "$dir" ] || return 0
    left=$(mounts_under "$dir")
    [ -z "$left" ] || die "not removing $dir: still mounted beneath it:"$'\n'"$left"
    rm -rf --one-file-system -- "$dir"
}
# Empties the root, whose folder stays (this run holds its lock), once nothing is mounted in it.
empty_root() {
    local left
    left=$(mounts_under "$root")
    [ -z "$left" ] || die "not removing $root: still mounted beneath it:"$'\n'"$left"
    find "$root" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system -- {} +
}

# unsafe_folder DIR [true]: why a user other than root could have made or changed DIR (nothing
# when none could): DIR must be a folder, not a link to one, that root owns and no one else may
# write to; with true, one where anyone may write but only an entry's owner may rename or delete
# it (the sticky bit, as on /tmp and /var/tmp) passes too, as it may hold root's folders.
unsafe_folder() {
    local dir=$1 sticky_passes=${2:-false} owner user mode
    if [ -L "$dir" ]; then
        echo "$dir is a symbolic link"
    elif [ ! -d "$dir" ]; then
        echo "$dir is not a folder"
    else
        read -r owner user mode < <(stat -c '%u %U %a' -- "$dir")
        if [ "$owner" != 0 ]; then
            echo "$dir belongs to $user, not root"
        elif ((8#$mode & 8#022)) && ! { $sticky_passes && ((8#$mode & 8#1000)); }; then
            echo "users other than root may write to $dir (mode $mode)"
        fi
    fi
}
# unsafe_parents DIR [true]: why a user other than root could change a folder above DIR; with
# true, the missing ones are made, from / down, each once the one above it has passed.
unsafe_parents() {
    local make=${2:-false} dir="" part parts why
    IFS=/ read -ra parts <<<"${1#/}"
    [ ${#parts[@]} -eq 0 ] || unset 'parts[-1]'
    why=$(unsafe_folder / true)
    for part in "${parts[@]}"; do
        [ -z "$why" ] || break
        dir+=/$part
        if $make && [ ! -e "$dir" ] && [ ! -L "$dir" ]; then mkdir "$dir"; fi
        why=$(unsafe_folder "$dir" true)
    done
    echo "$why"
}
# unsafe_inside ROOT: why a folder in ROOT that the script writes or mounts into could lead out of
# it or could have been changed by a user other than root.
unsafe_inside() {
    local sub why
    for sub in etc etc/apt etc/apt/sources.list.d usr usr/sbin proc dev work "work/$name"; do
        case $sub in work*) [ -e "$1/$sub" ] || [ -L "$1/$sub" ] || continue ;; esac
        why=$(unsafe_folder "$1/$sub")
        [ -z "$why" ] || { echo "$why"; return; }
    done
}
# made_here FILE: FILE is a marker that this script wrote, a file that root owns.
made_here() {
    [ -f "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %u -- "$1")" = 0 ]
}
# adopt_old_root: moves the root that an earlier version made in the old place to $root if it
# passes the same checks as a root here, and says so; else leaves it alone and says why.
adopt_old_root() {
    local why="" lock=$old_root.lock
    [ -e "$old_root" ] || [ -L "$old_root" ] || return 0
    why=$(unsafe_folder "$old_root")
    [ -n "$why" ] || why=$(unsafe_parents "$old_root")
    [ -n "$why" ] || made_here "$old_root/.xqtm-debian-root" || why="$me did not finish it"
    [ -n "$why" ] || [ "$(sed -n 's/^release=//p' "$old_root/.xqtm-debian-root")" = "$release" ] ||
        why="it is not Debian $release"
    [ -n "$why" ] || why=$(unsafe_inside "$old_root")
    [ -n "$why" ] || [ -z "$(mounts_under "$old_root")" ] || why="something is mounted in it"
    if [ -n "$why" ]; then
        echo "$me: leaving $old_root alone ($why); making a new root in $root" >&2
        return 0
    fi
    # An earlier version's run holds this lock while it uses the root.
    if made_here "$lock"; then
        exec 8<"$lock"
        flock -n 8 || die "another run is using $old_root (it holds $lock)"
    fi
    echo "$me: moving the Debian $release root from $old_root to $root" >&2
    mv -T -- "$old_root" "$root"
    if made_here "$lock"; then
        rm -f -- "$lock"
        exec 8<&-
    fi
}
# root_state: what the root is: "made" (complete), "half" (a run stopped while making it) or
# "empty"; stops when the root may not be used, or with --new deleted.
root_state() {
    local why
    why=$(unsafe_folder "$root")
    [ -z "$why" ] || die "not using $root: $why"
    if made_here "$making"; then
        echo half
    elif made_here "$marker"; then
        echo made
    elif [ -z "$(ls -A "$root")" ]; then
        echo empty
    elif $new; then
        die "not deleting $root: it is not a root that $me made"
    else
        die "$root exists but was not made by $me; remove it or choose another --root"
    fi
}

# The folder that holds the root is locked while the root is looked at, moved or made; then the
# root itself is, for the whole run. No one but root can change either once they pass the checks.
parent=$(dirname "$root")
why=$(unsafe_parents "$root" true)
[ -z "$why" ] || die "not using $root: $why"
exec 9<"$parent"
flock -w 60 9 || die "another run is making a root in $parent"
if $default_root && [ ! -e "$root" ] && [ ! -L "$root" ]; then
    adopt_old_root
fi
[ -e "$root" ] || [ -L "$root" ] || mkdir "$root"
root_state >/dev/null
exec 9<"$root"
flock -n 9 || die "another run is using $root"

# The commands get this script's standard input, or none when it has none.
if [ -e /proc/self/fd/0 ]; then exec 3<&0; else exec 3</dev/null; fi
mounted=()
child=""
status=1
cleanup() {
    local target left
    trap - EXIT INT TERM
    if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
        # unshare waits out TERM and INT; once it is gone, its PID namespace goes with it.
        echo "$me: stopping $phase" >&2
        kill -KILL "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        target=${mounted[i]}
        mountpoint -q "$target" || continue
        umount "$target" 2>/dev/null || umount --lazy "$target" || echo "$me: could not unmount $target" >&2
    done
    # What a stopped debootstrap left mounted in the root; in this namespace only.
    for target in $(mounts_under "$root"); do
        umount "$target" 2>/dev/null || umount --lazy "$target" 2>/dev/null || true
    done
    left=$(mounts_under "$root")
    [ -z "$left" ] || echo "$me: still mounted (they end with this script's mount namespace):"$'\n'"$left" >&2
    [ -z "$phase" ] || echo "== $me: $phase failed after $((SECONDS - phase_began))s" >&2
    if [ ${#timings[@]} -gt 0 ]; then
        echo "== $me: times on $release:" >&2
        printf '   %s\n' "${timings[@]}" >&2
    fi
    exit "$status"
}
trap 'status=$?; cleanup' EXIT
trap 'status=130; cleanup' INT
trap 'status=143; cleanup' TERM

mount_root() {
    local left
    left=$(mounts_under "$root")
    [ -z "$left" ] || die "something is already mounted in $root; unmount it first:"$'\n'"$left"
    # The root on itself first: pivot_root takes only a mount point.
    mount --bind "$root" "$root" && mounted+=("$root")
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    # The host's /dev alone, without what is mounted beneath it; ptys come from the host's devpts,
    # which the root's /dev/ptmx finds beside it.
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
    mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" && mounted+=("$root/dev/shm")
}

# killable COMMAND...: runs the command in a PID namespace of its own (unshare's options may come
# first), in the background, so that a signal to this script is handled at once and stopping the
# command (cleanup) ends everything it started.
killable() {
    local result=0
    unshare --pid --fork --kill-child "$@" <&3 3<&- &
    child=$!
    wait "$child" || result=$?
    child=""
    return "$result"
}
# in_root DIR COMMAND...: runs the command in DIR of the root with a clean environment. The root
# becomes its mount namespace's own root (pivot_root), not just a chroot: `nsenter -m`, which the
# tests use, goes to the namespace's root, and from a chroot that would be the host's.
in_root() {
    local dir=$1
    shift
    # shellcheck disable=SC2016 # expanded by the inner shell
    killable --mount-proc="$root/proc" /bin/sh -c '
        cd "$1" && pivot_root . . && umount -l . && cd "$2" || exit 125
        shift 2
        exec /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
        in-root "$root" "$dir" "$@"
}

write_sources() {
    local suites=$release security=""
    case $release in
    sid | unstable | experimental) ;;
    *)
        suites+=" $release-updates"
        [[ $mirror != */debian ]] || security=${mirror%/debian}/debian-security
        ;;
    esac
    rm -f "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d/debian.sources"
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\n' "$mirror" "$suites"
        [ -z "$security" ] ||
            printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" "$release"
    } >"$root/etc/apt/sources.list.d/debian.sources"
}

# Nothing is written or mounted in the root, nor run in it, before this.
check_inside() {
    local why
    why=$(unsafe_inside "$root")
    [ -z "$why" ] || die "not using $root: $why"
}

# Again, now that this run holds the root's lock.
state=$(root_state) || exit 1
if [ "$state" = half ] || { $new && [ "$state" = made ]; }; then
    $new || echo "$me: $root is a half-made root from an interrupted run; making it anew" >&2
    empty_root
    state=empty
fi
if [ "$state" = made ]; then
    made=$(sed -n 's/^release=//p' "$marker")
    [ "$made" = "$release" ] || die "$root holds Debian $made, not $release; choose another --root"
    check_inside
    echo "$me: reusing the Debian $release root in $root" >&2
else
    begin "debootstrap $release"
    touch "$making"
    killable debootstrap --components=main "$release" "$root" "$mirror"
    check_inside
    write_sources
    # Packages installed here must not start services.
    rm -f "$root/usr/sbin/policy-rc.d"
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    printf 'release=%s\nmirror=%s\nmade=%s\n' "$release" "$mirror" "$(date -u +%FT%TZ)" >"$marker"
    rm -f "$making"
    end
fi
rm -f "$root/etc/resolv.conf"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

mount_root

# What it takes to clone the project and run its set-up, which installs the rest (scripts/deps.sh),
# as on a new machine: no locale is generated here beyond the C.UTF-8 that libc brings.
begin "packages"
wanted=(git ca-certificates)
installed=$(in_root / dpkg-query -W -f='${Status}\n' "${wanted[@]}" 2>/dev/null | grep -c "install ok installed" || true)
if [ "$installed" -eq ${#wanted[@]} ]; then
    echo "$me: ${wanted[*]} already installed" >&2
else
    in_root / env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    in_root / env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
fi
end

begin "clone"
if $fresh_clone; then
    head=$(git -c safe.directory='*' -C "$repo" rev-parse HEAD)
    branch=$(git -c safe.directory='*' -C "$repo" symbolic-ref -q --short HEAD || true)
    remove_tree "$clone_parent"
    mkdir -p "$clone_parent"
    git -c safe.directory='*' clone -q --no-hardlinks --no-checkout "$repo" "$root$clone"
    if [ -n "$branch" ]; then
        git -C "$root$clone" checkout -q -B "$branch" "$head"
    else
        git -C "$root$clone" checkout -q --detach "$head"
    fi
    if [ -d "$repo/../shared" ]; then
        cp -a "$repo/../shared" "$clone_parent/shared"
    fi
else
    [ -d "$root$clone/.git" ] || die "--no-clone: no clone in $root$clone from an earlier run"
fi
echo "$me: $clone in the root is $(git -C "$root$clone" log -1 --format='%h %s')" >&2
end

shown=${command[*]}
shown=${shown//$'\n'/ }
[ ${#shown} -le 100 ] || shown="${shown:0:97}..."
begin "command"
echo "$me: running $shown in $clone" >&2
status=0
in_root "$clone" "${command[@]}" || status=$?
end
echo "$me: $shown exited with $status" >&2
exit "$status"
