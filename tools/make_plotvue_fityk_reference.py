"""fityk's fits of a synthetic single-wavelength pattern, the reference of the hub's
constant-wavelength fit.

The pattern: four pseudo-Voigt peaks (FWHM from U = 0.02, V = -0.01, W = 0.008, mixing
0.3 to 0.6) on a straight background, 30 to 90 degrees in steps of 0.02, Poisson counts
(numpy seed 2024): plotvue/tests/data/lsq/fityk_pv.xy (2theta, counts, sqrt(counts)).
cfityk (Debian fityk) fits Linear + PseudoVoigt x 4 with weights 1/sigma^2, once with each
peak's width free and once with the half widths tied to sqrt(U tan^2 + V tan + W)/2.
plotvue/tests/data/lsq/fityk_pv.txt gets, per fit and peak, "kind k center s_center area
fwhm s_fwhm shape s_shape", and for the tied fit "caglioti U s_U V s_V W s_W".

Run with /usr/bin/python3; needs cfityk.
"""

import os
import re
import subprocess
import tempfile

import numpy as np

from make_common import ROOT, package_version

DATA = os.path.join(ROOT, "plotvue", "tests", "data", "lsq")
PEAKS = [(35.0, 900.0, 0.3), (50.0, 700.0, 0.4), (65.0, 500.0, 0.5), (80.0, 400.0, 0.6)]
U, V, W = 0.02, -0.01, 0.008


def fwhm(c):
    t = np.tan(np.radians(c / 2))
    return np.sqrt(U * t * t + V * t + W)


def pseudo_voigt(x, c, h, eta):
    d2 = 4 * (x - c) ** 2 / h ** 2
    return (eta * 2 / (np.pi * h) / (1 + d2)
            + (1 - eta) * 2 / h * np.sqrt(np.log(2) / np.pi) * np.exp(-np.log(2) * d2))


def pattern():
    rng = np.random.RandomState(2024)
    x = np.round(np.arange(30.0, 90.00001, 0.02), 2)
    y = 60 + 0.5 * (x - 30)
    for c, area, eta in PEAKS:
        y = y + area * pseudo_voigt(x, c, fwhm(c), eta)
    y = rng.poisson(y).astype(float)
    return x, y


def script(tied):
    lines = ["set numeric_format = '%.10g'", "@0 < fityk_pv.xy:1:2:3:", "F += Linear(a0=~40, a1=~0.5)"]
    if tied:
        lines += ["$U = ~0.015", "$V = ~-0.005", "$W = ~0.01"]
    for k, (c, area, eta) in enumerate(PEAKS, 1):
        h = float(fwhm(c))
        height = area / (h / 2 * ((1 - 0.5) * np.sqrt(np.pi / np.log(2)) + 0.5 * np.pi))
        if tied:
            lines.append("$c%d = ~%g" % (k, c + 0.01))
            t = "tan($c%d*pi/360)" % k
            hw = "sqrt($U*%s^2+$V*%s+$W)/2" % (t, t)
            lines.append("F += PseudoVoigt(height=~%g, center=$c%d, hwhm=%s, shape=~0.5)" % (height, k, hw))
        else:
            lines.append("F += PseudoVoigt(height=~%g, center=~%g, hwhm=~%g, shape=~0.5)"
                         % (height, c + 0.01, 1.1 * h / 2))
    lines += ["fit", "fit", "info peaks_err", "info errors"]
    return "\n".join(lines) + "\n"


def run(tied, folder):
    with open(os.path.join(folder, "fit.fit"), "w") as f:
        f.write(script(tied))
    out = subprocess.run(["cfityk", "-n", "fit.fit"], cwd=folder, capture_output=True, text=True,
                         check=True).stdout
    peaks = []
    for line in out.splitlines():
        if line.startswith("%_") and "PseudoVoigt" in line:
            w = line.replace("+/-", " ").split()
            # %_k PseudoVoigt center height area fwhm  height s center s hwhm s shape s
            center, area, width = float(w[2]), float(w[4]), float(w[5])
            p = [float(v) if v != "?" else 0.0 for v in w[6:]]
            s_center = p[3]
            s_fwhm = 2 * p[5] if len(p) >= 8 else 0.0
            shape, s_shape = p[-2], p[-1]
            peaks.append((center, s_center, area, width, s_fwhm, shape, s_shape))
    errs = dict((m.group(1), (float(m.group(2)), float(m.group(3))))
                for m in re.finditer(r"^\$(\w+) = (\S+) \+- (\S+)", out, re.M))
    return peaks, errs


def main():
    x, y = pattern()
    np.savetxt(os.path.join(DATA, "fityk_pv.xy"), np.c_[x, y, np.sqrt(np.maximum(y, 1))],
               fmt="%.2f %.0f %.6f")
    lines = ["# cfityk %s, Linear + PseudoVoigt x 4 on fityk_pv.xy, weights 1/sigma^2"
             % package_version("fityk")]
    with tempfile.TemporaryDirectory() as folder:
        os.symlink(os.path.join(DATA, "fityk_pv.xy"), os.path.join(folder, "fityk_pv.xy"))
        for tied in (False, True):
            peaks, errs = run(tied, folder)
            kind = "caglioti" if tied else "free"
            for k, p in enumerate(peaks, 1):
                lines.append("%s %d %s" % (kind, k, " ".join("%.8g" % v for v in p)))
            if tied:
                lines.append("caglioti_uvw " + " ".join("%.8g %.8g" % errs[n] for n in ("U", "V", "W")))
    with open(os.path.join(DATA, "fityk_pv.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
