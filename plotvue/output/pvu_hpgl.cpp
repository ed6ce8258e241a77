// The plot as HPGL plotter commands: one pen, pen-up and pen-down moves in plotter units,
// labels, circles and rectangles, in the order of the PostScript page.
#include <algorithm>
#include <cmath>

#include "fortio.h"
#include "plotvue_services.h"
#include "pvu_log.h"
#include "pvu_output.h"
#include "pvu_output_walk.h"
#include "pvu_plot.h"
#include "realwin.h"

namespace pvu_output {

using plotvue_params::pv;

// The height stays at 5300 units and the frame stays centred on x = 6000, so only the width
// follows frame_width. A frame_width of 0.7 gives a width of 9000, left 1500 and right 10500.
hp_frame hp_geometry(float frame_width) {
  hp_frame f;
  f.width = 9000.0f * frame_width * 1.4285714f;
  f.height = 5300;
  f.left = 6000.0f - 0.5f * f.width;
  f.right = f.left + f.width;
  f.bottom = 1200;
  f.top = 6500;
  return f;
}

namespace {

using pvu_plot::core;
using walk::for_each_pattern;
using walk::points_of;

// DI gives the label direction as run and rise and holds until the next DI, so code that turns
// labels upwards must send labels_across before the next horizontal one.
constexpr const char* labels_across = " DI1.0000, 0.0000; ";
constexpr const char* labels_up = " DI0.0000, 1.0000; ";

class hp_writer {
 public:
  explicit hp_writer(const hp_frame& f) : f_(f) {}
  void line(std::string_view s) { out_.line(s); }
  void up(double x, double y) { move(" PU", x, y); }
  void down(double x, double y) { move(" PD", x, y); }
  void segment(double xa, double ya, double xb, double yb) {
    up(xa, ya);
    down(xb, yb);
  }
  // LB prints what follows up to the ETX character (0x03), so a semicolon in the text does not end
  // the label. Blanks at both ends are dropped, so a caller that places a label by its length has
  // to measure the trimmed text.
  void label(std::string_view text) {
    std::string t = fortio::trim(fortio::adjustl(std::string(text)));
    out_.line(" LB " + t + '\x03' + ";");
  }
  void field(std::string_view op, double v, std::string_view end) {
    out_.line(std::string(op) + fortio::edit("F6.2", v) + std::string(end));
  }
  void rectangle(std::string_view op, double w, double h) {
    out_.line(std::string(op) + fortio::edit("F6.2", w) + "," + fortio::edit("F6.2", h));
  }
  const hp_frame& frame() const { return f_; }
  // px and py measure from the lower left corner of the frame: an X equal to x_axis_min lands on
  // f_.left. Both read the scales in pv, so set_hpgl_frame() has to run first.
  double px(float X) const { return f_.left + (static_cast<double>(X) - core.x_axis_min) * pv.coef_gr_X_HP; }
  double py(float Y) const { return f_.bottom + (static_cast<double>(Y) - core.y_axis_min) * pv.coef_gr_Y_HP; }
  text_file& out() { return out_; }

 private:
  // Two F6.0 fields around a comma: up(1500, 1200) gives " PU 1500., 1200.". The format is static
  // so that it is built once for the many moves of a plot.
  void move(std::string_view op, double x, double y) {
    static const fortio::format form("(a,f6.0,',',f6.0)");
    const auto items = fortio::out_items(op, x, y);
    std::string s;
    fortio::join_items(s, form, items);
    out_.line(s);
  }
  hp_frame f_;
  text_file out_;
};

// Point i of k where the plotter draws it: false when skipped or beside the frame.
bool visible(const hp_writer& w, const walk::point_rule& rule, int i, int k, double& x, double& y) {
  if (rule.skipped(i, k)) return false;
  const hp_frame& f = w.frame();
  x = w.px(pv.X(i, k));
  // A point beside the frame is dropped, but one above or below it is pulled to the nearest edge:
  // y = 7000 becomes 6500. A curve that is too high thus runs along the top border.
  if (x < f.left || x > f.right) return false;
  y = std::clamp(w.py(pv.Y(i, k)), static_cast<double>(f.bottom), static_cast<double>(f.top));
  return true;
}

void marker(hp_writer& w, double x, double y, int type, double size, int line_style) {
  // Half the width of a marker: size 2 gives s = 40, so a plus 80 units across or a square of side
  // 80.
  const double s = 20 * size;
  auto plus = [&] {
    w.segment(x - s, y, x + s, y);
    w.segment(x, y - s, x, y + s);
  };
  auto cross = [&] {
    w.segment(x - s, y - s, x + s, y + s);
    w.segment(x - s, y + s, x + s, y - s);
  };
  switch (type) {
    case 1: plus(); break;
    case 2: cross(); break;
    case 3: plus(); cross(); break;
    case 4:
      // CI and WG draw around the current position, so the pen goes to the centre first. ER and RR
      // below start from a corner instead, hence their move to x - s, y - s.
      w.up(x, y);
      w.field(" CI ", s, ";");
      return;
    case 5:
      w.up(x, y);
      w.field(" WG ", s, ", 0, 360; ");
      return;
    case 6:
      w.up(x - s, y - s);
      w.rectangle(" ER", 2 * s, 2 * s);
      break;
    case 7:
      w.up(x - s, y - s);
      w.rectangle(" RR", 2 * s, 2 * s);
      break;
    case 8: w.segment(x, y - 2 * s, x, y + 2 * s); break;
    default: return;
  }
  if (line_style == 1) w.up(x, y);
}

void patterns(hp_writer& w) {
  const walk::point_rule rule(false);
  const hp_frame& f = w.frame();
  for_each_pattern([&](int k) {
    if (!pv.trace_pattern(k)) return;
    // This loads pv.current_* for pattern k, which both loops below read, so it has to come before
    // them.
    walk::style_of(k);
    const int n = points_of(k);
    if (std::fabs(pv.current_size) > 1.0E-5f)
      for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0;
        if (visible(w, rule, i, k, x, y)) marker(w, x, y, pv.current_type, pv.current_size, pv.current_style);
      }
    bool first = true;
    // Style 1 joins the points, style 4 draws a stick from each down to the frame's bottom, and
    // other styles leave the markers alone. A skipped point does not reset first, so the line goes
    // straight on to the next visible point.
    for (int i = 1; i <= n && (pv.current_style == 1 || pv.current_style == 4); ++i) {
      double x = 0, y = 0;
      if (!visible(w, rule, i, k, x, y)) continue;
      if (pv.current_style == 4) {
        w.segment(x, y, x, f.bottom);
      } else {
        first ? w.up(x, y) : w.down(x, y);
        first = false;
      }
    }
  });
  // The test on step_file guards the loop below, which would not advance with a step of 0.
  if (!pv.trace_sigma || !pv.sigY.allocated() || !pv.sigma.allocated() || pv.step_file == 0) return;
  // Without sigma_arrays the loop starts at last_file, makes a single pass and reads column 1 of
  // sigY.
  const int from = pv.sigma_arrays ? pv.first_file : pv.last_file;
  for (int k = from; pv.step_file > 0 ? k <= pv.last_file : k >= pv.last_file; k += pv.step_file) {
    if (k < 1 || k > pv.sigma.size() || k > pv.trace_pattern.size() || !pv.sigma(k) || !pv.trace_pattern(k))
      continue;
    const int column = pv.sigma_arrays && k <= pv.sigY.extent2() ? k : 1;
    const int n = std::min(points_of(k), pv.sigY.extent1());
    for (int i = 1; i <= n; ++i) {
      double x = 0, y = 0;
      if (!visible(w, rule, i, k, x, y)) continue;
      // A sigma is a length, so it is scaled without the axis offset: 10 at a scale of 2 reaches
      // 20 units up and down.
      const double half = pv.sigY(i, column) * pv.coef_gr_Y_HP;
      w.segment(x, y - half, x, y + half);
      w.segment(x - 25, y + half, x + 25, y + half);
      w.segment(x - 25, y - half, x + 25, y - half);
    }
  }
}

void frame(hp_writer& w) {
  const hp_frame& f = w.frame();
  w.up(f.left, f.bottom);
  w.down(f.left, f.top);
  w.down(f.right, f.top);
  w.down(f.right, f.bottom);
  w.down(f.left, f.bottom);
  // The label direction and the character size (SI, in centimetres) are set here and also serve
  // the labels of texts(), so frame() has to be written before it.
  w.line(labels_across);
  w.line(" SI 0.285, 0.375");

  // X: tics on both sides (or the grid line), labels below; the decimals of the labels
  // are those the graduations after the first need.
  const int nx = std::max(pv.grad_X.nb, 1);
  const auto xt = walk::graduation_texts(pv.borne_inf_x, pv.div_x, nx, 4, 1);
  const auto xp = walk::tic_offsets(pv.borne_inf_x, pv.div_x, nx, pv.auto_first_grad_X && pv.auto_last_grad_X,
                                    pv.zoom_Xmin, pv.delta_x, f.width);
  const double xstep = xp.size() > 1 ? xp[1] - xp[0] : 0;
  for (int i = 0; i <= nx; ++i) {
    const double x = f.left + xp[static_cast<std::size_t>(i)];
    if (!pv.grille_X) {
      w.segment(x, f.bottom, x, f.bottom + 80);
      w.segment(x, f.top, x, f.top - 80);
    } else {
      w.segment(x, f.bottom, x, f.top);
    }
    if (pv.grad_X.write) {
      const std::string& t = xt[static_cast<std::size_t>(i)];
      // The start moves left by 100 units a character: "12.5" begins 400 units left of its tic.
      w.up(x - 100.0 * static_cast<double>(t.size()), f.bottom - 500);
      w.label(t);
    }
    const int m = pv.X_tics_number;
    if (m != 1 && i > 0)
      for (int j = 1; j <= m - 1; ++j) {
        // Minor tics are measured back from the major tic, so the first one has none. With m = 5
        // there are four, at 1/5 to 4/5 of xstep.
        const double xm = x - (static_cast<double>(j) / m) * xstep;
        w.segment(xm, f.bottom, xm, f.bottom + 40);
        w.segment(xm, f.top, xm, f.top - 40);
      }
  }

  const int ny = std::max(pv.grad_Y.nb, 1);
  const auto yt = walk::graduation_texts(pv.borne_inf_y, pv.div_y, ny, 8, 1);
  const auto yp = walk::tic_offsets(pv.borne_inf_y, pv.div_y, ny, pv.auto_first_grad_Y && pv.auto_last_grad_Y,
                                    pv.zoom_Ymin, pv.delta_y, f.height);
  const double ystep = yp.size() > 1 ? yp[1] - yp[0] : 0;
  // Major and minor tics both come through here, so with the Y grid on the minor ones become full
  // lines too. Minor X tics stay 40 units long whatever the X grid.
  auto y_tic = [&](double y, double length) {
    if (!pv.grille_Y) {
      w.segment(f.left, y, f.left + length, y);
      w.segment(f.right - length, y, f.right, y);
    } else {
      w.segment(f.left, y, f.right, y);
    }
  };
  for (int i = 0; i <= ny; ++i) {
    const double y = f.bottom + yp[static_cast<std::size_t>(i)];
    y_tic(y, 80);
    // The sign is taken from the same rounded value as the label, so a zero with a rounding
    // residue keeps its label when negative ones are hidden.
    if (pv.grad_Y.write && (!walk::negative_graduation(pv.borne_inf_y, pv.div_y, i) || pv.write_neg_grad)) {
      const std::string& t = yt[static_cast<std::size_t>(i)];
      w.up(f.left - 250 - 100.0 * static_cast<double>(t.size()), y - 50);
      w.label(t);
    }
    const int m = pv.Y_tics_number;
    if (m != 1 && i > 0)
      for (int j = 1; j <= m - 1; ++j) y_tic(y - (static_cast<double>(j) / m) * ystep, 40);
  }
}

void straight_lines(hp_writer& w) {
  const hp_frame& f = w.frame();
  if (pv.plot_zero_difference) {
    const int a = pv.premier_point, b = pv.dernier_point;
    // Both ends are point numbers of pattern 3, so they are checked against its count before pv.X
    // is read.
    if (points_of(3) > 0 && a >= 1 && b >= 1 && a <= points_of(3) && b <= points_of(3)) {
      const double y = f.bottom + (pv.decalage_difference - core.y_axis_min) * pv.coef_gr_Y_HP;
      w.segment(w.px(pv.X(a, 3)), y, w.px(pv.X(b, 3)), y);
    }
  }
  if (pv.draw_horiz_line) {
    const double y = f.bottom + (pv.Y_line_value - core.y_axis_min) * pv.coef_gr_Y_HP;
    w.segment(f.left, y, f.left + (core.x_axis_max - core.x_axis_min) * pv.coef_gr_X_HP, y);
  }
  if (pv.draw_vert_line) {
    const double x = f.left + (pv.X_line_value - core.x_axis_min) * pv.coef_gr_X_HP;
    w.segment(x, f.bottom, x, f.bottom + (core.y_axis_max - core.y_axis_min) * pv.coef_gr_Y_HP);
  }
  if (pv.PN_Xtal && !pv.sintheta_plot && pv.plot_equiF2_line) w.segment(f.left, f.bottom, f.right, f.top);
}

void texts(hp_writer& w) {
  using namespace pvu_plot;
  const hp_frame& f = w.frame();
  w.up(f.left + 0.75 * f.width, f.bottom - 1000);
  w.label(pv.legend_X.text);
  const std::string yl = fortio::trim(pv.legend_Y.text);
  // The text runs upwards, so its length lowers the start: 20 characters begin at 1200 + 4770 -
  // 1500 = 4470. Written graduations push it 1000 units further out.
  w.up(pv.grad_X.write ? f.left - 1500 : f.left - 500,
       f.bottom + 0.9 * f.height - 75.0 * static_cast<double>(yl.size()));
  w.line(labels_up);
  w.label(yl);
  w.line(labels_across);
  const std::string title = fortio::trim(pv.legend_main.text.substr(0, 48));
  const long long n = static_cast<long long>(title.size());
  // Half of 125 units a character, in whole numbers: nine characters start 1125 / 2 = 562 units
  // left of the centre.
  w.up(f.left + 0.5 * f.width - static_cast<double>(125 * n / 2), f.top + 0.075 * f.height);
  w.label(title);
  if (pv.legend_filename.write) {
    if (rietveld_plot()) {
      w.up(f.right - 2200, f.top - 400);
      w.label(fortio::trim(pv.PRF_reduit) + ":");
    } else if (xrf_plot()) {
      w.up(f.right - 2200, f.top - 400);
      w.label(fortio::trim(pv.fichier_reduit) + ":");
    }
    int c = 0;
    for_each_pattern([&](int k) {
      if (!pv.trace_pattern(k)) return;
      // Just the traced patterns take a row: the first title stands 750 units below the top, the
      // second 1000.
      c += 250;
      w.up(f.right - 2000, f.top - 500 - c);
      w.label(k <= pv.data_file.size() ? pv.data_file(k).title : std::string());
    });
  }
  if (!pv.indices_hkl.write && !pv.write_position) return;
  for (const walk::reflection_text& t : walk::reflection_texts([&](float x) {
         const double px = w.px(x);
         return px >= f.left && px <= f.right;
       })) {
    w.up(w.px(t.x), w.py(t.level));
    // These are the last labels of the file, so the direction is not turned back.
    w.line(labels_up);
    w.label(t.text);
  }
}

}  // namespace

namespace {

// The plotter frame and scales of the state.
hp_frame set_hpgl_frame() {
  const hp_frame f = hp_geometry(pv.cadre.largeur);
  pv.X1HP = f.left, pv.X2HP = f.right, pv.Y1HP = f.bottom, pv.Y2HP = f.top;
  pv.Largeur_cadre_HP = f.width, pv.Hauteur_cadre_HP = f.height;
  // Takes the scale from the screen frame to the plotter's: 0.01 with a largeur of 0.7 and a width
  // of 9000 becomes 128.57, so 70 X units fill the frame. A frame size of zero gives a scale of 0
  // and no division.
  pv.coef_gr_X_HP = pv.cadre.largeur != 0 ? pv.coef_gr_X / pv.cadre.largeur * f.width : 0;
  pv.coef_gr_Y_HP = pv.cadre.hauteur != 0 ? pv.coef_gr_Y / pv.cadre.hauteur * f.height : 0;
  return f;
}

}  // namespace

std::string hpgl_text() {
  // The frame and scales are set while the writer is built, before the first px or py. IN resets
  // the plotter, so it has to precede the pen choice and the label settings.
  hp_writer w(set_hpgl_frame());
  w.line(" IN; PS4;SP1;RO 0;");
  frame(w);
  patterns(w);
  straight_lines(w);
  texts(w);
  return w.out().text();
}

}  // namespace pvu_output

void create_hpgl_file() {
  using namespace pvu_output;
  set_hpgl_frame();
  chosen_file f;
  if (!choose_plot_file("Select a file name to save as .HGL file:", "HPGL file", "*.HGL;*.HPGL", ".HGL",
                        pv.scroll_name.hgl, f))
    return;
  // An empty string means success, so launch_appli is reached just for a file that was written.
  const std::string failure = write_file_whole(f.path, f.name, hpgl_text());
  if (!failure.empty()) {
    pv.trash_box = realwin::message_box(failure);
    if (pv.log_file) write_log_file(" => " + failure);
    return;
  }
  pv.trash_box = realwin::message_box("HPGL " + f.name + " file has been created");
  if (pv.log_file) write_log_file(" > Save current plot as a HPGL file: " + f.name);
  launch_appli("HGL");
}
