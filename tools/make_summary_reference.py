#!/usr/bin/python3
"""The expected Rp of the summary analysis: for counts y with variance y
(one count per unit intensity) the simulated |y - P| with P Poisson of mean y
has the mean sum_k |k - y| pmf(k; y) (scipy.stats.poisson); the expected Rp
is 100 sum(mean) / sum(y).

Writes tests/data/summary/expected_rp.txt: the counts of the pattern
(y_i = 20 + 480 (i mod 7) / 6 for i = 1..2000) and the expected Rp.
"""
import sys
import numpy as np
import scipy
from scipy import stats

n = 2000
i = np.arange(1, n + 1)
y = 20.0 + 480.0 * (i % 7) / 6.0
mad = np.zeros(n)
for v in np.unique(y):
    k = np.arange(0, int(v * 4 + 50))
    m = np.sum(np.abs(k - v) * stats.poisson.pmf(k, v))
    mad[y == v] = m
with open("tests/data/summary/expected_rp.txt", "w") as f:
    f.write("# expected_rp: mean |y - Poisson(y)| summed, as a percentage of sum y\n")
    f.write("# written by tools/make_summary_reference.py with scipy %s, numpy %s, python %s\n"
            % (scipy.__version__, np.__version__, sys.version.split()[0]))
    f.write("pattern %d 20 480 7\n" % n)
    f.write("expected_rp %.8g\n" % (100.0 * mad.sum() / y.sum()))
