// The results of a time-of-flight fit: the files, the window and the plot, and the picking
// of the peaks with the mouse.
#include <cmath>
#include <numbers>
#include <optional>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_log.h"
#include "pvu_mouse.h"
#include "pvu_pik.h"
#include "pvu_plot.h"
#include "pvu_safe_write.h"
#include "pvu_search.h"
#include "pvu_tof.h"
#include "pvu_tof_fit.h"
#include "pvu_tof_model.h"

using plotvue_params::pv;
namespace td = tof_diffraction;

namespace {

// Colours are packed with red in the lowest byte, then green, then blue: 16711680 is 255 × 65536,
// full blue, and 32768 is 128 × 256, half-strength green.
constexpr int red = 255, blue = 16711680, black = 0, dark_green = 32768;
constexpr char tab = '\t';

// Cuts at the last dot only, so run.a.dat gives run.a; a name without a dot comes back whole.
std::string base_of(const std::string& name) {
  const std::string n = fortio::trim(name);
  const auto dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

// The fit's input-file block of the current fit state (what _PF.new holds).
pvu_pik::tof_block current_block() {
  const auto& v = td::vs;
  pvu_pik::tof_block b;
  b.title = "TITLE: " + fortio::trim(pv.fichier_reduit);
  b.tof_init = td::tof_init;
  b.tof_fin = td::tof_fin;
  b.ncyc = td::c.icyc;
  // The format code is taken from the last pattern loaded; 0 stands in when Npat is not a valid
  // index.
  b.inst = pv.Npat >= 1 && pv.Npat <= pv.PN_format.size() ? pv.PN_format(pv.Npat) : 0;
  b.jobt = 1;
  b.cont = td::icont;
  b.weight = td::c.iw;
  b.corr = td::c.corrmax;
  b.constr = false;
  b.percent = td::c.percent;
  b.dtt = td::dtt;
  for (int j = 0; j < 6; ++j) {
    b.global[j] = v.pv[j];
    b.global_code[j] = v.code[j];
  }
  for (int j = 0; j < td::nbac; ++j) b.background.push_back({td::bac_pos[j], v.pv[6 + j], v.code[6 + j]});
  for (int k = 0; k < td::npeakx; ++k) {
    const int m = 6 + td::nbac + 6 * k;
    pvu_pik::tof_peak p;
    for (int l = 0; l < 6; ++l) {
      p.values[l] = v.pv[m + l];
      p.codes[l] = v.code[m + l];
    }
    b.peaks.push_back(p);
  }
  return b;
}

// Widths of one peak of the result (peak k from 0).
struct peak_widths {
  float t = 0, d = 0, intensity = 0, variance = 0, fwhm = 0, alfa = 0, beta = 0, eta = 0;
  float hg = 0, hl = 0, beta_g = 0, beta_l = 0, beta_total = 0;
};

// Each quantity is the global value plus this peak's own shift, with the globals in slots 0 to 5
// and the shifts in m + 2 to m + 5. The result is false when the first root search clears
// Lecture_ok; the Lorentzian, Gaussian and breadth fields are then not filled in.
bool widths_of(int k, peak_widths& w) {
  const auto& p = td::vs.pv;
  const int m = 6 + td::nbac + 6 * k;
  w.t = p[m];
  w.d = w.t / td::dtt;
  w.intensity = p[m + 1];
  const float d2 = w.d * w.d;
  w.variance = p[3] * d2 + p[2] * d2 * d2 + p[4] + p[m + 2];
  w.fwhm = std::sqrt(8.0f * std::numbers::ln2_v<float> * w.variance);
  w.alfa = p[m + 3] + p[0];
  w.beta = p[m + 4] + p[1];
  w.eta = p[m + 5] + p[5];
  // zbrent gets only a function and a bracket, so feta and fgau take their other inputs from these
  // shared variables. They have to be set before each search: h and eta before the first, hl
  // before the second.
  pvu_search::h = w.fwhm;
  pvu_search::eta = w.eta;
  // The first search runs over 0 to 1 and gives the Lorentzian width as a fraction of the FWHM;
  // the second looks for the Gaussian width between 0 and the FWHM itself.
  const float ratio = pvu_search::zbrent(pvu_search::feta, 0.0f, 1.0f, 1.0e-6f);
  if (!pv.Lecture_ok) return false;
  w.hl = w.fwhm * ratio;
  pvu_search::hl = w.hl;
  w.hg = pvu_search::zbrent(pvu_search::fgau, 0.0f, w.fwhm, 1.0e-6f);
  const float pi = std::numbers::pi_v<float>;
  // Integral breadths, the area divided by the height: about 1.571 H for a Lorentzian and 1.064 H
  // for a Gaussian.
  w.beta_l = 0.5f * pi * w.hl;
  w.beta_g = 0.5f * w.hg * std::sqrt(pi / std::numbers::ln2_v<float>);
  // The pseudo-Voigt breadth runs between those two limits: eta = 1 gives 0.5 pi H, and eta = 0
  // reduces to 0.5 H sqrt(pi / ln 2).
  w.beta_total = (0.5f * pi * w.fwhm) / (w.eta + (1.0f - w.eta) * std::sqrt(pi * std::numbers::ln2_v<float>));
  return true;
}

int text_window(std::string_view title, double x, double y, double w, double h) {
  return realwin::create_window(title, x, y, w, h, realwin::style_scroll_text, 0, realwin::load_icon("plotvue_icon"),
                                {}, drag_proc);
}

void window_line(int window, const std::string& line) { realwin::write_scroll_line(window, fortio::trim(line)); }

// Appends a pattern of n points when there is room; returns its index or 0.
int add_pattern(const std::string& name, const std::string& title, int n, const float* x, const float* y,
                int colour, int type, float size, int style) {
  // Index MaxCourbes itself is not handed out, so a limit of 2 leaves room for one pattern only.
  // Callers have to check for 0 before they use the index.
  if (pv.Npat + 1 == pv.MaxCourbes || pv.Npat + 1 > pv.X.extent2()) return 0;
  const int p = ++pv.Npat;
  pv.data_file(p).name = name;
  pv.data_file(p).title = title;
  pv.nombre_de_points(p) = n;
  for (int i = 0; i < n; ++i) {
    // The plot arrays count points and patterns from 1, the input arrays from 0.
    pv.X(i + 1, p) = x[i];
    pv.Y(i + 1, p) = y[i];
  }
  pv.trace_pattern(p) = true;
  auto& s = pv.pattern(p);
  // A negative colour leaves the pattern's present colour in place.
  if (colour >= 0) s.color = colour;
  s.type = type;
  s.size = size;
  s.style = style;
  return p;
}

// A two-column curve file: the title record, the comment, the points.
void curve_file(const std::string& name, const std::string& comment, int n, const float* x, const float* y) {
  pvu_safe_write::safe_file f(name);
  const int k = pv.num_file_on_screen;
  // The title comes from the pattern on screen and stays empty when that number is out of range;
  // fixlen brings it to 256 characters either way.
  const std::string title = k >= 1 && k <= pv.data_file.size() ? pv.data_file(k).title : std::string();
  f.out() << fortio::write_str("(A,A)", "! TITLE: ", fortio::fixlen(title, 256)) << '\n';
  if (!comment.empty()) f.out() << comment << '\n';
  for (int i = 0; i < n; ++i) f.out() << fortio::write_str("(2(2X,F12.5))", x[i], y[i]) << '\n';
  pvu_safe_write::finish(f);
}

}  // namespace

namespace pvu_tof {

// Returns the profile file as text lines: four heading records, then one tab-separated record per
// point. It writes nothing itself; tof_output_files puts the lines on disk.
std::vector<std::string> tof_prf_lines(int n, const float* x, const float* yobs, const float* ycalc) {
  std::vector<std::string> lines;
  lines.push_back("TITLE: " + fortio::trim(pv.fichier_reduit));
  lines.push_back(fortio::write_str("(I3,I7,5F12.5,I5)", 1, n, 1.0f, 1.0f, 0.0f, td::dtt, 0.0f, 1));
  lines.push_back(fortio::write_str("(3I5)", td::npeakx, 0, 0));
  lines.push_back(std::string(" T.O.F.") + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab + "Backg" + tab +
                  "Bragg" + tab + "Posr" + tab + "(hkl)" + tab + "K");
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int i = 0; i < n; ++i) {
    ymin = std::min(ymin, yobs[i]);
    ymax = std::max(ymax, yobs[i]);
  }
  const float r = ymax - ymin;
  // The decimals shrink as the largest count grows, so that values up to ymax take at most seven
  // of the eight columns while ymax has no more than six integer digits: 99.9999, 999.999,
  // 9999.99, 99999.9. The eighth is left for a sign.
  const int d = ymax < 100 ? 4 : ymax < 1000 ? 3 : ymax < 10000 ? 2 : ymax < 100000 ? 1 : 0;
  const std::string f8 = "f8." + std::to_string(d);
  const std::string head = "(f12.4,4(a," + f8 + ")";
  // The peak marks go a tenth of the observed range below the minimum. With ymin = 100 and ymax =
  // 1100 the range is 1000 and the marks lie at 0.
  const int mark = static_cast<int>(std::lround(ymin - 0.1f * r));
  for (int i = 0; i < n; ++i) {
    // The difference curve is lowered so that its zero line lies a fifth of the range below the
    // minimum; with the same numbers, perfect agreement is written as -100.
    const float diff = yobs[i] - ycalc[i] + (ymin - 0.2f * r);
    const float bkg = td::backa_tof(x[i]);
    const std::string t(1, tab);
    // The reflection columns are a separate list that shares the rows of the points: row i carries
    // peak i, not a peak located at x[i].
    if (i < td::npeakx) {
      const float pos = td::vs.pv[6 + td::nbac + 6 * i];
      lines.push_back(fortio::write_str(head + ",a,f12.4,a,i8,a,3i3,a,i3)", x[i], t, yobs[i], t, ycalc[i], t, diff,
                                        t, bkg, t, pos, t, mark, t + "(", 0, 0, 0, ")" + t, 0));
    } else {
      lines.push_back(fortio::write_str(head + ")", x[i], t, yobs[i], t, ycalc[i], t, diff, t, bkg));
    }
  }
  return lines;
}

// Connects the fit to this program's windows and files. The callbacks capture nothing and read the
// fit's arrays when they are called, so they can be installed before any data exist, and
// installing them again merely replaces them.
void install_fit_ui() {
  pvu_tof_fit::ui.chi2_window = [](const std::string& title, const std::string& line) {
    // The window is created on first use and again if the user has closed it; otherwise new lines
    // are added to the existing one.
    if (pv.peakmod_chi2_window == 0 || !realwin::window_exists(pv.peakmod_chi2_window))
      pv.peakmod_chi2_window = text_window(title, 0.05, 0.05, 0.45, 0.35);
    window_line(pv.peakmod_chi2_window, line);
  };
  pvu_tof_fit::ui.results = [](int n, float chi2) {
    using namespace pvu_tof_fit;
    tof_output_files(n, xx.data(), fobs.data(), fcalc.data());
    tof_xrf_output_window(chi2, n, fobs.data(), fcalc.data(), wf.data());
  };
  pvu_tof_fit::ui.final_plot = [](int n, int ierr) {
    using namespace pvu_tof_fit;
    tof_fit_final_plot(xx.data(), fobs.data(), fcalc.data(), n, ierr);
  };
}

}  // namespace pvu_tof

void tof_output_files(int n, const float* x, const float* yobs, const float* ycalc) {
  const std::string base = fortio::trim(td::filecode);
  pvu_pik::write_tof_file(base + "_PF.new", {current_block()});
  pvu_safe_write::safe_file prf(base + "_TOF.prf");
  for (const auto& line : pvu_tof::tof_prf_lines(n, x, yobs, ycalc)) prf.out() << line << '\n';
  pvu_safe_write::finish(prf);
}

// Writes the peak table both to the result window and to Fortran-style unit 15, while the
// parameter listing and the agreement factors go to the window only. The unit is neither opened
// nor closed here, so it must be open on entry.
void tof_xrf_output_window(float chi2, int n, const float* yobs, const float* ycalc, const float* w) {
  constexpr int unit_ref = 15;
  td::filecode = pvu_tof_fit::job_code(pv.fit_file_name);
  // A reference, so that a newly created window's handle is stored back in the shared state and
  // the next fit finds it.
  int& win = pv.peakmod_text_window;
  if (win == 0 || !realwin::window_exists(win))
    win = text_window("Time of flight data profile refinement: ", 0.5, 0.05, 0.45, 0.35);
  auto both = [&](const std::string& line) {
    fortio::write(unit_ref, "(A)", line);
    window_line(win, line);
  };
  const int k = pv.num_file_on_screen;
  const std::string screen_title = k >= 1 && k <= pv.data_file.size() ? pv.data_file(k).title : std::string();
  // The block's title record in _PF.REF.
  const std::string ref_title = pv.fit_from_pik ? fortio::trim(pv.fichier_reduit) : fortio::fixlen(screen_title, 256);
  fortio::write(unit_ref, "(/,A,A)", " => TITLE: ", ref_title);
  window_line(win, " => TITLE: " + ref_title);

  // A repeated fit adds to the same window, and the dashed rule separates its results from the
  // earlier ones.
  if (pv.peakmod_again) {
    window_line(win, "");
    window_line(win, std::string(120, '-'));
    window_line(win, "");
  }
  window_line(win, " Data file            : " + fortio::trim(pv.fit_file_name));
  if (!pv.fit_from_pik) {
    window_line(win, "");
    window_line(win, " => TITLE: " + fortio::trim(screen_title));
  } else {
    window_line(win, " Input parameters file: " + fortio::trim(pv.file_type.PIK));
    window_line(win, "");
    window_line(win, " => TITLE: " + fortio::trim(pv.fichier_reduit));
  }
  window_line(win, "! TOF(init)    TOF(fin)    No. of Peaks ");
  window_line(win, fortio::write_str("(2F12.4,I9)", td::tof_init, td::tof_fin, td::npeakx));
  {
    // Records 4 to 7 of _PF.new: the coefficient, the globals, the background, the peaks.
    std::istringstream in(pvu_pik::tof_text(current_block()));
    std::string line;
    for (int r = 0; std::getline(in, line); ++r)
      if (r >= 3) window_line(win, line);
  }
  window_line(win, "");
  const std::string columns = std::string("!    TOF-Bragg          d(A)     Intensity      Variance          FWHM") +
                              "         Alpha          Beta           Eta            HG            HL" +
                              "        beta*G        beta*L         beta*";
  both(columns);
  for (int i = 0; i < td::npeakx; ++i) {
    peak_widths pw;
    // A width that cannot be solved ends the report at this peak, before the agreement factors are
    // computed.
    if (!widths_of(i, pw)) return;
    const int m = 6 + td::nbac + 6 * i;
    both(fortio::write_str("(13F14.4)", pw.t, pw.d, pw.intensity, pw.variance, pw.fwhm, pw.alfa, pw.beta, pw.eta,
                           pw.hg, pw.hl, pw.beta_g, pw.beta_l, pw.beta_total));
    // The two spv entries belong to the position and the intensity. The 14X skips the d(A) column
    // so that each lands beneath its own value in the line above.
    both(fortio::write_str("(F14.4,14X,F14.4)", td::vs.spv[m], td::vs.spv[m + 1]));
  }
  window_line(win, "!");
  // The sums are kept in double precision because thousands of single-precision counts would lose
  // digits as the total grows.
  double sum_y = 0, sum_d = 0, sum_w = 0;
  for (int i = 0; i < n; ++i) {
    sum_y += yobs[i];
    sum_d += std::fabs(static_cast<double>(yobs[i]) - ycalc[i]);
    sum_w += static_cast<double>(w[i]) * (static_cast<double>(yobs[i]) - ycalc[i]) * (static_cast<double>(yobs[i]) - ycalc[i]);
  }
  // Rwp divides by the plain sum of counts, which equals the usual weighted sum of squared counts
  // when the weights are 1 / y.
  const double rp = 100.0 * sum_d / sum_y, rwp = 100.0 * std::sqrt(sum_w / sum_y),
               rexp = 100.0 * std::sqrt((n - td::c.npvar) / sum_y);
  realwin::write_scroll_line(win, fortio::fixlen("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ", 256));
  realwin::write_scroll_line(win, fortio::fixlen(fortio::write_str("(2F10.1,2X,F10.4,2X,E14.6)", static_cast<float>(rp),
                                                                   static_cast<float>(rwp), static_cast<float>(rexp), chi2),
                                                 256));
  fortio::flush(unit_ref);
  window_line(win, "");
  window_line(win, " Output files:");
  const std::string base = base_of(pv.fichier_reduit);
  window_line(win, "    . " + base + "_PF.new:  input file with refined parameters ");
  window_line(win, "    . " + base + "_PF.out:  summary of the fitting procedure");
  window_line(win, "    . " + base + "_PF.ref:  refined profile parameters (positions, intensities, H ... )");
}

// Replaces the plotted patterns with the fit's curves and writes each one to a text file as well.
// After a failed fit (ierr not 0) only the observed curve and the peak marks are produced.
void tof_fit_final_plot(const float* x, const float* yobs, const float* ycalc, int n, int ierr) {
  pv.Npat = 0;
  const std::string folder = fortio::trim(pv.data_directory);
  curve_file("pvu_fit.dom", "", n, x, yobs);
  for (int i = 0; i < n; ++i) {
    pv.Yobs_mini = std::min(pv.Yobs_mini, yobs[i]);
    pv.Yobs_maxi = std::max(pv.Yobs_maxi, yobs[i]);
  }
  pv.Yobs_mini = *std::min_element(yobs, yobs + n);
  pv.Yobs_maxi = *std::max_element(yobs, yobs + n);
  pv.Y_delta = pv.Yobs_maxi - pv.Yobs_mini;
  // Pattern 1, the observed curve, is always there.
  pv.Npat = 0;
  // Has to come first, right after the list is emptied, so that it gets index 1: the difference
  // below reads the observed curve back from there.
  add_pattern("pvu_fit.dom", "Yobs", n, x, yobs, red, 4, 1.5f, 0);
  // With MaxCourbes at 2 the observed curve already takes the only place, so the calculated and
  // difference curves are left out altogether.
  if (ierr == 0 && pv.MaxCourbes != 2) {
    const int calc = add_pattern(folder + "pvu_fit.cal", "pvu_fit.cal", n, x, ycalc, black, 1, 0.0f, 1);
    curve_file("pvu_fit.cal",
               fortio::write_str("(A,I2,A)", "! Calculated profile with ", pv.npeak, pv.npeak == 1 ? " peak" : " peaks"),
               n, x, ycalc);
    // The difference is built from the stored calculated pattern, so it is made only when that
    // pattern found room.
    if (calc != 0) {
      std::vector<float> diff(static_cast<std::size_t>(n));
      // Shifted below the data just as in the profile file: observed 500, calculated 480, minimum
      // 100 and range 1000 give 20 + 100 - 200 = -80.
      for (int i = 0; i < n; ++i) diff[i] = pv.Y(i + 1, 1) - pv.Y(i + 1, calc) + pv.Yobs_mini - 0.2f * pv.Y_delta;
      add_pattern(folder + "obs_calc.xy", "Yobs-Ycalc", n, x, diff.data(), blue, 1, 0.0f, 1);
      curve_file("obs_calc.xy", "! Yobs - Ycalc ", n, x, diff.data());
    }
  }
  std::vector<float> px, py;
  for (int j = 0; j < pv.npeak; ++j) {
    const float pos = td::vs.pv[6 + td::nbac + 6 * j];
    // Refinement can move a peak out of the fitted range; such a peak gets no mark, and neither
    // does one exactly on a limit.
    if (pos > td::tof_init && pos < td::tof_fin) {
      px.push_back(pos);
      py.push_back(pv.Yobs_mini - 0.1f * pv.Y_delta);
    }
  }
  const int marks = add_pattern(folder + "peaks.xy", "peaks positions", static_cast<int>(px.size()), px.data(),
                                py.data(), dark_green, 8, 2.5f, 0);
  // The file is written even when the marks found no room in the plot.
  curve_file("peaks.xy", "! peaks position", static_cast<int>(px.size()), px.data(), py.data());
  if (marks != 0) {
    pv.last_file = marks;
    pv.modif_pattern_color = pv.modif_pattern_marker = pv.modif_pattern_style = pv.modif_pattern_pen_width = true;
  }
  pv.nb_pattern_to_plot = pv.Npat;
}

// ------------------------------------------------------------------------ picking --

int tof_peakmod_proc(const realwin::mouse_event& e) {
  // Static because the baseline found at the second click is needed again at each later peak
  // click, which arrives in a separate call.
  static float slope = 0, intercept = 0;
  // Set here because the slots used below (6 and 7 for the background, 8 onwards for the peaks)
  // assume exactly two background points.
  td::nbac = 2;
  double fxd = 0, fyd = 0;
  realwin::point_to_portion(e.window != 0 ? e.window : realwin::main_window(), e.x, e.y, fxd, fyd);
  const float fx = static_cast<float>(fxd), fy = static_cast<float>(fyd);
  float x = 0, y = 0;
  get_position_curseur("X", fx, x);
  get_position_curseur("Y", fy, y);
  auto status = [](const std::string& text) {
    auto& first = menu_module::status_bar[0];
    realwin::set_status_item(first, realwin::status_text, first.width, text);
    // The whole bar is sent again after its first field has changed; the span covers just the
    // fields in use.
    realwin::set_status_bar(std::span(menu_module::status_bar.data(),
                                      static_cast<std::size_t>(menu_module::nb_status_in_status_bar)));
  };
  if (e.event == realwin::mouse_move) {
    affichage_coordonnees(fx, fy);
    return 0;
  }
  if (e.event == realwin::mouse_left) {
    if (pv.npeak >= 15) {
      realwin::message_box("!! Maximum peaks number = 15 !!", "Profile fitting procedure");
      return 0;
    }
    const auto& k = pvu_plot::core;
    // Clicks outside the axes are turned away before the counter goes up, so a stray click does
    // not use up a step.
    if (!(k.x_axis_min <= x && x <= k.x_axis_max && k.y_axis_min <= y && y <= k.y_axis_max)) return 0;
    const int c = ++pv.peakmod_selected_point;
    const int context = realwin::restart_autopaint(realwin::main_window());
    realwin::new_pen(context, red);
    realwin::new_brush(context, red);
    pvu_plot::trace_symbole(context, fx, fy, 5, 2.5f, red);
    static float last_fx = 0, last_fy = 0;
    if (c == 1) {
      td::tof_init = x;
      td::vs.pv[6] = y;
      td::bac_pos[0] = x;
      status("Mouse: Left : select right background / Right: cancel");
      realwin::draw_line(context, fx, fy, fx, fy);
    } else if (c == 2) {
      td::tof_fin = x;
      td::vs.pv[7] = y;
      td::bac_pos[1] = x;
      // The baseline is the straight line through the two background clicks. Clicks at (1000, 50)
      // and (2000, 150) give slope 0.1 and intercept -50.
      slope = (td::vs.pv[7] - td::vs.pv[6]) / (td::tof_fin - td::tof_init);
      intercept = td::vs.pv[6] - td::tof_init * slope;
      status("Mouse: Left: select intensity and position / Right: cancel");
      realwin::draw_line(context, fx, fy, last_fx, last_fy);
    } else if (c == pv.npeak + 3) {
      const int m = 6 * pv.npeak + 8;
      // Makes sure that all six parameters of the new peak fit in the vector, although only
      // position and height are written here.
      if (m + 5 < optimization_lsq::max_parameters) {
        td::vs.pv[m] = x;
        // The height is measured from the baseline, not from zero: on the line of the example
        // above, a click at (1500, 400) stores 400 - 100 = 300. tof_peakmod_procedure later
        // multiplies it by the peak width to get a start intensity.
        td::vs.pv[m + 1] = y - (slope * x + intercept);
        float base = 0;
        get_coord_pixel("Y", slope * x + intercept, base);
        // The marker line runs from the click down to the baseline, but stops at cadre.bas where
        // the baseline would lie beyond it.
        base = std::min(base, pv.cadre.bas);
        realwin::draw_line(context, fx, fy, fx, base);
        ++pv.npeak;
      }
    }
    // Remembered for the next call: the second click draws the background line back to the first
    // one.
    last_fx = fx;
    last_fy = fy;
    realwin::end_autopaint(context);
    return 0;
  }
  if (e.event == realwin::mouse_right) {
    status("");
    // Without a peak there is nothing to fit, so a right click cancels: the flags are cleared, the
    // menu item is enabled again and the plot is redrawn without the markers.
    if (pv.npeak < 1) {
      pv.peakmod_calcul = false;
      pv.peakmod_again = false;
      realwin::update_menu_item(menu_module::item(610), realwin::menu_enabled);
      general_status_bar();
      dessin();
      return 0;
    }
    pv.add_peaks = false;
    // With at least one peak picked, the same click leads into the resolution file, the parameter
    // dialog and the fit.
    if (pv.peakmod_calcul) tof_peakmod_procedure();
  }
  return 0;
}
