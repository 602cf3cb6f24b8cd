#!/usr/bin/env bash
# Rewrites the expectations of the named golden cases from the current build, for review:
#   tests/golden_update.sh build/kelp tests/golden/some_case [more cases...]
set -euo pipefail
kelp=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
for case in "$@"; do
  python3 "$here/golden_runner.py" --update --kelp "$kelp" "$case"
done
