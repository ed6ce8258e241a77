#!/bin/sh
# Fixtures of the plotting program's CPI and UXD readers (formats 12, 9 and 56) and what
# xylib's xyconv (Debian libxy-bin, types cpi and uxd) reads from them.  Re-run from the
# repository root:
#   sh tools/make_plotvue_cpi_uxd_fixtures.sh
set -eu
out=plotvue/tests/data/readers
mkdir -p "$out"
peak='function y(x) { return int(150 + 3000 * exp(-((x - 28.44) / 0.07) ^ 2) + (i * 41) % 19) }'
# --- CPI: comment, first and last 2θ, step, target, wavelength, lines up to SCANDATA, counts
{
  printf 'SIETRONICS XRD SCAN\r\n27.00\r\n29.98\r\n0.02\r\nCu\r\n1.5406\r\n1-JAN-2024\r\nSCANDATA\r\n'
  awk "$peak"' BEGIN { for (i = 0; i < 150; ++i) printf "%d\r\n", y(27 + 0.02 * i) }'
} > "$out/scan.cpi"
# --- UXD: one scan of counts, then a file of two scans (2θ-first counts, then plain counts)
{
  printf '_FILEVERSION=1\n_SAMPLE='"'"'Si'"'"'\n; (Data for Range number 1)\n_DRIVE='"'"'COUPLED'"'"'\n'
  printf '_STEPTIME=1.0\n_STEPSIZE=0.020000\n_STEPMODE='"'"'C'"'"'\n_START=27.000000\n_2THETA=27.000000\n_STEPCOUNT=120\n_COUNTS\n'
  awk "$peak"' BEGIN { for (i = 0; i < 120; ++i) { printf "%10d", y(27 + 0.02 * i); if (i % 8 == 7) printf "\n" } }'
} > "$out/single.uxd"
{
  printf '_FILEVERSION=1\n_SAMPLE='"'"'Si'"'"'\n; (Data for Range number 1)\n_DRIVE='"'"'COUPLED'"'"'\n'
  printf '_STEPTIME=1.0\n_STEPSIZE=0.020000\n_START=27.000000\n_STEPCOUNT=60\n_2THETACOUNTS\n'
  awk "$peak"' BEGIN { for (i = 0; i < 60; ++i) printf "%10.4f%10d\n", 27 + 0.02 * i, y(27 + 0.02 * i) }'
  printf '; (Data for Range number 2)\n_DRIVE='"'"'COUPLED'"'"'\n_STEPTIME=3.0\n_STEPSIZE=0.050000\n_START=28.000000\n_STEPCOUNT=40\n_COUNTS\n'
  awk "$peak"' BEGIN { for (i = 0; i < 40; ++i) { printf "%10d", 3 * y(28 + 0.05 * i); if (i % 8 == 7) printf "\n" } }'
} > "$out/multi.uxd"
xyconv -t cpi "$out/scan.cpi" "$out/scan.cpi.xyconv"
xyconv -t uxd "$out/single.uxd" "$out/single.uxd.xyconv"
xyconv -t uxd "$out/multi.uxd" "$out/multi.uxd.xyconv"
for f in scan.cpi single.uxd multi.uxd; do
  sed -i "1i # xyconv $(xyconv -v) (Debian libxy-bin)" "$out/$f.xyconv"
done
