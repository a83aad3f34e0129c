#!/usr/bin/env bash
# The catalog check: the repository's catalog translates every text of the sources, and in a copy
# of the sources a text added without its translation - in a window or in the code without Qt -
# fails the check by name until the catalog's update brings it in and it is translated.
set -euo pipefail
checker=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
catalog_sh="$repo/translations/catalog.sh"

"$catalog_sh" --check "$checker"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for folder in app chm engine message platform settings translations ui; do
    cp -r "$repo/$folder" "$tree/"
done
cat >>"$tree/ui/main/TXQLayout.cpp" <<'CPP'

QString TXQ::addedCaption() const
{
    return tr("新しいボタン(&N)");
}
CPP
cat >>"$tree/engine/Countdown.h" <<'CPP'

inline constexpr const char *AddedText = SourceText("Countdown", "新しいお知らせ");
CPP
before=$(sha256sum "$tree/translations/xqtm_en.ts")

expect_failure() {
    local output
    if output=$("$catalog_sh" --check "$checker" --root "$tree" 2>&1); then
        echo "the check passed $1:"; echo "$output"; exit 1
    fi
    for text in "TXQ: 新しいボタン(&N)" "Countdown: 新しいお知らせ"; do
        grep -q -F "no finished translation: $text" <<<"$output" || {
            echo "the check $1 does not name \"$text\":"; echo "$output"; exit 1; }
    done
    [ "$(grep -c 'no finished translation' <<<"$output")" -eq 2 ] || {
        echo "the check $1 names other texts too:"; echo "$output"; exit 1; }
}

expect_failure "with two texts added"
[ "$(sha256sum "$tree/translations/xqtm_en.ts")" = "$before" ] || {
    echo "the check changed the catalog"; exit 1; }

# The update brings the texts in, unfinished: still failing.
"$catalog_sh" --root "$tree"
expect_failure "after the update"

# Translated, the check passes.
sed -i -e 's|<translation type="unfinished"></translation>|<translation>Added</translation>|' \
    "$tree/translations/xqtm_en.ts"
"$catalog_sh" --check "$checker" --root "$tree"
echo "catalog check: complete here, and fails by name on untranslated texts"
