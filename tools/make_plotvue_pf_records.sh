#!/usr/bin/env bash
# Regenerates the gfortran reference records of the peak fits' result files and listing:
# compiles tools/plotvue_pf_records.f90 (constant wavelength, into plotvue/tests/data/pf/),
# tools/plotvue_tof_records.f90 (time of flight, into plotvue/tests/data/tof/) and
# tools/plotvue_lsq_listing.f90 (the optimizer's listing, into plotvue/tests/data/lsq/),
# runs them and puts each file under a header line naming the compiler.  CI does not run
# this; the files are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=plotvue/tests/data/pf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/reference" tools/plotvue_pf_records.f90
(cd "$work" && ./reference)
version=$(gfortran --version | head -1)
mkdir -p "$out"
# keep <program> <folder> <files...>: each file under its header line.
keep() {
  local program=$1 folder=$2
  shift 2
  for t in "$@"; do
    {
      echo "# $version: written by tools/$program.f90 through tools/make_plotvue_pf_records.sh"
      cat "$work/$t.txt"
    } > "$folder/$t.txt"
  done
}
keep plotvue_pf_records "$out" pf_new pf_xrf pf_ref pf_irf pf_rst pf_window pf_ipc pf_heads
for program in plotvue_tof_records plotvue_lsq_listing; do
  gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/$program" "tools/$program.f90"
  (cd "$work" && "./$program")
done
keep plotvue_tof_records plotvue/tests/data/tof tof_new tof_prf tof_ref
keep plotvue_lsq_listing plotvue/tests/data/lsq lsq_converged lsq_box lsq_singular
