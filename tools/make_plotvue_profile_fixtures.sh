#!/bin/sh
# Profile files of the refinement program for the plotting program's reader tests, and
# their independent numpy parse (tools/plotvue_profile_numpy.py):
#   corundum_tab.prf    examples/corundum as bundled (Prf 1 on free-step XY data: the tab
#                       layout with the Bragg column)
#   corundum_3111.prf   the same with "INTER 1.00 1.00 2 0.0500" (the compact layout)
#   corundum_igor.prf   Prf 2 (IGOR text)
#   corundum_body_a.prf Prf 3 (tab layout without the Bragg column)
#   tof_job.prf, ed_job.prf, integ_job.prf, flip_job.prf: tests/data/pravon/jobs (the two
#                       single-crystal jobs with Prf 1)
#   sim_12.prf          tests/data/anomalous/sim_12.prf (compact layout)
# Usage: tools/make_plotvue_profile_fixtures.sh [build folder]   (default: build)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pravon=$build/pravon/pravon
out=$top/plotvue/tests/data/readers/prf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
job() {  # name, source folder, code, files...
  name=$1; from=$2; code=$3; shift 3
  mkdir -p "$work/$name"
  for f in "$@"; do cp "$from/$f" "$work/$name/"; done
}
prf_switch() {  # job folder, code, value of Prf (tenth field of the line under "!Ipr Ppl")
  awk -v v="$3" 'after { $0 = substr($0, 1, 36) sprintf("%4d", v) substr($0, 41) } { after = /^!Ipr Ppl/; print }' \
    "$work/$1/$2.pcr" > "$work/$1/pcr.tmp" && mv "$work/$1/pcr.tmp" "$work/$1/$2.pcr"
}
e=$top/examples/corundum
j=$top/tests/data/pravon/jobs
job corundum_tab "$e" corundum corundum.pcr corundum.dat
job corundum_3111 "$e" corundum corundum.pcr corundum.dat
sed -i 's/^INTER    1.00    1.00    0   0.0000/INTER    1.00    1.00    2   0.0500/' "$work/corundum_3111/corundum.dat"
job corundum_igor "$e" corundum corundum.pcr corundum.dat
prf_switch corundum_igor corundum 2
job corundum_body_a "$e" corundum corundum.pcr corundum.dat
prf_switch corundum_body_a corundum 3
for n in tof_job ed_job; do job $n "$j" $n $n.pcr ${n}1.hkl; done
for n in integ_job flip_job; do job $n "$j" $n $n.pcr $n.int; prf_switch $n $n 1; done
for d in corundum_tab corundum_3111 corundum_igor corundum_body_a; do
  (cd "$work/$d" && "$pravon" corundum < /dev/null > out.txt 2>&1)
  cp "$work/$d/corundum.prf" "$out/$d.prf"
done
for n in tof_job ed_job integ_job flip_job; do
  (cd "$work/$n" && "$pravon" $n < /dev/null > out.txt 2>&1)
  cp "$work/$n/$n.prf" "$out/$n.prf"
done
cp "$top/tests/data/anomalous/sim_12.prf" "$out/sim_12.prf"
for f in "$out"/*.prf; do
  /usr/bin/python3 "$top/tools/plotvue_profile_numpy.py" "$f" > "${f%.prf}.numpy"
done
# Files of 9 and 16 phases written by gfortran (tools/plotvue_multiphase_prf.f90).
gfortran -o "$work/multiphase" "$top/tools/plotvue_multiphase_prf.f90"
(cd "$out" && "$work/multiphase")
