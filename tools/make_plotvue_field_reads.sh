#!/bin/sh
# The gfortran reference of what a typed dialog field reads as (blanks, commas, slashes,
# repeat counts, trailing words), written to plotvue/tests/data/plotvue_field_reads.txt.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran "$top/tools/plotvue_field_reads.f90" -o "$work/field_reads"
(cd "$work" && ./field_reads)
cp "$work/plotvue_field_reads.txt" "$top/plotvue/tests/data/plotvue_field_reads.txt"
