// The input file (.zuz04) as the program reads it: its two layouts, the
// parameter lines and their defaults, the zero-point switch, the lines and
// their errors, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dikhot_input.h"
#include "wd_test_util.h"

using dikhot::read_failure;
using dikhot::zero_mode;

namespace {

// A file in the older layout: title, the parameter lines, the data lines.
std::string older(const std::string& line1, const std::string& line4, const std::string& data,
                  const std::string& line3 = "1.540598 0 0 0", const std::string& line2 = "25 25 25 0 2500 90 125") {
  return "title\n" + line1 + "\n" + line2 + "\n" + line3 + "\n" + line4 + "\n" + data;
}

// Five lines of rising 2-theta, matching the N = 5 and data type 2 that open most of the line1
// texts.
const std::string five = "20.0\n30.0\n35.0\n41.0\n47.0\n";

// One row of the table: a file's text and the outcome expected from reading it. Rows that expect a
// refusal carry a null check, as the record is not examined after one.
struct parse_case {
  // Printed with each failed expectation of Reads, because the generated test name carries only
  // the row's index.
  const char* what;
  std::string text;
  read_failure failure;
  int line;  // of an at_line failure
  // Checks on a successful read.
  void (*check)(const dikhot::zuz_input&, const dikhot::read_result&);
};

class ZuzParse : public wd_test::scratch, public ::testing::WithParamInterface<parse_case> {};

// Writes the row's text to a real file and reads it back through read_zuz04, so that opening the
// file and splitting it into lines are tested along with the parsing.
TEST_P(ZuzParse, Reads) {
  const parse_case& c = GetParam();
  wd_test::write_file("job.zuz04", c.text);
  dikhot::zuz_input in;
  const dikhot::read_result r = dikhot::read_zuz04("job.zuz04", in);
  // An ASSERT, so that a wrong outcome stops the test before check looks at a record that may be
  // only partly filled.
  ASSERT_EQ(static_cast<int>(r.failure), static_cast<int>(c.failure)) << c.what;
  // Other outcomes do not have their line compared; the 0 in those rows is a filler.
  if (c.failure == read_failure::at_line) {
    EXPECT_EQ(r.line, c.line) << c.what;
  }
  if (c.check) c.check(in, r);
}

// The rows call older and use five while the table is initialised. Both strings and table are
// built at run time, in order of definition within this file, so five must stay above the table.
const parse_case parse_cases[] = {
    {"plotting program's layout", "# one\n# two\n! DATA FILE: x.dat\n! INSTRM:  0\nthe title\n5 2 1 0 0 0 0 0\n"
                                  "25 25 25 0 2500 90 125\n1.540598 0 0 0\n0.03 10.0\n" + five,
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // Taken from the "! INSTRM:" header line, which the older layout does not have.
       EXPECT_EQ(in.instrm, 0);
       EXPECT_EQ(in.title, "the title");
       EXPECT_EQ(in.n_read(), 5);
       // The third item of "5 2 1 0 0 0 0 0", the first after N and the data type.
       EXPECT_EQ(in.systems[0], 1);
     }},
    {"older layout", older("5 2 1 0 0 0 0 0", "0.03 10.0", five), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // The value that marks a file without an INSTRM line.
       EXPECT_EQ(in.instrm, -99);
       EXPECT_EQ(in.title, "title");
     }},
    {"older layout keeps a leading # line as its title", "# comment\n" + older("5 2 1 0 0 0 0 0", "0.03 10", five),
     read_failure::at_line, 2, nullptr},
    {"line 4 with a comment", older("5 2 1 0 0 0 0 0", "  0.03   10.0 ! eps fom", five), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // The leading blanks, the wide gap and the text from "!" on must not disturb the two items.
       EXPECT_FLOAT_EQ(in.eps, 0.03f);
       EXPECT_FLOAT_EQ(in.fom, 10.0f);
       // EPS plus 0.015: 0.03 + 0.015 = 0.045.
       EXPECT_FLOAT_EQ(in.max_error, 0.045f);
     }},
    {"line 4 items separated by a comma only", older("5 2 1 0 0 0 0 0", "0.03,10.0", five), read_failure::few_items, 0,
     nullptr},
    {"line 4 with four items", older("5 2 1 0 0 0 0 0", "0.03 10 0 0", five), read_failure::at_line, 5, nullptr},
    {"line 4 with seven items", older("5 2 1 0 0 0 0 0", "0.03 10 0 0 0 0 0", five), read_failure::at_line, 5,
     nullptr},
    {"defaults of a blank wavelength, EPS, FOM and limits", older("5 2 1 0 0 0 0 0", "0 0", five, "0 0 0 0", "0 0 0 0 0 0 0"),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // The zeros in this row replace all the numbers of the wavelength, limits and EPS lines, so
       // the values below can come only from the reader. They equal the ones older supplies by
       // default, which is why a row with ordinary parameters could not show that defaults are
       // filled in.
       EXPECT_FLOAT_EQ(in.wavelength, 1.5405980f);
       EXPECT_NEAR(in.eps, 0.03f, 1.0e-6f);
       EXPECT_FLOAT_EQ(in.fom, 10.0f);
       EXPECT_FLOAT_EQ(in.a_max, 25.0f);
       EXPECT_FLOAT_EQ(in.vol_max, 2500.0f);
       EXPECT_FLOAT_EQ(in.be_min, 90.0f);
       EXPECT_FLOAT_EQ(in.be_max, 125.0f);
     }},
    {"known zero error 0.02", older("5 2 1 0 0 0 0 0", "0.03 10 0 0.02 0", five), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // The fourth item is the switch. A small value such as 0.02 is itself the correction; the
       // rows below show 0.000001 taken as none, 0.7 and 1.5 refused, and 1.0 or -1.0 asking for
       // the search.
       EXPECT_EQ(in.zero, zero_mode::given);
       EXPECT_FLOAT_EQ(in.zero_given, 0.02f);
     }},
    {"zero switch 0.7 refused", older("5 2 1 0 0 0 0 0", "0.03 10 0 0.7 0", five), read_failure::zero_refused, 0,
     nullptr},
    {"zero switch 1.5 refused", older("5 2 1 0 0 0 0 0", "0.03 10 0 1.5 0", five), read_failure::zero_refused, 0,
     nullptr},
    {"zero switch 1.0: the search", older("5 2 1 0 0 0 0 0", "0.03 10 0 1.0 0", five), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) { EXPECT_EQ(in.zero, zero_mode::search); }},
    {"zero switch -1.0: the search", older("5 2 1 0 0 0 0 0", "0.03 10 -1 -1.0 1", five), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // Both signs of 1.0 ask for the search. The items on either side of the switch, -1 and 1,
       // must land in impurities and zero_refine.
       EXPECT_EQ(in.zero, zero_mode::search);
       EXPECT_EQ(in.impurities, -1);
       EXPECT_EQ(in.zero_refine, 1);
     }},
    {"zero switch 0.000001: no correction", older("5 2 1 0 0 0 0 0", "0.03 10 0 0.000001 0", five),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) { EXPECT_EQ(in.zero, zero_mode::none); }},
    {"d-values in increasing order are turned round",
     older("5 3 1 0 0 0 0 0", "0.03 10", "1.1\n1.4\n2.0\n2.8\n4.0\n"), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // The file runs from 1.1 up to 4.0; after reading, the largest spacing leads. The next row
       // has 1.4 twice, and its order is left alone.
       EXPECT_FLOAT_EQ(in.pos.front(), 4.0f);
       EXPECT_FLOAT_EQ(in.pos.back(), 1.1f);
       // Their errors follow them: the error grows with d.
       EXPECT_GT(in.err.front(), in.err.back());
     }},
    {"d-values not strictly increasing are kept", older("5 3 1 0 0 0 0 0", "0.03 10", "1.1\n1.4\n1.4\n2.8\n4.0\n"),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) { EXPECT_FLOAT_EQ(in.pos.front(), 1.1f); }},
    {"N = 60 uses 50 lines", older("60 2 1 0 0 0 0 0", "0.03 10", [] {
       std::string s;
       // Sixty valid positions, 10.0 to 69.0, so the cut to 50 comes from the limit on N and not
       // from a shortage of data.
       for (int i = 0; i < 60; ++i) s += std::to_string(10 + i) + ".0\n";
       return s;
     }()),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result& r) {
       EXPECT_EQ(in.n, 50);
       // Stops here when there is no notice, since the next line indexes the first one.
       ASSERT_FALSE(r.notices.empty());
       EXPECT_EQ(r.notices[0], " Only the first 50 lines will be considered !");
     }},
    {"N above the lines read is lowered to them", older("20 2 1 0 0 0 0 0", "0.03 10", five), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result& r) {
       // N asks for 20 lines but the file holds five; the read succeeds, with one notice.
       EXPECT_EQ(in.n, 5);
       EXPECT_EQ(r.notices.size(), 1u);
     }},
    {"data type 5 refused", older("5 5 1 0 0 0 0 0", "0.03 10", five), read_failure::bad_type, 0, nullptr},
    {"data type 0 refused", older("5 0 1 0 0 0 0 0", "0.03 10", five), read_failure::bad_type, 0, nullptr},
    {"more than 150 lines refused", older("20 2 1 0 0 0 0 0", "0.03 10", [] {
       std::string s;
       // 151 is the first count over the limit. N is only 20 here, so the refusal depends on the
       // lines in the file, not on the number asked for.
       for (int i = 0; i < 151; ++i) s += std::to_string(10 + i * 0.5) + "\n";
       return s;
     }()),
     read_failure::too_many_lines, 0, nullptr},
    {"a data line that is no number", older("5 2 1 0 0 0 0 0", "0.03 10", "20.0\n30.0\nabc\n"), read_failure::at_line,
     8, nullptr},
    {"no data line", older("5 2 1 0 0 0 0 0", "0.03 10", ""), read_failure::no_lines, 0, nullptr},
    {"an early end of file", "title\n5 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n", read_failure::at_line, 4, nullptr},
    {"per-line errors in 2-theta", older("5 2 1 0 0 0 0 0", "1.0 10", "20 0.01\n30 0.02\n35 0.05\n41 0.01\n47 0.01\n"),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // With EPS at 1.0 the second value of each data line is taken as that line's own error.
       EXPECT_TRUE(in.per_line_errors);
       EXPECT_FLOAT_EQ(in.err[2], 0.05f);
       // The largest of the line errors plus 0.015: 0.05 + 0.015 = 0.065.
       EXPECT_FLOAT_EQ(in.max_error, 0.065f);
     }},
    {"per-line errors in d: the 2-theta error of the largest", older("2 3 1 0 0 0 0 0", "1.0 10", "3.0 0.003\n2.0 0.001\n"),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // 2 dd lambda / (d sqrt(4d^2 - lambda^2)) in degrees, d = 3, dd = 0.003.
       const double l = 1.540598, e = 2 * 0.003 * l / (3.0 * std::sqrt(36.0 - l * l)) * 180 / M_PI;
       // The first line gives about 0.0304 degrees and the second, d = 2 with dd = 0.001, only
       // about 0.0239, so the first sets the maximum: about 0.0454 with the 0.015 added.
       EXPECT_NEAR(in.max_error, e + 0.015, 1.0e-5);
     }},
    {"data-line option: two extra values per line",
     older("2 2 1 0 0 0 0 0", "0.03 10 1", "20.0 5 100\n30.0 6 200\n"), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       EXPECT_EQ(in.n_read(), 2);
       EXPECT_FLOAT_EQ(in.extra2[1], 200.0f);
     }},
    {"common error for Q data", older("2 4 1 0 0 0 0 0", "0.03 10", "0.1\n0.2\n"), read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       // dQ = (2/lambda) sqrt(Q (4 - lambda^2 Q)) * (EPS/2 in radians).
       const double l = 1.540598, q = 0.2, dq = 2 / l * std::sqrt(q * (4 - l * l * q)) * 0.015 * M_PI / 180;
       // Half of EPS because theta moves by half of 2-theta: 0.015 degrees, which at Q = 0.2 makes
       // dQ about 0.000285.
       EXPECT_NEAR(in.err[1], dq, 1.0e-7);
     }},
    // N below 1 would index line 0 of the searches.
    {"N = 0 refused", older("0 2 1 0 0 0 0 0", "0.03 10", five), read_failure::bad_count, 0, nullptr},
    {"N = -3 refused", older("-3 2 1 0 0 0 0 0", "0.03 10", five), read_failure::bad_count, 0, nullptr},
    // A file that ends before its first line names that line (never a
    // failure to open it).
    {"an empty file", "", read_failure::at_line, 1, nullptr},
    {"comment lines only", "# one\n# two\n", read_failure::at_line, 1, nullptr},
    // Line ends of CR alone read as the LF ones do.
    {"CR-only line ends", [] {
       // Starts from the ordinary older layout and swaps the line ends in place, so any difference
       // in the result comes from the CR alone.
       std::string t = older("5 2 1 0 0 0 0 0", "0.03 10", five);
       for (char& c : t)
         if (c == '\n') c = '\r';
       return t;
     }(),
     read_failure::none, 0,
     [](const dikhot::zuz_input& in, const dikhot::read_result&) {
       EXPECT_EQ(in.n_read(), 5);
       // The last position and the title together show that the text was split at each CR:
       // unsplit, the whole file would be a single line.
       EXPECT_FLOAT_EQ(in.pos[4], 47.0f);
       EXPECT_EQ(in.title, "title");
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZuzParse, ::testing::ValuesIn(parse_cases));

// Separate from ZuzParse, whose test writes its input file before reading and so cannot cover an
// absent one.
class ZuzFile : public wd_test::scratch {};

TEST_F(ZuzFile, MissingInputFileFailsToOpen) {
  dikhot::zuz_input in;
  EXPECT_EQ(dikhot::read_zuz04("absent.zuz04", in).failure, read_failure::open);
}

}  // namespace
