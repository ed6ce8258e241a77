// Driver of tools/time_read_cif_gemmi.py: reads the CIF file named on the
// command line (cell, space group and atoms, readn_set_xtal_structure_split
// with the CIF mode) once per line "run" read from standard input and
// answers each with the seconds the reading took, timed inside the process,
// and the number of atoms read; "quit" or the end of the input ends it.
#include <chrono>
#include <iostream>
#include <string>

#include "TSLB_form_cif.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: time_read_cif file.cif\n";
    return 2;
  }
  const std::string path = argv[1], mode = "CIF";
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line) && line != "quit";) {
    if (line != "run") continue;
    const auto t0 = std::chrono::steady_clock::now();
    io_formats::readn_set_xtal_structure_split(path, cell, group, atoms, &mode);
    const auto t1 = std::chrono::steady_clock::now();
    std::cout << std::chrono::duration<double>(t1 - t0).count() << " " << atoms.natoms
              << (io_formats::err_form ? " error" : "") << std::endl;
  }
  return 0;
}
