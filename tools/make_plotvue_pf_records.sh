#!/usr/bin/env bash
# Regenerates the gfortran reference records of the peak fit's result files: compiles
# tools/plotvue_pf_records.f90, runs it and puts each file, under a header line naming the
# compiler, into plotvue/tests/data/pf/.  CI does not run this; the files are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=plotvue/tests/data/pf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/reference" tools/plotvue_pf_records.f90
(cd "$work" && ./reference)
version=$(gfortran --version | head -1)
mkdir -p "$out"
for t in pf_new pf_xrf pf_ref pf_irf pf_rst pf_window pf_ipc; do
  {
    echo "# $version: written by tools/plotvue_pf_records.f90 through tools/make_plotvue_pf_records.sh"
    cat "$work/$t.txt"
  } > "$out/$t.txt"
done
