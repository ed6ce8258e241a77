#!/usr/bin/python3
"""The binary map files of the bundled Fourier jobs read back by independent
readers, and the reference maps of the same structure factors.

  /usr/bin/python3 tools/make_fourier_bin_reference.py build/fourier/fourier

runs the given fourier binary on copies of examples/fourier/si.inp and
nacl.inp and writes, for each job, tests/data/fourier/bin_<code>.txt:
  "size <record> <bytes>" for every record, as python3-scipy
  io.FortranFile reads them; "grid", "counts" (atoms, peaks), "stats"
  (min, max, average, sigma) and "rho <i> <j> <k> <value>" read by scipy;
  and the "gfortran_*" rows of tools/read_fourier_bin.f90, a gfortran
  unformatted reader that reads every record at its documented size.
It also writes tests/data/fourier/map_<code>.txt: rows
  "rho <i> <j> <k> <value>" of python3-cctbx's fft_map of the job's .fou
  (the electron density (1/V) sum F exp(-2 pi i h.x) over all reflections,
  without F000), and "patt <i> <j> <k> <value>" of the Patterson map
  (1/V) sum |F|^2 cos(2 pi h.u) over the reflections expanded to the full
  sphere with cctbx and summed by numpy.fft, at every 97th grid point
  (first index fastest, counted from 1) of the job's 32 x 32 x 32 grid.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import FortranFile

from make_common import ROOT, package_version

JOBS = {"si": "F d -3 m :2", "nacl": "F m -3 m"}
N = 32


def read_fou(path):
    rows = []
    for line in open(path):
        if line.startswith("#"):
            continue
        w = line.split()
        rows.append(((int(w[0]), int(w[1]), int(w[2])), float(w[3]), float(w[5])))
    return rows


def reference_maps(code, group, cell):
    from cctbx import crystal, maptbx, miller
    from cctbx.array_family import flex
    rows = read_fou(os.path.join(ROOT, "examples", "fourier", code + ".fou"))
    symm = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    idx = flex.miller_index([r[0] for r in rows])
    data = flex.complex_double([complex(r[1] * np.cos(np.radians(r[2])), r[1] * np.sin(np.radians(r[2])))
                                for r in rows])
    f = miller.array(miller.set(symm, idx, anomalous_flag=False), data)
    cg = maptbx.crystal_gridding(unit_cell=symm.unit_cell(), space_group_info=symm.space_group_info(),
                                 pre_determined_n_real=(N, N, N))
    fmap = f.fft_map(crystal_gridding=cg)
    fmap.apply_volume_scaling()
    rho = fmap.real_map_unpadded().as_numpy_array()  # [i, j, k]
    # Patterson from numpy: |F|^2 on the full sphere.
    p1 = f.expand_to_p1().generate_bijvoet_mates()
    a = np.zeros((N, N, N), dtype=complex)
    for h, v in zip(p1.indices(), p1.data()):
        a[h[0] % N, h[1] % N, h[2] % N] = abs(v) ** 2 / symm.unit_cell().volume()
    patt = np.fft.fftn(a).real  # sum exp(-2 pi i h.u)
    return rho, patt


def main():
    exe = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    reader = os.path.join(work, "read_fourier_bin")
    subprocess.run(["gfortran", "-O1", "-o", reader, os.path.join(ROOT, "tools", "read_fourier_bin.f90")],
                   check=True)
    cells = {"si": (5.431,) * 3 + (90,) * 3, "nacl": (5.640,) * 3 + (90,) * 3}
    for code, group in JOBS.items():
        for ext in (".inp", ".fou"):
            shutil.copy(os.path.join(ROOT, "examples", "fourier", code + ext), work)
        subprocess.run([exe, code], cwd=work, check=True, stdout=subprocess.DEVNULL)
        binfile = os.path.join(work, code + ".bin")
        out = open(os.path.join(ROOT, "tests", "data", "fourier", "bin_%s.txt" % code), "w")
        out.write("# tools/make_fourier_bin_reference.py, python3-scipy %s FortranFile and gfortran %s\n"
                  % (package_version("python3-scipy"), package_version("gfortran")))
        f = FortranFile(binfile, "r")
        recs = []
        while True:
            try:
                recs.append(f.read_record(np.uint8))
            except Exception:
                break
        for n, r in enumerate(recs, 1):
            out.write("size %d %d\n" % (n, r.size))
        nat = int(recs[4].view("<i4")[0])
        rec8 = recs[7].tobytes()
        npk = int(np.frombuffer(rec8[24:28], "<i4")[0])
        g = np.frombuffer(recs[8].tobytes()[:12], "<i4")
        st = np.frombuffer(recs[8].tobytes()[12:20], "<f4")
        av = np.frombuffer(recs[9].tobytes(), "<f4")
        out.write("grid %d %d %d\n" % tuple(g))
        out.write("counts %d %d\n" % (nat, npk))
        out.write("stats %.7e %.7e %.7e %.7e\n" % (st[0], st[1], av[0], av[1]))
        nx, ny, nz = (int(v) for v in g)
        rho = np.zeros((nx, ny, nz), dtype=np.float32)
        for i in range(nx):
            for j in range(ny):
                rho[i, j, :] = np.frombuffer(recs[10 + i * ny + j].tobytes(), "<f4")
        for p in range(0, nx * ny * nz, 211):
            i, j, k = p % nx, (p // nx) % ny, p // (nx * ny)
            out.write("rho %d %d %d %.7e\n" % (i + 1, j + 1, k + 1, rho[i, j, k]))
        res = subprocess.run([reader, binfile], check=True, capture_output=True, text=True)
        for line in res.stdout.splitlines():
            if line.startswith("gfortran_"):
                out.write(line.strip() + "\n")
        out.close()
        ref, patt = reference_maps(code, group, cells[code])
        with open(os.path.join(ROOT, "tests", "data", "fourier", "map_%s.txt" % code), "w") as m:
            m.write("# tools/make_fourier_bin_reference.py, python3-cctbx %s fft_map, python3-numpy %s fft\n"
                    % (package_version("python3-cctbx"), package_version("python3-numpy")))
            for p in range(0, N ** 3, 97):
                i, j, k = p % N, (p // N) % N, p // (N * N)
                m.write("rho %d %d %d %.7e\n" % (i + 1, j + 1, k + 1, ref[i, j, k]))
                m.write("patt %d %d %d %.7e\n" % (i + 1, j + 1, k + 1, patt[i, j, k]))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
