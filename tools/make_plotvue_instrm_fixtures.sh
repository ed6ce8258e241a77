#!/bin/sh
# Fixtures of the plotting program's instrument-layout readers (formats 2 and 8) and what
# xylib's xyconv (Debian libxy-bin, type riet7) reads from them.  Re-run from the
# repository root:
#   sh tools/make_plotvue_instrm_fixtures.sh
set -eu
out=plotvue/tests/data/readers
mkdir -p "$out"
# --- format 2: two text lines, the grid line with a title, counts eight per line
{
  echo "Silicon, Cu K-alpha"
  echo "scan of 2 November"
  echo " 20.00 0.05 29.95 silicon 111 region"
  awk 'BEGIN { for (i = 0; i < 200; ++i) { y = 120 + 4000 * exp(-((20 + 0.05 * i - 28.44) / 0.08) ^ 2) + (i * 37) % 23;
               printf " %d", y; if (i % 8 == 7) printf "\n" } printf "\n" }'
} > "$out/instrm0.dat"
# --- format 8: two text lines, the grid line, counts then standard deviations (10F8.0)
{
  echo "Silicon, neutrons"
  echo "second line"
  echo "   10.00   0.10   25.90"
  awk 'BEGIN { for (i = 0; i < 160; ++i) { y[i] = 300 + 2500 * exp(-((10 + 0.1 * i - 18.2) / 0.3) ^ 2) + (i * 53) % 31;
               printf "%8d", y[i]; if (i % 10 == 9) printf "\n" }
             for (i = 0; i < 160; ++i) { printf "%8d", int(sqrt(y[i]) + 0.5); if (i % 10 == 9) printf "\n" } }'
} > "$out/instrm8.dat"
for f in instrm0 instrm8; do
  xyconv -t riet7 "$out/$f.dat" "$out/$f.xyconv"
  sed -i "1s/.*/# xyconv $(xyconv -v) (Debian libxy-bin) -t riet7/" "$out/$f.xyconv"
done
