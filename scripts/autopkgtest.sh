#!/usr/bin/env bash
# Runs the package's installed-program tests (debian/tests) with autopkgtest, Debian's own runner,
# against the built packages, in a throwaway root of the Debian release this machine runs: a
# minimal root (apt and what it needs) that mmdebstrap makes from this machine's own package
# sources (its mirror, with updates and security), unpacked and run by autopkgtest-virt-unshare,
# and deleted afterwards. Nothing is installed on this machine. autopkgtest installs the packages
# and each test's dependencies into that root without their Recommends.
#   scripts/autopkgtest.sh SOURCE.dsc PACKAGE.deb...
# The logs and each test's output go to build-autopkgtest/ beside this script's folder
# (XQ_AUTOPKGTEST_OUTPUT overrides it), made anew each run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
me=autopkgtest.sh
[ $# -ge 2 ] || { echo "usage: $me SOURCE.dsc PACKAGE.deb..." >&2; exit 2; }
for tool in autopkgtest autopkgtest-virt-unshare mmdebstrap; do
    command -v "$tool" >/dev/null || { echo "$me: $tool is missing (scripts/deps.sh --test installs it)" >&2; exit 1; }
done
output=${XQ_AUTOPKGTEST_OUTPUT:-$here/build-autopkgtest}
release=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
[ -n "$release" ] || { echo "$me: /etc/os-release names no Debian release" >&2; exit 1; }
arch=$(dpkg --print-architecture)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The package sources of this machine, as apt reads them (one-line or deb822 files alike).
# shellcheck disable=SC2016 # apt fills in the fields
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    LC_ALL=C sort -u | sed 's/^/deb /' >"$tmp/sources.list"
[ -s "$tmp/sources.list" ] || { echo "$me: apt has no package sources (run apt-get update)" >&2; exit 1; }
echo "$me: a minimal Debian $release root from:" >&2
sed 's/^/    /' "$tmp/sources.list" >&2
tarball=$tmp/$release-$arch.tar
mmdebstrap --quiet --variant=apt --architecture="$arch" "$release" "$tarball" - <"$tmp/sources.list"

# autopkgtest-virt-unshare runs its root in a user namespace of the caller's subordinate ids
# (/etc/subuid), which root has none of and does not need: for root, the unshare that it finds
# first on PATH leaves the user namespace out and runs the rest as asked.
if [ "$(id -u)" = 0 ]; then
    mkdir "$tmp/bin"
    cat >"$tmp/bin/unshare" <<'WRAPPER'
#!/usr/bin/env bash
# Its own options come first; the command after them is left as it is.
options=()
while [ $# -gt 0 ]; do
    case $1 in
    --map-auto | --map-root-user | --user) ;;
    -*) options+=("$1"); [ "$1" != -- ] || { shift; break; } ;;
    *) break ;;
    esac
    shift
done
exec /usr/bin/unshare "${options[@]}" "$@"
WRAPPER
    chmod 755 "$tmp/bin/unshare"
    export PATH="$tmp/bin:$PATH"
fi

rm -rf "$output"
status=0
# The root has no package lists (mmdebstrap removes them): --apt-upgrade fetches them first.
autopkgtest --apt-upgrade --output-dir="$output" --summary="$tmp/summary" "$@" -- \
    unshare --release "$release" --arch "$arch" --tarball "$tarball" >&2 || status=$?
echo "$me: summary (autopkgtest exited with $status):" >&2
sed 's/^/    /' "$tmp/summary" >&2 || true
[ ! -d "$output" ] || cp "$tmp/summary" "$output/summary" 2>/dev/null || true
exit "$status"
