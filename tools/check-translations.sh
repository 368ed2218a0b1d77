#!/usr/bin/env bash
# Fails when the interface translations are behind the sources: lupdate, run on copies of
# resources/translations/<locale>.ts, finds a text that is new or vanished, or a committed
# translation is unfinished or empty. The fix is tools/update-translations.sh with the
# translations of the new texts in resources/translations/incoming/.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for locale in nl_NL es_ES de_DE; do
    committed=resources/translations/$locale.ts
    cp "$committed" "$work/$locale.ts"
    "$lupdate" -silent -I . -locations none -no-obsolete -target-language "$locale" \
        devicelink library devicepanels views reports shell forms -ts "$work/$locale.ts"
    /usr/bin/python3 - "$committed" "$work/$locale.ts" "$locale" <<'PY' || status=1
import sys
import xml.etree.ElementTree as ET

def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            key = (name, message.findtext("source"), message.findtext("comment") or "")
            found[key] = message.find("translation")
    return found

committed, current, locale = messages(sys.argv[1]), messages(sys.argv[2]), sys.argv[3]
problems = []
for key in sorted(set(current) - set(committed)):
    problems.append("new text: %s: %r" % (key[0], key[1]))
for key in sorted(set(committed) - set(current)):
    problems.append("vanished text: %s: %r" % (key[0], key[1]))
for key, translation in sorted(committed.items()):
    if translation is None:
        continue
    unfinished = translation.get("type") in ("unfinished", "vanished", "obsolete")
    numerus = translation.findall("numerusform")
    empty = not (translation.text or "").strip() and not any((n.text or "").strip() for n in numerus)
    if unfinished or empty:
        problems.append("untranslated: %s: %r" % (key[0], key[1]))
for line in problems:
    print("%s: %s" % (locale, line))
sys.exit(1 if problems else 0)
PY
done
exit $status
