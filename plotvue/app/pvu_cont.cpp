// The main window's callbacks (introduction screen, close path, clearing of the plot
// area), its status bar, and the state of its menus and toolbars.
#include "pvu_cont.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "fortio.h"
#include "macros.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "realwin_headless.h"

using plotvue_params::pv;

// ------------------------------------------------------------------------- clock --

std::tm plotvue_clock() {
  std::tm t{};
  if (realwin::current_backend() == realwin::backend_kind::headless) {
    // std::tm counts years from 1900 and months from 0, so November 2005 is stored as 105 and 10;
    // dated adds the offsets back. The seconds keep the zero from the initialisation, so a
    // headless time ends in ":00".
    const auto& c = realwin::headless::settings().clock;
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    return t;
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  localtime_r(&now, &t);
  return t;
}

// The I2.2 and I4.4 edits pad with zeros, which keeps the line at a fixed width: 5 March 2005,
// 9:07:03 gives " Date: 05/03/2005     Time: 09:07:03".
std::string dated(const std::tm& t) {
  return " Date: " + fortio::edit("I2.2", t.tm_mday) + "/" + fortio::edit("I2.2", t.tm_mon + 1) + "/" +
         fortio::edit("I4.4", t.tm_year + 1900) + "     Time: " + fortio::edit("I2.2", t.tm_hour) + ":" +
         fortio::edit("I2.2", t.tm_min) + ":" + fortio::edit("I2.2", t.tm_sec);
}

// -------------------------------------------------------------------- status bar --

namespace {
// The widths are shares of the bar and add up to 1 in each layout, for example four times 0.1 and
// twice 0.3.
struct status_row {
  int kind;
  float width;
  const char* text;
};
// Fills status_bar from its first slot and records how many are in use. Slots beyond the count are
// not touched, so after a change from six items to three, code must go by nb_status_in_status_bar
// and not by what the later slots hold.
int set_layout(std::initializer_list<status_row> rows) {
  int k = 0;
  for (const auto& r : rows) realwin::set_status_item(menu_module::status_bar[k++], r.kind, r.width, r.text);
  menu_module::nb_status_in_status_bar = k;
  return 0;
}
}  // namespace

int general_status_bar() {
  using namespace realwin;
  return set_layout({{status_date, 0.1f, ""},
                     {status_time, 0.1f, ""},
                     {status_num_lock, 0.1f, ""},
                     {status_caps_lock, 0.1f, ""},
                     {status_text, 0.3f, " "},
                     {status_text, 0.3f, " "}});
}

int new_status() {
  using realwin::status_text;
  return set_layout({{status_text, 0.5f, "Mouse: Left : select point / Right: Valid & exit"},
                     {status_text, 0.25f, " "},
                     {status_text, 0.25f, " "}});
}

int clear_status() {
  using realwin::status_text;
  return set_layout({{status_text, 0.5f, " "}, {status_text, 0.25f, " "}, {status_text, 0.25f, " "}});
}

// ---------------------------------------------------------------------- callbacks --

void introduction_proc(int context) {
  const auto centred = [context](std::string_view text, double y, int colour) {
    realwin::write_text(context, text, 0, y, colour, realwin::colour_transparent, realwin::text_centre);
  };
  realwin::new_font(context, "Times Roman", 50, true, false, false, true);
  // The grey copy is drawn first and 0.005 away, so that the coloured title lies over it and the
  // grey shows as a shadow. Swapping the two calls would put the shadow on top.
  centred("Plotvue,", 0.305, realwin::rgb(150, 150, 150));
  centred("Plotvue,", 0.3, pv.back_text_color);
  realwin::new_font(context, "Times Roman", 20, true, false, false, true);
  centred("a graphic tool for powder diffraction", 0.5, pv.back_text_color);
  realwin::new_font(context, "Times Roman", 16, false, false, false, true);
  centred("[Version: November 2005]", 0.7, pv.back_text_color);
}

// Returns 0 to keep the window and 1 to let it go; click_on_ok carries the same answer in pv. The
// question is asked only for the main window, and any other window goes straight on to saving.
// Nothing is written before the user has agreed.
int shutdown_check(int& window) {
  pv.click_on_ok = true;
  if (window == menu_module::fenetre_principale &&
      realwin::message_box("Do you really want to quit Plotvue?", "Plotvue", 0x24) == realwin::id_no) {
    pv.click_on_ok = false;
    return 0;
  }
  if (pv.BG_num != 0) save_background_points();
  if (pv.selected_points_number != 0) save_selected_points();
  if (!fortio::trim(pv.data_directory).empty() && !fortio::trim(pv.plotvue_path_name).empty()) {
    pv.plotvue_dir = pvu_paths::join(fortio::trim(pv.plotvue_path_name), "plotvue.dir");
    std::ofstream out(pv.plotvue_dir, std::ios::trunc);
    // A plotvue.dir that cannot be opened is only noted in ier (1); the rest of the closing goes
    // on.
    pv.ier = out ? 0 : 1;
    if (out) {
      if (!fortio::trim(pv.scroll_name.selected).empty()) {
        std::string name, folder;
        macros::get_name_directory(pv.scroll_name.selected, name, folder);
        pv.data_directory = folder;
        pv.current_file = name;
        // Three lines: folder, file name, and format right-aligned in four columns (format 12 is
        // written as two blanks and "12"). The folder is that of the selected file, which replaces
        // the earlier data_directory. With no file selected, only the folder line is written.
        out << fortio::trim(pv.data_directory) << '\n'
            << fortio::trim(pv.current_file) << '\n'
            << fortio::edit("I4", pv.Num_file_format) << '\n';
      } else {
        out << fortio::trim(pv.data_directory) << '\n';
      }
    }
  }
  // The scratch reflection lists of the current folder (where the readers write them).
  for (const char* scratch : {"bragg.hkl", "info.hkl"}) {
    // The error_code overload does not throw when a removal fails, and the result is ignored,
    // since these lists need not exist.
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
  }
  if (pv.log_file) {
    write_log_file("> Quit Plotvue");
    write_log_file(dated(plotvue_clock()));
    write_log_file(" ");
  }
  // Skipped when no pattern is loaded, so that closing an empty program does not replace the plot
  // saved earlier, the one the "last" argument opens again.
  if (pv.Npat != 0) save_as_pgf("last");
  // Lets the kit destroy the window: the message loop ends and so does the program.
  return 1;
}

void show_introduction() {
  realwin::window_definition d;
  d.background_brush = menu_module::introduction_brush;
  d.paint = introduction_proc;
  realwin::redefine_window(menu_module::fenetre_principale, d);
  realwin::update_window(menu_module::fenetre_principale);
}

// The three modif_ functions toggle, so their flags are first set to true: each call then hides
// its group whatever state it was in, and leaves the flag false. Without this, a group already
// hidden would appear. The paint begun and ended at once draws nothing of its own, and is skipped
// while there is no main window.
void effacer_ecran() {
  pv.powder_toolbar_enabled = pv.hkl_buttons = pv.PRF_buttons = true;
  modif_powder_toolbar();
  modif_toolbar_hkl();
  modif_toolbar_prf();
  if (menu_module::fenetre_principale != 0)
    realwin::end_autopaint(realwin::start_autopaint(menu_module::fenetre_principale));
}

// ----------------------------------------------------------- menu and toolbar state --

namespace {

constexpr int enabled = 0, grayed = 1, checked = 8;

void set(int id, int state) { realwin::update_menu_item(menu_module::item(id), state); }
void set(std::initializer_list<int> ids, int state) {
  for (int id : ids) set(id, state);
}
// Goes by command number with both ends included, so each number between them is passed to
// menu_module::item.
void set_range(int first, int last, int state) {
  for (int id = first; id <= last; ++id) set(id, state);
}
void set_if(int id, bool on) { set(id, on ? enabled : grayed); }
// Items first..last of a menu, separators and popups included.
void set_items(const std::string& menu, int first, int last, int state) {
  // Goes by position within the named menu, so inserting or moving a menu entry shifts what these
  // calls reach, and the ranges in redefinition_menus and modification_menus must follow.
  for (int pos = first; pos <= last; ++pos) realwin::update_menu_item(menu_module::item(menu, pos), state);
}
// The toolbar button of command 611. It is set separately from the menu item, so code that changes
// one has to change the other to keep them in step.
void profile_fit_button(int state) { realwin::update_toolbar_item(menu_module::powder_slot(611), state); }

// The flag tells whether the group is shown now: true hides it, false shows it, and then the flag
// flips. Slots are counted from 1 while the array starts at 0, so slot 10 is powder_toolbar[9].
void toggle(bool& flag, std::initializer_list<int> slots) {
  const int state = flag ? realwin::toolbar_hidden : realwin::toolbar_shown;
  for (int slot : slots) realwin::update_toolbar_item(menu_module::powder_toolbar[slot - 1], state);
  flag = !flag;
}

}  // namespace

// Puts the menus in their state without a plot. modification_menus does not set every item in
// every case: it names 701-705 only for a Pravon plot, for example, so otherwise they keep the
// gray given here.
int redefinition_menus() {
  set(105, enabled);
  set({108, 109}, grayed);
  set_items("file_menu", 11, 16, grayed);
  set_range(1131, 1134, grayed);
  set({1141, 1142}, grayed);
  set_items("file_menu", 17, 19, enabled);
  set_items("file_menu", 20, 21, grayed);
  set_range(1191, 1193, grayed);
  set_items("plot_menu", 1, 5, grayed);
  set({207, 210, 211, 212, 213}, grayed);
  set_range(2051, 2055, grayed);
  set_items("option_menu", 2, 7, grayed);
  set(3084, grayed);
  set_range(3011, 3013, grayed);
  set_items("points_menu", 1, 10, grayed);
  set_items("points_menu", 13, 15, grayed);
  set_range(4091, 4095, grayed);
  set_items("Xspace_menu", 1, 6, grayed);
  set_items("Xspace_menu", 8, 11, grayed);
  set(511, grayed);
  set_items("calcul_menu", 1, 14, grayed);
  set(620, grayed);
  profile_fit_button(realwin::toolbar_hidden);
  set({6061, 6062, 615, 616}, grayed);
  set_range(701, 705, grayed);
  set_items("text_menu", 1, 7, grayed);
  set(809, grayed);
  set_range(8071, 8076, grayed);
  set_range(8081, 8087, grayed);
  return 0;
}

// Derives the menu state from the flags and counts in pv, so it has to be called after they
// change. Later lines overrule earlier ones: whole stretches of a menu are enabled first, then
// single items are grayed again. Moving a broad set_items call below its exceptions would undo
// them.
int modification_menus() {
  const auto& f = pv.file_;
  const bool pravon = pv.prof_fit_type.Pravon;
  const int plotted = pv.nb_pattern_to_plot;
  // 1-5: File
  if (pv.Npat >= 1) {
    set_items("file_menu", 11, 24, enabled);
    set_range(1131, 1134, enabled);
    set({1141, 1142}, enabled);
    set_range(1191, 1193, enabled);
    // With several patterns plotted, this needs sup to be 1, which create_selected_hkl_file sets
    // once it stores a picked point.
    set_if(112, pv.sup == 1 || plotted == 1);
  }
  // These two need a single plotted pattern, 2theta data and X space 1 together. The test stands
  // after the block that enables 1131-1134, so that it can take two of them back.
  if (!(plotted == 1 && pv.data_2theta && pv.X_space == 1)) set({1132, 1133}, grayed);
  if (pv.Npat > 1) set(108, enabled);
  if (pv.peakmod_calcul) set({1141, 1142}, enabled);
  if (f.MPD) {
    set(109, enabled);
    // For an MPD file the number of plotted sections decides, overruling the choice made just
    // above from the number of patterns.
    set_if(108, pv.nb_section_to_plot == 1);
  }
  // 6-10: Plot
  if (pv.Npat >= 1) {
    set({201, 202, 207}, enabled);
    set({210, 211, 212, 213}, pv.X_space == 1 ? enabled : grayed);
  }
  if (pv.Npat >= 2) {
    set(203, enabled);
    set_range(2051, 2054, enabled);
    set(2055, pravon || f.XRF ? grayed : enabled);
  }
  set(204, enabled);
  set(207, pravon || f.MPD ? grayed : enabled);
  set(210, pravon ? grayed : enabled);
  // 11: Options
  set_range(302, 307, enabled);
  set(3084, enabled);
  set_range(3011, 3013, enabled);
  // 12: Points selection
  if (!f.MIC) {
    set_items("points_menu", 1, 11, enabled);
    set_range(4091, 4095, enabled);
    // Follows the enabling of positions 1-11, so that the exceptions last: 401 needs exactly one
    // pattern, and 410-412 need a peak or background search in progress.
    if (pv.Npat != 1) set(401, grayed);
    set({410, 411, 412}, pv.peak_search || pv.background_search ? enabled : grayed);
  }
  // 13-15: X space
  set(501, pravon ? grayed : enabled);
  if (!f.MIC) {
    // Three outcomes: grayed for PN_Xtal without the sintheta plot, enabled in X space 1, and
    // otherwise left as they were.
    if (pv.PN_Xtal && !pv.sintheta_plot)
      set_range(502, 506, grayed);
    else if (pv.X_space == 1)
      set_range(502, 506, enabled);
    if (plotted != 1)
      set(511, grayed);
    else if (pv.data_2theta)
      set(511, enabled);
  }
  // The WHP and ASS plots enable opposite items among 507-510. Items 508 and 510 are enabled only
  // with one plotted pattern; with more they are left as they stand. For other plots none of the
  // four is touched here.
  if (pv.WHP_plot) {
    set(507, grayed);
    if (plotted == 1) set(508, enabled);
    set(509, enabled);
    set(510, grayed);
  } else if (pv.ASS_plot) {
    set(507, enabled);
    set({508, 509}, grayed);
    if (plotted == 1) set(510, enabled);
  }
  // 16: Calculations
  if (!f.MIC) {
    set({601, 603}, plotted >= 2 ? enabled : grayed);
    // Exactly two patterns, whereas 601 and 603 above accept two or more.
    set_if(602, plotted == 2);
    set({604, 607, 608}, enabled);
    if (plotted == 1) {
      set(605, enabled);
      realwin::update_menu_item(menu_module::item("calcul_menu", 6), enabled);
      set({6061, 6062}, enabled);
      set_items("calcul_menu", 1, 13, enabled);
      profile_fit_button(realwin::toolbar_shown);
      // Has to come after the enabling of positions 1-13 and the showing of the button, both of
      // which it takes back. Profile fitting stays available for PEAKMOD files in any X space, and
      // for others only in X spaces 1, 6 and 7.
      if (!(f.PEAKMOD || pv.X_space == 1 || pv.X_space == 6 || pv.X_space == 7)) {
        set(611, grayed);
        profile_fit_button(realwin::toolbar_hidden);
      }
      set({615, 616}, enabled);
    } else {
      set(605, grayed);
      realwin::update_menu_item(menu_module::item("calcul_menu", 6), grayed);
      set_items("calcul_menu", 9, 13, grayed);
      profile_fit_button(realwin::toolbar_hidden);
      set({615, 616}, grayed);
    }
    // Placed after both branches, so that neither of their set_items calls can overrule it.
    set_if(612, f.XRF || pv.peakmod_calcul);
    set(620, grayed);
  } else {
    set_if(620, pv.Npat == 1);
  }
  // 17-22: Rietveld plot options, Text
  if (pravon) {
    set_range(701, 704, enabled);
    // The same condition that grays 502-506 above enables this item.
    set_if(705, pv.PN_Xtal && !pv.sintheta_plot);
  }
  set_if(800, plotted == 1 || f.RIETVELD);
  set_if(801, f.MIC || f.RIETVELD || pv.peak_search || f.XRF || pv.reflexion_file);
  // Unlike 801, this also needs X space 1 and 2theta data, so a change of X space can gray it
  // while 801 stays available.
  set_if(802, pv.X_space == 1 && pv.data_2theta && (f.RIETVELD || f.XRF || pv.peak_search));
  set(803, pv.legend_filename.write ? checked : enabled);
  set({804, 805, 806, 809}, enabled);
  set_range(8071, 8076, enabled);
  set_range(8081, 8086, enabled);
  // Only ever enabled here: when indices_hkl.write is false, the item keeps its earlier state,
  // which is gray after redefinition_menus.
  if (pv.indices_hkl.write) set(8087, enabled);
  return 0;
}

int modif_powder_toolbar() {
  // Each of the three groups has its own flag and slots, so they are shown and hidden
  // independently. Calling a function twice restores the group.
  toggle(pv.powder_toolbar_enabled, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
  return 0;
}
int modif_toolbar_hkl() {
  toggle(pv.hkl_buttons, {39, 40});
  return 0;
}
int modif_toolbar_prf() {
  toggle(pv.PRF_buttons, {42, 43});
  return 0;
}
