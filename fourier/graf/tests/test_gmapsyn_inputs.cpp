// The .inp reader and writer of gmapsyn: one table of input files with the
// values each gives, the writer's layout, write -> read -> write, and the
// project's fourier running on what the writer produces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "gmapsyn_fourier.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_parametros.h"
#include "test_fixture.h"
#include "winteracter_headless.h"

namespace {

namespace hl = winteracter::headless;
using namespace gmapsyn_parametros;
using ::testing::HasSubstr;

std::string examples() {
  // Going up two levels from the data folder reaches the folder that holds examples. TESS_DATA_DIR
  // must not end in a slash, or the first step up would remove just the slash.
  return (std::filesystem::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "fourier").string();
}

class GmapsynInput : public ::testing::Test {
 protected:
  // Tests that go through a table call this again for each case. The atoms are emptied on their
  // own because reading a file without atoms leaves the earlier ones in place.
  void SetUp() override {
    hl::reset();
    gmapsyn_initialize::init_var_prog();
    fourier_input.atoms = {};
  }
  // lee_datos puts its results in the globals fourier_input and gmapsyn_state, where the tests
  // look for them; it starts from whatever these hold.
  static void read(const std::string& text) {
    std::istringstream in(text);
    gmapsyn_fourier::lee_datos(in);
  }
  static std::string written() {
    std::ostringstream out;
    gmapsyn_fourier::write_input(out);
    return out.str();
  }
};

// check receives the two globals after reading and may be null where the error flag is the whole
// expectation. text is a plain pointer, so a string built at run time has to outlive the table.
struct read_case {
  const char* name;
  const char* text;
  bool error;
  std::function<void(const fourier_input_type&, const gmapsyn_state_type&)> check;
};

TEST_F(GmapsynInput, ReaderCases) {
  const std::string long_name(140, 'q');
  // Kept in a variable of its own because the table stores just the pointer from c_str(); a
  // temporary string would be gone before the loop reads it.
  const std::string long_atom = "file atom " + long_name + ".cfl\nend\n";
  // In the form cases, columns has one place per quantity and holds the column it was found in.
  // "form h k l phase fobs sigma" gives 4 in the seventh place for the phase, 5 in the fourth for
  // fobs and 6 in the sixth for sigma; the rest stay 0.
  const std::vector<read_case> cases = {
      {"capital End first leaves the resets", "End\ncell 1 2 3 90 90 90\n", false,
       [](const auto& f, const auto& s) {
         EXPECT_EQ(f.synthesis, 1);
         // The cell line comes after End, so it must not be read and the length stays 0.
         EXPECT_EQ(f.cell.cell[0], 0.0f);
         EXPECT_EQ(f.scale, 1.0f);
         EXPECT_FALSE(s.error_flag);
       }},
      {"comments, blanks and unknown keywords are skipped",
       "  ! a comment\n\n   bogus line\ncell 5.431 5.431 5.431 90 90 120\nend\n", false,
       [](const auto& f, const auto&) {
         EXPECT_FLOAT_EQ(f.cell.cell[2], 5.431f);
         EXPECT_FLOAT_EQ(f.cell.ang[2], 120.0f);
       }},
      {"a cell of five numbers leaves the cell", "cell 5 5 5 90 90\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_EQ(f.cell.cell[0], 0.0f); }},
      {"title lower-cased and spgr cut at 12, upper case", "TITL Mixed Case Title\nspgr p 21/n 21/m 21/a x\nend\n", false,
       [](const auto& f, const auto&) {
         EXPECT_EQ(f.title, "mixed case title");
         // Twelve characters end with the blank after "21/M", so the trailing blank is part of the
         // expected symbol.
         EXPECT_EQ(f.spgr_symbol, "P 21/N 21/M ");
       }},
      {"an empty title gives the program's own", "titl\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_EQ(f.title, " !****  Fourier Maps Calculations Program ****!"); }},
      {"refl sran swapped when not ascending", "refl sran 0.5 0.1\nrefl sigm 3\nend\n", false,
       [](const auto& f, const auto&) {
         // The line gives 0.5 before 0.1; the smaller number must end up as the lower limit.
         EXPECT_FLOAT_EQ(f.s_min, 0.1f);
         EXPECT_FLOAT_EQ(f.s_max, 0.5f);
         EXPECT_FLOAT_EQ(f.sigma_cut, 3.0f);
       }},
      {"refl sigm with two numbers is an error", "grid 10 10 10\nrefl sigm 1 2\ngrid 20 20 20\n", true,
       [](const auto& f, const auto&) { EXPECT_EQ(f.grid[0], 10); }},
      {"grid of two numbers is an error", "grid 10 10\n", true, nullptr},
      {"scan of two numbers is an error", "scan 3 4\n", true,
       [](const auto& f, const auto&) { EXPECT_FALSE(f.peak_search_on); }},
      {"scan", "scan 7\nend\n", false,
       [](const auto& f, const auto&) {
         EXPECT_EQ(f.n_peaks, 7);
         EXPECT_TRUE(f.peak_search_on);
       }},
      {"form without words is an error", "form\n", true, nullptr},
      {"the writer's default form line", "form h k l fo fc phase\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_EQ(f.columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0})); }},
      {"form gives column numbers by two letters", "form h k l phase fobs sigma\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_EQ(f.columns, (std::array<int, 9>{1, 2, 3, 5, 0, 6, 4, 0, 0})); }},
      {"f000 with one and two numbers", "f000 12.5 2\nf000 40\nend\n", false,
       [](const auto& f, const auto&) {
         // The second line has one number and replaces f000 alone; the scale of 2 from the first
         // line stays.
         EXPECT_FLOAT_EQ(f.f000, 40.0f);
         EXPECT_FLOAT_EQ(f.scale, 2.0f);
       }},
      {"list atom then list dist gives both, limits swapped", "list atom\nlist dist 2.5 2.4\nend\n", false,
       [](const auto& f, const auto&) {
         // Option 3 stands for both lists, so the second line adds to the first and does not
         // replace it.
         EXPECT_EQ(f.list_option, 3);
         EXPECT_FLOAT_EQ(f.d_min, 2.4f);
         EXPECT_FLOAT_EQ(f.d_max, 2.5f);
       }},
      {"list dist with one number is an error", "list dist 2.5\n", true, nullptr},
      {"synthesis words", "four patterson fcsq\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_EQ(f.synthesis, 5); }},
      {"four user is read as aabb", "four user\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_EQ(f.synthesis, 6); }},
      {"file bin with a name is lower-cased and gets .bin", "file bin MyMap\nfile fou Si.FOU\nend\n", false,
       [](const auto& f, const auto& s) {
         EXPECT_TRUE(f.binary_output);
         EXPECT_EQ(s.binary_file, "mymap.bin");
         EXPECT_EQ(f.reflection_file, "si.fou");
       }},
      {"file binary is not file bin", "file binary x\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_FALSE(f.binary_output); }},
      {"an atom labelled by a number ends reading, keeping the atoms before",
       "atom Si 0.125 0.125 0.125\natom 12 0.1 0.2 0.3\natom O 0 0 0\n", true,
       [](const auto& f, const auto&) {
         // The count is asserted first, which leaves the check before atom 1 is touched if nothing
         // was read.
         ASSERT_EQ(f.atoms.natoms, 1);
         EXPECT_EQ(f.atoms.atom(1).lab.substr(0, 2), "si");
       }},
      {"an atom with two numbers is an error", "atom O 0.1 0.2\n", true, nullptr},
      {"atom occupancy: none, fourth number, fourth of five",
       "atom si1 0.1 0.2 0.3\natom o1 0 0 0 0.5\natom o2 0 0 0 0.25 1.2\nend\n", false,
       [](const auto& f, const auto&) {
         ASSERT_EQ(f.atoms.natoms, 3);
         // Without a fourth number the occupancy is 0, not 1. With five numbers the fourth still
         // gives it, so the last atom has 0.25 and not 1.2.
         EXPECT_EQ(f.atoms.atom(1).occ, 0.0f);
         EXPECT_FLOAT_EQ(f.atoms.atom(2).occ, 0.5f);
         EXPECT_FLOAT_EQ(f.atoms.atom(3).occ, 0.25f);
         // The chemical symbol comes from the label: "o1" gives an O in upper case.
         EXPECT_EQ(f.atoms.atom(2).chem_symb.substr(0, 1), "O");
         EXPECT_FLOAT_EQ(f.atoms.atom(1).x[2], 0.3f);
       }},
      {"tran matr over three records", "tran matr\n1 0 0\n0 1 0\n0 0 2\nend\n", false,
       [](const auto& f, const auto&) { EXPECT_FLOAT_EQ(f.transform[2][2], 2.0f); }},
      {"tran matr with a short row is an error", "tran matr 1 0 0\n0 1\n", true, nullptr},
      {"a long atom-file name is read whole", long_atom.c_str(), false,
       [long_name](const auto& f, const auto&) { EXPECT_EQ(f.atom_file, long_name + ".cfl"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the reset values, as the previous one leaves its own in the globals.
    SetUp();
    read(c.text);
    EXPECT_EQ(gmapsyn_state.error_flag, c.error);
    if (c.check) c.check(fourier_input, gmapsyn_state);
  }
}

TEST_F(GmapsynInput, AtomsBeyondEightHundredAreDroppedWithOneMessage) {
  std::string text;
  // Three atoms more than the list takes. The labels repeat after a hundred, so equal labels must
  // not stop an atom from being counted.
  for (int k = 1; k <= 803; ++k) text += "atom c" + std::to_string(k % 100) + " 0.1 0.2 0.3\n";
  // Emptied so that the messages counted below come from this reading alone.
  hl::clear_transcript();
  read(text + "end\n");
  EXPECT_FALSE(gmapsyn_state.error_flag);
  EXPECT_EQ(fourier_input.atoms.natoms, 800);
  int told = 0;
  // The result of the comparison adds 1 for each entry with the message; three dropped atoms must
  // still give one message.
  for (const auto& l : hl::transcript()) told += l.find("The maximum number of atoms is 800") != std::string::npos;
  EXPECT_EQ(told, 1);
}

TEST_F(GmapsynInput, ReaderLeavesAtomsWhenTheFileHasNone) {
  // The two readings have no reset between them, so the atom of the first is what the second has
  // to leave alone.
  read("atom si 0 0 0\nend\n");
  read("cell 1 1 1 90 90 90\nend\n");
  EXPECT_EQ(fourier_input.atoms.natoms, 1);
}

// Silicon as the editor holds it after New and the tabs.
void silicon() {
  // This sets chosen fields on top of what is there, so it is meant to follow a reset; the grid
  // and the reflection limits, for instance, keep their values.
  auto& f = fourier_input;
  f.title = "Silicon";
  f.cell.cell = {5.431f, 5.431f, 5.431f};
  f.cell.ang = {90.0f, 90.0f, 90.0f};
  f.spgr_symbol = "F D -3 M";
  atom_module::allocate_atom_list(1, f.atoms);
  f.atoms.natoms = 1;
  f.atoms.atom(1).lab = "si";
  f.atoms.atom(1).x = {0.125f, 0.125f, 0.125f};
  f.synthesis = 1;
  f.reflection_file = "si.fou";
  f.binary_output = true;
  f.columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  // Option 3 makes the writer give both the atom list and the distance list, the latter with the
  // two limits below.
  f.list_option = 3;
  f.d_min = 2.4f;
  f.d_max = 2.5f;
  f.n_peaks = 1;
}

TEST_F(GmapsynInput, WriterLayout) {
  silicon();
  // The title is written at a fixed width of 80: 7 letters and 73 blanks.
  const std::string title = "Silicon" + std::string(73, ' ');
  EXPECT_EQ(written(),
            " !---- Title ----!\n"
            " Title  " + title + "\n \n"
            " !---- Cell Parameters ----!\n"
            " Cell   5.4310  5.4310  5.4310   90.00   90.00   90.00\n \n"
            " !---- Space Group ----!\n"
            " Spgr F D -3 M            \n \n"
            " !---- Atoms list ----!\n"
            " Atom  si    0.1250  0.1250  0.1250\n \n"
            " !---- Fourier Calculations ----!\n"
            " Fourier fobs\n"
            " F000     0.0000    1.0000\n \n"
            " !---- Files Information ----!\n"
            " File bin \n"
            " File fou si.fou\n"
            " Form h k l fo fc ph\n \n"
            " !---- Additional List ----!\n"
            " List atom\n"
            " List dist   2.400  2.500\n \n"
            " !---- Search Peaks ----!\n"
            " Scan      1\n \n"
            " !---- End of Directives ----!\n"
            " End \n");
}

TEST_F(GmapsynInput, WriterKeepsWideNumbersApart) {
  silicon();
  auto& f = fourier_input;
  // These values are as wide as their usual fields or wider. Numbers that ran together would be
  // read back as one, so the writer must leave a blank before each.
  f.cell.cell = {150.25f, 5.0f, 1234.5f};
  f.grid = {1000, 64, 12345};
  f.f000 = 123456.0f;
  f.scale = 100000.0f;
  // With an atom file named, the writer gives its name in place of the atom lines, though one atom
  // is still in the list.
  f.atom_file = "atoms.cfl";
  f.list_option = 0;
  f.n_peaks = 0;
  const std::string w = written();
  EXPECT_THAT(w, HasSubstr(" Cell  150.2500  5.0000 1234.5000   90.00"));
  EXPECT_THAT(w, HasSubstr(" Grid  1000  64 12345\n"));
  EXPECT_THAT(w, HasSubstr(" F000  123456.0000 100000.0000\n"));
  EXPECT_THAT(w, HasSubstr(" !---- Atoms file ----!\n File atom atoms.cfl"));
  EXPECT_THAT(w, ::testing::Not(HasSubstr("Atom  si")));
  // Reading the text back shows that the wide numbers are apart for the reader as well and not
  // just to the eye.
  read(w);
  EXPECT_FALSE(gmapsyn_state.error_flag);
  EXPECT_FLOAT_EQ(fourier_input.cell.cell[2], 1234.5f);
  EXPECT_EQ(fourier_input.grid[2], 12345);
  EXPECT_FLOAT_EQ(fourier_input.scale, 100000.0f);
}

TEST_F(GmapsynInput, WriteReadWriteGivesTheSameFile) {
  // Three starting points: the reset values with little more than a file name, the silicon input,
  // and silicon with the optional grid, limits and scale set and h and k exchanged in the columns.
  const std::vector<std::function<void()>> states = {
      [] {},
      [] { silicon(); },
      [] {
        silicon();
        auto& f = fourier_input;
        f.synthesis = 4;
        f.grid = {48, 48, 96};
        f.s_min = 0.05f;
        f.s_max = 0.8f;
        f.sigma_cut = 2.0f;
        f.f000 = 112.0f;
        f.scale = 0.5f;
        f.list_option = 2;
        f.columns = {2, 1, 3, 0, 0, 0, 0, 4, 5};
      },
  };
  for (std::size_t k = 0; k < states.size(); ++k) {
    SCOPED_TRACE(k);
    SetUp();
    fourier_input.reflection_file = "x.fou";
    fourier_input.synthesis = 1;
    fourier_input.columns = {1, 2, 3, 4, 0, 0, 5, 0, 0};
    // The state is applied after the common values so that it can replace them, and the title is
    // set after it because silicon() writes one with a capital, which the reader would lower-case.
    states[k]();
    // as the reader holds them: lower-case title, upper-case group
    fourier_input.title = "round trip";
    const std::string first = written();
    read(first);
    ASSERT_FALSE(gmapsyn_state.error_flag);
    // Nothing is set between reading and writing here, so a value lost or changed by either shows
    // as a difference in the text.
    EXPECT_EQ(written(), first);
  }
}

TEST_F(GmapsynInput, SaveAsksForTheReflectionFileAndKeepsEditsOnCancel) {
  test_fixture::scratch dir("save");
  silicon();
  // An empty name makes saving ask for the reflection file too, so the script below needs two
  // answers: the input file first, then the reflections. Both are given without their endings,
  // which the program adds.
  fourier_input.reflection_file.clear();
  gmapsyn_state.input_changed = true;
  ASSERT_TRUE(hl::load_script("file \"job\"\nfile \"refl\"\n"));
  gmapsyn_fourier::fourier_filesave();
  EXPECT_FALSE(gmapsyn_state.cancelled);
  EXPECT_EQ(gmapsyn_state.input_file, "job.inp");
  EXPECT_THAT(test_fixture::read_file("job.inp"), HasSubstr("\n File fou refl.fou\n"));
  EXPECT_TRUE(gmapsyn_state.input_changed);

  // The empty script has no answer for the first question, which counts as a cancel.
  ASSERT_TRUE(hl::load_script(""));
  gmapsyn_fourier::fourier_filesave();
  EXPECT_TRUE(gmapsyn_state.cancelled);
  EXPECT_TRUE(gmapsyn_state.input_changed);
}

// An input file that cannot be written whole (a full disk; a folder in its
// place) is said, and the values are not taken as saved.
TEST_F(GmapsynInput, AnInputFileThatCannotBeWrittenIsSaid) {
  // block puts the obstacle at job.inp, the name the script will choose; message is the text the
  // user has to be shown.
  struct save_case {
    const char* name;
    std::function<void()> block;
    const char* message;
  };
  // /dev/full can be opened but refuses the data, while a folder cannot be opened for writing at
  // all. The two cases thus reach different messages.
  const std::vector<save_case> cases = {
      {"full disk", [] { std::filesystem::create_symlink("/dev/full", "job.inp"); },
       "Cannot write the input file job.inp"},
      {"folder in its place", [] { std::filesystem::create_directory("job.inp"); }, "Cannot open the input file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The device is not found on every system, so the case is passed over where it is missing.
    if (std::string(c.name) == "full disk" && !std::filesystem::exists("/dev/full")) continue;
    // Each case has a folder of its own, made before block runs, so the obstacle of one case is
    // not in the way of the next.
    test_fixture::scratch dir("save_fails");
    silicon();
    c.block();
    // Set to false beforehand, so that a true value afterwards could only come from the failed
    // save.
    gmapsyn_state.input_saved = false;
    hl::clear_transcript();
    ASSERT_TRUE(hl::load_script("file \"job\"\n"));
    gmapsyn_fourier::fourier_filesave();
    EXPECT_FALSE(gmapsyn_state.cancelled);
    EXPECT_TRUE(gmapsyn_state.error_flag);
    EXPECT_FALSE(gmapsyn_state.input_saved);
    EXPECT_THAT(hl::transcript_text(), HasSubstr(c.message));
  }
}

TEST_F(GmapsynInput, ExamplesReadAsFourierEchoesThem) {
  std::ifstream si(examples() + "/si.inp");
  gmapsyn_fourier::lee_datos(si);
  ASSERT_FALSE(gmapsyn_state.error_flag);
  const auto& f = fourier_input;
  // The reader lower-cases the title, so the expected text has no capitals.
  EXPECT_EQ(f.title, "silicon, fd-3m (origin choice 2), a = 5.431 a");
  EXPECT_EQ(f.spgr_symbol, "F D -3 M");
  EXPECT_FLOAT_EQ(f.cell.cell[0], 5.431f);
  EXPECT_EQ(f.atoms.natoms, 1);
  EXPECT_EQ(f.list_option, 3);
  EXPECT_EQ(f.n_peaks, 1);
  EXPECT_TRUE(f.binary_output);
  EXPECT_EQ(gmapsyn_fourier::planned_map_name("si.inp"), "");  // not in this folder
}

TEST_F(GmapsynInput, TheRockSaltExampleReadsAsFourierEchoesIt) {
  std::ifstream nacl(examples() + "/nacl.inp");
  gmapsyn_fourier::lee_datos(nacl);
  ASSERT_FALSE(gmapsyn_state.error_flag);
  const auto& f = fourier_input;
  ASSERT_EQ(f.atoms.natoms, 2);
  EXPECT_EQ(f.atoms.atom(2).lab, "cl");
  EXPECT_FLOAT_EQ(f.atoms.atom(2).x[0], 0.5f);
  EXPECT_EQ(f.n_peaks, 2);
  EXPECT_FLOAT_EQ(f.d_min, 2.9f);
  EXPECT_FLOAT_EQ(f.d_max, 3.0f);
  // fourier's listing of the same file echoes the values read
  test_fixture::scratch dir("nacl_echo");
  // The input names its reflection file, so both are copied to the folder in which fourier runs
  // and where its listing appears.
  for (const char* file : {"nacl.inp", "nacl.fou"}) std::filesystem::copy_file(examples() + "/" + file, file);
  ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {"nacl.inp"}), 0);
  const std::string listing = test_fixture::read_file("nacl.fout");
  // Compared with the values the viewer holds, so the two programs have to agree on the case of
  // the letters as well as on the content.
  EXPECT_THAT(listing, HasSubstr("!----  " + f.title));
  EXPECT_THAT(listing, HasSubstr("Hermann-Mauguin Symbol: " + f.spgr_symbol));
  EXPECT_THAT(listing, HasSubstr("a =       5.6400      b =       5.6400      c =       5.6400"));
}

TEST_F(GmapsynInput, PlannedMapName) {
  test_fixture::scratch dir("planned");
  test_fixture::write_file("run.1.inp", "file bin\nend\n");
  test_fixture::write_file("named.inp", "! x\nFILE BIN MyMap\nend\nfile bin other\n");
  test_fixture::write_file("none.inp", "cell 1 1 1 90 90 90\nend\n");
  // The name is cut at the first dot, so "run.1.inp" gives "run.bin" and not "run.1.bin". A name
  // on the "file bin" line goes before this rule; it is lower-cased, and a line after "end" does
  // not count.
  EXPECT_EQ(gmapsyn_fourier::planned_map_name("run.1.inp"), "run.bin");
  EXPECT_EQ(gmapsyn_fourier::planned_map_name("named.inp"), "mymap.bin");
  EXPECT_EQ(gmapsyn_fourier::planned_map_name("none.inp"), "");
}

TEST_F(GmapsynInput, FourierAcceptsTheWrittenFile) {
  test_fixture::scratch dir("fourier_run");
  // The copy carries the name that silicon() sets as reflection file, which is where fourier will
  // look for it.
  std::filesystem::copy_file(examples() + "/si.fou", "si.fou");
  silicon();
  fourier_input.title = "silicon from the editor";
  fourier_input.grid = {24, 24, 24};
  {
    // The braces close the stream before fourier starts, so the file is complete on disk when it
    // is read.
    std::ofstream out("si2.inp");
    gmapsyn_fourier::write_input(out);
  }
  ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {"si2.inp"}), 0);
  const std::string listing = test_fixture::read_file("si2.fout");
  EXPECT_THAT(listing, HasSubstr("silicon from the editor"));
  EXPECT_THAT(listing, HasSubstr("5.4310"));
  // silicon() asks for a binary map without naming it, so the map takes its name from the input
  // file.
  EXPECT_TRUE(std::filesystem::exists("si2.bin"));
}

}  // namespace
