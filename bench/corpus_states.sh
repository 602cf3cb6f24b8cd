#!/bin/sh
# Builds every corpus grammar with the legacy reader, canonical LR(1) and LALR(1), and prints
# the parser-state line, the wall time and the peak memory of each run; the canonical state
# counts of c11, java and sqlite are checked against their known values.
#
# usage: bench/corpus_states.sh KELP [GRAMMAR_DIR] [NAMES...]
set -u
kelp=${1:?usage: corpus_states.sh KELP [GRAMMAR_DIR] [NAMES...]}
source_dir=${2:-/work/shared/bench/grammars}
shift; [ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/legacy_corpus.py" "$source_dir" "$work" || exit 1
names=${*:-"calc json lua pascal c11 awk bash java sqlite postgresql"}
failed=0
for name in $names; do
  for mode in "" "-l"; do
    out=$work/$name$mode.out
    /usr/bin/time -f "%e s, %M KB" -o "$work/time" "$kelp" -O $mode "$work/$name.bnf" > "$out"
    states=$(grep '^Parser States:' "$out")
    printf '%-11s %-3s %-45s %s\n' "$name" "$mode" "$states" "$(cat "$work/time")"
    if [ -z "$mode" ]; then
      case $name in
        c11) want=2623 ;; java) want=5943 ;; sqlite) want=18632 ;; *) want= ;;
      esac
      if [ -n "$want" ] && [ "$states" != "Parser States:    $want" ]; then
        echo "  expected $want canonical states"; failed=1
      fi
    fi
  done
done
exit $failed
