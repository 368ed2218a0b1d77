#!/usr/bin/python3
"""Writes resources/resources/Korvane_LM_font.ttf, the face of the header's status display.

It is DejaVu Sans Condensed of Debian's fonts-dejavu-extra, renamed to the family
"Korvane LM type" as its licence asks of a changed copy (no "Bitstream" or "Vera" in the name);
the licence text goes beside it. Glyphs and metrics are unchanged.

    apt-get install python3-fonttools fonts-dejavu-extra
    tools/make-lm-font.py
"""
import os
import sys

from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"
COPYRIGHT = "/usr/share/doc/fonts-dejavu-extra/copyright"
HERE = os.path.dirname(os.path.abspath(__file__))
TARGET_DIR = os.path.join(HERE, "..", "resources", "resources")
FAMILY = "Korvane LM type"
STYLE = "Regular"


def main():
    font = TTFont(SOURCE)
    # A fixed stamp instead of the time of the run: a re-run writes the same file.
    font["head"].modified = font["head"].created
    names = font["name"]
    full = f"{FAMILY} {STYLE}"
    postscript = "KorvaneLMtype-" + STYLE
    replacements = {
        1: FAMILY,
        2: STYLE,
        3: f"Korvane: {full}",
        4: full,
        6: postscript,
        16: FAMILY,
        17: STYLE,
    }
    for record in list(names.names):
        if record.nameID in replacements:
            record.string = replacements[record.nameID]
        elif record.nameID in (0, 13, 14):
            continue  # copyright and licence stay as they are
        elif record.nameID not in (5,):
            names.removeNames(nameID=record.nameID)
    font.save(os.path.join(TARGET_DIR, "Korvane_LM_font.ttf"), reorderTables=True)

    with open(COPYRIGHT, encoding="utf-8") as source:
        text = source.read()
    with open(os.path.join(TARGET_DIR, "Korvane_LM_font.LICENSE.txt"), "w",
              encoding="utf-8") as out:
        out.write("Korvane_LM_font.ttf (family \"Korvane LM type\") is DejaVu Sans Condensed\n"
                  "from Debian's fonts-dejavu-extra, renamed by tools/make-lm-font.py.\n"
                  "Its licence, as Debian ships it:\n\n")
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
