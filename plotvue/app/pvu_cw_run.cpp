// The constant-wavelength fit run: the result files and the listing head, the fitted
// points of the pattern, the optimizer with the pseudo-Voigt model while the user asks,
// then the results (files, window, plot).
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "TSLB_Profile_Finger.h"
#include "fortio.h"
#include "macros.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_cw_fit.h"
#include "pvu_cw_model.h"
#include "pvu_file.h"
#include "pvu_fit_input.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_mouse.h"
#include "pvu_pf_files.h"
#include "pvu_safe_write.h"
#include "pvu_pik.h"
#include "pvu_plot.h"
#include "pvu_search.h"
#include "realwin.h"

namespace {

using plotvue_params::pv;
namespace f = cw_peak_fit;
namespace cf = pvu_cw_fit;

std::size_t u(int i) { return static_cast<std::size_t>(i); }

void log_line(const std::string& text) {
  if (pv.log_file) write_log_file(text);
}

std::string trimmed(const std::string& s) { return fortio::trim(s); }

// The sigma of point i of pattern p, 0 where the pattern has none.
bool has_sigma(int i, int p) {
  return pv.sigY.allocated() && i <= pv.sigY.extent1() && p >= 1 && p <= pv.sigY.extent2();
}
float sigma_of(int i, int p) { return has_sigma(i, p) ? pv.sigY(i, p) : 0.0f; }

// The work arrays of a run: kept after it, released at the start of the next one.
cf::fit_points points;
std::vector<float> ysub;

// The title of the run: the input file's title without its head and trailing blanks in
// the file road, else the 256-character title of the pattern on screen, blanks and all.
std::string run_title() {
  if (pv.fit_from_pik) return pvu_fit_input::title_text(f::title);
  const int p = pv.num_file_on_screen;
  std::string title = p >= 1 && p <= pv.data_file.size() ? pv.data_file(p).title : std::string();
  title.resize(256, ' ');
  return title;
}

// The data of the fit into pattern 1 (or Npat): the pattern on screen, or the data file a
// fit result names.
void load_data() {
  if (!pv.fit_from_pik) {
    const int p = std::max(pv.num_file_on_screen, 1);
    if (!pv.file_.XRF) {
      pv.Num_file_format = pv.data_file(p).format;
      pv.file_name = pv.data_file(p).name;
      pv.fit_file_name = pv.file_name;
      pv.fit_file_format = pv.Num_file_format;
      if (pv.data_single_crystal) {
        pv.fit_file_format = 57;
        pv.fit_file_name = pv.scroll_name.selected;
      }
    } else {
      // A fit result names its data file and format on its second and third lines.
      std::vector<std::string> lines;
      if (fortio::open(11, trimmed(f::filecode) + "_PF.XRF", fortio::file_status::old).ok()) {
        std::string l;
        for (int i = 0; i < 3 && fortio::read_record(11, l).ok(); ++i) lines.push_back(l);
        fortio::close(11);
      }
      if (lines.size() == 3) {
        const auto c2 = lines[1].find(':'), c3 = lines[2].find(':');
        if (c2 != std::string::npos) pv.file_name = trimmed(fortio::adjustl(lines[1].substr(c2 + 1)));
        if (c3 != std::string::npos) fortio::read_list_str(lines[2].substr(c3 + 1), pv.Num_file_format);
      }
      pv.fit_file_name = pv.file_name;
      pv.fit_file_format = pv.Num_file_format;
    }
  }
  macros::get_name_directory(pv.fit_file_name, pv.fichier_reduit, pv.data_directory);
  if (pv.file_.multicolonnes) {
    const int column = std::max(pv.num_file_on_screen, 1);
    for (int i = 1; i <= pv.nombre_de_points(1); ++i) {
      pv.Y(i, 1) = pv.Y(i, column);
      const float s = std::sqrt(std::fabs(pv.Y(i, 1)));
      if (has_sigma(i, 1)) pv.sigY(i, 1) = s > 1.0e-5f ? s : 1.0f;
    }
    pv.Npat = 1;
  } else if (const bool chosen = pv.fit_from_pik && (f::jobtyp == 1 || f::jobtyp == 2);
             pv.Npat == 0 || pv.select_files || chosen) {
    // The data file chosen for an input file's fit is read as the one pattern, as after
    // command 613 (the road of a peak search has its patterns loaded).
    if (chosen) pv.Npat = pv.nb_pattern_to_plot = 0;
    lecture_fichier();
    pv.select_files = false;
  } else {
    pvu_file::get_data_file_features();
  }
}

// Pattern 1 by increasing X, carrying Y and sigma along (a stable sort: data already in
// order stay as they are).
void sort_pattern_one() {
  const int n = pv.nombre_de_points(1);
  std::vector<int> order(u(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [](int a, int b) { return pv.X(a, 1) < pv.X(b, 1); });
  std::vector<float> x, y, s;
  for (int i : order) {
    x.push_back(pv.X(i, 1));
    y.push_back(pv.Y(i, 1));
    s.push_back(sigma_of(i, 1));
  }
  for (int i = 1; i <= n; ++i) {
    pv.X(i, 1) = x[u(i - 1)];
    pv.Y(i, 1) = y[u(i - 1)];
    if (has_sigma(i, 1)) pv.sigY(i, 1) = s[u(i - 1)];
  }
}

void chi2_window(const std::string& title) {
  int& w = pv.peakmod_chi2_window;
  if (w == 0 || !realwin::window_exists(w))
    w = realwin::create_window("L.S. refinement of CWL data: ", 0.05, 0.05, 0.45, 0.35, realwin::style_scroll_text,
                               0, realwin::load_icon("plotvue_icon"), {}, drag_proc);
  realwin::write_scroll_line(w, " TITLE: " + trimmed(title));
  realwin::write_scroll_line(w, " ");
}

void close_units() {
  pvu_safe_write::close_unit(cf::listing_unit, trimmed(f::filecode) + "_PF.OUT");
  pvu_pf_files::close_fit_files();
}

}  // namespace

void cwl_profile_fitting(int& ierr) {
  f::c.reached = false;
  f::filecode = cf::job_code(pv.fit_file_name);
  const std::string title = run_title();
  pv.IPC_file_exist = false;
  pvu_pf_files::open_fit_files(pv.fit_file_name, title);
  fortio::open(cf::listing_unit, trimmed(f::filecode) + "_PF.OUT", fortio::file_status::replace);
  const int npeak = pv.npeak;
  auto listing = [](const std::string& l) { fortio::write_record(cf::listing_unit, l); };
  cf::write_head(listing, false, title, npeak);
  f::npeakx = npeak;
  std::vector<std::string> lines(u(std::max(f::c.icyc, 0) + 2));
  if (pv.log_file) cf::write_head(log_line, true, title, npeak);
  chi2_window(title);

  // More parameters than the vector holds cannot be fitted (nor listed): the vector keeps
  // its size.
  if (const std::string why = cf::refusal(f::n_ba, npeak, 1, 0); !why.empty()) {
    realwin::message_box(why, " Profile fitting ");
    log_line(why);
    close_units();
    return;
  }
  f::vs.np = 4 * npeak + f::n_ba + 9;
  if (f::jobtyp == 2 || f::jobtyp == 4) {
    f::vs.code[0] = 0;
    f::vs.pv[0] = 0.0f;
  }
  f::c.npvar = 0;
  for (int i = 0; i < f::vs.np; ++i)
    if (f::vs.code[u(i)] != 0) ++f::c.npvar;
  cf::write_start_parameters(listing, false, pv.alpha1, pv.alpha2, npeak);
  if (pv.log_file) cf::write_start_parameters(log_line, true, pv.alpha1, pv.alpha2, npeak);

  if (f::jobtyp == 3 || f::jobtyp == 4) {
    pvu_search::cwl_profile_simulation(f::backa_cwl);
    close_units();
    return;
  }

  load_data();
  sort_pattern_one();

  const int p = std::max(pv.Npat, 1);
  const int n = pv.nombre_de_points(p);
  std::vector<float> x(u(n)), y(u(n)), s(u(n));
  for (int i = 1; i <= n; ++i) {
    x[u(i - 1)] = pv.X(i, p);
    y[u(i - 1)] = pv.Y(i, p);
    s[u(i - 1)] = sigma_of(i, p);
  }
  points = cf::collect_points(x, y, s, f::ain, f::afin);
  ysub.clear();
  if (const std::string why = cf::refusal(f::n_ba, npeak, points.size(), f::c.npvar); !why.empty()) {
    realwin::message_box(why, " Profile fitting ");
    log_line(why);
    close_units();
    return;
  }
  const int m = points.size();
  f::ain = points.x.front();
  f::afin = points.x.back();
  if (f::afin < f::ain) std::swap(f::ain, f::afin);
  f::bac_pos[0] = f::ain;
  f::bac_pos[u(f::n_ba - 1)] = f::afin;
  if (npeak <= 15) ysub.assign(u(m) * u(npeak), 0.0f);

  float chi2 = 0;
  for (;;) {
    cf::run_optimizer(points, chi2, lines);
    for (std::size_t k = 0; k < lines.size() && !trimmed(lines[k]).empty(); ++k)
      realwin::write_scroll_line(pv.peakmod_chi2_window, lines[k]);
    if (npeak <= 15) f::cwl_sub_profile(m, points.x, npeak, ysub);
    if (f::c.reached) {
      realwin::message_box(" Convergence Reached! ", " Profile fitting ");
      log_line(" => Profile fitting:  Convergence Reached !");
      log_line(" ");
      if (!pv.peakmod_again) {
        pv.nb_angular_ranges += 1;
        pv.ALOW(pv.nb_angular_ranges) = f::ain;
        pv.AHIGH(pv.nb_angular_ranges) = f::afin;
      }
      pv.plot_in_excluded_regions = true;
      break;
    }
    if (realwin::message_box("Continue ?", "Profile fitting", realwin::mb_yes_no | realwin::mb_icon_question) !=
        realwin::id_yes)
      break;
  }

  // A perfect fit (chi-square below 1.0E-5) is a fit like any other: its results are
  // written and shown.
  (void)ierr;
  pvu_pf_files::cwl_output_files(m, points.x, points.y, points.yc, f::itype, chi2);
  cwl_xrf_output_window(chi2, m, points.y, points.yc, points.w);
  close_units();
  if (pv.create_IRF_file)
    realwin::message_box(cf::job_code(pv.fit_file_name) + "_PF.IRF" + " FILE has been created", "");
  if (f::icont != 1 && !pv.fit_from_pik && !pv.peak_search)
    cwl_fit_final_plot(points.x, points.y, points.yc, ysub, m, ierr);
}

namespace {

// The fit result shown after a fit of the automatic or the file road: the "_PF.XRF" of the
// fit file's name.
std::string result_file_name(const std::string& fit_file_name) {
  const auto dot = fit_file_name.rfind('.');
  if (dot == std::string::npos) return "pvu_PF.XRF";
  const std::string stem = fit_file_name.substr(0, dot);
  if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "_PF") == 0) return stem + ".XRF";
  return stem + "_PF.XRF";
}

// The refinement program's instrument code of a data-file format (the inverse of the
// peak-fit input file's table); formats it does not list are taken as free-format
// X, Y columns (10).
int instrument_of_format(int format) {
  static constexpr int table[][2] = {{0, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {8, 8}, {9, 9}, {10, 1}, {11, 10}};
  for (const auto& e : table)
    if (e[1] == format) return e[0];
  return 10;
}

void destroy(int& window) {
  if (window != 0 && realwin::window_exists(window)) realwin::destroy_window(window);
  window = 0;
}

void reload_item_enabled() { realwin::update_menu_item(menu_module::item(612), realwin::menu_enabled); }

void status_text(const char* text) {
  auto& first = menu_module::status_bar[0];
  realwin::set_status_item(first, realwin::status_text, 0.5f, text);
  realwin::set_status_bar(std::span(menu_module::status_bar.data(),
                                    static_cast<std::size_t>(menu_module::nb_status_in_status_bar)));
}

// The interactive road: the resolution file when none is loaded, then the parameter
// dialog until it asks for a fit, for more peaks, or is cancelled.
void interactive_fit(int& ierr) {
  pv.nb_item = 10 * pv.npeak + 55;
  if (trimmed(pv.scroll_name.irf).empty() && !pv.peakmod_again) {
    select_irf_file();
    if (pv.click_on_ok && pv.IRESO != 4)
      for (int k = 1; k <= pv.npeak; ++k) f::vs.pv[u(f::n_ba + 12 + 4 * (k - 1) - 1)] = 0.0f;
  }
  bool done = false;
  do {
    cwl_dialog_box_peakmod_parameters();
    if (pv.add_peaks) {
      new_status();
      status_text("Mouse: Left: select intensity / Right: Valid & cancel");
      done = true;
      break;
    }
    if (pv.npeak != 0 && pv.peakmod_calcul) {
      cwl_profile_fitting(ierr);
      pvu_plot::calcul_extrema();
      pv.peakmod_calcul = false;
      pv.peakmod_again = true;
      general_status_bar();
      done = true;
      break;
    }
  } while (pv.load_irf_file || pv.peakmod_calcul);
  if (!done) {
    pv.peakmod_again = false;
    new_status();
    pv.npeak = 0;
    status_text("");
    destroy(pv.IRF_IRESO_window);
  }
  reload_item_enabled();
  init_grad();
  if (!(pv.add_peaks && !pv.peakmod_again)) dessin();
}

}  // namespace

void cwl_peakmod_procedure() {
  int ierr = 0;
  if (!prof_finger::prof_val_ready) prof_finger::init_prof_val();
  if (!pv.peak_search && !pv.fit_from_pik) {
    interactive_fit(ierr);
    return;
  }
  if (pv.peak_search && pv.npeak >= 3) {
    const int p = std::max(pv.num_file_on_screen, 1);
    if (pv.my_diffracto(p) == 0) {
      dialog_box_diffractometer();
      if (pv.my_diffracto(p) == 0) return;
    }
    if (f::c.icyc == 0) f::c.icyc = 20;
    cwl_profile_fitting(ierr);
  } else {
    // The peak-fit input file: one fit per block.  A peak search that found too few peaks
    // for the automatic fit comes here too: its blocks are then fits from a file like
    // those of command 613 (the file's title, the data file its job type names).
    const bool from_pik = pv.fit_from_pik, from_cw_pik = pv.fit_from_CWL_PIK;
    pv.fit_from_pik = pv.fit_from_CWL_PIK = true;
    pvu_fit_input::cwl_profile_fitting_start(ierr, [](const pvu_pik::cw_block&, int& e) { cwl_profile_fitting(e); });
    pv.fit_from_pik = from_pik;
    pv.fit_from_CWL_PIK = from_cw_pik;
    if (!pv.click_on_ok) {
      pv.peak_search = false;
      return;
    }
  }
  if (ierr != 0) {
    destroy(pv.reading_data_box);
    destroy(pv.tmp_window);
    return;
  }
  pv.file_name = result_file_name(pv.fit_file_name);
  pv.Num_file_format = pv.file_format.XRF;
  pv.Npat = 0;
  pv.nb_pattern_to_plot = 0;
  pv.grad_auto_X = pv.grad_auto_Y = true;
  lecture_rietveld_file();
  pv.sup_file = pv.Npat + 1 != pv.MaxCourbes;
  if (pv.Lecture_ok) {
    pv.zoom = pv.focus = false;
    pv.powder_toolbar_enabled = true;
    init_grad();
    dessin();
    reload_item_enabled();
  }
}

bool cw_fit_command(int command) {
  switch (command) {
    case 611: {
      if (pv.log_file) write_log_file("> Fit calculation");
      const int p = std::max(pv.num_file_on_screen, 1);
      f::itype = instrument_of_format(pv.data_file(p).format);
      if (pv.Num_file_format == pv.file_format.XRF) pv.peakmod_again = true;
      if (!pv.peakmod_again) pv.fit_file_name = pv.data_file(pv.data_single_crystal ? 1 : p).name;
      if (pv.X_space != 1 && pv.X_space != 6 && pv.X_space != 7) {
        realwin::message_box("=> Plot in 2Theta space !", "PEAKMOD not available");
        if (pv.log_file) write_log_file(" => PEAKMOD not available: Plot in 2Theta space !");
        return true;
      }
      if (pv.peakmod_again || pv.peak_search) {
        if (pv.data_2theta || pv.data_single_crystal)
          cwl_peakmod_procedure();
        else
          tof_peakmod_procedure();
        return true;
      }
      pv.create_Background = pv.integration = pv.select_points = false;
      pv.selected_points_number = 0;
      pv.BG_num = 0;
      pv.npeak = 0;
      pv.peakmod_calcul = true;
      new_status();
      status_text("Mouse: Left: select left background / Right: Valid & exit");
      modification_menus();
      pv.peakmod_selected_point = 0;
      dessin();
      realwin::update_menu_item(menu_module::item("file_menu", 15), realwin::menu_grayed);  // save graphics as
      return true;
    }
    case 612:
      pvu_file::get_data_file_features();
      init_grad();
      dessin();
      return true;
    case 613:
      if (pv.log_file) write_log_file("> Profile fitting from a PIK file:");
      reinitialisation();
      pv.fit_from_pik = pv.fit_from_CWL_PIK = true;
      pv.fit_from_TOF_PIK = false;
      if (pv.data_2theta) cwl_peakmod_procedure();
      pv.fit_from_pik = pv.fit_from_CWL_PIK = pv.fit_from_TOF_PIK = false;
      if (pv.Npat != 0) modification_menus();
      return true;
    default: return false;
  }
}
