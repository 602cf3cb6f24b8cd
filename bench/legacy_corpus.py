#!/usr/bin/env python3
"""Writes the corpus grammars in the form the legacy reader (-O) takes, into a directory.

The corpus files are written for the default reader. For -O: comment lines go, a quoted bar
is written \\| (a quoted "|" would still separate alternatives), a quoted brace is escaped (a
bare "{" after a line start would open a code segment), and the quoted token "NULL" becomes
NULL_ (the legacy reader takes every NULL word as the empty string). A non-terminal whose name
is also a quoted token's text (the legacy reader takes "ident" and ident as one symbol) gets the
suffix _nt. Token names only change where they must; state counts do not depend on names.

usage: legacy_corpus.py SOURCE_DIR TARGET_DIR
"""
import os
import re
import sys

REPLACE = {'"|"': '\\|', '"{"': '\\{', '"}"': '\\}', '"NULL"': 'NULL_'}


def convert(text):
    lines = [line for line in text.splitlines() if not line.lstrip().startswith('//')]
    nonterminals = {m.group(1) for m in (re.match(r'\s*(\S+)\s*::=', line) for line in lines) if m}
    quoted = {m[1:-1] for line in lines for m in re.findall(r'"[^"]*"', line)}
    out = []
    for line in lines:
        line = re.sub(r'"[^"]*"', lambda m: REPLACE.get(m.group(0), m.group(0)), line)
        for name in sorted(nonterminals & quoted):
            line = re.sub(r'(?<!\S)%s(?!\S)' % re.escape(name), name + '_nt', line)
        out.append(line)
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
