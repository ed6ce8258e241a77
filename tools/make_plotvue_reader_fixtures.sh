#!/bin/sh
# Fixtures of the plotting program's free-format reader: small data files, what xylib's
# xyconv (Debian libxy-bin) reads from them, and how gfortran's list-directed input
# continues a short record.  Re-run from the repository root:
#   sh tools/make_plotvue_reader_fixtures.sh
set -eu
out=plotvue/tests/data/readers
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- two and three columns, with comment lines in front
{
  echo "! silicon test scan"
  echo "# two columns"
  echo
  for i in $(seq 0 39); do
    awk -v i="$i" 'BEGIN { x = 10 + 0.05 * i; printf "  %8.3f %10.1f\n", x, 100 + 37 * ((i * 7) % 11) }'
  done
} > "$out/two_columns.xy"
{
  echo "! X Y sigma"
  for i in $(seq 0 29); do
    awk -v i="$i" 'BEGIN { x = 20 + 0.1 * i; y = 50 + 13 * ((i * 5) % 9); printf "%9.4f %11.3f %8.3f\n", x, y, sqrt(y) * 1.1 }'
  done
} > "$out/three_columns.xye"
# --- .chi: three heading lines, the point count, then X Y
{
  echo "silicon chi"
  echo "2-Theta Angle (Degrees)"
  echo "Intensity"
  echo "       25"
  for i in $(seq 0 24); do
    awk -v i="$i" 'BEGIN { printf "  %.6E  %.6E\n", 5 + 0.02 * i, 1000 + 91 * ((i * 3) % 7) }'
  done
} > "$out/scan.chi"

versions="xyconv $(xyconv -v) (Debian libxy-bin), $(gfortran --version | head -1)"
xyref() {  # type input output
  {
    echo "# xyconv -s -t $1 $(basename "$2"): $versions"
    xyconv -s -t "$1" "$2" - | grep -v '^#' | awk 'NF >= 3 { print $1, $2, $3; next } { print $1, $2 }'
  } > "$3"
}
xyref text "$out/two_columns.xy" "$out/two_columns.xyconv"
xyref text "$out/three_columns.xye" "$out/three_columns.xyconv"
xyref text examples/corundum/corundum.dat "$out/corundum.xyconv"
xyref chiplot "$out/scan.chi" "$out/scan_chi.xyconv"

# --- short records: a list-directed read of X and Y continues on the next line
printf '10.0 100\n10.5\n200 999\n11.0 300\n\n11.5 400\n12.0, 500\n12.5 6.0E2\n13.0 7.0D2\n13.5 2*8\n' \
  > "$out/short_records.xy"
cat > "$tmp/short.f90" <<'F90'
program short
  implicit none
  real :: x, y
  integer :: ios
  open(1, file='short_records.xy', status='old', action='read')
  do
    read(1, *, iostat=ios) x, y
    if (ios /= 0) exit
    write(*, '(2es16.8)') x, y
  end do
end program short
F90
gfortran -o "$tmp/short" "$tmp/short.f90"
{
  echo "# gfortran list-directed read of X, Y per statement from short_records.xy: $(gfortran --version | head -1)"
  (cd "$out" && "$tmp/short")
} > "$out/short_records.gfortran"
echo "fixtures written to $out"
