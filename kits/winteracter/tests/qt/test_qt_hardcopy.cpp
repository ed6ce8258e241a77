// The kit's hard copy with the Qt backend on the offscreen platform: the PostScript file
// rendered by Ghostscript at the picture's size against the offscreen render of the same
// drawing, and the printer printing into a PDF file (WINTERACTER_PRINTER_FILE) that
// Ghostscript reads as one page.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hardcopy_picture.h"
#include "qt/winteracter_qt_render.h"
#include "test_fixture.h"
#include "winteracter.h"
#include "winteracter_internal.h"

namespace {

namespace wi = winteracter;
namespace fs = std::filesystem;

const fs::path dir = fs::temp_directory_path() / ("winteracter_qt_hardcopy_" + std::to_string(::getpid()));

class QtHardCopy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("WINTERACTER_PRINTER_FILE", (dir / "printed.pdf").c_str(), 1);
    unsetenv("WINTERACTER_BACKEND");
    wi::request_backend(wi::backend_kind::qt);
    wi::start_kit();
    wi::main_window_options o;
    o.title = "hard copy";
    wi::open_main_window(o);  // 800 x 600
    hardcopy_test::set_colours();
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  static std::string path(const std::string& name) { return (dir / name).string(); }
};

TEST_F(QtHardCopy, PostScriptLooksAsTheOffscreenRender) {
#ifndef GHOSTSCRIPT
  GTEST_SKIP() << "Ghostscript was not found when the build was configured";
#else
  ASSERT_EQ(wi::current_backend(), wi::backend_kind::qt);
  // a picture of the window's size: one dot of the copy for a pixel of the window
  wi::hardcopy_select(wi::hardcopy_postscript);
  wi::hardcopy_option(wi::hardcopy_width, 800);
  wi::hardcopy_option(wi::hardcopy_height, 600);
  wi::hardcopy_option(wi::hardcopy_background, 2);
  wi::hardcopy_start(path("view.ps"));
  hardcopy_test::draw_view();
  ASSERT_TRUE(wi::hardcopy_end()) << wi::hardcopy_error();
  const int rc = test_fixture::run_process(
      GHOSTSCRIPT, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dEPSCrop", "-sDEVICE=png16m", "-r300",
                    "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1", "-sOutputFile=" + path("gs.png"), path("view.ps")},
      "", path("gs.out"), path("gs.err"));
  ASSERT_EQ(rc, 0) << test_fixture::read_file(path("gs.err"));
  const QImage printed(QString::fromStdString(path("gs.png")));
  ASSERT_EQ(printed.width(), 800);
  ASSERT_EQ(printed.height(), 600);
  const QImage screen = wi::qt_detail::render_image(*wi::detail::list_of(0), 800, 600);
  long close = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const QColor a(printed.pixel(x, y)), b(screen.pixel(x, y));
      close += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 96;
    }
  EXPECT_GE(static_cast<double>(close) / (800 * 600), 0.97) << close;
  // a flipped or shifted copy would miss the filled triangle: its inside is blue in both
  for (const QImage* img : {&printed, &screen}) EXPECT_EQ(img->pixel(550, 600 - 450), qRgb(0, 0, 255));
#endif
}

TEST_F(QtHardCopy, PrintingIntoAPdfFileGivesOnePageGhostscriptReads) {
  const int w = wi::hardcopy_info(wi::info_printer_width), h = wi::hardcopy_info(wi::info_printer_height);
  EXPECT_GT(w, 1000);  // the page in the printer's dots
  EXPECT_GT(h, w);     // portrait
  wi::hardcopy_select(wi::hardcopy_printer);
  wi::hardcopy_option(wi::hardcopy_width, w);
  wi::hardcopy_option(wi::hardcopy_height, w * 3 / 4);
  wi::hardcopy_start("");
  hardcopy_test::draw_view();
  ASSERT_TRUE(wi::hardcopy_end()) << wi::hardcopy_error();
  ASSERT_TRUE(fs::exists(path("printed.pdf")));
  EXPECT_EQ(test_fixture::read_file(path("printed.pdf")).rfind("%PDF-", 0), 0u);
#ifdef GHOSTSCRIPT
  // the bbox device writes one box per page
  const int rc = test_fixture::run_process(GHOSTSCRIPT, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox",
                                                         path("printed.pdf")},
                                           "", path("pdf.out"), path("pdf.err"));
  ASSERT_EQ(rc, 0) << test_fixture::read_file(path("pdf.err"));
  const std::string boxes = test_fixture::read_file(path("pdf.err"));
  std::size_t pages = 0;
  for (std::size_t at = 0; (at = boxes.find("%%BoundingBox:", at)) != std::string::npos; ++at) ++pages;
  EXPECT_EQ(pages, 1u) << boxes;
#endif
}

}  // namespace
