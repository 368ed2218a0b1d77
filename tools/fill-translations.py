#!/usr/bin/python3
"""Fills the interface translations from resources/translations/incoming/*.tsv.

Each line of a .tsv file is one text, tab-separated: context, source text, disambiguation
comment (empty if none), then the Dutch, Spanish and German translation. A line break inside a
text is written as \\n, a tab as \\t and a backslash as \\\\. Lines that are empty or start with
"#" are skipped.

Every message of resources/translations/{nl_NL,es_ES,de_DE}.ts with the same context, source
and comment gets its translation and is marked finished. Lines that match no message are
listed (their text is not in the sources yet: run tools/update-translations.sh first).
The files are written back in Qt's own layout (lconvert), so a run changes only what it fills.

    tools/fill-translations.py [tsv files...]
"""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSLATIONS = os.path.join(HERE, "..", "resources", "translations")
LOCALES = ("nl_NL", "es_ES", "de_DE")
LCONVERT = "/usr/lib/qt6/bin/lconvert"


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def read_tsv(paths):
    """{(context, source, comment): {locale: text}}, and problems found."""
    entries = {}
    problems = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\r\n")
                if not line.strip() or line.startswith("#"):
                    continue
                fields = line.split("\t")
                if len(fields) != 6:
                    problems.append(f"{path}:{number}: {len(fields)} fields instead of 6")
                    continue
                context, source, comment = (unescape(x) for x in fields[:3])
                texts = {loc: unescape(x) for loc, x in zip(LOCALES, fields[3:])}
                entries[(context, source, comment)] = texts
    return entries, problems


def fill(ts_path, locale, entries, used):
    tree = ET.parse(ts_path)
    filled = 0
    for context in tree.getroot().iter("context"):
        name = context.findtext("name", default="")
        for message in context.iter("message"):
            source = message.findtext("source", default="")
            comment = message.findtext("comment", default="")
            key = (name, source, comment)
            if key not in entries or not entries[key][locale]:
                continue
            used.add(key)
            translation = message.find("translation")
            if translation is None:
                translation = ET.SubElement(message, "translation")
            text = entries[key][locale]
            if message.get("numerus") == "yes":
                forms = translation.findall("numerusform") or [ET.SubElement(translation,
                                                                             "numerusform")]
                for form in forms:
                    form.text = text
            else:
                translation.text = text
            translation.attrib.pop("type", None)
            filled += 1
    tree.write(ts_path, encoding="utf-8", xml_declaration=True)
    if os.path.exists(LCONVERT):
        subprocess.run([LCONVERT, "-locations", "none", "-i", ts_path, "-o", ts_path],
                       check=True)
    return filled


def main(argv):
    paths = argv[1:] or sorted(glob.glob(os.path.join(TRANSLATIONS, "incoming", "*.tsv")))
    entries, problems = read_tsv(paths)
    used = set()
    for locale in LOCALES:
        ts_path = os.path.join(TRANSLATIONS, locale + ".ts")
        if not os.path.exists(ts_path):
            problems.append(f"{ts_path} is missing")
            continue
        print(f"{locale}: {fill(ts_path, locale, entries, used)} messages filled")
    for key in sorted(set(entries) - used):
        problems.append("no message for %s / %r%s" % (key[0], key[1],
                                                       f" ({key[2]})" if key[2] else ""))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
