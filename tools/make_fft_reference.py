#!/usr/bin/python3
"""Reference transforms of the FFT kernels, from python3-numpy.

Writes tests/data/fft/numpy_fft.txt: for each case the transform of the test
signal of tesslib/tests/test_fft.cpp (value at linear index p:
re = cos(0.7 p + 0.1) (1 + (p mod 5)/7), im = sin(1.3 p) - 0.25, taken as
32-bit reals) at every 7th linear index, in the kernels' own conventions:
  hfft +1: numpy ifftn * N on the dimensions reversed (first index fastest);
  hfft -1: numpy fftn / N;
  sfft:    numpy fft; sfft INV: numpy ifft.
Rows: "<case> <index> <re> <im>".
It also writes tests/data/fft/voigt.txt: python3-scipy special.voigt_profile
(sigma 0.1, gamma 0.05) at the points x_i = -5 + 10 (i - 1)/1023 with
|x_i| < 1, every 4th point, as rows "voigt <i> <x> <value>".

Run: /usr/bin/python3 tools/make_fft_reference.py
"""

import os

import numpy as np

from make_common import ROOT, package_version


def signal(n):
    p = np.arange(n, dtype=np.float64)
    re = np.float32(np.cos(0.7 * p + 0.1) * (1.0 + (p % 5) / 7.0))
    im = np.float32(np.sin(1.3 * p) - 0.25)
    return re.astype(np.float64) + 1j * im.astype(np.float64)


def main():
    path = os.path.join(ROOT, "tests", "data", "fft", "numpy_fft.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write("# tools/make_fft_reference.py, python3-numpy %s\n" % package_version("python3-numpy"))
        dims = (8, 16, 32)  # Nx, Ny, Nz
        n = dims[0] * dims[1] * dims[2]
        a = signal(n).reshape(dims[2], dims[1], dims[0])  # C order: x fastest
        cases = {
            "hfft_fwd_8_16_32": (np.fft.ifftn(a) * n).reshape(-1),
            "hfft_inv_8_16_32": (np.fft.fftn(a) / n).reshape(-1),
            "sfft_fwd_64": np.fft.fft(signal(64)),
            "sfft_inv_64": np.fft.ifft(signal(64)),
        }
        for name, v in cases.items():
            for i in range(0, v.size, 7):
                out.write("%s %d %.9e %.9e\n" % (name, i, v[i].real, v[i].imag))


def write_voigt():
    from scipy import special
    path = os.path.join(ROOT, "tests", "data", "fft", "voigt.txt")
    with open(path, "w") as out:
        out.write("# tools/make_fft_reference.py, python3-scipy %s\n" % package_version("python3-scipy"))
        for i in range(1, 1025, 4):
            x = -5.0 + 10.0 * (i - 1) / 1023.0
            if abs(x) < 1.0:
                out.write("voigt %d %.9e %.9e\n" % (i, x, special.voigt_profile(x, 0.1, 0.05)))


if __name__ == "__main__":
    main()
    write_voigt()
