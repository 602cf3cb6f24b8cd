#!/usr/bin/env python3
"""Writes the corpus grammars in the form the legacy reader (-O) takes, into a directory.

The corpus files are written for the default reader. For -O: comment lines go, a quoted bar
is written \\| (a quoted "|" would still separate alternatives), a quoted brace is escaped (a
bare "{" after a line start would open a code segment), and the quoted token "NULL" becomes
NULL_ (the legacy reader takes every NULL word as the empty string). Token names only change
where they must; state counts do not depend on names.

usage: legacy_corpus.py SOURCE_DIR TARGET_DIR
"""
import os
import re
import sys

REPLACE = {'"|"': '\\|', '"{"': '\\{', '"}"': '\\}', '"NULL"': 'NULL_'}


def convert(text):
    out = []
    for line in text.splitlines():
        if line.lstrip().startswith('//'):
            continue
        out.append(re.sub(r'"[^"]*"', lambda m: REPLACE.get(m.group(0), m.group(0)), line))
    return '\n'.join(out) + '\n'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        if name.endswith('.bnf'):
            with open(os.path.join(source, name), encoding='latin-1') as f:
                text = f.read()
            with open(os.path.join(target, name), 'w', encoding='latin-1') as f:
                f.write(convert(text))


if __name__ == '__main__':
    main()
