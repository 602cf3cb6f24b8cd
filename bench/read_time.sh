#!/usr/bin/env bash
# How long the default reader takes to read a grammar: the grammar is read with a copy of its
# first production appended, so that reading ends, after the whole file, with the duplicate
# report and nothing else runs.
#   bench/read_time.sh build/kelp [grammar.bnf]   (default: the corpus' postgresql grammar)
set -euo pipefail
kelp=$1
grammar=${2:-../shared/bench/grammars/postgresql.bnf}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ cat "$grammar"; echo; awk '!/^[[:space:]]*(\/\/|$)/ { print; exit }' "$grammar"; } > "$work/read.bnf"
hyperfine -w 2 -r 20 -i "$kelp $work/read.bnf"
