#!/usr/bin/env bash
# The English catalog of the program's texts, translations/xqtm_en.ts (source language Japanese).
#
#   translations/catalog.sh [--root DIR]
#       updates the catalog from the sources: a new text comes in unfinished, a text that is no
#       longer in the sources goes. Then translate the unfinished entries (Qt Linguist, or edit the
#       file) and remove their type="unfinished".
#   translations/catalog.sh --check CHECKER [--root DIR]
#       leaves the catalog as it is and fails, naming each one, when a text of the sources has no
#       finished English translation in it. CHECKER is the built xqtm-catalogcheck; DIR is the tree
#       to read (this repository unless given).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
checker=""
while [ $# -gt 0 ]; do
    case $1 in
    --check) checker=$2; shift 2 ;;
    --root) root=$(cd "$2" && pwd); shift 2 ;;
    *) echo "usage: $0 [--check CHECKER] [--root DIR]" >&2; exit 2 ;;
    esac
done

lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || lupdate=$(command -v lupdate) || {
    echo "lupdate not found: install qt6-l10n-tools (scripts/deps.sh)" >&2; exit 2; }

# The code without Qt marks its texts with SourceText(context, text).
update() {
    (cd "$root" && "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h \
        -source-language ja_JP -target-language en_US \
        -tr-function-alias QT_TRANSLATE_NOOP+=SourceText \
        -I . app chm engine message platform settings ui -ts "$1")
}

catalog="$root/translations/xqtm_en.ts"
if [ -z "$checker" ]; then
    update "$catalog"
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$catalog" "$scratch/xqtm_en.ts"
update "$scratch/xqtm_en.ts"
"$checker" "$scratch/xqtm_en.ts" || {
    echo "Translate these texts in translations/xqtm_en.ts: translations/catalog.sh adds them." >&2
    exit 1
}
