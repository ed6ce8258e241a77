// The bitmap output: the size from the frame's shape, the extension, a file made only
// once the picture is drawn, the failures, and the picture itself (a 24-bit BMP holding
// the plot as the screen draws it).
#include <gtest/gtest.h>

#include <cstdint>

#include "output_fixture.h"

using output_test::pv;
using namespace pvu_output;

namespace {

// A 24-bit BMP read back: size and packed colours, row 0 at the top.
struct bmp {
  int width = 0, height = 0, bits = 0;
  std::string data;
  std::size_t offset = 0;
  explicit bmp(const std::string& file) : data(file) {
    if (data.size() < 54 || data.compare(0, 2, "BM") != 0) return;
    auto u32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
    };
    offset = u32(10);
    width = static_cast<int>(u32(18));
    height = static_cast<int>(u32(22));
    bits = static_cast<unsigned char>(data[28]) | static_cast<unsigned char>(data[29]) << 8;
  }
  int colour(int x, int y) const {
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t at = offset + row * static_cast<std::size_t>(height - 1 - y) + 3 * static_cast<std::size_t>(x);
    auto c = [&](std::size_t k) { return static_cast<int>(static_cast<unsigned char>(data[at + k])); };
    return c(2) + 256 * c(1) + 65536 * c(0);
  }
  int count(int colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += this->colour(x, y) == colour ? 1 : 0;
    return n;
  }
};

class Bitmap : public output_test::output_fixture {};

TEST_F(Bitmap, SizeFollowsTheFrameShape) {
  struct {
    float width, height;
    int pixels;
  } cases[] = {{0.8f, 0.4f, 2048}, {0.5f, 0.5f, 1024}, {0.7f, 0.6f, 1195}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    pv.cadre.largeur = c.width, pv.cadre.hauteur = c.height;
    EXPECT_EQ(bitmap_size_of_frame().width, c.pixels);
    EXPECT_EQ(bitmap_size_of_frame().height, 768);
  }
  powder_scene();
  pv.cadre.largeur_tmp = 0.8f;
  pv.cadre.hauteur = 0.4f;
  redraw();
  const bmp b(written([] { create_bmp_file(); }, "plot", "plot.BMP"));
  EXPECT_EQ(b.width, 2048);
  EXPECT_EQ(b.height, 768);
  EXPECT_EQ(b.bits, 24);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Bitmap plot.BMP file has been created").size(), 1u);
  // The viewer is offered (and declined by the empty script).
  EXPECT_EQ(plotvue_test::transcript_lines_with("Launch the BMP viewer ?").size(), 1u);
  // Names with an extension stay as typed.
  for (const char* name : {"low.bmp", "other.png"}) {
    written([] { create_bmp_file(); }, name, name);
    EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
  }
}

TEST_F(Bitmap, TheFileIsMadeOnceThePictureIsDrawn) {
  powder_scene();
  redraw();
  realwin::headless::clear_transcript();
  written([] { create_bmp_file(); }, "plot.bmp", "plot.bmp");
  const auto& t = realwin::headless::transcript();
  auto at = [&](const std::string& s) {
    return std::find_if(t.begin(), t.end(), [&](const std::string& l) { return l.starts_with(s); }) - t.begin();
  };
  EXPECT_LT(at("end_bitmap_draw"), at("save_dib"));
  EXPECT_LT(at("save_dib"), static_cast<long>(t.size()));
  // A folder that is not there: the open's message, and no picture drawn.
  realwin::headless::clear_transcript();
  plotvue_standins::standin_calls().clear();
  realwin::headless::script().file((dir_ / "missing" / "plot.bmp").string()).message_box(realwin::id_ok);
  create_bmp_file();
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Error opening the plot.bmp file !").size(), 1u);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("create_bitmap").empty());
  // A name the file cannot take: the save's message, no viewer, nothing left beside it.
  std::filesystem::create_directories(dir_ / "taken.bmp");
  realwin::headless::script().file((dir_ / "taken.bmp").string()).message_box(realwin::id_ok);
  create_bmp_file();
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Unable to save as Bitmap file !").size(), 1u);
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

TEST_F(Bitmap, PictureOfThePlot) {
  powder_scene();
  pv.back_screen_color = 166 + 256 * 202 + 65536 * 240;
  redraw();
  const bmp b(written([] { create_bmp_file(); }, "plot.bmp", "plot.bmp"));
  ASSERT_EQ(b.bits, 24);
  const auto& c = pv.cadre;
  const int left = static_cast<int>(c.gauche * b.width), right = static_cast<int>(c.droite * b.width);
  const int top = static_cast<int>(c.haut * b.height), bottom = static_cast<int>(c.bas * b.height);
  // Plot area white with the red curve in it; the frame's black on its left side; the
  // samples of the file-name list (a red line, a blue circle) beside the names.
  EXPECT_GT(b.count(16777215, left + 5, top + 5, right - 5, bottom - 5), (right - left - 10) * (bottom - top - 10) / 2);
  EXPECT_GT(b.count(255, left, top, right, bottom), 100);
  EXPECT_GT(b.count(0, left - 2, top + 5, left + 3, bottom - 5), (bottom - top - 10) / 2);
  const int nx = static_cast<int>(pv.legend_filename.position_X * b.width);
  const int ny = static_cast<int>(pv.legend_filename.position_Y * b.height);
  const int sx = nx - static_cast<int>(0.04 * b.width), line = ny + static_cast<int>(0.015 * b.height);
  const int step = static_cast<int>(0.035 * b.height);
  EXPECT_GT(b.count(255, sx - 25, line - 2, sx + 25, line + 3), 20);
  EXPECT_GT(b.count(16711680, sx - 10, line + step - 10, sx + 10, line + step + 10), 5);
}

TEST_F(Bitmap, SizesDialogShowsReadsAndLogs) {
  pv.log_file = true;
  realwin::headless::script().dialog(realwin::id_ok, {realwin::headless::set_text(2, "800"),
                                                      realwin::headless::set_text(4, "600")});
  bitmap_sizes_dialog_box();
  EXPECT_EQ(bitmap_width, 800);
  EXPECT_EQ(bitmap_height, 600);
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"Bitmap width [50-1600]:\"").size(), 1u);
  // The values shown before: a width of 1024 needs five columns (F4.0 would show ****).
  EXPECT_EQ(plotvue_test::transcript_lines_with("text=\"1024.\"").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"     . Bitmap width =  800.\"").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"     . Bitmap height =  600.\"").size(), 1u);
}

}  // namespace
