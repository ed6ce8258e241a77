// The reflection list, the position list, the picked-reflection windows and the stepping
// through the reflections of the plot.
#include "pvu_reflwin.h"

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_log.h"
#include "pvu_plot.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

constexpr float epsilon = 1.0e-6f;
const std::string picked_curve_name = "selected_(hkl)";

bool profile_plot() { return pvu_plot::prf_plot() || pvu_plot::jana_plot() || pvu_plot::rietan_plot(); }

void log(const std::string& line) {
  if (pv.log_file) write_log_file(line);
}

// Reflections of curve k the arrays hold.
int reflections_of(int k) {
  if (k < 1 || k > pv.X.extent2() || k > pv.nombre_de_points.size()) return 0;
  return std::clamp(pv.nombre_de_points(k), 0, std::min(pv.X.extent1(), pv.hkl.size()));
}

// The position column of the headers, by X space (1 native axis, 2 Q, 3 d, 4 sin
// theta/lambda, 5 1/d), 19 characters; "" outside 1-5.
std::string x_column(int x_space) {
  static const std::array<std::string, 5> columns = {
      "Bragg position     ", "Q (\xC5-1)            ", "d (\xC5)              ", "sinTheta/lambda    ",
      "1/d (\xC5-1)          "};
  return x_space >= 1 && x_space <= 5 ? columns[static_cast<std::size_t>(x_space - 1)] : std::string();
}

// The single-crystal header of the plot kind, first match; "" for none.
std::string single_crystal_header() {
  if (pv.F2calc_F2obs_plot) return " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
  if (pv.sintheta_plot)
    return " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
  if (pv.Flipping_ratio_plot) return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
  return {};
}

std::string padded(std::string_view text, std::size_t n) {
  std::string s(text);
  fortio::set_length(s, n);
  return s;
}

// The 32-character text of reflection i's propagation vector (blank for a main one).
std::string k_vector_text(int i) {
  const int v = pv.I_vect_K(i), phase = pv.num_phase(i);
  if (v == 0 || phase < 1 || phase > pv.vecteur_k.extent1() || v < 1 || v > pv.vecteur_k.extent2())
    return std::string(32, ' ');
  return padded(pv.vecteur_k(phase, v), 32);
}

bool write_lines(std::string_view name, const std::vector<std::string>& lines) {
  std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
  for (const auto& l : lines) out << fortio::trim(l) << '\n';
  return static_cast<bool>(out);
}

void close_window(int& window) {
  if (window != 0 && realwin::window_exists(window)) realwin::destroy_window(window);
  window = 0;
}

struct plot_range {
  float low, high;
  pvu_plot::excluded_regions regions;
  bool excluded(float x) const { return pv.nombre_de_regions_exclues > 0 && regions.contains(x); }
};

}  // namespace

namespace pvu_reflwin {

std::string reflection_list_header() {
  if (pv.PN_Xtal) {
    const std::string h = single_crystal_header();
    if (!h.empty()) return h;
  }
  const std::string x = x_column(pv.X_space);
  return x.empty() ? std::string() : " number  " + x + "( h k l)             phase    kx  ky  kz";
}

std::string picked_window_header() {
  if (pvu_plot::prf_plot()) {
    if (pv.PN_Xtal) {
      const std::string h = single_crystal_header();
      if (!h.empty()) return h;
    }
    const std::string x = x_column(pv.X_space);
    return x.empty() ? std::string() : " number  " + x + "( h k l)       phase    kx  ky  kz";
  }
  if (pvu_plot::jana_plot() || pvu_plot::rietan_plot()) {
    const std::string x = x_column(pv.X_space);
    return x.empty() ? std::string() : " number  " + x + "( h k l)       phase";
  }
  if (pv.WHP_plot) return " number  1/d (\xC5-1)          beta_star x1000      ( h k l)";
  if (pv.ASS_plot) return " number  beta*/d*2 (\xC5-1)    (beta*/d*)**2        ( h k l)";
  if (pv.fichier_pgf_comm) return " number    Bragg_position   comment";
  return {};
}

}  // namespace pvu_reflwin

// ------------------------------------------------------------------ reflection list --

void liste_hkl() {
  const int k = pv.PN_Xtal ? 1 : 4;
  const int n = reflections_of(k);
  const plot_range range{pvu_plot::core.x_axis_min, pvu_plot::core.x_axis_max, {}};
  const bool two_curves = pv.PN_Xtal && k + 1 <= pv.Y.extent2();
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    const float x = pv.X(i, k);
    if (range.excluded(x) || x < range.low || x > range.high) continue;
    const std::string hkl = padded(pv.hkl(i), 64), kv = k_vector_text(i);
    const int phase = pv.num_phase(i);
    std::string record;
    if (pv.PN_Xtal && pv.F2calc_F2obs_plot)
      record = fortio::write_str("(1X,I4,1X,F12.4,1X,F12.4,3X,A24,1X,I2,4X,A32)", i, x, pv.Y(i, 1), hkl, phase, kv);
    else if (pv.PN_Xtal && pv.sintheta_plot && two_curves)
      record = fortio::write_str("(1X,I4,3(1X,F12.4),3X,A24,1X,I2,4X,A32)", i, x, pv.Y(i, 1), pv.Y(i, 2), hkl,
                                 phase, kv);
    else if (pv.PN_Xtal && pv.Flipping_ratio_plot && two_curves)
      record = fortio::write_str("(1X,3(1X,F12.4),3X,A24,1X,I2,4X,A32)", x, pv.Y(i, 1), pv.Y(i, 2), hkl, phase, kv);
    else
      record = fortio::write_str("(1X,I4,1X,F12.4,3X,A24,1X,I2,4X,A32)", i, x, hkl, phase, kv);
    record = fortio::trim(record);
    log(record);
    lines.push_back(std::move(record));
  }
  write_lines(pvu_reflwin::reflection_list_file, lines);
  close_window(pv.liste_hkl_window);
  pv.liste_hkl_window = realwin::create_window(pvu_reflwin::reflection_list_header(), 0.40, 0.05, 0.57, 0.35,
                                               realwin::style_scroll_text, 0, realwin::load_icon("plotvue_icon"),
                                               pvu_reflwin::reflection_list_file, drag_proc);
}

// -------------------------------------------------------------------- position list --

void display_liste_reflexions() {
  float lambda = 0;
  if (pv.nb_pattern_to_plot == 1) {
    if (pv.num_file_on_screen >= 1 && pv.num_file_on_screen <= pv.longueur_d_onde.size())
      lambda = pv.longueur_d_onde(pv.num_file_on_screen);
  } else {
    const int last = std::min(pv.trace_pattern.size(), pv.longueur_d_onde.size());
    for (int p = 1; p <= last; ++p) {
      if (!pv.trace_pattern(p)) continue;
      lambda = pv.longueur_d_onde(p);
      break;
    }
  }
  const bool prf = pvu_plot::prf_plot(), xrf = pvu_plot::xrf_plot();
  const bool wavelength = lambda >= epsilon;
  std::vector<std::string> lines;
  if (!wavelength)
    lines.push_back(" number  2Theta(deg.)        intensity");
  else if (prf)
    lines.push_back(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)");
  else
    lines.push_back(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)"
                    "        intensity");
  lines.push_back(std::string(100, '-'));

  const char* refusal = pv.PN_Xtal                      ? "! Option not available with single crystal data !"
                        : pvu_plot::rietan_plot() ? "! Option not available with Rietan2000 data !"
                        : pvu_plot::jana_plot()   ? "! Option not available with Jana2000 data !"
                                                  : nullptr;
  if (refusal != nullptr) {
    write_lines(pvu_reflwin::position_list_file, lines);
    pv.trash_box = realwin::message_box(refusal, "");
    return;
  }

  const int k = prf ? 4 : xrf ? 5 : pv.peak_search ? 2 : 0;
  const int n = reflections_of(k);
  const plot_range range{pvu_plot::core.x_axis_min, pvu_plot::core.x_axis_max, {}};
  const bool fitted = xrf && pv.Profile_parameter.allocated();
  for (int i = 1; i <= n; ++i) {
    const float two_theta = pv.X(i, k);
    if (range.excluded(two_theta) || two_theta < range.low || two_theta > range.high) continue;
    const float intensity =
        fitted && i <= pv.Profile_parameter.size() ? pv.Profile_parameter(i).intensite : pv.Y(i, k);
    std::string record;
    if (wavelength) {
      const double sin_theta = std::sin(static_cast<double>(two_theta) * M_PI / 360.0);
      const double d = lambda / (2.0 * sin_theta), s = sin_theta / lambda, q = 4.0 * M_PI * s;
      record = prf ? fortio::write_str("(1X,I3,5(1X,F16.5))", i, two_theta, d, q, s, 1.0 / d)
                   : fortio::write_str("(1X,I3,6(1X,F16.5))", i, two_theta, d, q, s, 1.0 / d, intensity);
    } else {
      record = fortio::write_str("(1X,I3,1X,F16.5,1X,F16.5)", i, two_theta, intensity);
    }
    record = fortio::trim(record);
    log(record);
    lines.push_back(std::move(record));
  }
  write_lines(pvu_reflwin::position_list_file, lines);
  close_window(pv.reflexions_list_window);
  pv.reflexions_list_window = realwin::create_window("Reflections positions list:", 0.40, 0.05, 0.57, 0.45,
                                                     realwin::style_scroll_text, 0, 0,
                                                     pvu_reflwin::position_list_file, drag_proc);
  pv.trash_box = realwin::message_box("! Position list is stored in the \"reflections_positions.lst\" file", "");
}

// ------------------------------------------------------------ picked-reflection windows --

namespace {

void append_to(int& window, const std::string& title, std::string_view line) {
  if (window == 0 || !realwin::window_exists(window))
    window = realwin::create_window(title, 0.40, 0.00, 0.57, 0.15, realwin::style_scroll_text,
                                    realwin::select_font("courier", 8), realwin::load_icon("plotvue_icon"), {},
                                    drag_proc);
  realwin::write_scroll_line(window, line);
  realwin::set_foreground(window);
}

}  // namespace

void affichage_info_reflexions(std::string_view line) {
  append_to(pv.hkl_info_window, pvu_reflwin::picked_window_header(), line);
}

void affichage_info_reflexions_xrf(std::string_view line) {
  append_to(pv.xrf_info_window,
            " number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)"
            "        HL(\xB0)     betaG(\xB0)     betaL(\xB0)      beta(\xB0)",
            line);
}

// ---------------------------------------------------------------------------- stepping --

namespace {

enum class curve_kind { profile, xrf, mic };

// The line of reflection i of curve k in the picked-reflection window (128 characters).
void list_reflection(int i, int k, curve_kind kind) {
  std::string line;
  if (kind == curve_kind::xrf) {
    const bool fitted = pv.Profile_parameter.allocated() && i <= pv.Profile_parameter.size();
    const plotvue_params::peak_profile_type peak = fitted ? pv.Profile_parameter(i) : plotvue_params::peak_profile_type{};
    line = fortio::write_str("(1X,I4,1X,F10.4,3X,F10.2,F8.4,F8.4)", i, pv.X(i, 5), peak.intensite, peak.fwhm, peak.eta);
    fortio::set_length(line, 128);
    affichage_info_reflexions_xrf(fortio::trim(line));
    return;
  }
  if (kind == curve_kind::mic) {
    line = fortio::write_str("(1X,I4,1X,F12.4,1X,F12.4,5X,A64)", i, pv.X(i, 1), pv.Y(i, 1), padded(pv.hkl(i), 64));
  } else {
    const std::string hkl = fortio::trim(pv.hkl(i)), kv = k_vector_text(i);
    const int phase = pv.num_phase(i);
    if (!pv.PN_Xtal)
      line = fortio::write_str("(1X,I4,1X,F12.4,3X,A,1X,I2,4X,A32)", i, pv.X(i, k), hkl, phase, kv);
    else if (!pv.sintheta_plot || k + 1 > pv.Y.extent2())
      line = fortio::write_str("(1X,I4,1X,F12.4,1X,F12.4,3X,A,1X,I2,4X,A32)", i, pv.X(i, k), pv.Y(i, k), hkl, phase, kv);
    else
      line = fortio::write_str("(1X,I4,3(1X,F12.4),3X,A,1X,I2,4X,A32)", i, pv.X(i, k), pv.Y(i, k), pv.Y(i, k + 1), hkl,
                               phase, kv);
  }
  fortio::set_length(line, 128);
  affichage_info_reflexions(fortio::trim(line));
}

void step_reflection(int direction) {
  pvu_plot::core.overlay_picked = true;
  const bool sc = pv.PN_Xtal;
  const auto shown = [](int p) { return p <= pv.trace_pattern.size() && pv.trace_pattern(p); };
  int k = 0;
  curve_kind kind = curve_kind::profile;
  const bool row_xrf = shown(5) && pvu_plot::xrf_plot(), row_sc = pvu_plot::prf_plot() && sc;
  if (shown(4) && profile_plot() && !sc)
    k = 4;
  else if (direction < 0 && row_xrf)
    k = 5, kind = curve_kind::xrf;
  else if (row_sc)
    k = 1;
  else if (direction > 0 && row_xrf)
    k = 5, kind = curve_kind::xrf;
  else if (pvu_plot::mic_plot())
    k = 1, kind = curve_kind::mic;
  if (k == 0 || !pv.sup_file) return;
  const int p = pv.Npat + 1;
  const int n = reflections_of(k);
  if (p > pv.X.extent2() || p > pv.data_file.size() || n == 0) return;

  // The reference: the last picked reflection; before any pick, the near end of the plot.
  float reference = direction > 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  if (pv.sup == 1 && pv.data_file(p).title == picked_curve_name && pv.nombre_de_points(p) >= 1)
    reference = pv.X(pv.nombre_de_points(p), p);

  const pvu_plot::excluded_regions regions;
  const bool skip_excluded = pv.nombre_de_regions_exclues > 0 && regions.any() && !pv.plot_in_excluded_regions;
  const float low = pvu_plot::core.x_axis_min, high = pvu_plot::core.x_axis_max;
  int i = direction > 0 ? 1 : n;
  bool found = false;
  for (; direction > 0 ? i <= n : i >= 1; i += direction) {
    const float x = pv.X(i, k);
    if (skip_excluded && regions.contains(x)) continue;
    if (!(x > low && x < high)) continue;
    if (direction > 0 ? x > reference : x < reference) {
      found = true;
      break;
    }
  }
  if (!found) i = direction > 0 ? n : 1;
  if (found) list_reflection(i, k, kind);
  if (found && profile_plot()) {
    while (direction > 0 ? i + 1 <= n && pv.X(i + 1, k) <= pv.X(i, k) : i - 1 >= 1 && pv.X(i - 1, k) >= pv.X(i, k)) {
      i += direction;
      list_reflection(i, k, curve_kind::profile);
    }
  }

  pv.sup = 1;
  pv.nombre_de_points(p) = 1;
  pv.X(1, p) = pv.X(i, k);
  pv.Y(1, p) = pv.Y(i, k);
  pv.trace_pattern(p) = true;
  if (p <= pv.longueur_d_onde.size()) pv.longueur_d_onde(p) = pv.longueur_d_onde(1);
  pv.data_file(p).name = pv.data_file(p).title = picked_curve_name;
  const auto& styles = kind == curve_kind::xrf ? pv.XRF_pattern : kind == curve_kind::mic ? pv.MIC_pattern : pv.PRF_pattern;
  if (k <= styles.size() && p <= pv.pattern.size()) {
    const auto& curve = styles(k);
    auto& picked = pv.pattern(p);
    picked.style = 0;
    picked.type = curve.type;
    picked.size = curve.size;
    if (curve.color != 255) picked.color = 255;
    if (sc && !pv.sintheta_plot && p <= pv.PRF_pattern.size()) {
      pv.PRF_pattern(p).type = 5;
      pv.PRF_pattern(p).size = curve.size;
      pv.PRF_pattern(p).style = 0;
      if (curve.color != 255) pv.PRF_pattern(p).color = 255;
    }
  }
  pvu_plot::core.picked_pattern = p;

  const int context = realwin::restart_autopaint(realwin::main_window());
  pvu_plot::trace_des_points(context);
  realwin::end_autopaint(context);
}

}  // namespace

void affichage_reflexion_precedente() { step_reflection(-1); }
void affichage_reflexion_suivante() { step_reflection(+1); }
