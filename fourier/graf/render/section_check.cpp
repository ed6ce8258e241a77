// Checks pictures of silicon's lattice sections against the bands scipy finds in the map
// (tests/data/gmapsyn/si_sections.txt, tools/make_gmapsyn_section_reference.py):
//   gmapsyn_section_check si.bin si_sections.txt <folder>
// draws every case of the file into a 1600 x 1600 bitmap on the Qt backend, writes it as
// <folder>/section_<n>.png and checks it; with --picture <file.png> it checks a picture the
// program took of its window at start (the z = 0 layer in contour lines) instead.  Status
// 0 when every picture passes.
//
// A picture passes when the plot's frame is white, what lies outside it black, the levels
// are those of the map's extremes, and at every sample point of the file the pixel has the
// colour of its band (filled contours; black below the first level) or is black (contour
// lines: the points lie clear of every level); contour lines show the colours of the
// levels their section crosses, surfaces those of their quads' bands and no other.
#include <QColor>
#include <QImage>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gmapsyn_initialize.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "winteracter.h"

namespace {

namespace wi = winteracter;
namespace gp = gmapsyn_parametros;

struct sample {
  double u, v;
  int band;
};
struct section_case {
  int mode = 1, set = 1, view = 1, layer = 1, levels = 20;
  std::vector<sample> points;
  std::vector<int> crossed;
  std::vector<int> quads;  // surfaces: the bands of their quads
};

int failures = 0;
void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  ++failures;
}

bool near_colour(QRgb p, int rgb, int tol = 8) {
  return std::abs(qRed(p) - (rgb & 255)) <= tol && std::abs(qGreen(p) - ((rgb >> 8) & 255)) <= tol &&
         std::abs(qBlue(p) - ((rgb >> 16) & 255)) <= tol;
}
bool white(QRgb p) { return qRed(p) >= 240 && qGreen(p) >= 240 && qBlue(p) >= 240; }

int set_colour(int set, int level) {
  const auto& c = (set == 2 ? gp::colour_set_2 : gp::colour_set_1)[static_cast<std::size_t>(level - 1)];
  return wi::rgb(c[0], c[1], c[2]);
}

// The plot's frame: the first white pixels left, right, above and below a point inside it.
bool find_frame(const QImage& img, int cx, int cy, int& left, int& right, int& top, int& bottom) {
  left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && !white(img.pixel(left, cy))) --left;
  while (right < img.width() - 1 && !white(img.pixel(right, cy))) ++right;
  while (top > 0 && !white(img.pixel(cx, top))) --top;
  while (bottom < img.height() - 1 && !white(img.pixel(cx, bottom))) ++bottom;
  return left > 0 && top > 0 && right < img.width() - 1 && bottom < img.height() - 1;
}

void check_picture(const QImage& img, const section_case& c, const std::string& name, bool whole_window) {
  if (img.isNull()) return fail(name + ": no picture");
  const int black = 0;
  if (!near_colour(img.pixel(img.width() - 3, img.height() / 2), black, 0))
    fail(name + ": the background beside the plot is not black");
  if (c.mode == 3) {
    long white_pixels = 0;
    std::map<int, long> shown;  // level colour: pixels
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        if (white(p)) ++white_pixels;
        for (int k = 1; k <= c.levels; ++k)
          if (near_colour(p, set_colour(c.set, k), 0)) ++shown[k];
      }
    if (white_pixels < 200) fail(name + ": no white axes");
    std::vector<int> filled;
    for (const auto& [k, count] : shown)
      if (count >= 20) filled.push_back(k);
    if (filled != c.quads) {
      std::string got, want;
      for (int k : filled) got += " " + std::to_string(k);
      for (int k : c.quads) want += " " + std::to_string(k);
      fail(name + ": the surface is filled with the colours of levels" + got + ", not" + want);
    }
    return;
  }
  // the middle of the picture lies inside the plot (the window's toolbars and status bar
  // move it by less than the plot's margins)
  const int cx = img.width() / 2, cy = img.height() / 2;
  int left = 0, right = 0, top = 0, bottom = 0;
  if (!find_frame(img, cx, cy, left, right, top, bottom)) return fail(name + ": no white frame around the plot");
  // the file's points keep clear of the levels by what 2 pixels of a 30-pixel cell span
  const int n1 = gp::fourier_input.grid[static_cast<std::size_t>(std::array<int, 3>{0, 1, 2}[c.view - 1])];
  if (!whole_window && n1 > 0 && (right - left) / n1 < 30) fail(name + ": grid cells narrower than 30 pixels");
  int wrong = 0, checked = 0;
  for (const auto& s : c.points) {
    const int x = static_cast<int>(std::lround(left + s.u * (right - left)));
    const int y = static_cast<int>(std::lround(bottom - s.v * (bottom - top)));
    const QRgb p = img.pixel(x, y);
    const int expected = c.mode == 2 && s.band > 0 ? set_colour(c.set, s.band) : black;
    ++checked;
    if (!near_colour(p, expected)) {
      if (++wrong <= 5) {
        char line[200];
        std::snprintf(line, sizeof line, "%s: at %.4f %.4f (pixel %d %d) band %d: rgb %d %d %d", name.c_str(), s.u, s.v,
                      x, y, s.band, qRed(p), qGreen(p), qBlue(p));
        fail(line);
      }
    }
  }
  if (wrong > 5) fail(name + ": " + std::to_string(wrong) + " of " + std::to_string(checked) + " points wrong");
  if (c.mode == 1) {
    std::set<int> shown;
    for (int y = top + 1; y < bottom; ++y)
      for (int x = left + 1; x < right; ++x)
        for (int k : c.crossed)
          if (near_colour(img.pixel(x, y), set_colour(c.set, k), 0)) shown.insert(k);
    if (shown.size() != c.crossed.size())
      fail(name + ": lines of " + std::to_string(shown.size()) + " of the " + std::to_string(c.crossed.size()) +
           " levels crossed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::ifstream in(argv[2]);
  double lo = 0, hi = 0;
  std::vector<section_case> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "levels") w >> lo >> hi;
    if (kind == "case") {
      cases.emplace_back();
      auto& c = cases.back();
      w >> c.mode >> c.set >> c.view >> c.layer >> c.levels;
    }
    if (kind == "pt" && !cases.empty()) {
      sample s{};
      w >> s.u >> s.v >> s.band;
      cases.back().points.push_back(s);
    }
    if (kind == "crossed" && !cases.empty())
      for (int k; w >> k;) cases.back().crossed.push_back(k);
    if (kind == "quads" && !cases.empty())
      for (int k; w >> k;) cases.back().quads.push_back(k);
  }
  if (cases.empty()) return std::fprintf(stderr, "no cases in %s\n", argv[2]), 2;
  if (std::string(argv[3]) == "--picture") {
    if (argc < 5) return 2;
    check_picture(QImage(argv[4]), cases.front(), argv[4], true);
    return failures ? 1 : 0;
  }

  gmapsyn_initialize::init_var_prog();
  gmapsyn_initialize::init_graf();
  auto& s = gp::gmapsyn_state;
  s.file_kind = 1;
  s.binary_file = argv[1];
  gmapsyn_operations::prep_plotting();
  if (s.error_flag) return std::fprintf(stderr, "the map %s does not load\n", argv[1]), 1;
  auto& ps = menu_plot::plot_settings;
  auto& v = gp::view_settings;
  wi::set_palette(0, 0, 0, 0);
  wi::set_palette(gp::foreground_entry, 255, 255, 255);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const auto& c = cases[n];
    const std::string name = std::string(argv[3]) + "/section_" + std::to_string(n + 1) + ".png";
    ps.plot_mode = c.mode;
    v.view_axis = c.view;
    v.layer = {1, 1, 1};
    v.layer[static_cast<std::size_t>(std::array<int, 3>{2, 0, 1}[c.view - 1])] = c.layer;
    v.n_levels = c.levels;
    for (int k = 1; k <= 20; ++k) {
      const int rgb = set_colour(c.set, k);
      wi::set_palette(gp::first_level_entry + k - 1, rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255);
    }
    if (ps.view_bitmap) wi::delete_bitmap(ps.view_bitmap);
    ps.view_bitmap = wi::create_bitmap(1600, 1600);
    menu_plot::draw_plot_pg();
    for (int k = 1; k <= c.levels; ++k) {
      const double expected = lo + (hi - lo) * k / (c.levels + 1);
      if (std::abs(ps.level_values[static_cast<std::size_t>(k - 1)] - expected) > 1e-4 * (hi - lo))
        fail(name + ": level " + std::to_string(k) + " is " + std::to_string(ps.level_values[k - 1]) + ", not " +
             std::to_string(expected));
    }
    if (!wi::save_png(ps.view_bitmap, true, name)) {
      fail(name + ": not written");
      continue;
    }
    check_picture(QImage(QString::fromStdString(name)), c, name, false);
  }
  wi::end_kit();
  return failures ? 1 : 0;
}
