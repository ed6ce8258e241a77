// The pattern exports (calculated curve, multi-column, XY, INSTRM=0, single scans) and the
// peak-fit start files, answered by a scripted user; the files are read back.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "export_fixture.h"
#include "pvu_box.h"
#include "pvu_dispatch.h"
#include "pvu_export.h"
#include "pvu_pik.h"

namespace fs = std::filesystem;
namespace hl = realwin::headless;
using export_test::command;
using export_test::file_lines;
using plotvue_params::pv;

namespace {

// Shared setup for the export tests. Patterns are built in memory, a scripted user answers the
// dialogs, and the files the commands write into the data folder are then read back. That folder
// starts without any file, so names() lists just what a command has made.
class PatternExports : public export_test::export_fixture {
 protected:
  // Pattern p read from the data folder under name.
  void data_pattern(int p, const std::vector<float>& x, const std::vector<float>& y, const std::string& name) {
    // The point arrays have to be large enough before pattern() fills them, so a longer x raises
    // MaxPoints and reallocates first. The limit grows and is never lowered here.
    if (pv.MaxPoints < static_cast<int>(x.size())) {
      pv.MaxPoints = static_cast<int>(x.size());
      plotvue_params::allocate_arrays();
    }
    pattern(p, x, y, name);
    // The full path matters: the exports that ask for no file name take their folder and the stem
    // of the output name from it.
    pv.data_file(p).name = (data_.string() + "/" + name);
    pv.num_file_on_screen = 1;
    // The plotted range becomes the whole pattern. This needs a non-empty x in increasing order,
    // and after several calls the range of the last one stands.
    pv.Xmini = x.front(), pv.Xmaxi = x.back();
  }
  // Names in the data folder (a temporary file left behind shows here).
  std::vector<std::string> names() const {
    // A directory iterator gives entries in no fixed order, so the names are sorted before a
    // comparison. The sort goes by character code, which puts "calc.XY" before "calc.dat".
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Each value is computed from its index instead of by repeated addition, so rounding does not
// build up: steps(10, 0.02, 502) ends at 10 + 501 * 0.02 = 20.02.
std::vector<float> steps(float first, float step, int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
  return v;
}

}  // namespace

TEST_F(PatternExports, CalculatedCurveFile) {
  // Pattern 1 is the measured data and pattern 2 the computed curve. With Npat = 1 and sup = 1 the
  // curve sits just after the counted patterns, so the file must hold 5.5 and -6.25 and none of
  // pattern 1's values.
  data_pattern(1, {1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f}, "a.xy");
  pattern(2, {1.0f, 2.0f}, {5.5f, -6.25f}, "sum");
  pv.Npat = 1, pv.sup = 1;
  pv.sup_comment = "! Average curve: a.xy b.xy";
  // A name typed without an extension gets .XY, and one typed with an extension is kept as it is.
  struct {
    const char* typed;
    const char* written;
  } cases[] = {{"calc", "calc.XY"}, {"calc.dat", "calc.dat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The transcript is emptied on each pass because boxes() is expected to hold the one message
    // of the current save.
    hl::clear_transcript();
    // The answers are queued before the command runs, in the order the dialogs will open: the file
    // name first, then the closing message.
    hl::script().file((data_ / c.typed).string()).message_box(realwin::id_ok);
    ASSERT_TRUE(command(112));
    const auto lines = file_lines(data_ / c.written);
    // sup_comment already starts with "!", and the writer puts its own "! " in front, hence the
    // doubled mark on the first line. Six header lines come before the points.
    const std::vector<std::string> expected = {
        "! ! Average curve: a.xy b.xy",
        "!",
        "!  Saved as Sup. File in Plotvue",
        "!  Saved in Directory:" + data_.string() + "/",
        std::string("!  File:") + c.written,
        "! " + std::string(80, '-'),
        "                    1.00000          5.50000",
        "                    2.00000         -6.25000",
    };
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(std::string("\"The ") + c.written + " has been created\""), std::string::npos);
  }
  // Two saves leave exactly two files, so no temporary file has stayed behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"calc.XY", "calc.dat"}));

  // Without a computed curve the one pattern shown is saved; with two shown, nothing.
  pv.sup = 0, pv.Npat = 2, pv.nb_pattern_to_plot = 1, pv.num_file_on_screen = 1;
  hl::script().file((data_ / "one.xy").string()).message_box(realwin::id_ok);
  // Six header lines plus the three points of pattern 1 give nine lines, and index 6 is the first
  // point. Its Y of 10 shows that pattern 1 was written and not pattern 2, whose first Y is 5.5.
  ASSERT_TRUE(command(112));
  const auto one = file_lines(data_ / "one.xy");
  ASSERT_EQ(one.size(), 9u);
  EXPECT_EQ(one[6], "                    1.00000         10.00000");
  hl::clear_transcript();
  pv.nb_pattern_to_plot = 2;
  // No answer is queued because no dialog should open. The command still counts as handled, and
  // the missing save dialog in the transcript is the proof that nothing was saved.
  ASSERT_TRUE(command(112));
  EXPECT_TRUE(plotvue_test::transcript_lines_with("get_save_file_name").empty());
}

// Columns of unequal length get the missing-value cell; every Y cell holds the pattern's own
// Y, outside the plot's X range too; a second save offers the first name.
TEST_F(PatternExports, MultiColumnFile) {
  data_pattern(1, {1.0f, 2.0f, 3.0f}, {11.0f, 12.0f, 13.0f}, "short.dat");
  data_pattern(2, {1.5f, 2.5f, 3.5f, 4.5f, 5.5f}, {21.0f, 22.0f, 23.0f, 24.0f, 25.0f}, "long.dat");
  // The zoom ends at 3.0 while pattern 2 runs to 5.5. The rows with 24 and 25 must still appear,
  // which shows that the axis limits do not cut the columns.
  pvu_plot::core.x_axis_min = 2.0f, pvu_plot::core.x_axis_max = 3.0f;  // a zoom on part of the data
  // Items 3 and 4 switch the X and Y columns of pattern 1, items 6 and 7 those of pattern 2. The
  // name is typed without an extension and comes back as both.XYN.
  hl::script()
      .dialog(realwin::id_ok, {hl::set_value(3, 1), hl::set_value(4, 1), hl::set_value(6, 1), hl::set_value(7, 1)})
      .file((data_ / "both").string())
      .message_box(realwin::id_ok);
  ASSERT_TRUE(command(1131));
  // The filler is as wide as a number cell, 16 characters, so the columns of pattern 2 stay
  // aligned after the shorter pattern 1 has run out. The dashed rule is 4 * 16 = 64 characters for
  // the same reason.
  const std::string missing = " " + std::string(15, '0');
  const std::string x_piece = std::string(10, ' ') + " X_ ", y_piece = std::string(12, ' ') + "Y_ ";
  const std::vector<std::string> expected = {
      "!" + x_piece + "1" + y_piece + "1" + x_piece + "2" + y_piece + "2",
      "!" + std::string(64, '-'),
      "         1.00000        11.00000         1.50000        21.00000",
      "         2.00000        12.00000         2.50000        22.00000",
      "         3.00000        13.00000         3.50000        23.00000",
      missing + missing + "         4.50000        24.00000",
      missing + missing + "         5.50000        25.00000",
  };
  EXPECT_EQ(file_lines(data_ / "both.XYN"), expected);
  EXPECT_NE(boxes().back().find("\" The multicolumns both.XYN file has been created\""), std::string::npos);

  // Only the Y of pattern 2, one pattern plotted: the header names the current file.
  hl::clear_transcript();
  // With one pattern plotted the file gains three lines naming the source file and its format.
  // These come from pattern 1, the one on screen, even though the column written belongs to
  // pattern 2.
  pv.nb_pattern_to_plot = 1;
  pv.data_file(1).format = 1;
  // Items 3, 4 and 6 are switched off and item 7 is left untouched. The test relies on it still
  // being on, so that the Y of pattern 2 remains.
  hl::script()
      .dialog(realwin::id_ok, {hl::set_value(3, 0), hl::set_value(4, 0), hl::set_value(6, 0)})
      .file((data_ / "y2.XYN").string())
      .message_box(realwin::id_ok);
  ASSERT_TRUE(command(1131));
  const auto offered = plotvue_test::transcript_lines_with("get_save_file_name");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_NE(offered[0].find("file=\"data/both.XYN\""), std::string::npos) << offered[0];  // the transcript's folder is relative
  // One column is left, so the rule shrinks to 16 dashes, and no filler cells appear because there
  // is no longer column to match.
  const std::vector<std::string> y_only = {
      "! XY file created by Plotvue",
      "! intial file:   " + (data_ / "short.dat").string(),
      "! intial format:   1",
      "!            Y_ 2",
      "!" + std::string(16, '-'),
      "        21.00000",
      "        22.00000",
      "        23.00000",
      "        24.00000",
      "        25.00000",
  };
  EXPECT_EQ(file_lines(data_ / "y2.XYN"), y_only);
}

TEST_F(PatternExports, XyFileTakesTheRangeAndTheDataFolder) {
  // The last dot becomes an underscore and .XY is added, so earlier dots survive as in a.b_xye.XY.
  // A name without a dot has an empty stem, which puts the underscore in front: _run1.XY.
  EXPECT_EQ(pvu_export::xy_export_name("sample.dat"), "sample_dat.XY");
  EXPECT_EQ(pvu_export::xy_export_name("run1"), "_run1.XY");
  EXPECT_EQ(pvu_export::xy_export_name("a.b.xye"), "a.b_xye.XY");
  data_pattern(1, {10.0f, 10.5f, 11.0f, 11.5f, 12.0f}, {100.0f, 250.4f, 399.6f, 120.0f, 90.0f}, "sample.dat");
  // The current folder is set to another place on purpose. The export has to write beside the
  // pattern's own file and move data_directory there.
  pv.data_directory = (dir_ / "elsewhere/").string();
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "10.5"), hl::set_text(4, "11.5")}).message_box(realwin::id_ok);
  ASSERT_TRUE(command(1132));
  EXPECT_EQ(pv.data_directory, data_.string() + "/");
  // Both ends of the typed range are included, so 10.5 to 11.5 gives three of the five points.
  // Intensities are written as whole counts: 250.4 becomes 250. and 399.6 becomes 400.
  EXPECT_EQ(file_lines(data_ / "sample_dat.XY"),
            (std::vector<std::string>{"    10.5000      250.", "    11.0000      400.", "    11.5000      120."}));
  EXPECT_EQ(pv.npts, 3);
  EXPECT_NE(boxes().back().find("\" The sample_dat.XY has been created: it contains     3 points\" title=\"Plotvue\""),
            std::string::npos)
      << boxes().back();
}

// The number of steps is rounded to the nearest whole number and the last X follows it;
// counts ten to a line.
TEST_F(PatternExports, InstrmZeroRangeAndLayout) {
  // The scan runs to 20.02, one step past 20, so the case that rounds up to 502 points still has
  // data under its last X. The flat 150 makes the resampled counts easy to predict.
  data_pattern(1, steps(10.0f, 0.02f, 502), std::vector<float>(502, 150.0f), "scan.dat");
  pv.data_file(1).format = 1;
  pv.plotvue_data_file.allocate(20);
  pv.plotvue_data_file(1).type = "Free format (X,Y)";
  // Worked cases with a step of 0.02: 20.009 is 500.45 steps, rounded to 500, so 501 points ending
  // at 20.00. 20.013 is 500.65 steps, rounded to 501, so 502 points ending at 20.02. 10.48 is 24
  // steps and 25 points.
  struct {
    const char* last;
    int n;
    float last_x;
    int layout_item;  // 7 the refinement-program form, 8 Checkcell
  } cases[] = {{"20", 501, 20.0f, 7}, {"20.009", 501, 20.0f, 7}, {"20.013", 502, 20.02f, 8}, {"10.48", 25, 10.48f, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    hl::clear_transcript();
    hl::script()
        .dialog(realwin::id_ok, {hl::set_text(2, "10"), hl::set_text(4, c.last), hl::set_text(6, "0.02"),
                                 hl::set_value(c.layout_item, 1)})
        .message_box(realwin::id_ok);
    ASSERT_TRUE(command(1133));
    EXPECT_EQ(pv.npts, c.n);
    EXPECT_NEAR(pv.Theta_fin, c.last_x, 1e-4f);
    const auto lines = file_lines(data_ / "scan_INSTRM0.dat");
    // The range line follows five header lines in the form of item 7 and four blank lines in the
    // Checkcell form, so head is its index in either layout.
    const std::size_t head = c.layout_item == 7 ? 5 : 4;
    ASSERT_GT(lines.size(), head + 1);
    if (c.layout_item == 7) {
      EXPECT_EQ(lines[0], "! INSTRM_0 file created by Plotvue:");
      EXPECT_EQ(lines[1], "!   Initial file:   " + (data_ / "scan.dat").string());
      // The format text is written at its full fixed length of 256 characters, trailing blanks
      // included, so the comparison has to pad it too.
      EXPECT_EQ(lines[2], "!   Initial format: " + fortio::fixlen("Free format (X,Y)", 256));
    } else {
      EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), std::vector<std::string>(4, ""));
    }
    // The range line carries the last X that was recomputed from the rounded step count, not the
    // one typed. A reader that derives the number of points from this line then gets the number
    // really written.
    EXPECT_EQ(lines[head], fortio::write_str("(3(1X,F14.6))", 10.0f, 0.02f, pv.Theta_fin));
    // Each count takes 8 characters, so a full line has 80. For 501 points there are 50 full lines
    // and one of 8 characters; for 25 points, two full lines and one of 40. No empty line may
    // follow when the division is exact.
    const std::size_t full = static_cast<std::size_t>(c.n / 10), rest = static_cast<std::size_t>(c.n % 10);
    ASSERT_EQ(lines.size(), head + 1 + full + (rest ? 1 : 0));
    for (std::size_t i = 0; i < full; ++i) EXPECT_EQ(lines[head + 1 + i].size(), 80u);
    if (rest) {
      EXPECT_EQ(lines.back().size(), 8 * rest);
    }
    EXPECT_EQ(lines[head + 1].substr(0, 8), "     150");
  }
}

// A step too small for any file is refused before a file is made.
TEST_F(PatternExports, InstrmZeroRefusesAnEndlessStep) {
  // The range of 0.2 divided by 1e-9 asks for about 200 million points, far above the limit of
  // 10000000 named in the message.
  data_pattern(1, steps(10.0f, 0.02f, 11), std::vector<float>(11, 1.0f), "tiny.dat");
  hl::script()
      .dialog(realwin::id_ok, {hl::set_text(2, "10"), hl::set_text(4, "10.2"), hl::set_text(6, "1e-9")})
      .message_box(realwin::id_ok);
  ASSERT_TRUE(command(1133));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("\"! The step gives more than 10000000 points !\""), std::string::npos) << boxes()[0];
  // The pattern exists in memory alone, so an empty folder means that neither an output nor a
  // temporary file was started.
  EXPECT_TRUE(names().empty());
}

// The resample equals scipy's clamped cubic spline to one count.
TEST_F(PatternExports, InstrmZeroResampleMatchesTheReferenceSpline) {
  // Lines starting with # are dropped, and the rest is read as one stream: the number of points,
  // the X Y pairs, then first, last, step and the number of counts, then the counts themselves.
  std::ifstream in(std::string(PLOTVUE_DATA) + "/math/instrm0_resample.txt");
  std::stringstream body;
  for (std::string l; std::getline(in, l);)
    if (!l.starts_with('#')) body << l << '\n';
  int n = 0;
  body >> n;
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size());
  for (int i = 0; i < n; ++i) body >> x[static_cast<std::size_t>(i)] >> y[static_cast<std::size_t>(i)];
  float first = 0, last = 0, step = 0;
  int m = 0;
  body >> first >> last >> step >> m;
  std::vector<int> expected(static_cast<std::size_t>(m));
  for (auto& c : expected) body >> c;
  // From 10.01 to 19.99 in steps of 0.02 there are 499 steps, hence 500 points. The check also
  // stops the test here if the reference could not be read, before data_pattern() takes the front
  // of an empty x.
  ASSERT_EQ(m, 500);

  data_pattern(1, x, y, "peaks.xy");
  hl::script()
      .dialog(realwin::id_ok, {hl::set_text(2, "10.01"), hl::set_text(4, "19.99"), hl::set_text(6, "0.02")})
      .message_box(realwin::id_ok);
  ASSERT_TRUE(command(1133));
  const auto lines = file_lines(data_ / "peaks_INSTRM0.dat");
  std::vector<int> counts;
  // The first six lines are the five header lines and the range line. The counts are cut out by
  // column, eight characters each, and not split at blanks, because a count that fills its field
  // would touch its neighbour.
  for (std::size_t i = 6; i < lines.size(); ++i)
    for (std::size_t at = 0; at + 8 <= lines[i].size(); at += 8) counts.push_back(std::stoi(lines[i].substr(at, 8)));
  ASSERT_EQ(counts.size(), expected.size());
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_NEAR(counts[i], expected[i], 1) << "count " << i + 1;
}

TEST_F(PatternExports, SingleScansAndTheirList) {
  pv.experiment_date = "2026-03-01";
  pv.legend_main.text = "quartz sample";
  // Twelve scans take the numbering past one digit and show that it is not padded: _s1 to _s12.
  // Each scan has its own X and first Y, so a file written from the wrong pattern would be
  // noticed.
  for (int i = 1; i <= 12; ++i) data_pattern(i, {20.0f + i, 20.5f + i}, {4.0f * i, 9.0f}, "quartz.uxd");
  // The wavelength is set on pattern 1 alone, yet the header of scan 2 is expected to show it.
  pv.longueur_d_onde(1) = 1.54056f;
  hl::script().message_box(realwin::id_ok);
  ASSERT_TRUE(command(1134));
  const auto list = file_lines(data_ / "quartz_scans.buf");
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list.front(), "quartz_s1.dat");
  EXPECT_EQ(list.back(), "quartz_s12.dat");
  // Scan 2 starts at 20 + 2 = 22 with Y = 4 * 2 = 8. The third column is the square root of the
  // second, 2.8284 for 8 and 3 for 9. The diffractometer was not set, so its label stands with
  // blanks after it.
  const std::vector<std::string> scan2 = {
      "! file created from: quartz.uxd",
      "! ",
      "! DATE:              2026-03-01",
      "! SAMPLE:            quartz sample",
      "! DIFFRACTOMETER:    ",
      "! WAVE (A):          " + std::string("   1.54056"),
      "! ",
      "    22.0000    8.0000    2.8284",
      "    22.5000    9.0000    3.0000",
  };
  EXPECT_EQ(file_lines(data_ / "quartz_s2.dat"), scan2);
  EXPECT_TRUE(fs::exists(data_ / "quartz_s12.dat"));
  EXPECT_NE(boxes().back().find("\"  12 individual scan files have been created (INSTRM10 format).\""),
            std::string::npos);
}

// A write that fails leaves no file and no temporary file, says so, and reports nothing else.
TEST_F(PatternExports, AFailedWriteLeavesNoFileAndSaysSo) {
  data_pattern(1, {10.0f, 11.0f}, {1.0f, 2.0f}, "sample.dat");
  fs::create_directory(data_ / "sample_dat.XY");  // the name is taken by a folder
  // One message box is scripted, for the failure notice. The success message of the normal path
  // must not follow, which the count of one box checks.
  hl::script().dialog(realwin::id_ok).message_box(realwin::id_ok);
  ASSERT_TRUE(command(1132));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("! Cannot write data/sample_dat.XY !"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("title=\"File not written\""), std::string::npos);
  // The one entry left is the folder made above, and it is still empty, so the writer has removed
  // its temporary file and has not put it inside the folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"sample_dat.XY"}));
  EXPECT_TRUE(fs::is_empty(data_ / "sample_dat.XY"));
}

namespace {

// The values of a peak-fit input file in the reading order of the fits: comment lines
// ("!" first) skipped, a title line whole, the other lines as blank-separated words.
struct pik_reader {
  std::vector<std::string> lines;
  // Index of the next unread line, moved on by both title() and values(). Calls must therefore
  // follow the order of the file, and at == lines.size() at the end means that no line was left
  // over.
  std::size_t at = 0;
  explicit pik_reader(const std::string& text) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      // The mark counts as a comment after leading blanks too. A blank line is kept, so it would
      // take up one reading position and shift everything after it.
      const auto first = l.find_first_not_of(' ');
      if (first != std::string::npos && l[first] == '!') continue;
      lines.push_back(l);
    }
  }
  // at() throws when the file has too few lines, which ends the test with a failure instead of
  // reading past the end.
  std::string title() { return lines.at(at++); }
  // Collects numbers up to the first word that is not wholly a number, so a remark after the
  // values is ignored. The number of values returned is what tells the tests that a line is
  // complete.
  std::vector<double> values() {
    std::istringstream in(lines.at(at++));
    std::vector<double> v;
    for (std::string w; in >> w;) {
      try {
        std::size_t used = 0;
        const double d = std::stod(w, &used);
        // stod accepts a number followed by other characters, so "12abc" would give 12 with used =
        // 2. Comparing with the word's length turns such a word away.
        if (used != w.size()) break;
        v.push_back(d);
      } catch (...) {
        break;
      }
    }
    return v;
  }
};

pvu_pik::cw_block cw_example() {
  pvu_pik::cw_block b;
  b.title = "TITLE: si_cu.xy";
  b.ang_init = 27.5f, b.ang_fin = 29.75f;
  b.ncyc = 20, b.inte = 0, b.inst = 10, b.jobt = 1, b.cont = 0, b.weight = 0, b.corr = 50;
  // The percentage lies exactly between two whole numbers on purpose: the file holds it as an
  // integer, and 2.5 must come out as 3.
  b.constr = true, b.percent = 2.5f, b.irf = true;
  b.lambda1 = 1.540560f, b.lambda2 = 1.544330f;
  b.global = {0.5f, 0.0f, 0.0f, 0.0042f, -0.0021f, 0.0035f, 0.0f, 0.45f, 0.0f};
  b.global_code = {0, 0, 0, 1, 1, 1, 0, 1, 0};
  b.background = {{27.5f, 120.5f, 1}, {29.75f, 118.25f, 1}};
  b.peaks = {{28.442f, 15234.5f, 0.0125f, -0.05f, {1, 1, 1, 0}}};
  return b;
}

}  // namespace

TEST_F(PatternExports, ConstantWavelengthStartFile) {
  pv.fichier_reduit = "si_cu.xy";
  pv.data_directory = data_.string() + "/";
  pv.Npat = 1;
  pv.PN_format(1) = 10;
  pvu_pik::cw_start_values = cw_example();
  // The title in the start values must not reach the file. The saved title is built from
  // fichier_reduit instead, as the golden file and the check below show.
  pvu_pik::cw_start_values.title = "ignored";
  save_as_peakmod_cwl_file();
  // Binary mode keeps the line endings as written, so the golden comparison sees them unchanged.
  std::ifstream in(data_ / "old_peakmod_CWL.pik", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  plotvue_test::expect_golden("pik/start_cwl.pik", text.str());

  // Read back in the order the constant-wavelength fit reads its file.
  pik_reader r(text.str());
  EXPECT_EQ(r.title(), "TITLE: si_cu.xy");
  const auto control = r.values();
  // Besides the start values, the control line holds two counts taken from the lists, 2 background
  // points and 1 peak, right after the angular range. Near its end constr and irf are written as
  // 1, with the rounded percentage 3 between them.
  EXPECT_EQ(control, (std::vector<double>{27.5, 29.75, 2, 1, 20, 0, 10, 1, 0, 0, 50, 1, 3, 1}));
  const auto wave = r.values();
  ASSERT_EQ(wave.size(), 2u);
  EXPECT_NEAR(wave[1], 1.54433, 1e-6);
  for (int j = 0; j < 9; ++j) {
    // One line for each global parameter, the value first and its refinement code second.
    const auto g = r.values();
    ASSERT_EQ(g.size(), 2u) << "global " << j + 1;
    EXPECT_NEAR(g[0], cw_example().global[static_cast<std::size_t>(j)], 1e-6);
    EXPECT_EQ(g[1], cw_example().global_code[static_cast<std::size_t>(j)]);
  }
  EXPECT_EQ(r.values(), (std::vector<double>{27.5, 120.5, 1}));
  EXPECT_EQ(r.values(), (std::vector<double>{29.75, 118.25, 1}));
  const auto peak = r.values();
  // Four values and their four codes share one line for each peak.
  ASSERT_EQ(peak.size(), 8u);
  EXPECT_NEAR(peak[0], 28.442, 1e-5);
  EXPECT_NEAR(peak[1], 15234.5, 1e-2);
  // Every line that is not a comment has been read, so the writer adds nothing that a fit would
  // take for the start of another block.
  EXPECT_EQ(r.at, r.lines.size());
}

TEST_F(PatternExports, TimeOfFlightStartFileAndAFitsFile) {
  pv.fichier_reduit = "bank2.gss";
  pv.data_directory = data_.string() + "/";
  pv.Npat = 1;
  pv.PN_format(1) = 9;
  pvu_pik::tof_block& b = pvu_pik::tof_start_values;
  // The start values are global and outlive a test, so the block is reset before the fields that
  // matter here are filled.
  b = {};
  b.tof_init = 20000.0f, b.tof_fin = 21500.5f, b.ncyc = 15, b.jobt = 0, b.weight = 1, b.corr = 40, b.percent = -2.5f;
  b.dtt = 7476.2f;
  b.global = {0.3f, 0.04f, 0.0f, 120.5f, 2.5f, 0.6f};
  b.global_code = {0, 0, 0, 1, 0, 1};
  b.background = {{20000.0f, 55.0f, 0}, {20750.0f, 52.5f, 1}, {21500.5f, 50.0f, 0}};
  b.peaks = {{{20600.25f, 3200.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 0, 0, 0, 0}},
             {{21102.75f, 810.5f, 0.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 0, 0, 0, 0}}};
  save_as_peakmod_tof_file();
  std::ifstream in(data_ / "old_peakmod_TOF.pik", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  plotvue_test::expect_golden("pik/start_tof.pik", text.str());
  pik_reader r(text.str());
  EXPECT_EQ(r.title(), "TITLE: bank2.gss");
  // The counts 3 and 2 come from the background and peak lists. The percentage -2.5 becomes -3, so
  // halves are rounded away from zero on the negative side as well.
  EXPECT_EQ(r.values(), (std::vector<double>{20000.0, 21500.5, 3, 2, 15, 9, 0, 0, 1, 40, 0, -3}));
  EXPECT_NEAR(r.values().at(0), 7476.2, 1e-3);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(r.values().size(), 2u) << "global " << j + 1;
  for (int j = 0; j < 3; ++j) EXPECT_EQ(r.values().size(), 3u) << "background " << j + 1;
  // A time-of-flight peak has six values and six codes, against four and four in the
  // constant-wavelength file.
  for (int j = 0; j < 2; ++j) EXPECT_EQ(r.values().size(), 12u) << "peak " << j + 1;
  EXPECT_EQ(r.at, r.lines.size());

  // A fit's own file: the refined values and the closing chi2 comment, two blocks.
  auto first = cw_example(), second = cw_example();
  first.cont = 1;
  first.title = " => TITLE: si_cu.xy";
  first.chi2 = 1.2345f;
  second.title = " => TITLE: si_cu.xy";
  // Both blocks go to one file in the order given. The title is written as it stands here, arrow
  // included, unlike the start file, which makes its own.
  ASSERT_TRUE(pvu_pik::write_cw_file(data_ / "si_cu_PF.new", {first, second}));
  const auto lines = file_lines(data_ / "si_cu_PF.new");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " => TITLE: si_cu.xy"), 2);
  // chi2 is set for the first block and appears in the Fortran exponent form with a leading zero:
  // 1.2345 is written 0.123450E+01.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "!  Chi2 =   0.123450E+01"), lines.end());
}
