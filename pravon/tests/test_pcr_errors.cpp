// Every way the control-file reader stops: the code and each diagnosis line,
// byte for byte, on small control files that break one record each; and the
// counts that must not write past a table.
#include <gtest/gtest.h>

#include "pcr_test_support.h"

namespace {

using namespace pravon_test;
using namespace pcr_test;
namespace io = pravon_inout;

// One broken control file and what the reader must leave behind: its error code and its messages.
struct error_case {
  const char* what;
  // The whole control file, usually ending soon after the broken record because the reader should
  // not get past it.
  std::string text;
  // Compared with findfmt_error_code after the read. Most stops give 100; the empty file and the
  // excess of preferred-orientation axes give -2.
  int code;
  // The complete list in the order written, with leading and inner blanks counting.
  std::vector<std::string> lines;
};

// Changes the first occurrence only. If from does not occur, find returns npos and replace throws
// std::out_of_range, so an edit of the shared job text that loses the searched record cannot
// quietly leave a case with an unbroken file.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  return s.replace(s.find(from), from.size(), to);
}

// The line has to bring its own newline; a count of zero or less gives an empty string.
std::string repeat_lines(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// The standard job with one phase of one atom whose cell line is cell.
std::string with_cell(const std::string& cell) {
  // The cell is passed as text, so a case can hold what a float cannot. 9.9e307 fits a double but
  // becomes Infinity in single precision, and two lengths of 1e25 with one of 5 are each valid
  // while their volume, 5e50, exceeds the float maximum of about 3.4e38. The first field of this
  // record is the number of atoms.
  const std::string nuclear = "   1   0   0 0.0 0.0 0.0   0   0   0   0   0 0.0 0   0   0";
  return job(std_job, phase(nuclear, "P 1",
                            "Si1   SI  0.1 0.2 0.3 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n" +
                                replaced(profile, " 5 5 5 90 90 90\n", " " + cell + "\n")));
}

// The standard job with refined written as its number of refined parameters.
std::string with_refined(const std::string& refined) {
  return replaced(job(std_job, "The phase\n"), "100 0 0\n   0\n", "100 0 0\n" + refined + "\n");
}

// Precedes the reader's own diagnosis when the file ends where the space group should stand, so
// that case expects two lines.
const std::string eof_line = " => Non FATAL End of file !,  logical unit:    1";

// A function rather than a constant table, since most texts are assembled from the shared job,
// phase and profile pieces by the helpers above.
std::vector<error_case> error_cases() {
  // One atom, from the first field, and the base for cases whose fault lies in the atom, profile
  // or space-group records.
  const std::string nuclear = "   1   0   0 0.0 0.0 0.0   0   0   0   0   0 0.0 0   0   0";
  // Two records: the label, type and values of the atom, then a line of zeros. A text that appends
  // the profile after it has a complete atom.
  const std::string atom = "Si1   SI  0.1 0.2 0.3 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n";
  // Zero atoms, with the seventh and ninth fields set to 1. The two cases that use it must stop at
  // the counts of the symmetry record that follows the space group.
  const std::string magnetic_isy = "   0   0   0 0.0 0.0 0.0   1   0   1   0   0 0.0 0   0   0";
  // The limit cases mostly sit one above the bound, such as 51 patterns against 50 or 201
  // background points against 200, so a check that is off by one lets them through. Counts given
  // as negative numbers are judged by magnitude: -17 scattering entries are reported as 17, and
  // -11 shift conditions exceed 10. In the cell group 180 degrees is itself refused, and 10, 10
  // and 170 are each valid angles but enclose no volume because 10 + 10 is less than 170. When a
  // table grows, its case needs a new count and new message numbers.
  return {
      {"empty file", "", -2, {"  Error reading the *.PCR at the first line"}},
      {"end of file in the comments", "Title\n! comment\n", 100,
       {" Error reading the PCR file: end of file in the comment lines after the title"}},
      {"end of file after the NPATT line", "Title\nNPATT 2 1 1\n", 100,
       {" Error reading the PCR file: end of file after the NPATT line"}},
      {"NPATT count not a number", "Title\nNPATT xx\nW_PAT 1\n", 100,
       {" Error reading the number of patterns on the NPATT line"}},
      {"more than 50 patterns", "Title\nNPATT 51\nW_PAT 1\n", 100,
       {"         Number of patterns:     51", " Maximum number of patterns:     50", " Too many patterns"}},
      {"end of file in the data-file names",
       "Title\nNPATT 2\nW_PAT 1 1\n 1 0 0 0 0 0 0\n 2 7 0 0 0 0 0 0 0 0 0 0 0\n 2 7 0 0 0 0 0 0 0 0 0 0 0\nfirst.dat\n",
       100, {" Error reading the name of data file of pattern   2"}},
      {"weights of the used patterns sum to zero",
       "Title\nNPATT      2       1 0\nW_PAT 0.0 1.0\n", 100, {" The weights of the patterns in use (W_PAT) sum to zero"}},
      {"more than 16 phases", job("   2   7  17   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0", ""), 100,
       {"         Number of phases:     17", " Maximum number of phases:     16", " Too many phases"}},
      {"more than 16 scattering entries",
       job("   2   7   1   0   0 -17   0   0   0   0   0   0   0   0   0   0   0   0   0", ""), 100,
       {"         Number of scattering factor entries/pattern:     17",
        " Maximum number of scattering factor entries/pattern:     16", " Too many scattering factor entries/pattern"}},
      {"end of file in the resolution-file name",
       "Title\n   2   7   1   0   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n! no name\n", 100,
       {" Error reading the name of resolution file of pattern   1"}},
      {"more than 200 background points",
       job("   2   7   1 201   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0", ""), 100,
       {"         Number of backg. points/pattern: 201", " Maximum Number of backg. points/pattern: 200",
        " Too many background points"}},
      {"more than 30 excluded regions",
       job("   2   7   1   0  31   0   0   0   0   0   0   0   0   0   0   0   0   0   0", ""), 100,
       {"          Number of excl. regions/pattern:   31", "  Maximum number of excl. regions/pattern:   30",
        " Too many excluded regions"}},
      {"a 60th point of a scattering entry",
       "Title\n   0   7   1   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
       "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
       " 1.5406 1.5444 0.5 40 8 0.91 0 0 0\n  1 0.1 1 1 1 1 10 0.05 100 0 0\n"
       "Fe   0.0 0.0 0\n" +
           repeat_lines(" 0.1 1.0 0 0 0 0 0 0 0\n", 60),
       100, {" Too many scattering factor entries"}},
      {"more than 10 background profiles",
       replaced(job(std_job, ""), " 0 0 0 0 0 0 0 0 0\n", " 0 0 0 0 0 0 0 0 2\n 11 1 2 3 4 5 6 7 8 9 10\n"), 100,
       {" Too many profiles contributing to background of pattern#   1"}},
      {"end of file before the phase name", job(std_job, "! no phase\n"), 100,
       {" Error reading the phase name in PCR file. Phase:   1"}},
      {"command block without END", job(std_job, "The phase\nCOMMANDS\nVARY xyz\n"), 100,
       {" Error reading the command lines of Phase:   1"}},
      {"more than 20 command lines",
       job(std_job, "The phase\nCOMMANDS\n" + repeat_lines("FIX b\n", 21) + "END COMMANDS\n"), 100,
       {" Too many command lines for Phase:   1 # limited to:  20"}},
      {"unreadable layer order", job(std_job, "The phase\nCOMMANDS\nLAYER_A x\nEND\n"), 100,
       {" Error reading the order of the supercell in layered structure. Phase:   1"}},
      {"end of file before the space group",
       job(std_job, "The phase\n   0   0   0 0.0 0.0 0.0   2   0   0   0   0 0.0 0   0   0\n"), 100,
       {eof_line, "  Error reading the space group symbol of phase 1"}},
      {"more than 9 irreducible representations",
       job(std_job, phase("   0   0   0 0.0 0.0 0.0   1   0  -2   0   0 0.0 0   0   0", "P 1",
                          "   1   1   1  10   1\n  0\n")),
       100, {" Too many irreducible representations. Phase:   1"}},
      {"more than 8 magnetic matrices", job(std_job, phase(magnetic_isy, "P 1", "   1   1   1   9\n")), 100,
       {" Too many magnetic rotation matrices in phase  1"}},
      {"more than 8 displacement matrices",
       job(std_job, phase("   0   0   0 0.0 0.0 0.0  15   0   1   0   0 0.0 0   0   0", "P 1", "   1   1   1   9   0\n")),
       100, {" Too many atomic shifts rotation matrices in phase  1"}},
      {"more than 24 explicit operators", job(std_job, phase(magnetic_isy, "P 1", "  25   1   1   0\n")), 100,
       {"         Number of explicit symmetry operators:     25",
        " Maximum number of explicit symmetry operators:     24", " Too many explicit symmetry operators"}},
      {"short BASR line",
       job(std_job, phase("   0   0   0 0.0 0.0 0.0   1   0  -2   0   0 0.0 0   0   0", "P 1",
                          "   1   1   1   1   2\n  0  0\nSYMM x,y,z\nBASR 1 0 0\n")),
       100, {" Error Reading BASR! ...less Basis Functions than asked. Phase:  1"}},
      {"empty BASR line",
       job(std_job, phase("   0   0   0 0.0 0.0 0.0   1   0  -2   0   0 0.0 0   0   0", "P 1",
                          "   1   1   1   1   2\n  0  0\nSYMM x,y,z\n\n")),
       100, {" Error Reading BASR! ...less Basis Functions than asked. Phase:  1"}},
      {"unknown SASH type",
       job(std_job, phase(nuclear, "P 1",
                          "O1   SASH 0.1 0.2 0.3 0.5 1.0 0 0 4 0\n 0 0 0 0 0\n" + repeat_lines(" 0 0 0 0 0 0 0\n", 4) +
                              "ylmx 1 1 0 0 0 1 0 0 0 1\n")),
       100, {" Error in the type of SASH! allowed types: ylmp or klj !"}},
      {"more than 12 SASH terms",
       job(std_job, phase(nuclear, "P 1",
                          "O1   SASH 0.1 0.2 0.3 0.5 1.0 0 0 4 0\n 0 0 0 0 0\n" + repeat_lines(" 0 0 0 0 0 0 0\n", 4) +
                              "ylmp 13 1 0 0 0 1 0 0 0 1\n")),
       100,
       {"         Number of terms of a SASH model:     13", " Maximum number of terms of a SASH model:     12",
        " Too many terms of a SASH model"}},
      {"more modulation waves than the columns hold",
       job(std_job, phase("   1   0   0 0.0 0.0 0.0  15   0   0   0   0 0.0 0   0   0", "P 1",
                          "Fe1 MFE3 0 0 0.1 0.2 0.3 0.5 1.0 0 7\n 0 0 0 0 0\n")),
       100,
       {"         Number of modulation waves of an atom (Nki):      7",
        " Maximum number of modulation waves of an atom (Nki):      6", " Too many modulation waves of an atom (Nki)"}},
      {"more than 530 atoms",
       job(std_job, phase("  531   0   0 0.0 0.0 0.0   0   0   0   0   0 0.0 0   0   0", "P 1", atom)), 100,
       {"         Number of atoms (all phases):    531", " Maximum number of atoms (all phases):    530",
        " Too many atoms (all phases)"}},
      {"more than 10 shift conditions",
       job(std_job, "The phase\n   1   0   0 0.0 0.0 0.0   0   0   0   0   0 0.0 0   0   1\n"
                    "   0   0   0   1   0   0 0.0 0.0 0.0 0.0 0 0 0\nP 1\n" +
                        atom + profile + " 0 0 0 -11\n 0 0 0\n"),
       100, {" Too many shift conditions!"}},
      {"more than 5 preferred-orientation axes",
       job("   2   7   1   0   0   0   2   0   0   0   0   0   0   0   0   0   0   0   0",
           phase(nuclear, "P 1", atom + profile + "   6   0\n")),
       -2, {"  Maximum 5 preferred orientation directions"}},
      {"unknown space-group symbol", job(std_job, phase(nuclear, "Q 4/x", atom)), 100,
       {" IBRAVL is Equal Zero: \"Q 4/X\" is no space-group number, H-M or Hall symbol (Q is no lattice letter: P A B C "
        "I R F)",
        "  Error reading the space group symbol of phase 1"}},
      // Six numbers that cannot be a cell, refused with the line that holds them.
      {"negative cell length", with_cell("5 -4.759 5 90 90 90"), 100,
       {" Impossible cell of phase  1 at line 19 of the PCR file:", "   b = -4.75900 is not a positive length"}},
      {"cell length past single precision", with_cell("9.9e307 5 5 90 90 90"), 100,
       {" Impossible cell of phase  1 at line 19 of the PCR file:", "   a = Infinity is not a finite number"}},
      {"straight cell angle", with_cell("5 5 5 90 180 90"), 100,
       {" Impossible cell of phase  1 at line 19 of the PCR file:",
        "   beta = 180.000 is not an angle between 0 and 180 degrees"}},
      {"angles that close no volume", with_cell("5 5 5 10 10 170"), 100,
       {" Impossible cell of phase  1 at line 19 of the PCR file:", "   the angles 10.000, 10.000, 170.000 enclose no volume"}},
      {"cell whose volume overflows", with_cell("1e25 1e25 5 90 90 90"), 100,
       {" Impossible cell of phase  1 at line 19 of the PCR file:", "   the volume Infinity is out of range"}},
      // The number of refined parameters within 0 .. MaxPARAM.
      {"negative number of refined parameters", with_refined("  -1"), 100,
       {" Number of refined parameters: -1 at line 6 of the PCR file",
        " The number of refined parameters cannot be negative"}},
      {"more refined parameters than MaxPARAM", with_refined("123456789"), 100,
       {" Number of refined parameters: 123456789 at line 6 of the PCR file",
        " Maximum number of refined parameters (MaxPARAM): 500", " Too many refined parameters"}},
  };
}

// The scratch folder lets every case write its own job.pcr under the same name.
class PcrErrors : public scratch_test, public ::testing::WithParamInterface<error_case> {};

// A stop in the reader comes back as a code and messages, not as an exception, so the call below
// has no EXPECT_THROW and anything thrown fails the case.
TEST_P(PcrErrors, StopTheReadingWithTheirLines) {
  const error_case& c = GetParam();
  write_file("job.pcr", c.text);
  // Both names are set before the read and match the stem of the file written above.
  io::job_code = "job";
  io::pattern_data_file[1] = "job";
  // Has to exist before the read and stay alive to the end of the test. The comparison goes
  // through message_lines and not through this object.
  fortio::capture_output out;
  pcr_test::read_control_file("job.pcr");
  // Not fatal on a mismatch, so the messages are compared too and one run shows both differences.
  EXPECT_EQ(string_utilities::findfmt_error_code, c.code);
  // Compares whole lists, so an extra, missing or reordered line fails, not only a changed one.
  EXPECT_EQ(pcr_test::message_lines(), c.lines);
}

// GoogleTest evaluates error_cases() when it registers the parameterized tests during its
// initialization. By then the strings at namespace scope that the table copies, such as eof_line,
// have been constructed. A further case needs just a new row in the table, with a what text that
// differs from the others so a failure can be traced to it.
INSTANTIATE_TEST_SUITE_P(Records, PcrErrors, ::testing::ValuesIn(error_cases()), case_name());

}  // namespace
