#!/usr/bin/env bash
# Regenerates the golden intensity and reject files of the data-reduction
# program's small jobs in tests/data/sxredux/golden/: runs the built program
# (build/sxredux/sxredux, or $1) on each job in a scratch copy of the folder
# and puts each output under a header line. Review the differences before
# committing: these files are what the tests hold the program to.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/sxredux/sxredux}")
dir=tests/data/sxredux/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir"/*.red "$dir"/*.hkl "$work"/
for red in "$dir"/*.red; do
  job=$(basename "$red" .red)
  (cd "$work" && "$exe" "$job" > /dev/null)
  for ext in int rej; do
    {
      echo "# golden output of build/sxredux/sxredux $job in tests/data/sxredux/golden (tools/make_sxredux_golden.sh)"
      cat "$work/$job.$ext"
    } > "$dir/$job.$ext"
  done
done
ls "$dir"
