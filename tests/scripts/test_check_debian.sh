#!/usr/bin/env bash
# scripts/check-debian.sh with stand-ins for debootstrap, unshare, mount, umount, pivot_root,
# chroot and apt-get that note what they are asked in a trace (in_root's commands among them), in a
# repository of its own, with XQ_CHECK_DEBIAN_VAR standing for /var:
# - a root that nobody planted (or one whose folder nobody owns, or that others may write to, or
#   whose etc, proc, dev or clone folder is a link, to a folder only root may read) is refused with
#   one line before anything runs: nothing is debootstrapped, mounted or run, nothing changes;
# - a root that an earlier version left in var/tmp moves to var/cache/xqtm-debian once if it
#   passes the same checks, without debootstrap; a planted one there is left alone, with a line
#   saying so, and a new root is made;
# - --new makes a root that the script made anew, and refuses a folder it did not make, the
#   repository's parent, /home, /tmp and /, deleting nothing.
# Runs as root, in a mount namespace of its own where /home, /tmp, /var/tmp and /var/cache are
# empty file systems of its own, so that nothing of the machine's can be touched.
set -euo pipefail
script=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: check-debian.sh runs as root only"
    exit 77
fi
if [ -z "${XQ_TEST_CHECK_DEBIAN_INSIDE:-}" ]; then
    unshare --mount --propagation private true 2>/dev/null ||
        { echo "SKIP: no mount namespace of our own (unshare --mount)"; exit 77; }
    XQ_TEST_CHECK_DEBIAN_INSIDE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi
# The script is read before its folder may be covered.
script_text=$(cat "$script")
mount -t tmpfs -o mode=1777 test-tmp /tmp
mount -t tmpfs -o mode=755 test-home /home
mount -t tmpfs -o mode=1777 test-var-tmp /var/tmp
mount -t tmpfs -o mode=755 test-var-cache /var/cache
umask 022
fail() { echo "FAIL: $*" >&2; exit 1; }
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }

work=/tmp/check-debian
mkdir -m 755 "$work"
cd "$work"
export HOME=$work/home TRACE=$work/trace
mkdir "$HOME"

# The repository that the script belongs to, with a commit to clone; its parent holds a marker as
# a root made by the script has, so that only its holding the repository keeps --new from it.
repo=$work/src/repo
mkdir -p "$repo/scripts"
printf '%s\n' "$script_text" >"$repo/scripts/check-debian.sh"
chmod 755 "$repo/scripts/check-debian.sh"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=dev -c user.email=dev@example.org commit -q -m one
printf 'release=trixie\n' >"$work/src/.xqtm-debian-root"
for dir in /home /tmp; do
    printf 'release=trixie\n' >"$dir/.xqtm-debian-root"
    echo canary >"$dir/canary"
done

bin=$work/bin
mkdir "$bin"
cat >"$bin/stand-in" <<'EOF'
#!/bin/bash
name=${0##*/}
case $name in
unshare)
    if [ "$1" = --mount ]; then
        # The script's own mount namespace: the test has one.
        while [ "$1" != -- ]; do shift; done
        shift
        exec "$@"
    fi
    # killable: unshare --pid --fork --kill-child [--mount-proc=PROC] COMMAND...; in_root's
    # COMMAND is /bin/sh -c SCRIPT in-root ROOT DIR COMMAND...
    while [[ $1 == --* ]]; do shift; done
    if [ "$1" = /bin/sh ]; then
        echo "run in $5 at $6: ${*:7}" >>"$TRACE"
        exit 0
    fi
    exec "$@"
    ;;
debootstrap)
    echo "debootstrap $*" >>"$TRACE"
    root=$3
    mkdir -p "$root/etc/apt/sources.list.d" "$root/usr/sbin" "$root/proc" "$root/dev"
    ;;
*) echo "$name $*" >>"$TRACE" ;;
esac
EOF
chmod 755 "$bin/stand-in"
for name in unshare debootstrap mount umount pivot_root chroot apt-get; do
    ln -s stand-in "$bin/$name"
done
export PATH="$bin:$PATH"

# Each case starts from this: var/cache and var/tmp as Debian has them, a folder where anyone may
# write (pub), and one that only root may read, with a file in it (secret).
f=$work/f
var=$f/var
new=$var/cache/xqtm-debian/trixie
old=$var/tmp/xqtm-debian-trixie
secret=$f/secret
fresh() {
    rm -rf "$f" "$TRACE"
    mkdir -m 755 "$f" "$f/var" "$var/cache"
    mkdir -m 1777 "$var/tmp" "$f/pub"
    mkdir -m 700 "$secret"
    echo "root's own" >"$secret/resolv.conf"
}
# made_root DIR: a root as the script leaves it, made by root.
made_root() {
    mkdir -p "$1/etc/apt/sources.list.d" "$1/usr/sbin" "$1/proc" "$1/dev"
    printf 'release=trixie\n' >"$1/.xqtm-debian-root"
}
# planted_root DIR: a root as nobody makes one, its etc a link to the secret folder.
planted_root() {
    # shellcheck disable=SC2016 # expanded by sh
    as_nobody sh -c 'mkdir -p "$1/usr/sbin" "$1/proc" "$1/dev" &&
        printf "release=trixie\n" >"$1/.xqtm-debian-root" && ln -s "$2" "$1/etc"' sh "$1" "$secret"
}
# linked DIR SUB: a root made by root whose SUB is a link to the secret folder.
linked() {
    made_root "$1"
    rm -rf "${1:?}/$2"
    mkdir -p "$(dirname "$1/$2")"
    ln -s "$secret" "$1/$2"
}
# state [PATH...]: every entry of the fixtures (or of PATH...), with its owner, mode, size, time
# and link, then each file's digest.
state() {
    [ $# -gt 0 ] || set -- "$f" "$work/src" /home /tmp/canary /tmp/.xqtm-debian-root
    find "$@" -path "$repo/.git" -prune -o -printf '%y %u %m %s %T@ %p -> %l\n' | sort
    find "$@" -path "$repo/.git" -prune -o -type f -exec md5sum {} + | sort
}
run() {
    status=0
    XQ_CHECK_DEBIAN_VAR=$var "$repo/scripts/check-debian.sh" "$@" >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
}
said() { grep -qxF -- "$1" "$work/err" || fail "$name: did not say '$1': $(cat "$work/err")"; }

# Refused: case | its fixture | the script's arguments | the line it says
while IFS='|' read -r name setup args says; do
    fresh
    eval "$setup"
    state >"$work/before"
    eval "set -- $args"
    eval "says=\"$says\""
    run "$@"
    [ "$status" = 1 ] || fail "$name: exit status $status: $(cat "$work/err")"
    said "check-debian.sh: $says"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: said more than one line: $(cat "$work/err")"
    [ ! -s "$TRACE" ] || fail "$name: ran: $(cat "$TRACE")"
    state | diff "$work/before" - >&2 || fail "$name: changed the files above"
done <<'CASES'
planted|planted_root $f/pub/root|--root $f/pub/root|not using $f/pub/root: $f/pub/root belongs to nobody, not root
planted half-made|as_nobody mkdir $f/pub/root; as_nobody touch $f/pub/root/.xqtm-debian-making|--new --root $f/pub/root|not using $f/pub/root: $f/pub/root belongs to nobody, not root
folder of nobody's|as_nobody mkdir $f/pub/mine; made_root $f/pub/mine/root|--root $f/pub/mine/root|not using $f/pub/mine/root: $f/pub/mine belongs to nobody, not root
folder others write to|mkdir -m 775 $f/group; made_root $f/group/root|--root $f/group/root|not using $f/group/root: users other than root may write to $f/group (mode 775)
roots folder others write to|chmod 777 $var/cache|--release trixie|not using $new: users other than root may write to $var/cache (mode 777)
root others write to|made_root $f/root; chmod 1777 $f/root|--root $f/root|not using $f/root: users other than root may write to $f/root (mode 1777)
etc a link|linked $new etc||not using $new: $new/etc is a symbolic link
etc/apt a link|linked $new etc/apt||not using $new: $new/etc/apt is a symbolic link
proc a link|linked $new proc||not using $new: $new/proc is a symbolic link
dev a link|linked $new dev||not using $new: $new/dev is a symbolic link
clone folder a link|linked $new work||not using $new: $new/work is a symbolic link
clone a link|linked $new work/repo|--no-clone|not using $new: $new/work/repo is a symbolic link
not made by it|mkdir -p $f/data; echo mine >$f/data/file|--root $f/data|$f/data exists but was not made by check-debian.sh; remove it or choose another --root
--new not made by it|mkdir -p $f/data; echo mine >$f/data/file|--new --root $f/data|not deleting $f/data: it is not a root that check-debian.sh made
--new the repository's parent|:|--new --root $work/src|the Debian root must not hold the repository: $work/src
--new /home|:|--new --root /home|refusing to make a Debian root at /home
--new /tmp|:|--new --root /tmp|refusing to make a Debian root at /tmp
--new /|:|--new --root /|refusing to make a Debian root at /
CASES

# What a run that uses ROOT did: nothing but ROOT mounted, the clone of HEAD in it, the command run
# there.
used() {
    local root=$1
    [ "$status" = 0 ] || fail "$name: exit status $status: $(cat "$work/err")"
    grep -qxF "mount --bind $root $root" "$TRACE" || fail "$name: did not mount $root: $(cat "$TRACE")"
    grep -qxF "run in $root at /work/repo: ./check.sh" "$TRACE" || fail "$name: did not run in $root: $(cat "$TRACE")"
    [ "$(git -C "$root/work/repo" rev-parse HEAD)" = "$(git -C "$repo" rev-parse HEAD)" ] ||
        fail "$name: no clone of HEAD in $root"
    ! grep -v "$root" "$TRACE" >&2 || fail "$name: the lines above are not about $root"
}
debootstrapped() {
    grep -qx "debootstrap --components=main trixie $1 .*" "$TRACE" || fail "$name: did not debootstrap $1: $(cat "$TRACE")"
    [ "$(sed -n 's/^release=//p' "$1/.xqtm-debian-root")" = trixie ] || fail "$name: no marker in $1"
}

name="the old root"
fresh
made_root "$old"
echo "built" >"$old/work-of-hours"
: >"$old.lock"
run
used "$new"
said "check-debian.sh: moving the Debian trixie root from $old to $new"
said "check-debian.sh: reusing the Debian trixie root in $new"
! grep -q debootstrap "$TRACE" || fail "$name: ran debootstrap: $(cat "$TRACE")"
[ "$(cat "$new/work-of-hours")" = built ] || fail "$name: the root's files did not move along"
if [ -e "$old" ] || [ -e "$old.lock" ]; then fail "$name: left $old or its lock"; fi

# An old root that may not be used: its fixture | why it is left alone
while IFS='|' read -r name setup why; do
    fresh
    eval "$setup"
    state "$old" "$secret" >"$work/before"
    eval "why=\"$why\""
    run
    used "$new"
    debootstrapped "$new"
    said "check-debian.sh: leaving $old alone ($why); making a new root in $new"
    [ "$(cat "$secret/resolv.conf")" = "root's own" ] || fail "$name: wrote into $secret"
    state "$old" "$secret" | diff "$work/before" - >&2 || fail "$name: changed the files above"
done <<'CASES'
planted old root|planted_root $old|$old belongs to nobody, not root
old root with etc a link|linked $old etc|$old/etc is a symbolic link
unfinished old root|made_root $old; rm $old/.xqtm-debian-root|check-debian.sh did not finish it
old root of another release|made_root $old; echo release=sid >$old/.xqtm-debian-root|it is not Debian trixie
CASES

name="--new"
fresh
made_root "$new"
echo "old" >"$new/old-file"
run --new
used "$new"
debootstrapped "$new"
[ ! -e "$new/old-file" ] || fail "$name: kept what was in the root"

name="a half-made root"
fresh
made_root "$new"
rm "$new/.xqtm-debian-root"
touch "$new/.xqtm-debian-making" "$new/old-file"
run
used "$new"
debootstrapped "$new"
said "check-debian.sh: $new is a half-made root from an interrupted run; making it anew"
[ ! -e "$new/old-file" ] || fail "$name: kept what was in the root"
[ ! -e "$new/.xqtm-debian-making" ] || fail "$name: left the marker of a half-made root"
echo PASS
