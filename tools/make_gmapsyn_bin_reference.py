#!/usr/bin/python3
"""The binary map of gmapsyn's monoclinic example read back by python3-scipy.

  /usr/bin/python3 tools/make_gmapsyn_bin_reference.py build/fourier/fourier

runs the given fourier binary on a copy of examples/gmapsyn/mono.inp (with
mono.fou) and writes tests/data/gmapsyn/bin_mono.txt, as python3-scipy
io.FortranFile reads the map: "size <record> <bytes>" for every record,
"grid", "counts" (atoms, peaks), "merged" (entries of the merged atom and
peak list), "stats" (min, max, average, sigma) and "rho <i> <j> <k>
<value>" at every 211th grid point (first index fastest, from 1).
"""

import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import FortranFile

from make_common import ROOT, package_version


def main():
    exe = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    for ext in (".inp", ".fou"):
        shutil.copy(os.path.join(ROOT, "examples", "gmapsyn", "mono" + ext), work)
    subprocess.run([exe, "mono"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    f = FortranFile(os.path.join(work, "mono.bin"), "r")
    recs = []
    while True:
        try:
            recs.append(f.read_record(np.uint8))
        except Exception:
            break
    out = open(os.path.join(ROOT, "tests", "data", "gmapsyn", "bin_mono.txt"), "w")
    out.write("# tools/make_gmapsyn_bin_reference.py, python3-scipy %s FortranFile\n" % package_version("python3-scipy"))
    for n, r in enumerate(recs, 1):
        out.write("size %d %d\n" % (n, r.size))
    nat = int(recs[4].view("<i4")[0])
    npk = int(np.frombuffer(recs[7].tobytes()[24:28], "<i4")[0])
    g = np.frombuffer(recs[8].tobytes()[:12], "<i4")
    st = np.frombuffer(recs[8].tobytes()[12:20], "<f4")
    av = np.frombuffer(recs[9].tobytes(), "<f4")
    nx, ny, nz = (int(v) for v in g)
    out.write("grid %d %d %d\n" % (nx, ny, nz))
    out.write("counts %d %d\n" % (nat, npk))
    first_peak = 10 + nx * ny
    if npk > 0:
        out.write("merged %d\n" % int(recs[first_peak].view("<i4")[0]))
    out.write("stats %.8e %.8e %.8e %.8e\n" % (st[0], st[1], av[0], av[1]))
    rho = np.zeros((nx, ny, nz), dtype=np.float32)
    for i in range(nx):
        for j in range(ny):
            rho[i, j, :] = np.frombuffer(recs[10 + i * ny + j].tobytes(), "<f4")
    for p in range(0, nx * ny * nz, 211):
        i, j, k = p % nx, (p // nx) % ny, p // (nx * ny)
        out.write("rho %d %d %d %.8e\n" % (i + 1, j + 1, k + 1, rho[i, j, k]))
    out.close()
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
