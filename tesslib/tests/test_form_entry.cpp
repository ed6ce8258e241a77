// io_formats structure-file entry: loading, the mode word, phases, the
// copy of the lines and the molecular-crystal variant.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace {

namespace io = io_formats;
namespace cs = crystallographic_symmetry;

// Writes small structure files into the working directory, or takes samples from data_dir, runs
// them through the io_formats entry routines and compares cell, group, atoms, lines and job with
// known values. The outcome of a call is left in the globals err_form and err_form_mess, so they
// are examined before another read. Most cases go through read_split, while the molecular-crystal
// case calls its own entry routine directly.
const std::string data_dir = TESS_DATA_DIR;

// The stream closes when the function returns, so the text is on disk before a reader opens the
// file. An existing file of that name is overwritten.
void write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name);
  out << text;
}

struct split_result {
  crystal_types::crystal_cell_type cell;
  cs::spacegroup_type group;
  atom_module::atom_list_type atoms;
};

// A null mode reaches the reader as a null pointer, but "" arrives as a pointer to an empty
// string, so the two cases can be tested apart. The string m has to outlive the call. Note that
// list comes before job here, while the reader takes job before list.
split_result read_split(const std::string& file, const char* mode, const int* phase = nullptr,
                        io::file_list_type* list = nullptr, io::job_info_type* job = nullptr) {
  split_result r;
  const std::string m = mode ? mode : "";
  io::readn_set_xtal_structure_split(file, r.cell, r.group, r.atoms, mode ? &m : nullptr, phase, job, list);
  return r;
}

const char* keyword_file =
    "Title two phases\n"
    "Phase_1 rock salt\n"
    "Cell 5.6402 5.6402 5.6402 90 90 90\n"
    "Spgr F m -3 m\n"
    "Atom Na1 Na+1 0 0 0 1.0 0.02083\n"
    "Atom Cl1 Cl-1 0.5 0.5 0.5 1.0 0.02083\n"
    "Phase_2 caesium chloride\n"
    "Cell 4.123 4.123 4.123 90 90 90\n"
    "Spgr P m -3 m\n"
    "Atom Cs1 Cs+1 0 0 0 1.0 0.02083\n";

TEST(FormEntry, MissingFile) {
  split_result r = read_split("x.tsf", "TSF");
  EXPECT_TRUE(io::err_form);
  // Messages have a fixed length of 150, so the expected text must be padded with blanks to match.
  EXPECT_EQ(io::err_form_mess, fortio::fixlen("The file x.tsf contains nothing", 150));
  EXPECT_EQ(r.atoms.natoms, 0);

  const std::string long_name(160, 'a');
  read_split(long_name, nullptr);
  EXPECT_TRUE(io::err_form);
  // "The file " takes 9 characters, which leaves 141 of the 160 in the name; the words "contains
  // nothing" are cut off entirely.
  EXPECT_EQ(io::err_form_mess, fortio::fixlen("The file " + long_name.substr(0, 141), 150));

  write_file("empty.cif", "");
  // The blanks after the name must not appear inside the message.
  read_split("empty.cif  ", "cif");
  EXPECT_EQ(io::err_form_mess, fortio::fixlen("The file empty.cif contains nothing", 150));
}

TEST(FormEntry, ModeWordChoosesTheReader) {
  const std::string cif = data_dir + "/form_cif/quartz_current.cif";
  const std::string shx = data_dir + "/form_shx/mixed_records.res";
  write_file("two.tsf", keyword_file);
  // Case does not matter, and text after the first three letters is ignored.
  for (const char* mode : {"CIF", "Cif", "cif_file"}) {
    SCOPED_TRACE(mode);
    const split_result r = read_split(cif, mode);
    EXPECT_FALSE(io::err_form) << io::err_form_mess;
    EXPECT_EQ(r.group.multiplicity, 6);
    EXPECT_EQ(r.atoms.natoms, 2);
  }
  // An empty, blank or too short word such as "ci" falls back to the keyword reader, as TSF does.
  for (const char* mode : {"TSF", "", " ", "sh", "ci"}) {
    SCOPED_TRACE(mode);
    const split_result r = read_split("two.tsf", mode);
    EXPECT_FALSE(io::err_form) << io::err_form_mess;
    // F m -3 m has 48 point operations times 4 lattice points, 192 in all. Without a phase number
    // the first phase is read, hence two atoms.
    EXPECT_EQ(r.group.multiplicity, 192);
    EXPECT_EQ(r.atoms.natoms, 2);
  }
  const split_result none = read_split("two.tsf", nullptr);
  EXPECT_FALSE(io::err_form);
  EXPECT_EQ(none.atoms.natoms, 2);
  // The SHELX reader; the same file under another mode is no keyword file.
  int phase = 2;
  const split_result s = read_split(shx, "SHX", &phase);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(s.group.multiplicity, 8);
  EXPECT_EQ(s.atoms.natoms, 8);
  read_split(shx, "tsf");
  EXPECT_TRUE(io::err_form);
}

TEST(FormEntry, PhasesAndBlocks) {
  write_file("two.tsf", keyword_file);
  int phase = 2;
  split_result r = read_split("two.tsf", "tsf", &phase);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  // 4.123 belongs to the second phase; the first would give 5.6402 and two atoms.
  EXPECT_FLOAT_EQ(r.cell.cell[0], 4.123f);
  ASSERT_EQ(r.atoms.natoms, 1);
  EXPECT_EQ(fortio::trim(r.atoms.atom(1).lab), "Cs1");

  // The phase number is still 2 and now applies to a CIF with several blocks.
  r = read_split(data_dir + "/form_cif/multi_block.cif", "cif", &phase);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_FLOAT_EQ(r.cell.cell[0], 4.123f);
  EXPECT_EQ(r.group.multiplicity, 48);

  // A second call replaces the atoms of the first.
  r = read_split(data_dir + "/form_cif/multi_block.cif", "cif");
  phase = 3;
  // The atoms of the preceding read are still in r.atoms, so the zero count below shows that a
  // failing read clears them too.
  io::readn_set_xtal_structure_split(data_dir + "/form_cif/multi_block.cif", r.cell, r.group, r.atoms, nullptr,
                                     &phase);
  EXPECT_TRUE(io::err_form);  // a CIF read as a keyword file
  EXPECT_EQ(r.atoms.natoms, 0);
}

TEST(FormEntry, LinesAndJobHandedBack) {
  write_file("two.tsf", keyword_file);
  io::file_list_type list;
  // Stale content, larger than the file, shows that both the count and the array are replaced
  // rather than extended.
  list.nlines = 99;
  list.lines.assign(99, "old");
  io::job_info_type job;
  read_split("two.tsf", "tsf", nullptr, &list, &job);
  EXPECT_FALSE(io::err_form);
  ASSERT_EQ(list.nlines, 10);
  ASSERT_EQ(list.lines.size(), 10u);
  // Lines are numbered from 1 and padded to 132 characters.
  EXPECT_EQ(list.line(1), fortio::fixlen("Title two phases", 132));
  EXPECT_EQ(list.line(10).size(), 132u);

  // The job of a file without phase blocks.
  write_file("one.tsf", "Title one phase\nCell 5 5 5 90 90 90\nSpgr P 1\nAtom A1 C 0 0 0\n");
  read_split("one.tsf", nullptr, nullptr, nullptr, &job);
  EXPECT_FALSE(io::err_form);
  // Raising the case keeps this check independent of how the title is stored.
  EXPECT_EQ(string_utilities::u_case(fortio::trim(job.title)), "ONE PHASE");

  // Also when the reader fails; a line longer than 132 characters is kept
  // whole.
  write_file("bad.tsf", "Title " + std::string(200, 'x') + "\nCell 1 2\n");
  // The cell line has two of its six values, so the read fails after the lines were loaded.
  read_split("bad.tsf", "tsf", nullptr, &list);
  EXPECT_TRUE(io::err_form);
  ASSERT_EQ(list.nlines, 2);
  EXPECT_EQ(list.line(1), "Title " + std::string(200, 'x'));
  EXPECT_EQ(list.line(2), fortio::fixlen("Cell 1 2", 132));

  // The CIF reader fills no job: its arrays are left empty.
  job.Lambda.resize(3);
  read_split(data_dir + "/form_cif/quartz_current.cif", "cif", nullptr, nullptr, &job);
  EXPECT_FALSE(io::err_form);
  EXPECT_TRUE(job.Lambda.empty());
}

TEST(FormEntry, MolecularCrystals) {
  // The atom before the first MOLE line is free. The number after MOLE is the count of atoms that
  // follow, so the text holds one free atom and molecules of 2 and 3 atoms.
  const std::string molecules =
      "Title two molecules\n"
      "Cell 10 11 12 90 90 90\n"
      "Spgr P 1\n"
      "Atom Na1 Na 0.5 0.5 0.5\n"
      "MOLE 2 pair C\n"
      "C1 C 0 0 0\n"
      "C2 C 1.2 0 0\n"
      "MOLE 3 water C\n"
      "O1 O 0 0 0\n"
      "H1 H 0.96 0 0\n"
      "H2 H -0.24 0.93 0\n";
  write_file("mol.tsf", molecules);
  molecular_crystals::molecular_crystal_type c;
  io::readn_set_xtal_structure_molcr("mol.tsf", c);
  // Stops here on failure, because the indexed accesses below need a filled structure.
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(c.N_Free, 1);
  ASSERT_EQ(c.Atm.size(), 1);
  EXPECT_EQ(fortio::trim(c.Atm(1).lab), "Na1");
  ASSERT_EQ(c.N_Mol, 2);
  EXPECT_TRUE(c.Mol(1).Placed);
  EXPECT_TRUE(c.Mol(2).Placed);
  EXPECT_FLOAT_EQ(c.Cell.cell[1], 11.0f);

  // A cell that fails: no molecules, no free atoms.
  std::string bad = molecules;
  // The replaced text is 22 characters long; the new one has only five cell values.
  bad.replace(bad.find("Cell 10 11 12 90 90 90"), 22, "Cell 10 11 12 90 90");
  write_file("badmol.tsf", bad);
  // c still holds the two molecules and the free atom of the good read, so the zeros below prove a
  // reset.
  io::readn_set_xtal_structure_molcr("badmol.tsf", c);
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_EQ(c.N_Free, 0);

  // A CIF: free atoms only.
  const std::string mode = "CIF";
  io::readn_set_xtal_structure_molcr(data_dir + "/form_cif/quartz_current.cif", c, &mode);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(c.N_Free, 2);
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_EQ(c.SpG.multiplicity, 6);
}

}  // namespace
