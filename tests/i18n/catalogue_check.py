#!/usr/bin/env python3
"""Checks the game's translation catalogues against their template.

    catalogue_check.py TEMPLATE PO_DIR LANG...

For every language, PO_DIR/LANG.po must translate every message of TEMPLATE (each plural form
too), with no entry left fuzzy, carry the plural rule the language needs, and pass
`msgfmt --check` (format directives that match the English, a sound header). Every fault is
printed as "LANG: what: msgid"; the exit status is 1 when there is any.
"""
import re
import subprocess
import sys

# The plural rule of each language the game ships, as gettext's own tables give it.
PLURAL_FORMS = {
    "de": "nplurals=2; plural=(n != 1);",
    "es": "nplurals=2; plural=(n != 1);",
    "fr": "nplurals=2; plural=(n > 1);",
    "hi": "nplurals=2; plural=(n != 1);",
    "id": "nplurals=1; plural=0;",
    "pt_BR": "nplurals=2; plural=(n > 1);",
}

# {name} placeholders, for texts whose numbers and names are filled in by name.
BRACE = re.compile(r"\{[A-Za-z_][A-Za-z0-9_]*\}")


class Entry:
    def __init__(self):
        self.context = None
        self.msgid = None
        self.plural = None
        self.msgstr = {}  # form index -> text; 0 for an entry without plural forms
        self.flags = set()
        self.line = 0

    def key(self):
        return (self.context, self.msgid)


def unquote(text, where):
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise ValueError(f"{where}: not a quoted string: {text}")
    body, out, i = text[1:-1], [], 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            out.append(escapes.get(body[i + 1], "\\" + body[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse(path):
    """The live entries of a PO file, the header included (msgid "")."""
    entries, current, field = [], Entry(), None

    def finish():
        nonlocal current, field
        if current.msgid is not None:
            entries.append(current)
        current, field = Entry(), None

    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            where = f"{path}:{number}"
            if not line.strip():
                finish()
                continue
            if line.startswith("#~"):  # obsolete: gettext keeps it for reuse, the game never sees it
                finish()
                continue
            if line.startswith("#,"):
                if current.msgid is not None:
                    finish()
                current.flags.update(flag.strip() for flag in line[2:].split(","))
                continue
            if line.startswith("#"):
                if current.msgid is not None:
                    finish()
                continue
            keyword, _, rest = line.partition(" ")
            if line.startswith('"'):
                if field is None:
                    raise ValueError(f"{where}: a string continues nothing")
                kind, index = field
                text = unquote(line, where)
                if kind == "msgctxt":
                    current.context += text
                elif kind == "msgid":
                    current.msgid += text
                elif kind == "msgid_plural":
                    current.plural += text
                else:
                    current.msgstr[index] += text
                continue
            if keyword == "msgctxt":
                if current.msgid is not None:
                    finish()
                current.context, field = unquote(rest, where), ("msgctxt", None)
            elif keyword == "msgid":
                if current.msgid is not None:
                    finish()
                current.msgid, current.line, field = unquote(rest, where), number, ("msgid", None)
            elif keyword == "msgid_plural":
                current.plural, field = unquote(rest, where), ("msgid_plural", None)
            elif keyword == "msgstr":
                current.msgstr[0], field = unquote(rest, where), ("msgstr", 0)
            elif re.fullmatch(r"msgstr\[\d+\]", keyword):
                index = int(keyword[7:-1])
                current.msgstr[index], field = unquote(rest, where), ("msgstr", index)
            else:
                raise ValueError(f"{where}: unknown line: {line}")
    finish()
    return entries


def header_fields(entries):
    for e in entries:
        if e.msgid == "" and e.context is None:
            fields = {}
            for row in e.msgstr.get(0, "").split("\n"):
                name, sep, value = row.partition(":")
                if sep:
                    fields[name.strip()] = value.strip()
            return e, fields
    return None, {}


def shown(entry):
    text = entry.msgid if entry.context is None else f"{entry.context}|{entry.msgid}"
    return '"' + text.replace("\n", "\\n") + '"'


def check_language(template, po_dir, lang):
    path = f"{po_dir}/{lang}.po"
    faults = []
    try:
        entries = parse(path)
    except FileNotFoundError:
        return [f"{lang}: no catalogue {path}"]
    except (ValueError, UnicodeDecodeError) as e:
        return [f"{lang}: cannot be read: {e}"]

    run = subprocess.run(["msgfmt", "--check", "-o", "/dev/null", path], capture_output=True, text=True)
    if run.returncode != 0:
        faults.append(f"{lang}: msgfmt --check fails:\n{run.stderr.rstrip()}")

    header, fields = header_fields(entries)
    if header is None:
        faults.append(f"{lang}: no header")
    if "fuzzy" in (header.flags if header else set()):
        faults.append(f"{lang}: the header is fuzzy")
    if fields.get("Language") != lang:
        faults.append(f"{lang}: the header's Language is {fields.get('Language')!r}")
    if "charset=UTF-8" not in fields.get("Content-Type", ""):
        faults.append(f"{lang}: the header's Content-Type is not UTF-8")
    rule = fields.get("Plural-Forms", "")
    if lang in PLURAL_FORMS and rule.replace(" ", "") != PLURAL_FORMS[lang].replace(" ", ""):
        faults.append(f"{lang}: Plural-Forms is {rule!r}, not {PLURAL_FORMS[lang]!r}")
    match = re.search(r"nplurals\s*=\s*(\d+)", rule)
    nplurals = int(match.group(1)) if match else None
    if nplurals is None:
        faults.append(f"{lang}: the header has no nplurals")

    by_key = {e.key(): e for e in entries}
    for t in template:
        if t.msgid == "" and t.context is None:
            continue
        e = by_key.get(t.key())
        if e is None:
            faults.append(f"{lang}: missing: {shown(t)}")
            continue
        if "fuzzy" in e.flags:
            faults.append(f"{lang}: fuzzy: {shown(t)}")
        if t.plural is not None:
            if e.plural != t.plural:
                faults.append(f"{lang}: not translated with plural forms: {shown(t)}")
                continue
            wanted = range(nplurals or 0)
            if sorted(e.msgstr) != list(wanted):
                faults.append(f"{lang}: has forms {sorted(e.msgstr)} instead of {nplurals}: {shown(t)}")
            if any(not e.msgstr.get(i) for i in wanted):
                faults.append(f"{lang}: untranslated: {shown(t)}")
            english = [t.msgid, t.plural]
        else:
            if not e.msgstr.get(0):
                faults.append(f"{lang}: untranslated: {shown(t)}")
            english = [t.msgid]
        # msgfmt checks printf directives; {name} placeholders are the game's own, checked here.
        names = set().union(*(BRACE.findall(s) for s in english))
        for i, text in e.msgstr.items():
            found = set(BRACE.findall(text))
            # A plural form may leave the number out ("one roll"); none may bring its own.
            if text and (found - names if t.plural is not None else found ^ names):
                faults.append(f"{lang}: placeholders differ from the English in form {i}: {shown(t)}")
    return faults


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    template_path, po_dir, langs = argv[1], argv[2], argv[3:]
    template = parse(template_path)
    messages = sum(1 for t in template if not (t.msgid == "" and t.context is None))
    if messages == 0:
        print(f"catalogue_check: {template_path} has no messages", file=sys.stderr)
        return 1
    faults = []
    for lang in langs:
        faults += check_language(template, po_dir, lang)
    for fault in faults:
        print(fault)
    if faults:
        print(f"catalogue_check: {len(faults)} faults", file=sys.stderr)
        return 1
    print(f"catalogue_check: {messages} messages, each translated in {' '.join(langs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
