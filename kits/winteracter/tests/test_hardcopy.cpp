// The kit's hard copy on the headless backend: the PostScript file against Ghostscript
// (its box, a clean render), the metafile against libwmf's wmf2svg, the printer's page
// and the failures that leave no file.  Ghostscript and libwmf are looked for when the
// build is configured; the checks that need them are skipped without.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "hardcopy_picture.h"
#include "test_fixture.h"
#include "winteracter.h"
#include "winteracter_hardcopy.h"
#include "winteracter_headless.h"

namespace {

namespace wi = winteracter;
namespace hl = winteracter::headless;
namespace fs = std::filesystem;

class HardCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    wi::main_window_options o;
    o.title = "hard copy";
    wi::open_main_window(o);  // 800 x 600
    dir = fs::temp_directory_path() / ("winteracter_hardcopy_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    hardcopy_test::set_colours();
  }
  void TearDown() override { fs::remove_all(dir); }

  bool copy(int device, const std::string& file, int w, int h, bool dark) {
    wi::hardcopy_select(device);
    wi::hardcopy_option(wi::hardcopy_width, w);
    wi::hardcopy_option(wi::hardcopy_height, h);
    if (dark) wi::hardcopy_option(wi::hardcopy_background, 2);
    wi::hardcopy_start(file);
    hardcopy_test::draw_view();
    return wi::hardcopy_end();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// Ghostscript's box of the marks a PostScript file paints (points).
[[maybe_unused]] std::vector<double> gs_bbox(const std::string& ps, const std::string& scratch) {
#ifdef GHOSTSCRIPT
  const int rc = test_fixture::run_process(GHOSTSCRIPT, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", ps},
                                           "", "", scratch);
  if (rc != 0) return {};
  std::smatch m;
  const std::string text = test_fixture::read_file(scratch);
  const std::regex box(R"(%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+))");
  if (!std::regex_search(text, m, box)) return {};
  return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
#else
  (void)ps, (void)scratch;
  return {};
#endif
}

TEST_F(HardCopy, PostScriptIsEncapsulatedSevenBitTextWithItsBox) {
  ASSERT_TRUE(copy(wi::hardcopy_postscript, path("view.ps"), 1600, 1200, true));
  const std::string ps = test_fixture::read_file(path("view.ps"));
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 384 288\n", 0), 0u) << ps.substr(0, 200);
  for (const char* dsc : {"%%LanguageLevel: 2\n", "%%Pages: 1\n", "%%DocumentNeededResources: font Helvetica\n",
                          "%%EndComments\n", "%%Page: 1 1\n", "showpage\n", "%%EOF\n"})
    EXPECT_NE(ps.find(dsc), std::string::npos) << dsc;
  EXPECT_NE(ps.find("(Level 1 \\305 \\(sigma\\))"), std::string::npos);  // Latin-1 by octal escape
  EXPECT_TRUE(std::all_of(ps.begin(), ps.end(), [](char c) { return c == '\n' || (c >= 32 && c < 127); }));
  EXPECT_FALSE(fs::exists(path("view.ps.part")));
  EXPECT_TRUE(wi::hardcopy_error().empty());
}

TEST_F(HardCopy, GhostscriptDrawsThePageWithTheBoxOfItsMarks) {
#ifndef GHOSTSCRIPT
  GTEST_SKIP() << "Ghostscript was not found when the build was configured";
#else
  // painted background: the whole picture; white paper: the marks alone
  ASSERT_TRUE(copy(wi::hardcopy_postscript, path("dark.ps"), 1600, 1200, true));
  const auto whole = gs_bbox(path("dark.ps"), path("gs1.txt"));
  ASSERT_EQ(whole.size(), 4u);
  const double page[4] = {0, 0, 384, 288};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(whole[k], page[k], 0.5) << k;
  ASSERT_TRUE(copy(wi::hardcopy_postscript, path("light.ps"), 1600, 1200, false));
  const auto box = gs_bbox(path("light.ps"), path("gs2.txt"));
  ASSERT_EQ(box.size(), 4u) << test_fixture::read_file(path("gs2.txt"));
  // x from the first triangle (1 of 8 units) to the quadrilateral (7), y from 1 to the
  // filled triangle's tip (5.5 of 6)
  const double want[4] = {384.0 / 8, 288.0 / 6, 384.0 * 7 / 8, 288.0 * 5.5 / 6};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], want[k], 2.5) << k;
  const int rc = test_fixture::run_process(
      GHOSTSCRIPT, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r72", "-sOutputFile=" + path("view.png"),
                    path("dark.ps")},
      "", path("gs3.out"), path("gs3.txt"));
  EXPECT_EQ(rc, 0) << test_fixture::read_file(path("gs3.txt"));
  EXPECT_EQ(test_fixture::read_file(path("gs3.txt")), "");
  EXPECT_TRUE(fs::exists(path("view.png")));
#endif
}

TEST_F(HardCopy, MetafileHasThePlaceableHeaderAndLibwmfReadsItsShapes) {
  ASSERT_TRUE(copy(wi::hardcopy_metafile, path("view.wmf"), 1600, 1200, true));
  const std::string wmf = test_fixture::read_file(path("view.wmf"));
  ASSERT_GT(wmf.size(), 40u);
  auto word = [&](std::size_t at) {
    return static_cast<unsigned char>(wmf[at]) | (static_cast<unsigned char>(wmf[at + 1]) << 8);
  };
  EXPECT_EQ(word(0), 0xCDD7);
  EXPECT_EQ(word(2), 0x9AC6);
  EXPECT_EQ(word(10), 1600);  // the frame
  EXPECT_EQ(word(12), 1200);
  EXPECT_EQ(word(14), 300);  // units per inch
  int sum = 0;
  for (std::size_t at = 0; at < 20; at += 2) sum ^= word(at);
  EXPECT_EQ(word(20), sum);
  EXPECT_EQ(word(22), 1);       // the metafile header follows: in memory, 9 words
  EXPECT_EQ(word(24), 9);
  EXPECT_EQ(word(26), 0x0300);
  EXPECT_EQ(static_cast<std::size_t>(word(28) | (word(30) << 16)) * 2, wmf.size() - 22);  // its size in words
#ifdef WMF2SVG
  const int rc = test_fixture::run_process(WMF2SVG, {"-o", path("view.svg"), path("view.wmf")}, "", path("w.out"),
                                           path("w.txt"));
  ASSERT_EQ(rc, 0) << test_fixture::read_file(path("w.txt"));
  const std::string svg = test_fixture::read_file(path("view.svg"));
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = svg.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  EXPECT_EQ(count("<polygon"), 3u) << svg;
  EXPECT_EQ(count("<polyline"), 1u) << svg;
  EXPECT_EQ(count("<ellipse"), 1u) << svg;
  EXPECT_GE(count("<text"), 1u) << svg;
  // the level colours: the triangle's, the quadrilateral's, the line's
  EXPECT_EQ(count("stroke:red\""), 1u);
  EXPECT_EQ(count("stroke:lime\""), 1u);
  EXPECT_GE(count("stroke:blue\""), 2u);
#endif
}

TEST_F(HardCopy, FailuresAreReportedAndLeaveNoFile) {
  struct case_t {
    int device;
    std::string file;
    bool printer;
  };
  const case_t cases[] = {
      {wi::hardcopy_postscript, path("missing/view.ps"), true},
      {wi::hardcopy_metafile, path("missing/view.wmf"), true},
      {wi::hardcopy_postscript, "  ", true},
      {wi::hardcopy_printer, "", false},
  };
  for (const auto& c : cases) {
    hl::settings().printer_available = c.printer;
    wi::clear_error();
    EXPECT_FALSE(copy(c.device, c.file, 800, 600, false)) << c.file;
    EXPECT_EQ(wi::error_code(), wi::err_hardcopy) << c.file;
    EXPECT_FALSE(wi::hardcopy_error().empty()) << c.file;
    if (!c.file.empty() && c.file != "  ") {
      EXPECT_FALSE(fs::exists(c.file));
      EXPECT_FALSE(fs::exists(c.file + ".part"));
    }
  }
  EXPECT_FALSE(wi::hardcopy_end());  // none started
  // a file written before is replaced only by a whole new one
  hl::settings().printer_available = true;
  ASSERT_TRUE(copy(wi::hardcopy_postscript, path("keep.ps"), 800, 600, false));
  EXPECT_TRUE(fs::exists(path("keep.ps")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HardCopy, ThePrinterPageOptionsAndAFreshPictureAfterAWholeClear) {
  hl::settings().printer_width = 4000;
  hl::settings().printer_height = 5000;
  EXPECT_EQ(wi::hardcopy_info(wi::info_printer_width), 4000);
  EXPECT_EQ(wi::hardcopy_info(wi::info_printer_height), 5000);
  EXPECT_EQ(wi::hardcopy_info(wi::info_hardcopy_width), 3508);  // A4 landscape at 300 dpi
  EXPECT_EQ(wi::hardcopy_info(wi::info_hardcopy_height), 2480);
  EXPECT_EQ(wi::hardcopy_info(7), 0);
  ASSERT_TRUE(copy(wi::hardcopy_printer, "", 4000, 3000, true));
  const auto& t = hl::transcript();
  EXPECT_NE(std::find(t.begin(), t.end(), "printed picture (headless) 4000 x 3000"), t.end());
  // the options held for that copy only; what was drawn before the last whole clear is gone
  wi::hardcopy_select(wi::hardcopy_postscript);
  wi::hardcopy_start(path("one.ps"));
  hardcopy_test::draw_view();
  wi::clear_area(0);
  wi::draw_line(1, 1, 2, 2);
  ASSERT_TRUE(wi::hardcopy_end());
  const std::string ps = test_fixture::read_file(path("one.ps"));
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 842 596\n"), std::string::npos);  // 3508 x 2480 dots
  EXPECT_EQ(ps.find("rectfill"), std::string::npos);                     // white paper
  EXPECT_EQ(ps.find(" P "), std::string::npos);
  EXPECT_NE(ps.find(" L\n"), std::string::npos);
}

}  // namespace
