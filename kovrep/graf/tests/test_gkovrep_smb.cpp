// gkovrep's input file: what the reader takes from each kind of line and what the writer
// makes of it, as one table of load -> save cases; the rule on codes; and the project's
// kovrep as partner: a loaded and saved example gives the same listing and block file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kovrep_smb.h"
#include "winteracter.h"
#include "winteracter_headless.h"

namespace fs = std::filesystem;

namespace {

// Feeds small input texts to the kovrep_smb reader and compares the writer's output with the
// expected text character by character. An entry of the table runs as its own parameterised test:
// load, check the messages, save, load the saved text and save again. The tests beside the table
// look at single fields of input_data, at the check of codes, and at the kovrep program, run once
// on an example and once on its saved form. That last comparison changes the process's current
// folder for a moment and leaves its work files under partner.
struct load_case {
  const char* name;
  const char* text;        // the file loaded
  // A null pointer means that no text is compared; the test then checks only that ten atoms were
  // kept.
  const char* saved;       // the file saved from what was loaded
  // The count must match exactly, so the default 0 also asserts that the reader stays silent.
  int messages = 0;        // messages of the reader
  // Looked for only when messages is above 0; a fragment is enough, so the rest of the wording may
  // change freely.
  const char* message = "";  // a text the first message holds
};

// Every case sets a title, group and k so that the saved text is complete.
const load_case cases[] = {
    {"GeneratorsWithCommasStayGen",
     "TITLE t\nGEN x,y,z;-x,-y,z\nKVEC 0 0 0 GM\n",
     "TITLE t\nGEN  x,y,z;-x,-y,z\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\n"},
    {"SymbolStaysSpgr",
     "title t\n  spgr P 21/c\nKVEC 0 0 0 GM\n",
     "TITLE t\nSPGR  P 21/c\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\n"},
    {"GeneratorsWithoutCommasBecomeSpgr",
     "TITLE t\nGEN x y z;-x -y z\nKVEC 0 0 0 GM\n",
     "TITLE t\nSPGR  x y z;-x -y z\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\n"},
    {"KvecWithLabel",
     "TITLE t\nSPGR P 1\nKVEC 0.5 0 0.5 X\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.5000  0.0000  0.5000 X\nKOVRE\n"},
    {"KvecWithoutLabelKeepsItsThreeComponents",
     "TITLE t\nSPGR P 1\nKVEC 0.25 0.5 0.125\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.2500  0.5000  0.1250\nKOVRE\n"},
    {"KvecWithTooFewNumbersLeavesKAndLabel",
     "TITLE t\nSPGR P 1\nKVEC 0.5 0.5 0.5 R\nKVEC 0.1 Y\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.5000  0.5000  0.5000 R\nKOVRE\n"},
    {"LowerCaseAxialIsAxial",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nKOVRE axial\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE AXIAL\n"},
    {"AxialAndCell",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nKOVRE AXIAL CEL\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE AXIAL CEL\n"},
    {"AtomAsSingleSite",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nATOM Mn1 Mn 0.125 0.25 0.5\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\n"
     "ATOM Mn1  Mn1   0.12500  0.25000  0.50000\n"},
    {"AtomWithoutThreeNumbersIsSkipped",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nATOM Mn Mn 0.1 0.2\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\n"},
    {"SublatticeRoundTrip",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 3\nAt   0.1 0.2 0.3\nAt   0.4 0.5 0.6\n"
     "At   0.7 0.8 0.9\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\nSUBL Fe       3\n"
     "At     0.10000  0.20000  0.30000\nAt     0.40000  0.50000  0.60000\n"
     "At     0.70000  0.80000  0.90000\n"},
    {"LongSublatticeNamesSurvive",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nSUBL Mag 2\nAt   0 0 0\nAt   0.5 0.5 0.5\nSUBL Fe 1\n"
     "At 0.25 0.25 0.25\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\nSUBL Mag      2\n"
     "At     0.00000  0.00000  0.00000\nAt     0.50000  0.50000  0.50000\nSUBL Fe       1\n"
     "At     0.25000  0.25000  0.25000\n"},
    {"AtomsWithoutUnderscoreAreGroupedByTheirLabel",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 1\nAt   0 0 0\nATOM Mn Mn 0.5 0.5 0.5\nSUBL Co 1\nAt   0 0 0\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\nSUBL Fe       1\n"
     "At     0.00000  0.00000  0.00000\nSUBL Mn       1\nAt     0.50000  0.50000  0.50000\n"
     "SUBL Co       1\nAt     0.00000  0.00000  0.00000\n"},
    {"BlankTitle",
     "SPGR P 1\nKVEC 0 0 0 GM\n",
     "TITLE \nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\n"},
    {"EleventhAtomIsRefused",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nSUBL A 9\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\n"
     "At   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nATOM B B 0.5 0 0\nATOM C C 0.5 0.5 0\n"
     "ATOM D D 0 0 0.5\n",
     nullptr, 1, "Only 10 atoms"},
    {"BrokenPositionEndsTheGroupAndKeepsTheRest",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 3\nAt   0.1 0.1 0.1\nAt   0.2 oops\nKOVRE AXIAL\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE AXIAL\nSUBL Fe       1\n"
     "At     0.10000  0.10000  0.10000\n",
     1, "(line 6: At   0.2 oops)"},
    {"FileEndingInsideAGroup",
     "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 3\nAt   0.1 0.1 0.1\n",
     "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nKOVRE\nSUBL Fe       1\n"
     "At     0.10000  0.10000  0.10000\n",
     1, "ends inside the sublattice Fe of line 4"},
};

// Ends every line with a newline, the last one too, which is why the expected texts in the table
// all close with one.
std::string saved_text(const kovrep_smb::input_data& d) {
  std::string s;
  for (const auto& l : kovrep_smb::lines(d)) s += l + "\n";
  return s;
}

class LoadAndSave : public testing::TestWithParam<load_case> {};

TEST_P(LoadAndSave, GivesTheExpectedFile) {
  const load_case& c = GetParam();
  std::istringstream in(c.text);
  kovrep_smb::input_data d;
  std::vector<std::string> messages;
  kovrep_smb::read(in, d, messages);
  // ASSERT rather than EXPECT: with a wrong count the test stops here, so messages[0] below is not
  // read from an empty vector.
  ASSERT_EQ(static_cast<int>(messages.size()), c.messages) << (messages.empty() ? "" : messages[0]);
  if (c.messages > 0) {
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
  }
  if (c.saved) {
    EXPECT_EQ(saved_text(d), c.saved);
    // What was saved loads back to the same file.
    std::istringstream again(saved_text(d));
    kovrep_smb::input_data d2;
    // The switch is carried over so that both saves start from the same setting; a difference
    // between the texts then comes from the file content alone.
    d2.explicit_subl = d.explicit_subl;
    kovrep_smb::read(again, d2, messages);
    EXPECT_EQ(saved_text(d2), c.saved);
  } else {
    // In the one case without a saved text, nine positions of A and the atom B make ten. C and D
    // both come too late, yet a single message is expected for the two.
    EXPECT_EQ(d.atoms.size(), 10u);
  }
}

// The entry's name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Cases, LoadAndSave, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmbFile, KvecValuesAndLabelAreTheOnesRead) {
  std::istringstream in("KVEC 0.5 0 0.5 X\nKOVRE AXIAL CEL\nSUBL Fe 1\nAt   0.1 0.2 0.3\n");
  kovrep_smb::input_data d;
  std::vector<std::string> messages;
  kovrep_smb::read(in, d, messages);
  // Comparing floats for equality works here because 0.5 and 0 are exact in binary; a value such
  // as 0.1 would depend on how the text is converted.
  EXPECT_EQ(d.kvec, (std::array<float, 3>{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(d.zone_label, "X");
  // AXIAL turns polar off: the flag is 0 after this line and 1 again after init_values below.
  EXPECT_EQ(d.polar, 0);
  EXPECT_EQ(d.whole_cell, 1);
  EXPECT_EQ(d.explicit_subl, 1);
  ASSERT_EQ(d.atoms.size(), 1u);
  // An atom of a sublattice is labelled with the group's name, an underscore and its number within
  // the group, counted from 1.
  EXPECT_EQ(d.atoms[0].label, "Fe_1");
  // New keeps the explicit-sublattices switch and nothing else.
  kovrep_smb::init_values(d);
  EXPECT_EQ(d.explicit_subl, 1);
  EXPECT_TRUE(d.atoms.empty());
  EXPECT_EQ(d.polar, 1);
}

TEST(SmbFile, CodesKovrepCannotTakeBackAreRefused) {
  const struct {
    std::string code;
    bool accepted;
  } codes[] = {{"mnsi", true},          {"my job", true},      {"run.1/mnsi", true},
               {"/tmp/a b/mnsi", true}, {"mn.si", false},      {"dir/mn.si", false},
               {"mn!si", false},        {std::string(128, 'a'), true},
               {std::string(129, 'a'), false}};
  // An empty answer from code_problem means accepted. The table pins two limits: a dot is refused
  // only in the last part of a path (run.1/mnsi passes, dir/mn.si does not), and 128 characters
  // pass while 129 do not.
  for (const auto& c : codes)
    EXPECT_EQ(kovrep_smb::code_problem(c.code).empty(), c.accepted) << c.code;
  EXPECT_NE(kovrep_smb::code_problem("mn.si").find("\".\""), std::string::npos);
}

// Runs the project's kovrep on <code>.smb in folder and gives its listing and block file.
std::pair<std::string, std::string> kovrep_output(const fs::path& folder, const std::string& code) {
  // The current folder belongs to the whole process, so it is remembered here and restored right
  // after the run. The callers pass relative folders, and the reads further down resolve them
  // against the original place.
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  winteracter::headless::reset();
  const auto r = winteracter::start_program(KOVREP_EXE, {code + ".smb"});
  fs::current_path(back);
  // EXPECT is used because googletest's ASSERT macros return without a value and so cannot stand
  // in a function that returns one.
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  auto slurp = [&](const std::string& ext) {
    // A file that cannot be opened gives an empty string, not an error; the caller therefore
    // checks that the listing is not empty before it trusts an equal pair.
    std::ifstream in(folder / (code + ext), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  return {slurp(".bsr"), slurp(".pn")};
}

TEST(SmbFile, KovrepWritesTheSameFilesFromTheSavedExamples) {
  // Counts the examples really compared. Without the check at the end, a folder holding no .smb
  // file would let the test pass without testing anything.
  int seen = 0;
  for (const auto& e : fs::directory_iterator(KOVREP_EXAMPLES)) {
    if (e.path().extension() != ".smb") continue;
    ++seen;
    const std::string code = e.path().stem().string();
    // Both copies keep the same file name in separate folders, so kovrep gets the same argument in
    // both runs and cannot overwrite one result with the other.
    const fs::path orig = fs::path("partner") / "orig", saved = fs::path("partner") / "saved";
    fs::create_directories(orig);
    fs::create_directories(saved);
    // overwrite_existing lets the test run again over the folders of an earlier run; by default
    // copy_file reports an existing target as an error.
    fs::copy_file(e.path(), orig / (code + ".smb"), fs::copy_options::overwrite_existing);
    std::ifstream in(e.path());
    kovrep_smb::input_data d;
    std::vector<std::string> messages;
    kovrep_smb::read(in, d, messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(kovrep_smb::write((saved / (code + ".smb")).string(), d));
    const auto a = kovrep_output(orig, code), b = kovrep_output(saved, code);
    EXPECT_FALSE(a.first.empty()) << code;
    EXPECT_EQ(a.first, b.first) << code;
    EXPECT_EQ(a.second, b.second) << code;
  }
  EXPECT_GE(seen, 3);
}

}  // namespace
