// molecular_crystals: MOLE/MOLEX blocks from lines and files, free atoms.
#include <fstream>

#include "test_molecules_common.h"

using namespace mol_test;

namespace {

// The braces hold two iterators, not two elements: a pointer to const char* does not convert to
// std::string, so the range constructor runs and turns each literal into one string.
std::vector<std::string> lines_of(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// Reads the block from lines 1..size; returns the final N_Ini.
int read_var(const std::vector<std::string>& lines, mc::molecule_type& m, int first = 1) {
  // N_Ini goes in as the line where the search starts and comes back as the line where reading
  // stopped, so a copy is passed and returned.
  int n = first;
  mc::read_molecule_in_var(lines, n, static_cast<int>(lines.size()), m);
  return n;
}

// An open unit on a file holding the lines.
struct temp_unit {
  // Owned by this object: opened in the constructor and closed in the destructor, so a test may
  // read from it only while the temp_unit is alive.
  int unit;
  temp_unit(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(name);
    for (const auto& l : lines) out << l << "\n";
    // The stream must be closed before the unit is opened on the same name; otherwise lines still
    // in its buffer could be absent from what the reader sees.
    out.close();
    unit = fortio::find_free_unit(1, 499);
    fortio::open(unit, name, fortio::file_status::old, fortio::file_position::rewind, fortio::file_action::read);
  }
  // Only the unit is closed. The file stays on disk and is truncated when a later temp_unit uses
  // the same name, as the loop over bad.txt does.
  ~temp_unit() { fortio::close(unit); }
};

}  // namespace

// The title before the header, the text after "!" and the comment line between two atoms are all
// passed over. VARY on the last atom makes the line after it a line of refinement codes.
TEST(ReadMolecule, ZmatrixWaterWithCommentsAndCodes) {
  const auto lines = lines_of({"title line", "MOLE 3 water Z ! any comment", "O1 O 0.0 0.0 0.0",
                               "! a comment line", "H1 H 0.96 0.0 0.0 1 0 0", "H2 H 0.96 104.5 0.0 1 2 0 VARY",
                               "0.0 11.0 0.0", "next"});
  mc::molecule_type m;
  EXPECT_EQ(read_var(lines, m), 7);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(fortio::trim(m.Molecule_Name), "water");
  EXPECT_EQ(m.Molecule_Name.size(), 80u);
  EXPECT_EQ(m.N_Atoms, 3);
  EXPECT_EQ(m.Coordinates_Type, 'Z');
  EXPECT_FALSE(m.Placed || m.Euler_Set);
  EXPECT_TRUE(m.Conn_Given);
  EXPECT_EQ(m.Rotation_Kind, ' ');
  // Names are padded with blanks to 6 characters and symbols to 4, so an untrimmed comparison has
  // to include the blanks.
  EXPECT_EQ(m.AtName[2], "H2    ");
  EXPECT_EQ(m.AtSymb[0], "O   ");
  EXPECT_EQ(m.I_coor[2], (rvec3{0.96f, 104.5f, 0.0f}));
  // O1 gives no references and gets zeros. The references are 1-based atom numbers, while the
  // vectors holding them are indexed from 0.
  EXPECT_EQ(m.Conn, (std::vector<mc::ivec3>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
  EXPECT_EQ(m.mI_Coor[2], (rvec3{0, 11, 0}));
  // The O1 line ends after its coordinates, so B and occupancy take the reader's defaults of 0.5
  // and 1.0.
  EXPECT_EQ(m.biso[0], 0.5f);
  EXPECT_EQ(m.occ[0], 1.0f);
}

// A MOLEX header is followed by the position line and its codes, then each tensor named by the TLS
// word with its own line of codes, in the order T, L, S, and only then the atoms. Keywords and the
// type letter are accepted in lower case.
TEST(ReadMolecule, ExtendedBlocks) {
  const auto lines = lines_of({"molex 2 W f", "0.1 0.2 0.3 10 20 30 euler TLS", "1 2 3 4 5 6",
                               "0.01 0.02 0.03 0.001 0.002 0.003", "1 1 1 0 0 0", "1 2 3 4 5 6", "7 8 9 10 11 12",
                               "1 2 3 4 5 6 7 8 9", "9 8 7 6 5 4 3 2 1", "O1 O 0.1 0.1 0.1 0 0 0 1.2 0.5",
                               "O2 O 0.2 0.2 0.2"});
  mc::molecule_type m;
  // One header, two position lines, six tensor lines and two atoms make 11 lines, all of them
  // used.
  EXPECT_EQ(read_var(lines, m), 11);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(m.Coordinates_Type, 'F');
  EXPECT_TRUE(m.Placed && m.Euler_Set);
  EXPECT_EQ(m.Rotation_Kind, 'E');
  EXPECT_EQ(m.TLS_Kind, "TLS");
  EXPECT_EQ(m.Centre, (rvec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(m.Orientation, (rvec3{10, 20, 30}));
  // The six codes follow the order of the position line: 1 2 3 belong to the centre and 4 5 6 to
  // the three angles.
  EXPECT_EQ(m.mOrientation, (rvec3{4, 5, 6}));
  mc::rmat3 e{};
  mc::set_euler_matrix('E', 10, 20, 30, e);
  // Exact equality is possible because the same function is given the same three angles; a
  // tolerance would hide a matrix built from other values.
  EXPECT_EQ(m.Euler_Matrix, e);
  EXPECT_EQ(m.T_Tensor[5], 0.003f);
  EXPECT_EQ(m.mL_Tensor[5], 12.0f);
  EXPECT_EQ(m.S_Tensor[1][0], 4.0f);  // row by row
  EXPECT_EQ(m.mS_Tensor[2][2], 1.0f);
  // After the three coordinates come three references, then B and then occupancy, so 1.2 and 0.5
  // are the seventh and eighth numbers.
  EXPECT_EQ(m.biso[0], 1.2f);
  EXPECT_EQ(m.occ[0], 0.5f);

  struct row {
    const char* position;
    std::vector<const char*> tensors;
    char rotation;
    const char* tls;
  };
  // The rotation word is reduced to one letter: "e" becomes 'E', while "x" ends up as 'P'. The TLS
  // word is cut or padded to three characters, so NONE is kept as "NON" and T as "T" with two
  // blanks.
  const row rows[] = {{"0 0 0 1 2 3 x T", {"1 2 3 4 5 6", "0 0 0 0 0 0"}, 'P', "T  "},
                      {"0 0 0 1 2 3 P NONE", {}, 'P', "NON"},
                      {"0 0 0 1 2 3 e LS", {}, 'E', "LS "}};  // L and S out of place: none read
  for (const auto& r : rows) {
    std::vector<std::string> l{"MOLEX 1 W C", r.position, "0 0 0 0 0 0"};
    for (const char* t : r.tensors) l.push_back(t);
    l.push_back("C1 C 0 0 0");
    mc::molecule_type x;
    read_var(l, x);
    ASSERT_FALSE(mc::err_molec) << mess();
    EXPECT_EQ(x.Rotation_Kind, r.rotation);
    EXPECT_EQ(x.TLS_Kind, r.tls);
    // The atom name shows that exactly the expected tensor lines were consumed: one line too many
    // or too few would put something other than C1 here.
    EXPECT_EQ(fortio::trim(x.AtName[0]), "C1");
  }
  // MOLECULE is a plain block.
  mc::molecule_type p;
  // No position line follows this header. If the longer keyword were taken for MOLEX, the A1 line
  // would be read as a centre and angles.
  read_var(lines_of({"MOLECULE 2 W F", "A1 C 0 0 0", "A2 C 1 0 0"}), p);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_FALSE(p.Placed);
}

TEST(ReadMolecule, AtomLines) {
  // Numbers stop at the first word that is not one; faults only clear
  // Conn_Given outside a Z-matrix; a blank line is an atom.
  mc::molecule_type m;
  // The header asks for four atoms, so the empty string at the end has to count as the fourth;
  // skipping it would leave the block one line short.
  read_var(lines_of({"MOLE 4 M C", "A1 C 0 0 0", "A2 C 1 0 0 1", "C1 C 0.1 0.2 0.3 2 1 abc", ""}), m);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(m.Conn[2], (mc::ivec3{2, 1, 0}));
  EXPECT_EQ(m.biso[2], 0.5f);
  EXPECT_FALSE(m.Conn_Given);  // atom 4 (the blank line) has no references
  EXPECT_EQ(m.AtName[3], "      ");
  EXPECT_EQ(m.occ[3], 1.0f);

  mc::molecule_type c;
  read_var(lines_of({"MOLE 3 M C", "A1 C 0 0 0", "A2 C 1 0 0 1", "A3 C 1 1 0 2 1"}), c);
  EXPECT_TRUE(c.Conn_Given);
  // The third atom needs two references to earlier atoms. Here the second is zero, the first is
  // the atom itself, or the second is negative; in a Cartesian block each of these clears the flag
  // without raising an error.
  for (const char* bad : {"A3 C 1 1 0 2 0", "A3 C 1 1 0 3 1", "A3 C 1 1 0 2 -1"}) {
    read_var(lines_of({"MOLE 3 M C", "A1 C 0 0 0", "A2 C 1 0 0 1", bad}), c);
    EXPECT_FALSE(mc::err_molec);
    EXPECT_FALSE(c.Conn_Given) << bad;
  }

  struct row {
    std::vector<const char*> atoms;
    const char* message;
  };
  // In a Z-matrix the same bad references are errors, and the message repeats the numbers but not
  // the word "vary". The other rows have nine numbers where eight is the limit, no number at all,
  // four codes where three or five are accepted, VARY with no line after it, and one atom where
  // two were announced.
  const row rows[] = {
      {{"A1 C 0 0 0", "A2 C 1 0 0", "A3 C 1 90 0 2 0"}, "The Z-matrix connectivity is wrong: 1 90 0 2 0"},
      {{"A1 C 0 0 0", "A2 C 1 0 0", "A3 C 1 90 0 2 1", "A4 C 1 90 60 3 2 4 vary", "0 0 0"},
       "The Z-matrix connectivity is wrong: 1 90 60 3 2 4"},
      {{"A1 C 0 0 0", "A2 C 1 0 0", "A3 C 1 90 0 2 -1"}, "The Z-matrix connectivity is wrong: 1 90 0 2 -1"},
      {{"A1 C 0 0 0 0 0 0 0.5 1 9"}, "Error reading the atoms in the molecule: M"},
      {{"A1 C VARY"}, "Error reading Molecule information (II)! "},
      {{"A1 C 0 0 0 vary", "1 2 3 4"}, "Error reading the refinement codes of atoms in the molecule: M"},
      {{"A1 C 0 0 0 VARY"}, "Error reading the refinement codes of atoms in the molecule: M"},
      {{"A1 C 0 0 0"}, "Error reading Molecule information! "},
  };
  for (const auto& r : rows) {
    // Rows with three or more entries need a header that allows a third and fourth atom. The bad
    // reference is reported as soon as its atom is read, so a short block does not change the
    // message.
    std::vector<std::string> l{r.atoms.size() >= 3 ? "MOLE 4 M Z" : "MOLE 2 M Z"};
    for (const char* a : r.atoms) l.push_back(a);
    mc::molecule_type z;
    const int n = read_var(l, z);
    EXPECT_EQ(mess(), fortio::trim(r.message)) << r.atoms.back();
    // When the lines run out, N_Ini ends one past the last line: header and one atom give 3. The
    // other failures stop at different places, so the position is checked for this message alone.
    if (fortio::trim(r.message) == "Error reading Molecule information!") {
      EXPECT_EQ(n, static_cast<int>(l.size()) + 1);
    }
  }
  // Five codes also give B and occupancy codes.
  mc::molecule_type v;
  // VARYING is accepted as well as VARY, so the start of the word decides. The first three codes
  // go to the coordinates, the fourth to B and the fifth to the occupancy.
  read_var(lines_of({"MOLE 1 M C", "A1 C 0 0 0 VARYING", "1 2 3 4 5"}), v);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(v.mbiso[0], 4.0f);
  EXPECT_EQ(v.mocc[0], 5.0f);
}

TEST(ReadMolecule, HeaderAndPositionRefusals) {
  struct row {
    std::vector<const char*> lines;
    const char* message;
  };
  // The name must be a single word, and the count a whole number of at least 1. The header is
  // quoted in the message without its "!" comment. A position line needs all eight fields, and
  // 0(1) is refused as a number. In "--S" the letter stands in the third place, so the S tensor is
  // read at once, without T or L. In the last row the codes line is absent altogether, which gives
  // the general error instead of the one for position and angles.
  const row rows[] = {
      {{"no molecule here"}, "Not found Molecule"},
      {{"MOLE 2 water box Z"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "},
      {{"MOLE 2 water"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "},
      {{"MOLE two water Z ! note"}, "Error reading the number of atoms in a molecule: MOLE two water Z"},
      {{"MOLE 0 water Z"}, "Error reading the number of atoms in a molecule: MOLE 0 water Z"},
      {{"MOLE 2.5 water Z"}, "Error reading the number of atoms in a molecule: MOLE 2.5 water Z"},
      {{"MOLE 2 water Q"}, "Coordinates Type for Molecule Unknown! "},
      {{"MOLEX 1 w C", "0 0 0 1 2 3 E"}, "Error reading the position and angles of the molecule: w"},
      {{"MOLEX 1 w C", "0 0 0(1) 1 2 3 E T"}, "Error reading the position and angles of the molecule: w"},
      {{"MOLEX 1 w C", "0 0 0 1 2 3 E T", "0 0 0 0 0"}, "Error reading the position and angles of the molecule: w"},
      {{"MOLEX 1 w C", "0 0 0 1 2 3 E T", "0 0 0 0 0 0", "1 2 3"}, "Error reading the tensor T of the molecule: w"},
      {{"MOLEX 1 w C", "0 0 0 1 2 3 E T", "0 0 0 0 0 0", "1 2 3 4 5 6", "1"},
       "Error reading the codes of tensor T of the molecule: w"},
      {{"MOLEX 1 w C", "0 0 0 1 2 3 E --S", "0 0 0 0 0 0", "1 2 3"}, "Error reading the tensor S of the molecule: w"},
      {{"MOLEX 1 w C", "0 0 0 1 2 3 E T"}, "Error reading Molecule information! "},
  };
  for (const auto& r : rows) {
    std::vector<std::string> l(r.lines.begin(), r.lines.end());
    mc::molecule_type m;
    read_var(l, m);
    EXPECT_EQ(mess(), fortio::trim(r.message)) << r.lines.back();
  }
  // N_Ini on the header line itself; two blocks one after the other.
  const auto two = lines_of({"MOLE 1 a C", "A1 C 0 0 0", "MOLE 1 b C", "B1 C 1 1 1"});
  mc::molecule_type a, b;
  int n = 1;
  mc::read_molecule_in_var(two, n, 4, a);
  EXPECT_EQ(n, 2);
  // N_Ini is left on the last line of block a, so the caller steps over it before asking for the
  // next block.
  ++n;
  mc::read_molecule_in_var(two, n, 4, b);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(fortio::trim(b.Molecule_Name), "b");
  // The search stops at N_End.
  n = 1;
  mc::read_molecule_in_var(two, n, 1, a);
  EXPECT_EQ(mess(), "Error reading Molecule information!");
  EXPECT_EQ(n, 2);
}

// The atoms' room grows with the atom lines: a count far beyond the lines
// that follow ends in the missing-lines error (it asked room for them all at
// once and ran out of memory), and a long block keeps every atom across the
// growth.
TEST(ReadMolecule, AtomCountBeyondTheLines) {
  // 2147483647 is the largest 32-bit int, so a calculation such as count + 1 would overflow; the
  // headers also cover three coordinate types and a lower-case keyword.
  for (const char* header : {"MOLE 806666666 water C", "MOLE 2147483647 big F", "mole 2000000000 w Z"}) {
    const auto lines = lines_of({header, "O1 O 0 0 0", "H1 H 1 0 0"});
    mc::molecule_type m;
    read_var(lines, m);
    EXPECT_EQ(mess(), "Error reading Molecule information!") << header;
    // After the failure the stored count must agree with the arrays, not with the header, so that
    // a loop up to N_Atoms stays inside them.
    EXPECT_EQ(static_cast<std::size_t>(m.N_Atoms), m.AtName.size()) << header;
    EXPECT_EQ(static_cast<std::size_t>(m.N_Atoms), m.Conn.size()) << header;
  }
  std::vector<std::string> lines{"MOLE 3000 chain C"};
  // The x coordinate equals the atom number, so an atom that was lost or moved shows up. Three
  // zero references precede B and occupancy.
  for (int i = 1; i <= 3000; ++i) lines.push_back("C" + std::to_string(i) + " C " + std::to_string(i) + " 0 0 0 0 0 0.4 0.9");
  lines.push_back("next");
  mc::molecule_type m;
  EXPECT_EQ(read_var(lines, m), 3001);
  ASSERT_FALSE(mc::err_molec) << mess();
  ASSERT_EQ(m.N_Atoms, 3000);
  for (const auto& v : {m.AtName.size(), m.I_coor.size(), m.biso.size(), m.Conn.size(), m.Tb.size()}) EXPECT_EQ(v, 3000u);
  // The first and last atoms, and those on either side of 1024 and 2048, where storage that grows
  // by doubling or in blocks of 1024 would be moved.
  for (int i : {1, 1024, 1025, 2048, 2049, 3000}) {
    const auto k = static_cast<std::size_t>(i - 1);
    EXPECT_EQ(fortio::trim(m.AtName[k]), "C" + std::to_string(i));
    EXPECT_EQ(m.I_coor[k][0], static_cast<float>(i));
    EXPECT_EQ(m.biso[k], 0.4f);
    EXPECT_EQ(m.occ[k], 0.9f);
  }
}

// The unit keeps its position between calls, so each call searches on from where the one before
// stopped, and the order of these four reads matters. The same m is filled again each time.
TEST(ReadMolecule, FromFile) {
  temp_unit f("molecules.txt", {"! header", "MOLE 2 first C", "A1 C 0 0 0", "A2 C 1 0 0 1", "MOLE 1 second S",
                                "B1 C 2 90 0", "MOLE 1 third"});
  mc::molecule_type m;
  mc::read_molecule_in_file(f.unit, m);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(fortio::trim(m.Molecule_Name), "first");
  mc::read_molecule_in_file(f.unit, m);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(fortio::trim(m.Molecule_Name), "second");
  EXPECT_EQ(m.Coordinates_Type, 'S');
  mc::read_molecule_in_file(f.unit, m);
  // The third header has no coordinates type. It is consumed all the same, so the next call finds
  // nothing left and reports that no molecule was found.
  EXPECT_EQ(mess(), "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!");
  mc::read_molecule_in_file(f.unit, m);
  EXPECT_EQ(mess(), "Molecule not found in file!");
}

TEST(ReadFreeAtoms, AtomsAndCodes) {
  // The comment between the VARY line and its codes is skipped, and the last two numbers of O1 are
  // ignored.
  temp_unit f("free.txt", {"Title", "atom 3", "Fe1 Fe 0.1 0.2 0.3 0.7 VARY", "! skipped", "1 2 3",
                           "O1 O 0.5 0.5 0.5 1.1 0.5 9 9", "Cl1 Cl 0.2 0.3"});
  atom_module::atom_array<atom_module::atom_type> atm;
  // Room for one atom only, while the file announces three: the reader has to enlarge the array
  // and carry the charge of atom 1 across.
  atm.allocate(1);
  atm(1).charge = 3.0f;  // fields the reader does not write stay
  int n = 0;
  mc::read_free_atoms(f.unit, atm, n);
  ASSERT_FALSE(mc::err_molec) << mess();
  ASSERT_EQ(n, 3);
  ASSERT_GE(atm.size(), 3);
  EXPECT_EQ(atm(1).lab, "Fe1       ");
  EXPECT_EQ(atm(1).chem_symb, "Fe");
  EXPECT_EQ(atm(1).x, (rvec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(atm(1).biso, 0.7f);
  EXPECT_EQ(atm(1).occ, 1.0f);
  EXPECT_EQ(atm(1).mx, (rvec3{1, 2, 3}));
  EXPECT_EQ(atm(1).charge, 3.0f);
  EXPECT_EQ(atm(2).occ, 0.5f);
  EXPECT_EQ(atm(2).biso, 1.1f);
  EXPECT_EQ(atm(3).x, (rvec3{0, 0, 0}));  // two numbers are ignored
  // B stays 0 here, unlike atoms of a MOLE block, where an absent B becomes 0.5.
  EXPECT_EQ(atm(3).biso, 0.0f);
}

TEST(ReadFreeAtoms, CountsAndRefusals) {
  {
    temp_unit f("zero.txt", {"ATOM 0", "Fe1 Fe 0 0 0"});
    atom_module::atom_array<atom_module::atom_type> atm;
    // A nonzero start shows that the reader itself sets the count to 0 and does not just leave it
    // alone.
    int n = 7;
    mc::read_free_atoms(f.unit, atm, n);
    EXPECT_FALSE(mc::err_molec);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(atm.size(), 0);
  }
  {
    // The count promises more atoms than the file holds: only those read are
    // stored and counted.
    temp_unit f("short.txt", {"ATOM 1000000", "Fe1 Fe 0 0 0", "O1 O 1 1 1"});
    atom_module::atom_array<atom_module::atom_type> atm;
    int n = 0;
    mc::read_free_atoms(f.unit, atm, n);
    EXPECT_EQ(mess(), "Free atoms Information was incomplete");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(atm.size(), 2);
  }
  struct row {
    std::vector<std::string> lines;
    const char* message;
  };
  // The keyword must open the line, so "no atoms" does not match. Exactly one number may follow
  // it, and VARY needs a further line with an accepted number of codes.
  const row rows[] = {{{"no atoms"}, "Atoms Information not found in file! "},
                      {{"ATOM"}, "Number of Free atoms not found in file! "},
                      {{"ATOM 2 3"}, "Number of Free atoms not found in file! "},
                      {{"ATOM 1", "Fe1 Fe 0.1 0.2 0.3 0.7 VARY", "1 2 3 4"}, "Error reading the refinement codes of free atoms "},
                      {{"ATOM 1", "Fe1 Fe 0.1 0.2 0.3 0.7 VARY"}, "Error reading the refinement codes of free atoms "}};
  for (const auto& r : rows) {
    // Declared inside the loop so that the unit is closed before the next row writes bad.txt
    // again.
    temp_unit f("bad.txt", r.lines);
    atom_module::atom_array<atom_module::atom_type> atm;
    int n = 0;
    mc::read_free_atoms(f.unit, atm, n);
    EXPECT_EQ(mess(), fortio::trim(r.message)) << r.lines.back();
  }
}
