#!/bin/sh
# Scanner throughput of the lexer test mode (-L): generates inputs of growing size from a mix
# of identifiers, keywords, numbers, operators and line ends, scans each with -f, and reports
# MB/s per size. Equal rates across sizes mean the scan is linear; a rate that falls as the
# size doubles points at a quadratic step. Usage: bench/scan_throughput.sh [kelp] [max_mb]
set -eu
kelp=${1:-build/kelp}
max_mb=${2:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One block of about 1 KB; repeated to reach each size.
block="$work/block"
i=0
: > "$block"
while [ $i -lt 16 ]; do
  printf 'while counter%d <= 1024 { total = total + value%d; if total >= 9999 { x = 0x1F; } }\r\n' $i $i >> "$block"
  i=$((i + 1))
done

now_ms() { date +%s%N | cut -b1-13; }

mb=1
previous=""
printf '%8s %12s %10s %10s\n' "MB" "bytes" "ms" "MB/s"
while [ $mb -le "$max_mb" ]; do
  input="$work/input_$mb"
  : > "$input"
  blocks=$((mb * 1024 * 1024 / $(wc -c < "$block")))
  # Double a chunk until it holds the blocks needed, then cut to size.
  cp "$block" "$work/chunk"
  n=1
  while [ $n -lt "$blocks" ]; do
    cat "$work/chunk" "$work/chunk" > "$work/chunk2"
    mv "$work/chunk2" "$work/chunk"
    n=$((n * 2))
  done
  head -c $((mb * 1024 * 1024)) "$work/chunk" > "$input"
  bytes=$(wc -c < "$input")
  start=$(now_ms)
  "$kelp" -Ls "while" "if" "=" "<=" ">=" "+" ";" "{" "}" "/[a-z_][a-z_0-9]*/" "/[0-9]+/" \
      "/0x[0-9A-Fa-f]+/" -f "$input" > "$work/out"
  end=$(now_ms)
  ms=$((end - start))
  [ $ms -gt 0 ] || ms=1
  rate=$(awk -v b="$bytes" -v ms="$ms" 'BEGIN { printf "%.2f", b / 1048576 / (ms / 1000) }')
  printf '%8d %12d %10d %10s\n' "$mb" "$bytes" "$ms" "$rate"
  if ! tail -c 5 "$work/out" | grep -q "EOS"; then
    echo "scan did not reach the end of the input:" >&2
    tail -c 200 "$work/out" >&2
    exit 1
  fi
  if [ -n "$previous" ]; then
    # Report (do not fail) a slow-down of more than a factor 3 from one size to the next.
    awk -v p="$previous" -v r="$rate" 'BEGIN { if (r * 3 < p) print "warning: throughput fell from " p " to " r " MB/s" }'
  fi
  previous=$rate
  mb=$((mb * 2))
done
