#!/usr/bin/env bash
# Regenerates the gfortran reference tables of the Fortran-style I/O layer:
# compiles support/tests/fortio_reference.f90 with gfortran, runs it and puts
# its two tables, each under a header line naming the compiler, into
# tests/data/fortio/. CI does not run this; the tables are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data/fortio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/fortio_reference" support/tests/fortio_reference.f90
(cd "$work" && ./fortio_reference)
version=$(gfortran --version | head -1)
mkdir -p "$out"
for t in output_cases input_cases input_blank_cases; do
  {
    echo "# $version: written by support/tests/fortio_reference.f90 through tools/fortio_make_reference.sh"
    cat "$work/$t.txt"
  } > "$out/$t.txt"
done
wc -l "$out"/output_cases.txt "$out"/input_cases.txt
