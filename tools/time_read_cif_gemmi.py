#!/usr/bin/python3
"""Times the reading of a CIF file of about 5 MB (52,000 atoms), ours against
python3-gemmi, interleaved, and prints the medians and their ratio.

The file is written here into a scratch folder: a monoclinic cell, its
operator loop and an atom-site loop of 52,000 rows (label, type, x, y, z,
U_iso, ADP type, occupancy, site symmetry order, Wyckoff letter,
calculation flag, refinement flag, disorder assembly and group). Ours: readn_set_xtal_structure_split in CIF mode (cell,
space group and atoms), timed inside the driver bench/time_read_cif (started
once: the start of neither process is timed). gemmi: gemmi.cif.read_file
and make_small_structure_from_block (cell, symmetry and sites), timed with
perf_counter in this process. Each round times one reading of each, ours
first.

Run: /usr/bin/python3 tools/time_read_cif_gemmi.py [build] [rounds]
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
N_ATOMS = 52000
ELEMENTS = ["C", "N", "O", "S", "Fe", "Cu", "Zn", "Cl"]


def write_cif(path):
    rnd = random.Random(65)
    with open(path, "w") as f:
        f.write("data_large\n_cell_length_a 31.402\n_cell_length_b 42.771\n_cell_length_c 55.013\n")
        f.write("_cell_angle_alpha 90\n_cell_angle_beta 101.35\n_cell_angle_gamma 90\n")
        f.write("_symmetry_space_group_name_H-M 'P 1 21/c 1'\n")
        f.write("loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y+1/2, z+1/2'\n")
        f.write("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
                "_atom_site_site_symmetry_order\n_atom_site_Wyckoff_symbol\n_atom_site_calc_flag\n"
                "_atom_site_refinement_flags_posn\n_atom_site_disorder_assembly\n_atom_site_disorder_group\n")
        for i in range(N_ATOMS):
            el = ELEMENTS[i % len(ELEMENTS)]
            f.write("%s%d %s %.7f(%d) %.7f(%d) %.7f(%d) %.5f(%d) Uiso %.4f 1 e %s . . .\n" % (
                el, i + 1, el, rnd.random(), rnd.randint(1, 99), rnd.random(), rnd.randint(1, 99),
                rnd.random(), rnd.randint(1, 99), rnd.uniform(0.005, 0.05), rnd.randint(1, 9),
                1.0 if i % 7 else 0.5, "calc" if i % 5 == 0 else "d"))


def gemmi_read(path):
    t0 = time.perf_counter()
    st = gemmi.make_small_structure_from_block(gemmi.cif.read_file(path).sole_block())
    return time.perf_counter() - t0, len(st.sites)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "large.cif")
        write_cif(path)
        driver = subprocess.Popen([os.path.join(build, "bench", "time_read_cif"), path],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        driver.stdout.readline()

        def ours_read():
            driver.stdin.write("run\n")
            driver.stdin.flush()
            words = driver.stdout.readline().split()
            if len(words) > 2:
                raise SystemExit("our reader failed on the file")
            return float(words[0]), int(words[1])

        print("file: %.1f MB; atoms: ours %d, gemmi %d" % (
            os.path.getsize(path) / 1e6, ours_read()[1], gemmi_read(path)[1]))
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(ours_read()[0])
            theirs.append(gemmi_read(path)[0])
        driver.stdin.write("quit\n")
        driver.stdin.flush()
        driver.wait()
    mo, mt = statistics.median(ours), statistics.median(theirs)
    print("ours  %.1f ms (median of %d)" % (1e3 * mo, rounds))
    print("gemmi %.1f ms (median of %d)" % (1e3 * mt, rounds))
    print("ratio ours/gemmi %.2f" % (mo / mt))
    return 0


if __name__ == "__main__":
    sys.exit(main())
