#!/usr/bin/env python3
"""The catalogue check refuses each kind of broken catalogue, naming the language and the message,
and passes a complete one. Each case breaks one thing in a small catalogue built here."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalogue_check.py")

TEMPLATE = r'''msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

msgid "Leave the game?"
msgstr ""

#, c-format
msgid "%d roll"
msgid_plural "%d rolls"
msgstr[0] ""
msgstr[1] ""

msgctxt "turn timer"
msgid "Off"
msgstr ""

msgid "Off"
msgstr ""

msgid "{name} wins!"
msgstr ""

msgid ""
"Space rolls the die;\n"
"Escape asks first."
msgstr ""
'''

SPANISH = r'''msgid ""
msgstr ""
"Language: es\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Leave the game?"
msgstr "¿Salir de la partida?"

#, c-format
msgid "%d roll"
msgid_plural "%d rolls"
msgstr[0] "%d tirada"
msgstr[1] "%d tiradas"

msgctxt "turn timer"
msgid "Off"
msgstr "Sin límite"

msgid "Off"
msgstr "No"

msgid "{name} wins!"
msgstr "¡Gana {name}!"

msgid ""
"Space rolls the die;\n"
"Escape asks first."
msgstr ""
"Espacio tira el dado;\n"
"Esc pregunta antes."

#~ msgid "Gone from the game"
#~ msgstr ""
'''


def without(text, block):
    assert block in text, block
    return text.replace(block, "")


def swapped(text, old, new):
    assert old in text, old
    return text.replace(old, new, 1)


# (case, the Spanish catalogue or None for none, what the check must say)
CASES = [
    ("a missing entry", without(SPANISH, 'msgid "Leave the game?"\nmsgstr "¿Salir de la partida?"\n'),
     'es: missing: "Leave the game?"'),
    ("an entry missing in one context only", without(SPANISH, 'msgctxt "turn timer"\nmsgid "Off"\nmsgstr "Sin límite"\n'),
     'es: missing: "turn timer|Off"'),
    ("a fuzzy entry", swapped(SPANISH, 'msgid "Leave the game?"', '#, fuzzy\nmsgid "Leave the game?"'),
     'es: fuzzy: "Leave the game?"'),
    ("an empty translation", swapped(SPANISH, '"¿Salir de la partida?"', '""'), 'es: untranslated: "Leave the game?"'),
    ("an empty translation over several lines", swapped(SPANISH, '"Espacio tira el dado;\\n"\n"Esc pregunta antes."\n', ''),
     'es: untranslated: "Space rolls the die;\\nEscape asks first."'),
    ("an empty plural form", swapped(SPANISH, '"%d tiradas"', '""'), 'es: untranslated: "%d roll"'),
    ("a plural form missing", without(SPANISH, 'msgstr[1] "%d tiradas"\n'), 'es: has forms [0] instead of 2: "%d roll"'),
    ("a plural entry translated without forms",
     swapped(SPANISH, 'msgid_plural "%d rolls"\nmsgstr[0] "%d tirada"\nmsgstr[1] "%d tiradas"', 'msgstr "%d tiradas"'),
     'es: not translated with plural forms: "%d roll"'),
    ("a format directive that does not match", swapped(SPANISH, '"%d tiradas"', '"%s tiradas"'), "es: msgfmt --check fails"),
    ("a named placeholder dropped", swapped(SPANISH, '"¡Gana {name}!"', '"¡Ganaste!"'),
     'es: placeholders differ from the English in form 0: "{name} wins!"'),
    ("a named placeholder renamed", swapped(SPANISH, '"¡Gana {name}!"', '"¡Gana {nombre}!"'),
     'es: placeholders differ from the English in form 0: "{name} wins!"'),
    ("the wrong plural rule", swapped(SPANISH, "plural=(n != 1)", "plural=(n > 1)"), "es: Plural-Forms is"),
    ("a fuzzy header", "#, fuzzy\n" + SPANISH, "es: the header is fuzzy"),
    ("another language's header", swapped(SPANISH, "Language: es", "Language: pt_BR"), "es: the header's Language is 'pt_BR'"),
    ("no catalogue at all", None, "es: no catalogue"),
]


class CatalogueCheck(unittest.TestCase):
    def run_check(self, spanish):
        with tempfile.TemporaryDirectory() as folder:
            template = os.path.join(folder, "ludo.pot")
            with open(template, "w", encoding="utf-8") as f:
                f.write(TEMPLATE)
            if spanish is not None:
                with open(os.path.join(folder, "es.po"), "w", encoding="utf-8") as f:
                    f.write(spanish)
            return subprocess.run([sys.executable, CHECK, template, folder, "es"], capture_output=True, text=True)

    def test_a_complete_catalogue_passes(self):
        run = self.run_check(SPANISH)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("6 messages", run.stdout)

    def test_each_broken_catalogue_is_refused_by_name(self):
        for case, spanish, said in CASES:
            with self.subTest(case):
                run = self.run_check(spanish)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)


if __name__ == "__main__":
    unittest.main()
