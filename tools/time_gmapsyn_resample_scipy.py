#!/usr/bin/python3
"""scipy's periodic linear interpolation on the grid and window of
bench/bench_gmapsyn.cpp, for the side-by-side figure of gmapsyn's extended
grid: a 128^3 map resampled at the 129^3 nodes of the window from
(-0.3, 0.25, 1.4) with steps 1/128, by ndimage.map_coordinates (order 1,
mode 'grid-wrap', 32-bit output). Prints the median time per node of five
runs in ns.

Run: /usr/bin/python3 tools/time_gmapsyn_resample_scipy.py
"""

import time

import numpy as np
from scipy import ndimage

N = 128


def main():
    i = np.arange(N)
    rho = (np.cos(2 * np.pi * i / N)[:, None, None]
           + 0.5 * np.sin(2 * np.pi * (i[None, :, None] + 2.0 * i[None, None, :]) / N)).astype(np.float32)
    axes = [(start + np.arange(N + 1) / N) * N for start in (-0.3, 0.25, 1.4)]
    coords = np.array(np.meshgrid(*axes, indexing="ij"))
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        ndimage.map_coordinates(rho, coords, order=1, mode="grid-wrap", output=np.float32)
        times.append(time.perf_counter() - t0)
    print("scipy map_coordinates: %.2f ns per node" % (1e9 * sorted(times)[2] / (N + 1) ** 3))


if __name__ == "__main__":
    main()
