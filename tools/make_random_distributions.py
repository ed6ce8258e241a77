#!/usr/bin/python3
"""Distribution tables for the chi-squared checks of tesslib random_gener, from scipy.stats.

For a continuous law: the quantiles that cut it into NBINS equally likely bins.
For a discrete law: the probabilities of the counts kmin..kmax (the two tails lumped into the
end counts), with bins of small expectation left for the test to merge.
Each check line also carries the chi-squared critical value at probability 1e-4 for its
degrees of freedom.

Run:  /usr/bin/python3 tools/make_random_distributions.py
Writes tests/data/random/distributions.txt
"""
import os
import numpy as np
import scipy
from scipy import stats

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "random", "distributions.txt")
NBINS = 20
ALPHA = 1e-4
lines = ["# scipy %s / numpy %s scipy.stats ppf/pmf, tools/make_random_distributions.py"
         % (scipy.__version__, np.__version__),
         "# cont name p1 p2 critical q_1 .. q_19   (20 equiprobable bins)",
         "# disc name p1 p2 kmin kmax p_kmin .. p_kmax   (tails lumped into the end counts)"]

continuous = [
    ("normal", 0, 0, stats.norm()),
    ("exponential", 0, 0, stats.expon()),
    ("weibull", 1.7, 0, stats.weibull_min(1.7)),
    ("cauchy", 0, 0, stats.cauchy()),
    ("gamma", 0.35, 0, stats.gamma(0.35)),
    ("gamma", 1.0, 0, stats.gamma(1.0)),
    ("gamma", 3.7, 0, stats.gamma(3.7)),
    ("gamma", 1.05, 0, stats.gamma(1.05)),
    ("chisq", 5, 0, stats.chi2(5)),
    ("beta", 0.5, 0.7, stats.beta(0.5, 0.7)),
    ("beta", 2.5, 4.0, stats.beta(2.5, 4.0)),
    ("beta", 0.3, 6.0, stats.beta(0.3, 6.0)),
    ("t", 1, 0, stats.t(1)),
    ("t", 7, 0, stats.t(7)),
    ("inv_gauss", 0.5, 2.0, stats.geninvgauss(0.5, 2.0)),
    ("inv_gauss", 2.5, 0.6, stats.geninvgauss(2.5, 0.6)),
    ("von_mises", 0.3, 0, stats.vonmises(0.3)),
    ("von_mises", 4.5, 0, stats.vonmises(4.5)),
    ("von_mises", 9.9, 0, stats.vonmises(9.9)),
]
crit_c = stats.chi2.isf(ALPHA, NBINS - 1)
for name, p1, p2, law in continuous:
    q = law.ppf(np.arange(1, NBINS) / NBINS)
    lines.append("cont %s %.9g %.9g %.9g " % (name, p1, p2, crit_c) + " ".join("%.12g" % v for v in q))

discrete = [
    ("poisson", 0.0, 0, stats.poisson(1e-300)),
    ("poisson", 4.2, 0, stats.poisson(4.2)),
    ("poisson", 29.99, 0, stats.poisson(29.99)),
    ("poisson", 30.0, 0, stats.poisson(30.0)),
    ("poisson", 86.9, 0, stats.poisson(np.float32(86.9))),
    ("poisson", 150.0, 0, stats.poisson(150.0)),
    ("poisson", 499.9, 0, stats.poisson(np.float32(499.9))),
    ("poisson", 2000.0, 0, stats.poisson(2000.0)),
    ("binomial1", 20, 0.3, stats.binom(20, 0.3)),
    ("binomial1", 12, 1.0, stats.binom(12, 1.0)),
    ("binomial2", 40, 0.2, stats.binom(40, 0.2)),
    ("binomial2", 400, 0.35, stats.binom(400, 0.35)),
    ("binomial2", 300, 0.8, stats.binom(300, 0.8)),
    ("neg_binomial", 2.5, 0.4, stats.nbinom(2.5, 0.6)),
    ("neg_binomial", 3.2, 0.8, stats.nbinom(3.2, 0.2)),
]
for name, p1, p2, law in discrete:
    lo = int(law.ppf(1e-6))
    hi = int(law.ppf(1 - 1e-6))
    k = np.arange(lo, hi + 1)
    p = law.pmf(k)
    p[0] += law.cdf(lo - 1) if lo > 0 else 0.0
    p[-1] += law.sf(hi)
    lines.append("disc %s %.9g %.9g %d %d " % (name, p1, p2, lo, hi) + " ".join("%.12g" % v for v in p))

# chi-squared critical values by degrees of freedom, for merged discrete bins
lines.append("# crit dof value")
for dof in range(1, 501):
    lines.append("crit %d %.9g" % (dof, stats.chi2.isf(ALPHA, dof)))

with open(OUT, "w") as fh:
    fh.write("\n".join(lines) + "\n")
print("wrote", OUT)
