// The toolbar-only commands of the dispatcher.
#include "pvu_toolbar.h"

#include <array>
#include <filesystem>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_cont.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "pvu_reflwin.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

void log(const std::string& line) {
  if (pv.log_file) write_log_file(line);
}

// Ends a mouse tool in progress; the status text of the peak modes goes with it unless
// asked to stay.
void leave_mouse_mode(bool clear = true) {
  if (clear && (pv.add_peaks || pv.remove_peaks)) clear_status();
  if (realwin::main_window() != 0) realwin::release_mouse_events(realwin::main_window());
}

// The X or Y window buttons: a change of the requested window in single precision by a
// tenth of the window last drawn, the automatic first and last graduations, a redraw.
bool window_button(int command) {
  const float dx = pv.delta_x, dy = pv.delta_y;
  float &x0 = pv.zoom_Xmin, &x1 = pv.zoom_Xmax, &y0 = pv.zoom_Ymin, &y1 = pv.zoom_Ymax;
  bool x_axis = true, clear = true;
  switch (command) {
    case 2001: x0 = pv.Xmini, x1 = pv.Xmini + dx; break;
    case 2002: x0 -= 0.1f * dx, x1 -= 0.1f * dx; break;
    case 2003: x0 += 0.1f * dx, x1 += 0.1f * dx; break;
    case 2004: x0 = pv.Xmaxi - dx, x1 = pv.Xmaxi; break;
    case 2005: {
      const float was0 = x0, was1 = x1;
      x0 += 0.1f * dx, x1 -= 0.1f * dx;
      if (x0 > x1) x0 = was0, x1 = was1;
      break;
    }
    case 2006: x0 -= 0.1f * dx, x1 += 0.1f * dx; break;
    case 2007: x0 = pv.Xmini, x1 = pv.Xmaxi; break;
    case 2008:
      x_axis = false;
      y1 -= 0.1f * dy;
      if (y0 > y1) y0 -= 0.1f * dy, y1 += 0.1f * dy;
      break;
    case 2009: x_axis = false, y1 += 0.1f * dy; break;
    case 2010: x_axis = false, calcul_yextrema_range(); break;
    case 2011: x_axis = false, clear = false, y0 += 0.1f * dy, y1 += 0.1f * dy; break;
    case 2012: x_axis = false, y0 -= 0.1f * dy, y1 -= 0.1f * dy; break;
    default: return false;
  }
  if (x_axis)
    pv.auto_first_grad_X = pv.auto_last_grad_X = true;
  else
    pv.auto_first_grad_Y = pv.auto_last_grad_Y = true;
  leave_mouse_mode(clear);
  dessin();
  return true;
}

// The previous (-1) or next (+1) reflection: of a single-crystal scan series, of the
// reflection list of a cyclic refinement, or of the plot.
void reflection_button(int direction) {
  static bool last_hkl = false;
  if (pv.file_.DK3Q) {
    int step = direction;
    plot_another_hkl(step, last_hkl);
  } else if (pv.file_.PNCYC_hkl) {
    plot_following_hkl(direction);
  } else if (direction < 0) {
    affichage_reflexion_precedente();
  } else {
    affichage_reflexion_suivante();
  }
}

void read_or_warn() {
  const std::string format =
      pv.Num_file_format >= 0 && pv.Num_file_format < 100 ? fortio::edit("I2", pv.Num_file_format)
                                                          : std::to_string(pv.Num_file_format);
  log("          format   :   " + format);
  log("          file name: " + fortio::trim(pv.file_name));
  const std::string found = pvu_paths::existing_file_any_case(fortio::trim(pv.file_name));
  if (found.empty()) {
    pv.trash_box = realwin::message_box(" ! The " + fortio::trim(pv.file_name) + "doesn't exist !", "");
    return;
  }
  pv.file_name = found;
  lecture_rietveld_file();
  if (pv.Lecture_ok) {
    dessin();
    modification_menus();
  }
}

// A profile file of the folder list: the list holds the names, in the working folder.
std::string folder_file(const std::string& name) {
  const std::string folder = fortio::trim(pv.data_directory);
  if (name.empty() || folder.empty() || std::filesystem::path(name).has_parent_path()) return name;
  return pvu_paths::join(folder, name);
}

// 2015 (-1) and 2016 (+1): the neighbouring pattern of a multi-pattern refinement, else
// the neighbouring profile file of the folder; nothing at either end.  The display is
// rebuilt from a reset that only the counters survive.
void step_profile(int direction) {
  const bool more_patterns = direction < 0 ? pv.num_PN_NPATT > 1 : pv.num_PN_NPATT < pv.PN_NPATT;
  const bool more_files = direction < 0 ? pv.index_prf > 1 : pv.index_prf < pv.nb_prf_in_folder;
  const bool patterns = more_patterns && pv.multi_pattern;
  if (!patterns && !(more_files && pv.multi_prf_in_folder)) return;
  int& index = patterns ? pv.num_PN_NPATT : pv.index_prf;
  int& count = patterns ? pv.PN_NPATT : pv.nb_prf_in_folder;
  log(direction < 0 ? "> Load previous PRF file" : "> Load next PRF file");
  index += direction;
  if (patterns)
    pv.file_name = pvu_toolbar::numbered_profile_name(fortio::trim(pv.data_file(1).name), index);
  else
    pv.file_name = folder_file(index <= pv.prf_file_name.size() ? pv.prf_file_name(index) : std::string());
  pv.tmp_variable = index;
  pv.tmp_integer = count;
  pv.tmp_file_name = pv.file_name;
  reinitialisation();
  index = pv.tmp_variable;
  count = pv.tmp_integer;
  pv.Num_file_format = pv.prof_fit_format.Pravon;
  pv.file_name = pv.tmp_file_name;
  (patterns ? pv.multi_pattern : pv.multi_prf_in_folder) = true;
  read_or_warn();
}

void open_profile() {
  log("> Open a Pravon .PRF file:");
  reinitialisation();
  pv.prof_fit_type.Pravon = true;
  pv.Num_file_format = pv.prof_fit_format.Pravon;
  std::array<realwin::file_filter, 1> filter{};
  const int entry = pv.Num_file_format - 99;
  if (entry >= 1 && entry <= pv.prof_fit_file.size())
    filter[0] = {fortio::trim(pv.prof_fit_file(entry).type), fortio::trim(pv.prof_fit_file(entry).extension)};
  std::string file = pv.scroll_name.rietveld;
  if (realwin::get_open_file_name(file, "Select a Pravon .PRF file:", pv.data_directory, filter,
                                  realwin::ofn_file_must_exist) == 0)
    return;
  pv.scroll_name.rietveld = file;
  macros::get_name_directory(file, pv.fichier_reduit, pv.data_directory);
  pv.file_name = pv.scroll_name.rietveld;
  lecture_rietveld_file();
  if (pv.Lecture_ok) dessin();
  pv.sup = 0;
  pv.peak_search = pv.background_search = false;
  modification_menus();
}

}  // namespace

namespace pvu_toolbar {

std::string numbered_profile_name(const std::string& name, int n) {
  const std::size_t underscore = name.rfind('_'), dot = name.rfind('.');
  const std::string head = underscore == std::string::npos ? std::string() : name.substr(0, underscore + 1);
  const std::string tail = dot == std::string::npos ? std::string() : fortio::trim(name.substr(dot));
  return head + std::to_string(n) + tail;
}

bool toolbar_command(int command) {
  if (window_button(command)) return true;
  switch (command) {
    case 2013: reflection_button(-1); return true;
    case 2014: reflection_button(+1); return true;
    case 2015: step_profile(-1); return true;
    case 2016: step_profile(+1); return true;
    case 2017: open_profile(); return true;
    case 2020:
      log("> Launch PN_studio for structure visualisation");
      launch_pn_studio("manu");
      return true;
    case 2031: hklrama("rewind"); return true;
    case 2032: hklrama("stop"); return true;
    case 2033: hklrama("forward"); return true;
    default: return false;
  }
}

}  // namespace pvu_toolbar
