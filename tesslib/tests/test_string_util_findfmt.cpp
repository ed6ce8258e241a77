// The free-format field reader: templates, built formats, diagnosis blocks.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "TSLB_string_util.h"
#include "TSLB_string_util_fields.h"
#include "TSLB_string_util_findfmt.h"
#include "fortio_read.h"
#include "fortio_text.h"
#include "fortio_units.h"

namespace su = string_utilities;

namespace {

std::string trim(const std::string& s) {
  const auto k = s.find_last_not_of(' ');
  return k == std::string::npos ? std::string() : s.substr(0, k + 1);
}

std::string line256(const std::string& s) {
  std::string l = s;
  if (l.size() < 256) l.resize(256, ' ');
  return l;
}

struct Result {
  int code;
  std::string format;
  std::string line;
  std::vector<std::string> block;  // trimmed lines 1..nlines
};

// One call on a given line (unit 0), the counter started at 0.
Result analyse(const std::string& line, const std::string& tmpl, std::size_t format_len = 132) {
  su::init_findfmt();
  std::string aline = line256(line);
  std::string fmt(format_len, '#');
  su::findfmt(0, aline, tmpl, fmt);
  Result r{su::findfmt_error_code, trim(fmt), trim(aline), {}};
  EXPECT_EQ(fmt.size(), format_len);
  for (int k = 0; k < su::findfmt_message.nlines; ++k) {
    EXPECT_EQ(su::findfmt_message.txt[static_cast<std::size_t>(k)].size(), 132u);
    r.block.push_back(trim(su::findfmt_message.txt[static_cast<std::size_t>(k)]));
  }
  return r;
}

const std::string at_line_1 = " => Please check your input file at line:    1 !";

}  // namespace

TEST(FindfmtFormats, BuildsColumnExactFormats) {
  struct Case {
    std::string tmpl, line, format;
  };
  const std::vector<Case> cases = {
      {"iif", "1 22  3.5", "(i1,i3,f5.0)"},
      {"i4ff", "7 Fe", "(i1,tr1,a2,f1.0,f1.0)"},   // missing reals read as zero
      {"ii", "1 2 3 ! note", "(i1,i2)"},           // the rest of the line is ignored
      {"ff", "1.5-2.3", "(f3.0,f4.0)"},            // the sign opens the second field
      {"IiF", "  -12 +3 -4.5e-3", "(i5,i3,f8.0)"}, // template case does not matter
      {"ffi", "1.5E+02 -.5 7", "(f7.0,f4.0,i2)"},
      {"f", "2.5d-1", "(f6.0)"},
      {"3", "Hydrogen", "(a3)"},                   // a longer word is cut
      {"4i", "  Fe  12", "(tr2,a2,i4)"},
      {"1i", "a 5", "(a1,i2)"},
      {"i9ff", "1   O2-", "(i1,tr3,a3,f1.0,f1.0)"},
      {"ii", "1-2", "(i1,i2)"},
      {"i", "1-2", "(i1)"},
      {"2i", "   ", "(a2,i1)"},                   // a blank line: every field left over
      {"ifffi8", "3 1. 2. 3. 4 LABEL", "(i1,f3.0,f3.0,f3.0,i2,tr1,a5)"},
      {"ii", "1\t2", "(i1,i2)"},                   // a tab separates
      {"ii", "1\t\t2", "(i1,i3)"},                 // so does a run of tabs
      {"i", "  \t7", "(i4)"},                      // and a tab after blanks
      {"3f", "Fe1\t0.25", "(a3,f5.0)"},
      {"ii", "1" + std::string(1200, ' ') + "2", "(i1,i1201)"},  // widths of four digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl + " / " + c.line);
    const Result r = analyse(c.line, c.tmpl);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.format, c.format);
    EXPECT_TRUE(r.block.empty());
  }
}

TEST(FindfmtFormats, TabsOpeningNumbersBecomeBlanks) {
  struct Case {
    std::string tmpl, line, after;
  };
  const std::vector<Case> cases = {
      {"ii", "1\t2", "1 2"},
      {"ii", "1\t\t2", "1  2"},
      {"i", "  \t7", "   7"},
      {"3f", "Fe1\t0.25", "Fe1 0.25"},
      {"1i", "a\t5", "a 5"},  // a text field leaves the tab before it alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl + " / " + c.line);
    const Result r = analyse(c.line, c.tmpl);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.line, c.after);
  }
}

TEST(FindfmtErrors, CodesAndDiagnosisBlocks) {
  struct Case {
    std::string tmpl, line;
    int code;
    std::string marker;  // "" when the block has no marker line
  };
  const std::vector<Case> cases = {
      {"ii", "1 2.5", 3, " ---^"},
      {"2i", "Fe1 3", 10, " --^"},
      {"8iff", "abcdefghij 1", 10, " --------^"},
      {"i", "- 5", 12, " -^"},
      {"f", "1E- 2", 12, " ---^"},
      {"i", "-\t5", 12, " -^"},
      {"f", "1.5.2", 4, " ---^"},
      {"f", "1EE2", 4, " --^"},
      {"i", "--5", 4, " -^"},
      {"f", "1E-+2", 4, " ---^"},
      {"f", "E5", 11, "   ^----"},
      {"f", "-E5", 11, " -^"},
      {"f", "1E-E", 11, " ---^"},
      {"i", "E5", 5, "   ^----"},
      {"i", "1E5", 5, " -^"},  // an integer field has no exponent
      {"i", "1x", 7, " -^"},
      {"i", "x", 7, "   ^----"},
      {"i", " !x", 7, " -^"},
      {"f", "1,5", 7, " -^"},
      {"ix", "1 2", 6, "   ^----"},
      {"i0", "1 2", 6, "   ^----"},
      {"i f", "1 2", 6, "   ^----"},
      {" i", "1 2", 6, ""},
      {"i\xFF", "1 2", 6, "   ^----"},
      {"12", "a \tb", 8, " -^"},  // a tab cannot open a text field
      {"i", "\t5", 8, ""},        // nor can a tab in column 1 open a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl + " / " + c.line);
    const Result r = analyse(c.line, c.tmpl);
    EXPECT_EQ(r.code, c.code);
    std::vector<std::string> block = {
        " " + std::string(
                  std::vector<std::string>{"", "", "", "FindFMT: integer field found real !",
                                           "FindFMT: begged dot, sign or 'e' character !",
                                           "FindFMT: invalid character in an integer field !",
                                           "FindFMT: invalid field in format descriptor !",
                                           "FindFMT: invalid character in a numeric field !",
                                           "FindFMT: 0 character in current field !", "",
                                           "FindFMT: separator missing !",
                                           "FindFMT: incomplete E or D format !",
                                           "FindFMT: incomplete number !"}[static_cast<std::size_t>(c.code)]),
        " '" + c.line + "'"};
    if (!c.marker.empty()) block.push_back(c.marker);
    block.push_back(at_line_1);
    EXPECT_EQ(r.block, block);
  }
}

TEST(FindfmtErrors, BlankTemplateReadsNoLine) {
  fortio::feed_input input("1 2\n", 31);
  su::init_findfmt(7);
  std::string aline = line256("as passed");
  std::string fmt(60, '#');
  su::findfmt(31, aline, "    ", fmt);
  EXPECT_EQ(su::findfmt_error_code, 1);
  EXPECT_EQ(su::findfmt_lines_read, 8);
  EXPECT_EQ(trim(fmt), "()");
  ASSERT_EQ(su::findfmt_message.nlines, 3);
  EXPECT_EQ(trim(su::findfmt_message.txt[0]), " FindFMT: empty format descriptor (0 field) !");
  EXPECT_EQ(trim(su::findfmt_message.txt[1]), " 'as passed'");
  EXPECT_EQ(trim(su::findfmt_message.txt[2]), " => Please check your input file at line:    8 !");
  // the record is still there for the next call
  su::findfmt(31, aline, "ii", fmt);
  EXPECT_EQ(su::findfmt_error_code, 0);
  EXPECT_EQ(trim(fmt), "(i1,i2)");
  EXPECT_EQ(su::findfmt_lines_read, 9);
}

TEST(FindfmtErrors, FormatTextTooShort) {
  Result r = analyse("1 2 3", "iii", 8);
  EXPECT_EQ(r.code, 9);
  EXPECT_EQ(r.format, "(i1,i2,i");
  EXPECT_EQ(r.block, (std::vector<std::string>{" FindFMT: format string length exceeded !",
                                               " '1 2 3'", " -----^", at_line_1}));
  // a text item's skip part goes in whole or not at all
  r = analyse("1 Fe", "i4", 6);
  EXPECT_EQ(r.code, 9);
  EXPECT_EQ(r.format, "(i1,");
  // many left-over fields never write past the format text
  r = analyse("1", std::string(300, 'i'), 132);
  EXPECT_EQ(r.code, 9);
  r = analyse("", "2", 1);
  EXPECT_EQ(r.code, 9);
  EXPECT_EQ(r.format, "(");
}

TEST(FindfmtFormats, UnboundedFormatText) {
  su::init_findfmt();
  std::string aline = "1";
  std::string fmt;
  su::findfmt(0, aline, std::string(300, 'i'), fmt);
  EXPECT_EQ(su::findfmt_error_code, 0);
  std::string expected = "(i1";
  for (int k = 1; k < 300; ++k) expected += ",i1";
  EXPECT_EQ(fmt, expected + ")");
}

TEST(FindfmtErrors, LongLinesAreShownCut) {
  const std::string line = std::string(150, '1') + "x";
  const Result r = analyse(line, "i");
  EXPECT_EQ(r.code, 7);
  ASSERT_EQ(r.block.size(), 4u);
  EXPECT_EQ(r.block[1], " " + std::string(131, '1'));
  EXPECT_EQ(r.block[2], " " + std::string(131, '-'));
  const Result r1 = analyse("x" + std::string(199, 'a'), "i");
  EXPECT_EQ(r1.block[1], " x" + std::string(130, 'a'));
  EXPECT_EQ(r1.block[2], " ^");
  // 129 characters are still quoted
  const Result r2 = analyse(std::string(128, '1') + "x", "i");
  EXPECT_EQ(r2.block[1], " '" + std::string(128, '1') + "x'");
}

TEST(FindfmtUnits, ReadsRecordsSkippingComments) {
  const std::string path = std::string(TESS_DATA_DIR) + "/string_util/findfmt_records.txt";
  ASSERT_TRUE(fortio::open(21, path, fortio::file_status::old, fortio::file_position::rewind,
                           fortio::file_action::read));
  su::findfmt_error_code = 55;
  su::init_findfmt(2);
  EXPECT_EQ(su::findfmt_error_code, 55);  // left alone
  std::string aline(40, ' '), fmt(60, ' ');

  // "! ...", "# ...", "" and "   " are skipped and counted
  su::findfmt(21, aline, "iff", fmt);
  EXPECT_EQ(su::findfmt_error_code, 0);
  EXPECT_EQ(su::findfmt_lines_read, 2 + 5);
  EXPECT_EQ(trim(aline), "  3  0.5  2.75");
  EXPECT_EQ(trim(fmt), "(i3,f5.0,f6.0)");
  EXPECT_EQ(aline.size(), 40u);

  // a blank in column 1 makes " !..." a data line
  su::findfmt(21, aline, "i", fmt);
  EXPECT_EQ(su::findfmt_error_code, 7);
  EXPECT_EQ(su::findfmt_lines_read, 8);
  ASSERT_EQ(su::findfmt_message.nlines, 4);
  EXPECT_EQ(trim(su::findfmt_message.txt[3]), " => Please check your input file at line:    8 !");

  su::findfmt(21, aline, "3f", fmt);
  EXPECT_EQ(su::findfmt_error_code, 0);
  EXPECT_EQ(trim(fmt), "(a3,f5.0)");
  EXPECT_EQ(trim(aline), "Fe1 0.25");
  EXPECT_EQ(su::findfmt_message.nlines, 4);  // the block holds until rewritten

  // a record longer than the line text lengthens it
  su::findfmt(21, aline, "ffffffffi", fmt);
  EXPECT_EQ(su::findfmt_error_code, 0);
  EXPECT_EQ(aline.size(), 67u);
  EXPECT_EQ(trim(fmt), "(f8.0,f8.0,f8.0,f8.0,f8.0,f8.0,f8.0,f8.0,i3)");
  EXPECT_EQ(su::findfmt_lines_read, 10);

  su::findfmt(21, aline, "ii", fmt);
  EXPECT_EQ(su::findfmt_error_code, -1);
  EXPECT_EQ(trim(fmt), "()");
  ASSERT_EQ(su::findfmt_message.nlines, 5);
  EXPECT_EQ(trim(su::findfmt_message.txt[4]), " => Non FATAL End of file !,  logical unit:   21");
  su::findfmt(21, aline, "ii", fmt);
  EXPECT_EQ(su::findfmt_error_code, -1);
  EXPECT_EQ(su::findfmt_message.nlines, 5);  // full: nothing added
  fortio::close(21);

  su::init_findfmt();
  EXPECT_EQ(su::findfmt_message.nlines, 0);
  EXPECT_EQ(su::findfmt_message.txt[4], std::string(132, ' '));
  EXPECT_EQ(su::findfmt_lines_read, 0);
}

TEST(FindfmtUnits, EndOfFileOnEmptyBlockAndReadError) {
  {
    fortio::feed_input input("! only a comment\n", 32);
    su::init_findfmt();
    std::string aline(20, ' '), fmt(20, ' ');
    su::findfmt(32, aline, "i", fmt);
    EXPECT_EQ(su::findfmt_error_code, -1);
    EXPECT_EQ(su::findfmt_lines_read, 2);
    ASSERT_EQ(su::findfmt_message.nlines, 1);
    EXPECT_EQ(trim(su::findfmt_message.txt[0]), " => Non FATAL End of file !,  logical unit:   32");
  }
  // a unit that is not open: a read error
  ASSERT_FALSE(fortio::is_open(33));
  su::init_findfmt(4);
  std::string aline = line256("previous line");
  std::string fmt(20, ' ');
  su::findfmt(33, aline, "i", fmt);
  ASSERT_LT(su::findfmt_error_code, -100);
  const int status = -100 - su::findfmt_error_code;
  ASSERT_EQ(su::findfmt_message.nlines, 3);
  char expected[80];
  std::snprintf(expected, sizeof expected, " FindFMT: data line fortio read error nber:%4d", status);
  EXPECT_EQ(trim(su::findfmt_message.txt[0]), expected);
  EXPECT_EQ(trim(su::findfmt_message.txt[1]), " 'previous line'");
  EXPECT_EQ(trim(su::findfmt_message.txt[2]), " => Please check your input file at line:    5 !");
}

TEST(FindfmtSteps, TemplateFields) {
  int pos = 0, code = 99;
  su::findfmt_error_code = 0;
  const std::string t = "IF9";
  su::sgetftmfield(code, t, pos, 3);
  EXPECT_EQ(code, -1);
  su::sgetftmfield(code, t, pos, 3);
  EXPECT_EQ(code, -2);
  su::sgetftmfield(code, t, pos, 3);
  EXPECT_EQ(code, 57);
  su::sgetftmfield(code, t, pos, 3);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(su::findfmt_error_code, 0);
  // a length beyond the text reads nothing past it
  pos = 3;
  su::sgetftmfield(code, t, pos, 10);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(su::findfmt_error_code, 0);
}

TEST(FindfmtFormats, BuiltFormatsReadTheFields) {
  // what the callers do next: read the line with the format
  {
    const Result r = analyse("7 Fe", "i4ff");
    int i = -1;
    std::string name(4, '#');
    float a = -1, b = -1;
    ASSERT_TRUE(fortio::read_str(r.line, r.format, i, name, a, b));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(name, "Fe  ");
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
  }
  {
    const Result r = analyse("1 22  3.5", "iif");
    int i = 0, j = 0;
    float x = 0;
    ASSERT_TRUE(fortio::read_str(r.line, r.format, i, j, x));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 22);
    EXPECT_EQ(x, 3.5f);
  }
  {
    const Result r = analyse("1.5-2.3", "ff");
    float x = 0, y = 0;
    ASSERT_TRUE(fortio::read_str(r.line, r.format, x, y));
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.3f);
  }
  {
    const Result r = analyse("  -12\t+3\t\t-4.5e-3 1.5E+02", "iiff");
    int i = 0, j = 0;
    float x = 0, y = 0;
    ASSERT_TRUE(fortio::read_str(r.line, r.format, i, j, x, y));
    EXPECT_EQ(i, -12);
    EXPECT_EQ(j, 3);
    EXPECT_FLOAT_EQ(x, -4.5e-3f);
    EXPECT_EQ(y, 150.0f);
  }
  {
    const Result r = analyse("1" + std::string(1200, ' ') + "2", "ii");
    int i = 0, j = 0;
    ASSERT_TRUE(fortio::read_str(r.line, r.format, i, j));
    EXPECT_EQ(j, 2);
  }
  {
    const Result r = analyse("3 1. 2. 3. 4 LABEL", "ifffi8");
    int n = 0, k = 0;
    float a = 0, b = 0, c = 0;
    std::string label(8, ' ');
    ASSERT_TRUE(fortio::read_str(r.line, r.format, n, a, b, c, k, label));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(c, 3.0f);
    EXPECT_EQ(k, 4);
    EXPECT_EQ(label, "LABEL   ");
  }
}

// read_findfmt after findfmt gives what the built format's own read gives:
// the same values bit for bit, the same status and message, on generated
// lines of every template kind (many of them failing findfmt or the read),
// with items that sometimes do not suit the template, and with a format
// that is not the one built last.
TEST(FindfmtFormats, FieldsReadAsTheBuiltFormatReadsThem) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&](std::uint64_t n) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state % n;
  };
  const std::string pieces[] = {"12", "-3.5", "1.5e3", "2.5D-2", "+7", "0.", ".25", "1e", "1.5-2", "Fe", "O2-",
                                "3x", "--1", "1.2.3", "9999999999", "12345678.9", "4*2", "\t5", " ", "  "};
  const std::string kinds = "iiff123459";
  int read_ok = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string tmpl;
    for (std::uint64_t k = 0, n = 1 + next(6); k < n; ++k) tmpl += kinds[next(kinds.size())];
    std::string line;
    for (std::uint64_t k = 0, n = next(8); k < n; ++k) {
      line += std::string(next(3) == 0 ? 0 : 1 + next(3), ' ');
      line += pieces[next(std::size(pieces))];
    }
    std::string aline = line256(line);
    std::string fmt(132, ' ');
    su::init_findfmt();
    su::findfmt(0, aline, tmpl, fmt);
    if (su::findfmt_error_code != 0) continue;
    std::string other = fmt;  // the same items another way: not the format built last
    if (next(10) == 0) other = "(" + std::string(fortio::trim(fmt)).substr(1) + std::string(132, ' ');
    const std::string& used = next(10) == 0 ? other : fmt;

    // The template's items, now and then one of another kind or one more.
    std::vector<int> ints(tmpl.size() + 1, -5), ints2 = ints;
    std::vector<float> reals(tmpl.size() + 1, -5.0f), reals2 = reals;
    std::vector<std::string> texts(tmpl.size() + 1, "#####"), texts2 = texts;
    std::vector<fortio::in_item> items, items2;
    const std::size_t count = tmpl.size() + (next(10) == 0 ? 1 : 0);
    for (std::size_t k = 0; k < count; ++k) {
      char c = k < tmpl.size() ? tmpl[k] : 'f';
      if (next(15) == 0) c = "if3"[next(3)];
      if (c == 'i') {
        items.push_back(fortio::make_in_item(ints[k]));
        items2.push_back(fortio::make_in_item(ints2[k]));
      } else if (c == 'f') {
        items.push_back(fortio::make_in_item(reals[k]));
        items2.push_back(fortio::make_in_item(reals2[k]));
      } else {
        items.push_back(fortio::make_in_item(texts[k]));
        items2.push_back(fortio::make_in_item(texts2[k]));
      }
    }
    const fortio::io_status general = fortio::read_internal_items(aline, fortio::trim(used), items);
    const fortio::io_status direct = su::read_findfmt_items(aline, used, items2);
    ASSERT_EQ(direct.iostat, general.iostat) << tmpl << " '" << line << "' " << used;
    EXPECT_EQ(direct.message, general.message);
    read_ok += general.ok() ? 1 : 0;
    for (std::size_t k = 0; k < ints.size(); ++k) {
      EXPECT_EQ(ints[k], ints2[k]) << tmpl << " '" << line << "'";
      EXPECT_EQ(std::bit_cast<std::uint32_t>(reals[k]), std::bit_cast<std::uint32_t>(reals2[k]))
          << tmpl << " '" << line << "'";
      EXPECT_EQ(texts[k], texts2[k]) << tmpl << " '" << line << "'";
    }
  }
  EXPECT_GT(read_ok, 2000);
}

TEST(FindfmtSteps, DiagnosisOfOtherCodes) {
  struct Case {
    int code;
    int position;
    std::vector<std::string> block;
  };
  const std::vector<Case> cases = {
      {100, 2, {" FMT decode error number:**", " 'abc'", " -^"}},  // too wide for I2
      {13, 0, {" FMT decode error number:13", " 'abc'"}},
      {-105, 1, {" FindFMT: data line fortio read error nber:   5", " 'abc'", "   ^----"}},
      {2, 3, {" FindFMT: data string, read error !", " 'abc'", " --^"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    su::init_findfmt();
    su::findfmt_error_code = c.code;
    su::findfmt_err("abc   ", c.position);
    ASSERT_EQ(su::findfmt_message.nlines, static_cast<int>(c.block.size()));
    for (std::size_t k = 0; k < c.block.size(); ++k) EXPECT_EQ(trim(su::findfmt_message.txt[k]), c.block[k]);
  }
  // nothing for success and end of file
  for (int code : {0, -1}) {
    su::init_findfmt();
    su::findfmt_error_code = code;
    su::findfmt_err("abc", 2);
    EXPECT_EQ(su::findfmt_message.nlines, 0);
  }
  // a blank line is shown as one blank between the apostrophes
  su::findfmt_error_code = 7;
  su::findfmt_err("", 1);
  EXPECT_EQ(trim(su::findfmt_message.txt[1]), " ' '");
}

// The one-pass scan of plain lines gives what the field-by-field scan gives:
// the code, the format text (of the caller's length, or unbounded), the line,
// the diagnosis block and the line count, and the fields then read from the
// line. The generated lines are mostly plain ones (so that most take the one
// pass), with now and then what sends a line to the general scan: a tab, a
// sign or a word running into the next field, a bad character, a template
// letter it does not know, a format text too short.
TEST(FindfmtFormats, OnePassScanAgreesWithTheGeneralScan) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&](std::uint64_t n) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state % n;
  };
  auto number = [&](bool real) {
    std::string t;
    if (next(4) == 0) t += "+-"[next(2)];
    const std::uint64_t lead = next(5);
    for (std::uint64_t k = 0; k < lead; ++k) t += static_cast<char>('0' + next(10));
    if (real && next(3) != 0) {
      t += '.';
      for (std::uint64_t k = 0, n = next(5); k < n; ++k) t += static_cast<char>('0' + next(10));
    }
    if (t.empty() || t == "+" || t == "-") t += static_cast<char>('0' + next(10));
    if (real && next(6) == 0) {
      t += "EeDd"[next(4)];
      if (next(2) == 0) t += "+-"[next(2)];
      for (std::uint64_t k = 0, n = next(3); k < n; ++k) t += static_cast<char>('0' + next(10));
    }
    return t;
  };
  const std::string odd[] = {"\t", "1.5-2", "1-", "3x", "--1", "1.2.3", "1EE2", "1E5E3", "-", ".", "E5", "1e",
                             "Hydrogen", "O2-", "!", "4*2", ",", "1,5"};
  const std::string kinds = "iiiffffIF123459";
  long checked = 0, one_pass = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string tmpl;
    for (std::uint64_t k = 0, n = 1 + next(7); k < n; ++k) tmpl += kinds[next(kinds.size())];
    if (next(40) == 0) tmpl[next(tmpl.size())] = "x0 -"[next(4)];
    if (next(10) == 0) tmpl += "   ";
    std::string line(next(4), ' ');
    const std::uint64_t fields = next(12) == 0 ? 0 : 1 + next(tmpl.size() + 2);
    for (std::uint64_t k = 0; k < fields; ++k) {
      if (k > 0) line += std::string(1 + next(3), ' ');
      const char c = k < tmpl.size() ? tmpl[k] : 'f';
      if (next(25) == 0) {
        line += odd[next(std::size(odd))];
      } else if (c == 'i' || c == 'I') {
        line += number(false);
      } else if (c == 'f' || c == 'F') {
        line += number(true);
      } else {
        const std::uint64_t w = 1 + next(c >= '1' && c <= '9' ? static_cast<std::uint64_t>(c - '0') : 3);
        for (std::uint64_t q = 0; q < w; ++q) line += "AbcO2+"[next(6)];
      }
    }
    if (next(8) == 0) line += std::string(next(3), ' ') + "! note";
    const std::size_t format_len = next(15) == 0 ? (next(2) == 0 ? 0 : 3 + next(30)) : 132;

    std::string aline[2], fmt[2];
    int code[2], lines[2];
    std::vector<std::string> block[2];
    for (int way = 0; way < 2; ++way) {
      su::init_findfmt(round);
      aline[way] = line256(line);
      fmt[way] = std::string(format_len, '#');
      const long taken = su::detail::findfmt_one_pass_lines;
      su::detail::findfmt_scan(0, aline[way], tmpl, fmt[way], way == 0);
      one_pass += su::detail::findfmt_one_pass_lines - taken;
      code[way] = su::findfmt_error_code;
      lines[way] = su::findfmt_lines_read;
      for (int k = 0; k < su::findfmt_message.nlines; ++k)
        block[way].push_back(su::findfmt_message.txt[static_cast<std::size_t>(k)]);
    }
    SCOPED_TRACE(tmpl + " / '" + line + "' / " + std::to_string(format_len));
    ASSERT_EQ(code[0], code[1]);
    EXPECT_EQ(fmt[0], fmt[1]);
    EXPECT_EQ(aline[0], aline[1]);
    EXPECT_EQ(block[0], block[1]);
    EXPECT_EQ(lines[0], lines[1]);
    if (code[0] != 0) continue;

    // The fields as the callers read them next: after the one-pass scan
    // through the columns it noted, after the general one through the format.
    // Then the same for a line of the same shape with other digits, scanned
    // right after it (the one pass may take the format it built for the
    // first line).
    for (int twin = 0; twin < 2; ++twin) {
      std::string text = line;
      if (twin == 1) {
        for (char& ch : text)
          if (ch >= '0' && ch <= '9') ch = static_cast<char>('0' + next(10));
        su::init_findfmt();
        aline[1] = line256(text);
        fmt[1] = std::string(format_len, '#');
        su::detail::findfmt_scan(0, aline[1], tmpl, fmt[1], false);
        // the scan tells digits only from other characters: the twin scans as its line did
        ASSERT_EQ(su::findfmt_error_code, 0) << text;
      }
      su::init_findfmt();
      std::string again = line256(text), again_fmt(format_len, '#');
      su::detail::findfmt_scan(0, again, tmpl, again_fmt, true);
      ASSERT_EQ(su::findfmt_error_code, 0) << text;
      EXPECT_EQ(again_fmt, fmt[1]) << text;
      std::vector<int> ints[2];
      std::vector<float> reals[2];
      std::vector<std::string> texts[2];
      std::vector<fortio::in_item> items[2];
      for (int way = 0; way < 2; ++way) {
        ints[way].assign(tmpl.size(), -5);
        reals[way].assign(tmpl.size(), -5.0f);
        texts[way].assign(tmpl.size(), "####");
        for (std::size_t k = 0; k < fortio::trim(tmpl).size(); ++k) {
          const char c = tmpl[k];
          if (c == 'i' || c == 'I') items[way].push_back(fortio::make_in_item(ints[way][k]));
          else if (c == 'f' || c == 'F') items[way].push_back(fortio::make_in_item(reals[way][k]));
          else items[way].push_back(fortio::make_in_item(texts[way][k]));
        }
      }
      const fortio::io_status direct = su::read_findfmt_items(again, again_fmt, items[0]);
      const fortio::io_status general = fortio::read_internal_items(aline[1], fortio::trim(fmt[1]), items[1]);
      ASSERT_EQ(direct.iostat, general.iostat);
      EXPECT_EQ(direct.message, general.message);
      EXPECT_EQ(ints[0], ints[1]);
      for (std::size_t k = 0; k < reals[0].size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reals[0][k]), std::bit_cast<std::uint32_t>(reals[1][k]));
      EXPECT_EQ(texts[0], texts[1]);
      ++checked;
    }

    // A line one character away from that shape, scanned right after it,
    // gets what the general scan gives it, never the format kept for the
    // shape (general scan first: the one pass leaves the fields to read).
    std::string near = line;
    std::vector<std::size_t> digits;
    for (std::size_t k = 0; k < near.size(); ++k)
      if (near[k] >= '0' && near[k] <= '9') digits.push_back(k);
    if (digits.empty()) continue;
    near[digits[next(digits.size())]] = ".E+- \tx"[next(7)];
    std::string near_line[2], near_fmt[2];
    int near_code[2];
    for (int way : {1, 0}) {
      su::init_findfmt();
      near_line[way] = line256(near);
      near_fmt[way] = std::string(format_len, '#');
      su::detail::findfmt_scan(0, near_line[way], tmpl, near_fmt[way], way == 0);
      near_code[way] = su::findfmt_error_code;
    }
    ASSERT_EQ(near_code[0], near_code[1]) << near;
    EXPECT_EQ(near_fmt[0], near_fmt[1]) << near;
    if (near_code[0] != 0) continue;
    // every field read as a real: an I or A field sends both to the general read
    const std::size_t nfields = fortio::trim(tmpl).size();
    std::vector<float> near_reals[2];
    std::vector<fortio::in_item> near_items[2];
    for (int way = 0; way < 2; ++way) {
      near_reals[way].assign(nfields, -5.0f);
      for (std::size_t k = 0; k < nfields; ++k) near_items[way].push_back(fortio::make_in_item(near_reals[way][k]));
    }
    const fortio::io_status near_direct = su::read_findfmt_items(near_line[0], near_fmt[0], near_items[0]);
    const fortio::io_status near_general =
        fortio::read_internal_items(near_line[1], fortio::trim(near_fmt[1]), near_items[1]);
    ASSERT_EQ(near_direct.iostat, near_general.iostat) << near;
    for (std::size_t k = 0; k < nfields; ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(near_reals[0][k]), std::bit_cast<std::uint32_t>(near_reals[1][k])) << near;
  }
  // Most lines took the one pass, and many were read.
  EXPECT_GT(one_pass, 20000);
  EXPECT_GT(checked, 25000);
}

// One line scanned again and again, each time with another template or
// format text: each scan builds what a first scan with those would (a text
// without a length and one of the same room differ in length).
TEST(FindfmtFormats, SameLineWithOtherTemplateOrRoom) {
  struct Case {
    const char* tmpl;
    std::size_t room;  // 0: no length
    std::string format;
  };
  const Case cases[] = {
      {"F", 0, "(f4.0)"},
      {"F", 26, "(f4.0)                    "},
      {"F", 132, "(f4.0)" + std::string(126, ' ')},
      {"F", 6, "(f4.0)"},
      {"F", 0, "(f4.0)"},
      {"I", 26, "(i4)                      "},
      {"F", 26, "(f4.0)                    "},
      {"FF", 0, "(f4.0,f1.0)"},
      {"F", 0, "(f4.0)"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.tmpl) + " / " + std::to_string(c.room) + (round ? " / other digits" : ""));
      su::init_findfmt();
      std::string aline = round == 0 ? "  12" : "  90";
      std::string fmt(c.room, '#');
      su::findfmt(0, aline, c.tmpl, fmt);
      ASSERT_EQ(su::findfmt_error_code, 0);
      EXPECT_EQ(fmt, c.format);
    }
  }
}
