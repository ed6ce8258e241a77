// The text, number-format and file helpers.
#include <cstring>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_log.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

// Lines starting with '#' are dropped, so the sizes the tests assert count data lines only. A file
// that cannot be opened gives an empty vector, which those size checks turn into a failure instead
// of a loop that passes over nothing.
std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/" + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.starts_with('#')) lines.push_back(line);
  return lines;
}

// The fixtures store a REAL(4) as its bit pattern written as a signed integer, so no decimal
// rounding enters the input. For example -1082130432 becomes 0xBF800000, which is -1.0f. The
// memcpy copies the bits; a cast would convert the number instead.
float from_bits(long long bits) {
  const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(bits));
  float x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

}  // namespace

class Macros : public plotvue_test::scratch_test {};

// gfortran's run of the decimal rule on 200 REAL(4) values.
TEST_F(Macros, ShortestTextOfARealMatchesTheFortranRule) {
  const auto lines = fixture_lines("fortran_decimals.txt");
  ASSERT_EQ(lines.size(), 200u);
  for (const auto& line : lines) {
    std::istringstream in(line);
    long long bits = 0;
    std::string expected;
    in >> bits >> expected;
    std::string text;
    macros::transf_variable_text_formate(from_bits(bits), text);
    EXPECT_EQ(text, expected) << "value " << from_bits(bits);
  }
}

TEST_F(Macros, DecimalsAtMostTheGivenCount) {
  // The count depends on the stored float, not on the decimal typed: 12.34f is about 12.34000015,
  // so a limit of 4 needs 2 decimals while a limit of 8 needs all 8.
  struct {
    float x;
    int nmax, nd;
  } cases[] = {{12.34f, 4, 2}, {0.125f, 4, 3}, {3.0f, 4, 0}, {12.34f, 8, 8}, {0.5f, 8, 1}};
  for (const auto& c : cases) {
    int nd = -1;
    macros::determ_format(c.x, nd, c.nmax);
    EXPECT_EQ(nd, c.nd) << c.x << " with " << c.nmax;
  }
}

// Whole numbers beyond the 32-bit integers keep their value (fixed-point form).
TEST_F(Macros, WholeNumbersBeyondThirtyTwoBitsKeepTheirValue) {
  // Seven digits and the sign need eight characters, hence I8.
  std::string form;
  macros::format_ecriture(-2147483.0f, 0, form);
  EXPECT_EQ(form, "(I8)");
  // All three exceed 2147483647 in magnitude. The text is read back and compared exactly, so its
  // spelling is free but it must identify the same float.
  for (float x : {12345678901.0f, -3.0e10f, 1.0e20f}) {
    std::string text;
    macros::transf_variable_text_formate(x, text);
    float back = 0;
    ASSERT_TRUE(fortio::read_list_str(text, back).ok()) << text;
    EXPECT_EQ(back, x) << text;
  }
}

TEST_F(Macros, ColumnsAreCountedAndMinusNaNRefused) {
  // A quoted title is one column, and commas do not separate columns. A blank or empty line
  // reports one column together with a failed status.
  struct {
    const char* line;
    int n;
    bool ok;
  } cases[] = {{"1.0 2.0 3.0", 3, true},
               {"   1.0    2.0  3.0   ", 3, true},
               {"\"a quoted title\" 10 20", 3, true},
               {"    ", 1, false},
               {"", 1, false},
               {"1.0,2.0,3.0", 1, true},
               {"1.0 -NaN", 2, false}};
  for (const auto& c : cases) {
    int n = 0;
    macros::nombre_de_colonnes(c.line, n);
    EXPECT_EQ(n, c.n) << c.line;
    // The comma case expects true straight after two failing ones, so each call has to set this
    // shared flag itself and not only clear it.
    EXPECT_EQ(pv.Lecture_ok, c.ok) << c.line;
  }
  // The warning names the column in two places.
  EXPECT_EQ(plotvue_test::transcript_lines_with(" is -NaN !!").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("string  2 is -NaN").size(), 1u);
  // XRDML lines are not checked.
  pv.PAN_file.XRDML = true;
  // The last case of the table left Lecture_ok false, so the true expected below must come from
  // this call.
  int n = 0;
  macros::nombre_de_colonnes("1.0 -NaN", n);
  EXPECT_TRUE(pv.Lecture_ok);
}

TEST_F(Macros, KeywordSearchStopsAtTheFirstLineThatMentionsIt) {
  // The first line holding the key, in any letter case, ends the search, and it counts as found
  // only when the bracketed keyword opens that line. In the second case the comment line therefore
  // hides the real keyword below it. The line comes back in lower case without its leading blanks,
  // or empty when nothing matches.
  struct {
    const char* text;
    bool found;
    const char* line;
  } cases[] = {{"banner\n  [LOG FILE]\n  Y\n", true, "[log file]"},
               {"! [LOG FILE] is below\n[LOG FILE]\nY\n", false, "! [log file] is below"},
               {"# log file\n", false, "# log file"},
               {"[HELP FILES]\n", false, ""}};
  for (const auto& c : cases) {
    macros::text_lines file(c.text, 132);
    // The search lowers the key in place, so a fresh one is built for every case.
    std::string key = "LOG FILE", line;
    bool found = true;
    macros::recherche(file, key, found, line);
    EXPECT_EQ(found, c.found) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(key, "log file");
  }
  // Beyond column 132 a keyword is not seen.
  macros::text_lines file(std::string(130, ' ') + "[LOG FILE]\n", 132);
  // After 130 blanks the keyword starts at column 131, so a 132-column line keeps only "[L" of it.
  std::string key = "LOG FILE", line;
  bool found = true;
  macros::recherche(file, key, found, line);
  EXPECT_FALSE(found);
}

TEST_F(Macros, PlotWindowIsRepairedAgainstTheData) {
  pv.Xmini = 1, pv.Xmaxi = 20, pv.Ymini = -10, pv.Ymaxi = 100;
  // An empty x window at 5 opens by 0.25 to each side, and an empty y window at 0 becomes -1 to 1.
  // A window wholly outside the data takes the data range, each axis on its own: in the second
  // case x is replaced and y stays.
  struct {
    float x0, x1, y0, y1, ex0, ex1, ey0, ey1;
  } cases[] = {{5, 5, 0, 0, 4.75f, 5.25f, -1, 1},
               {-3, -2, 10, 50, 1, 20, 10, 50},
               {30, 40, 200, 300, 1, 20, -10, 100},
               {12, 18, 20, 80, 12, 18, 20, 80}};
  for (const auto& c : cases) {
    float x0 = c.x0, x1 = c.x1, y0 = c.y0, y1 = c.y1;
    macros::test_min_max(x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(x0, c.ex0);
    EXPECT_FLOAT_EQ(x1, c.ex1);
    EXPECT_FLOAT_EQ(y0, c.ey0);
    EXPECT_FLOAT_EQ(y1, c.ey1);
  }
}

TEST_F(Macros, FileNamesAreSplitAndGivenAnExtension) {
  // Both kinds of separator are recognised, and the folder keeps its trailing one, so folder +
  // name gives the full path again.
  struct {
    const char* full;
    const char* name;
    const char* folder;
  } split[] = {{"C:\\data\\run1.dat", "run1.dat", "C:\\data\\"},
               {"/data/run1.dat", "run1.dat", "/data/"},
               {"run1.dat", "run1.dat", ""}};
  for (const auto& c : split) {
    std::string name, folder;
    macros::get_name_directory(c.full, name, folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(folder, c.folder);
  }
  struct {
    const char* name;
    const char* result;
  } ext[] = {{"/data/peaks", "/data/peaks.aps"}, {"/data.old/peaks", "/data.old/peaks"}};
  for (const auto& c : ext) {
    std::string name = c.name;
    macros::test_extension(name, ".aps");
    EXPECT_EQ(name, c.result);
  }
}

TEST_F(Macros, ColourTextsRoundTrip) {
  // Red is the lowest byte: 255 + 256*0 + 65536*10 = 655615, and a green of 128 gives 128*256 =
  // 32768. A text that cannot be decoded leaves the colour as it was, here -5.
  struct {
    const char* text;
    bool ok;
    int colour;
  } cases[] = {{"RGB(255,0,10)", true, 655615},
               {"RGB(255,  0, 10)", true, 655615},
               {"rgb( 0,128,0)", true, 32768},
               {"RGB(255,0)", false, -5},
               {"RGB(a,b,c)", false, -5},
               {"255", false, -5}};
  for (const auto& c : cases) {
    int colour = -5;
    // Starts as the opposite of the expected answer, so a call that never sets it fails.
    bool ok = !c.ok;
    macros::decode_rgb_color(c.text, colour, ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(colour, c.colour) << c.text;
  }
  std::string text;
  macros::get_rgb_color(655615, text);
  // Each component is written three characters wide; the second case above shows that this padded
  // form is read back.
  EXPECT_EQ(text, "RGB(255,  0, 10)");
}

TEST_F(Macros, TextRoutinesRefuseWhatNeverEnds) {
  std::string s = "##> title";
  EXPECT_TRUE(macros::remove_character_left('#', s));
  EXPECT_EQ(fortio::trim(s), "> title");
  EXPECT_FALSE(macros::remove_character_left(' ', s));
  std::string path = "\"/opt/my prog/run\"";
  EXPECT_TRUE(macros::without_car(path, '"'));
  EXPECT_EQ(path, "/opt/my prog/run");
  // A blank is refused as the character to remove, and the path keeps the one inside "my prog".
  EXPECT_FALSE(macros::without_car(path, ' '));
  EXPECT_EQ(path, "/opt/my prog/run");

  write_file("comments.txt", "! one\n  ! two\n   data line\n! three\n");
  // Unit 40 stays open across both reads, so the second one continues after the data line.
  ASSERT_TRUE(fortio::open(40, "comments.txt", fortio::file_status::old));
  std::string text;
  EXPECT_TRUE(macros::get_texte(40, text));
  EXPECT_EQ(fortio::trim(text), "data line");
  EXPECT_FALSE(macros::get_texte(40, text));  // only a comment left: a read failure
  fortio::close(40);
}

TEST_F(Macros, ReadErrorsAreReportedByStatus) {
  pv.log_file = true;
  pv.log_file_name = "plotvue.log";
  // Negative and zero statuses are not errors: neither may show a box or clear Lecture_ok. The log
  // comparison at the end also proves that they wrote nothing.
  pv.ier = -1;
  macros::gestion_des_erreurs("data.xy");
  EXPECT_TRUE(pv.Lecture_ok);
  pv.ier = 0;
  macros::gestion_des_erreurs("data.xy");
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("message_box").empty());

  // The status stays 5 for both calls below. With a message, the title names the file, its
  // trailing blanks removed; without one, the default text is shown under the bare file name. The
  // log gains one entry per call.
  pv.ier = 5;
  const std::string message = "! Wrong number of points !";
  macros::gestion_des_erreurs("data.xy  ", &message);
  EXPECT_FALSE(pv.Lecture_ok);
  ASSERT_EQ(plotvue_test::transcript_lines_with("title=\"ERROR in file data.xy\"").size(), 1u);
  macros::gestion_des_erreurs("other.xy");
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"! Problem !\" title=\"other.xy\"").size(), 1u);
  EXPECT_EQ(read_file("plotvue.log"),
            "  => ERROR in file data.xy : ! Wrong number of points !\n \n  => ! Problem !\n \n");
}

// The settings reader's list-directed reads of value lines, against gfortran.
TEST_F(Macros, ValueLinesReadAsFortranReadsThem) {
  const auto lines = fixture_lines("fortran_values.txt");
  ASSERT_EQ(lines.size(), 14u);
  for (const auto& line : lines) {
    // The last bar separates the value line from the expected results, so the value line may
    // itself contain bars.
    const std::size_t bar = line.rfind('|');
    const std::string text = line.substr(0, bar);
    std::istringstream in(line.substr(bar + 1));
    int status = 0;
    float expected[4];
    in >> status >> expected[0] >> expected[1] >> expected[2] >> expected[3];
    // An item the read does not assign keeps -9, and the comparison below covers all four values,
    // so untouched items are checked too.
    float v[4] = {-9, -9, -9, -9};
    const fortio::io_status st = fortio::read_list_str(text, std::span<float>(v, 4));
    // Reduces the status to the sign convention of the fixture: 1 for an error, -1 for the end of
    // the data, 0 for success.
    EXPECT_EQ(st.error() ? 1 : st.end() ? -1 : 0, status) << "[" << text << "]";
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], expected[k]) << "[" << text << "] value " << k + 1;
  }
}

// The settings writer's edit descriptors, against gfortran.
TEST_F(Macros, WriterFieldsMatchFortran) {
  const auto lines = fixture_lines("fortran_edits.txt");
  ASSERT_EQ(lines.size(), 72u);
  for (const auto& line : lines) {
    std::istringstream in(line);
    std::string descriptor;
    long long value = 0;
    in >> descriptor >> value;
    // The expected field is cut out between the brackets because its blanks count and stream
    // extraction would skip them: "I4 7 [   7]" gives the four characters "   7".
    const std::string expected = line.substr(line.find('[') + 1, line.rfind(']') - line.find('[') - 1);
    // For F descriptors the number in the fixture is the bit pattern of a real; for the others it
    // is the integer itself.
    const std::string shown = descriptor[0] == 'F' ? fortio::edit(descriptor, from_bits(value))
                                                   : fortio::edit(descriptor, static_cast<int>(value));
    EXPECT_EQ(shown, expected) << descriptor << " " << value;
  }
}
