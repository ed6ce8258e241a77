#!/usr/bin/env bash
# Regenerates the gfortran reference tables of the plotting program's settings file:
# compiles tools/plotvue_fortran_reference.f90, runs it and puts its three tables, each
# under a header line naming the compiler, into plotvue/tests/data/. CI does not run
# this; the tables are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=plotvue/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/reference" tools/plotvue_fortran_reference.f90
(cd "$work" && ./reference)
version=$(gfortran --version | head -1)
mkdir -p "$out"
for t in decimals values edits; do
  {
    echo "# $version: written by tools/plotvue_fortran_reference.f90 through tools/make_plotvue_fortran_reference.sh"
    cat "$work/$t.txt"
  } > "$out/fortran_$t.txt"
done
