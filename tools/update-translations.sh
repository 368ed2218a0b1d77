#!/usr/bin/env bash
# Brings resources/translations/<locale>.ts up to date with the texts of the sources and forms
# (lupdate, without source locations so merges stay small), then fills in the translations
# waiting in resources/translations/incoming/*.tsv.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
for locale in nl_NL es_ES de_DE; do
    "$lupdate" -silent -I . -locations none -no-obsolete -target-language "$locale" \
        devicelink library devicepanels views reports shell forms \
        -ts "resources/translations/$locale.ts"
done
/usr/bin/python3 tools/fill-translations.py
