#!/bin/sh
# What independent readers find in the example layouts of examples/plotvue (written by
# tools/make_plotvue_example_layouts.py): xylib's xyconv (Debian libxy-bin) for the types
# it reads, xmllint (Debian libxml2-utils) for the XML scan, Python's csv module for the
# CSV export.  One line per example (per range of the multi-scan si_cu_scans.uxd,
# "si_cu_scans.uxd#k"): the point count, the first and last X, the sums of Y and of X*Y.  Re-run from the repository root:
#   sh tools/make_plotvue_example_checks.sh
set -eu
ex=examples/plotvue
out=plotvue/tests/data/readers/examples.oracle
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
summary() {  # file of X Y lines (comments and blank lines aside) -> the summary line
  awk -v name="$1" '!/^#/ && NF >= 2 { n++; if (n == 1) x1 = $1; xn = $1; sy += $2; sxy += $1 * $2 }
       END { printf "%s %d %.4f %.4f %.1f %.3f\n", name, n, x1, xn, sy, sxy }' "$2"
}
{
  echo "# example points first_x last_x sum_y sum_xy; $(xyconv -v) (xyconv, Debian libxy-bin), $(xmllint --version 2>&1 | head -1)"
  for t in "uxd si_cu.uxd" "philips_udf si_cu.udf" "xrdml si_cu.xrdml" "cpi si_cu.cpi" "riet7 si_cu.dat"; do
    set -- $t
    xyconv -t "$1" "$ex/$2" "$tmp/$2.txt"
    summary "$2" "$tmp/$2.txt"
  done
  # The ranges of the multi-scan keyword file, xyconv's blocks.
  xyconv -t uxd "$ex/si_cu_scans.uxd" "$tmp/scans.txt"
  awk -v f="$tmp/range" '/^### block/ { k++ } !/^#/ && NF >= 2 { print > (f k ".txt") }' "$tmp/scans.txt"
  for k in 1 2 3; do summary "si_cu_scans.uxd#$k" "$tmp/range$k.txt"; done
  # The XML scan: its 2Theta range and intensities through XPath.
  xp() { xmllint --xpath "string(//*[local-name()='positions'][@axis='2Theta']/*[local-name()='$1'])" "$ex/si_cu.xrdml"; }
  start=$(xp startPosition)
  end=$(xp endPosition)
  xmllint --xpath "string(//*[local-name()='intensities'])" "$ex/si_cu.xrdml" | tr ' ' '\n' |
    awk -v s="$start" -v e="$end" 'NF { y[n++] = $1 } END { for (i = 0; i < n; ++i) print s + i * (e - s) / (n - 1), y[i] }' \
      > "$tmp/xml.txt"
  summary si_cu.xrdml "$tmp/xml.txt" | sed 's/^si_cu.xrdml/si_cu.xrdml(xmllint)/'
  python3 - "$ex/si_cu.csv" > "$tmp/csv.txt" <<'EOF'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
k = next(i for i, r in enumerate(rows) if r and r[0] == "[Scan points]")
for r in rows[k + 2:]:
    print(r[0], r[1])
EOF
  summary si_cu.csv "$tmp/csv.txt"
} > "$out"
cat "$out"
