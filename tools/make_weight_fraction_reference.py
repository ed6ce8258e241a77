#!/usr/bin/python3
"""Weight fractions of a synthetic mixture by the Hill & Howard relation
(J. Appl. Cryst. 20 (1987) 467): W_p = S_p (ZMV)_p / B_p, w_p = W_p / sum W,
with the relative variance R_p = var(S)/S^2 + var(V)/V^2 and
sigma(w_p) = w_p sqrt(|sum_j W_j^2 R_j / (sum W)^2 + R_p|).

Writes tests/data/pravon/output/weight_fractions.txt: one "phase" row per
phase (scale, ATZ, volume, Brindley factor, var(S), var(V), Jbt, contributes)
and one "fraction" row per phase (percent, sigma).
Run with /usr/bin/python3 from the top of the clone."""
import numpy as np

phases = np.array([
    # S        ATZ      V        B     var S     var V   Jbt contrib
    [2.5e-3, 611.76, 254.80, 1.00, 4.0e-10, 1.0e-3, 0, 1],   # corundum-like
    [8.0e-4, 1223.4, 289.40, 0.95, 9.0e-11, 4.0e-3, 0, 1],   # a second nuclear phase
    [1.0e-2, 100.00, 100.00, 1.00, 1.0e-8, 1.0e-4, 1, 1],    # magnetic: no fraction
    [3.0e-3, 400.00, 150.00, 0.00, 1.0e-9, 2.0e-3, 3, 1],    # Brindley 0 -> 1
])
S, ATZ, V, B, vS, vV, jbt, contrib = phases.T
B = np.where(B < 1.0e-4, 1.0, B)
counted = (contrib != 0) & ((jbt == 0) | np.isin(np.abs(jbt), [3, 4, 10]))
W = np.where(counted, S * ATZ * V / B, 0.0)
R = np.where(counted, vS / S**2 + vV / V**2, 0.0)
sw = W.sum() if W.sum() >= 1e-11 else 1.0
frac = 100.0 * W / sw
sig = frac * np.sqrt(np.abs((W**2 * R).sum() / sw**2 + R))
with open("tests/data/pravon/output/weight_fractions.txt", "w") as f:
    f.write(f"# tools/make_weight_fraction_reference.py, numpy {np.__version__}\n")
    for row in phases:
        f.write("phase " + " ".join(f"{x:.10g}" for x in row) + "\n")
    for a, b in zip(frac, sig):
        f.write(f"fraction {a:.10g} {b:.10g}\n")
