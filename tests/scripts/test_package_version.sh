#!/usr/bin/env bash
# scripts/package.sh in a small repository of its own, with stand-ins for the Debian tools that
# build and check the package: the package's version is the one of HEAD's debian/changelog, which
# the tree it builds has, whatever the working tree's or the index's changelog says; standard
# output is the paths of that version's .dsc and .debs, one a line, and the build's own output
# goes to standard error.
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

# The stand-ins note what they were given in $tmp/trace. dpkg-buildpackage puts what a full build
# makes beside the tree it builds, named by that tree's changelog, and talks on standard output
# as the real one does.
bin=$tmp/bin
mkdir "$bin"
cat >"$bin/dpkg-buildpackage" <<'EOF'
#!/bin/sh
set -e
v=$(dpkg-parsechangelog -SVersion)
a=$(dpkg-architecture -qDEB_HOST_ARCH)
echo "dpkg-buildpackage: info: source version $v"
echo "dpkg-buildpackage $v $*" >>"$TRACE"
for f in xqtm_${v}.dsc xqtm_${v}.tar.xz xqtm_${v}_$a.deb xqtm-help_${v}_all.deb xqtm-dbgsym_${v}_$a.deb \
    xqtm_${v}_$a.buildinfo xqtm_${v}_$a.changes; do
    : >"../$f"
done
EOF
cat >"$bin/checker" <<'EOF'
#!/bin/sh
echo "$(basename "$0") $*" >>"$TRACE"
echo "$(basename "$0"): fine"
EOF
# dpkg-deb -x PACKAGE DIR unpacks nothing but makes DIR.
cat >"$bin/dpkg-deb" <<'EOF'
#!/bin/sh
echo "dpkg-deb $*" >>"$TRACE"
mkdir -p "$3"
EOF
chmod +x "$bin"/*
for tool in lintian appstreamcli desktop-file-validate; do ln -s checker "$bin/$tool"; done
export PATH="$bin:$PATH" TRACE="$tmp/trace"

changelog() {
    printf 'xqtm (%s) unstable; urgency=medium\n\n  * A release.\n\n' "$1"
    printf ' -- A Developer <dev@example.org>  Mon, 01 Jan 2024 00:00:00 +0000\n'
}
# A repository whose HEAD names 0.1; the cases change it from there.
fresh() {
    rm -rf "$tmp/repo" "$tmp/trace"
    mkdir -p "$tmp/repo/scripts" "$tmp/repo/debian"
    cp "$script" "$tmp/repo/scripts/package.sh"
    # What building needs is there already.
    cat >"$tmp/repo/scripts/deps.sh" <<'EOF'
#!/bin/sh
echo "deps.sh $*" >>"$TRACE"
EOF
    chmod +x "$tmp/repo/scripts/deps.sh"
    changelog 0.1 >"$tmp/repo/debian/changelog"
    git -C "$tmp/repo" init -q
    git -C "$tmp/repo" add -A
    git -C "$tmp/repo" -c user.name=dev -c user.email=dev@example.org commit -q -m 0.1
}
committed() { :; }
bumped() { changelog 0.2 >"$tmp/repo/debian/changelog"; }
staged() { bumped && git -C "$tmp/repo" add debian/changelog; }
released() {
    staged
    git -C "$tmp/repo" -c user.name=dev -c user.email=dev@example.org commit -q -m 0.2
}

# case | the version built | a line it says on standard error
while IFS='|' read -r name version says; do
    fresh
    "$name"
    out=$tmp/repo/build-package
    deb=$out/xqtm_${version}_$arch.deb
    status=0
    (cd "$tmp" && repo/scripts/package.sh) >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" = 0 ] || fail "$name: exit status $status: $(cat "$tmp/err")"
    printed=$(printf '%s\n' "$out/xqtm_$version.dsc" "$deb" "$out/xqtm-help_${version}_all.deb")
    [ "$(cat "$tmp/out")" = "$printed" ] || fail "$name: printed '$(cat "$tmp/out")', not $printed"
    while read -r f; do [ -f "$f" ] || fail "$name: no $f"; done <<<"$printed"
    [ "$(grep -c '^dpkg-buildpackage ' "$tmp/trace")" = 1 ] || fail "$name: not one build: $(cat "$tmp/trace")"
    grep -qx "dpkg-buildpackage $version .*-F" "$tmp/trace" ||
        fail "$name: not a full build (source and binaries) of $version: $(cat "$tmp/trace")"
    grep -qx "lintian .* $out/xqtm_${version}_$arch.changes" "$tmp/trace" ||
        fail "$name: lintian did not check the .changes: $(cat "$tmp/trace")"
    grep -q "^dpkg-deb -x $deb " "$tmp/trace" || fail "$name: did not unpack $deb: $(cat "$tmp/trace")"
    grep -qx 'dpkg-buildpackage: info: source version .*' "$tmp/err" ||
        fail "$name: the build's output is not on standard error: $(cat "$tmp/err")"
    if [ -n "$says" ]; then
        grep -qxF "$says" "$tmp/err" || fail "$name: did not say '$says': $(cat "$tmp/err")"
    fi
done <<'CASES'
committed|0.1|
bumped|0.1|package.sh: the tree has uncommitted changes; the package is built from HEAD without them
staged|0.1|package.sh: the tree has uncommitted changes; the package is built from HEAD without them
released|0.2|
CASES
echo PASS
