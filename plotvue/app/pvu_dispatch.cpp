// rw_control - the plotting program's command dispatcher: every menu item and toolbar
// button reaches it with its command id.  Here are the frame all commands share (the
// default answer, the kit's reserved ids) and the File, Plot and Options commands; the
// file-opening commands are in pvu_open.cpp, the commands of the other menus go to their
// subsystems.
#include <algorithm>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_calc_cmd.h"
#include "pvu_cont.h"
#include "pvu_dispatch.h"
#include "pvu_ext_cmd.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_set.h"
#include "pvu_text.h"
#include "pvu_tof.h"
#include "pvu_toolbar.h"
#include "pvu_tools_cmd.h"
#include "pvu_points_cmd.h"
#include "pvu_series.h"
#include "pvu_resolution_tools.h"
#include "pvu_xspace.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

// Lines are dropped while no log file is wanted, so callers need no test of their own.
void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

std::string yes_no(bool on) { return on ? ": Y" : ": N"; }

void select_files() {
  log("> Select files to plot:");
  // A single section of an MPD file is chosen by detector, in a dialog of its own; the rest of
  // this function is then skipped.
  if (pv.nb_section_to_plot == 1 && pv.file_.MPD) {
    dialog_box_select_detecteurs();
    if (pv.nb_pattern_to_plot != 0) {
      dessin();
      modification_menus();
    }
    return;
  }
  // Beyond 80 patterns the command ends without opening the dialog.
  if (pv.Npat > 80) return;
  // One item per pattern, the supplementary one included, and two more: 5 patterns with sup = 1
  // give 8.
  pv.nb_item = pv.Npat + pv.sup + 2;
  new_dialog_box_select_files();
  if (!pv.select_files) return;
  modification_menus();
  if (pv.nb_pattern_to_plot != 0) {
    // The old main legend goes before the redraw, as it belonged to the previous selection.
    pv.legend_main.text.clear();
    dessin();
    modification_menus();
    // A pattern plotted alone becomes the file a later fit works on.
    if (pv.nb_pattern_to_plot == 1) {
      const int k = pv.num_file_on_screen;
      pv.fit_file_name = pv.data_file(k).name;
      pv.tmp_file_name = pv.data_file(k).name;
      // For this format the pattern on screen is also copied into the tmp_ set: points, count, X
      // kind, legend, format and short name. The arrays count from 1, like the pattern columns.
      if (pv.file_.INSTRM14) {
        pv.selected_BANK = k;
        const int n = pv.nombre_de_points(k);
        for (int j = 1; j <= n; ++j) {
          pv.tmp_X(j) = pv.X(j, k);
          pv.tmp_Y(j) = pv.Y(j, k);
          pv.tmp_sigY(j) = pv.sigY(j, k);
        }
        pv.tmp_npts = n;
        pv.tmp_data_2theta = pv.data_2theta;
        pv.tmp_data_tof = pv.data_tof;
        pv.tmp_legende_principale = pv.legend_main.text;
        pv.tmp_file_format = pv.data_file(k).format;
        pv.tmp_fichier_reduit = fortio::trim(pv.fichier_reduit);
      }
    }
  }
  if (pv.log_file)
    for (int i = 1; i <= pv.Npat + pv.sup; ++i) {
      std::string title = pv.data_file(i).title;
      // Titles are cut or padded to 32 characters so that the Y and N marks line up.
      title.resize(32, ' ');
      write_log_file(fortio::trim(std::string(10, ' ') + title + yes_no(pv.trace_pattern(i))));
    }
}

void offsets() {
  log("> Shifts X and Y values for all the patterns");
  // Cleared first so that an OK left over from an earlier dialog cannot cause a redraw.
  pv.click_on_ok = false;
  bool any_ok = false;
  if (pv.nb_pattern_to_plot > 1) {
    dialog_box_same_for_all("offset value");
    if (pv.same_for_all) {
      // The argument -1 stands for the plotted patterns together; a positive one names a single
      // pattern.
      dialog_box_offsets(-1);
      any_ok = pv.click_on_ok;
    } else {
      for (int i = 1; i <= pv.Npat + pv.sup; ++i)
        if (pv.trace_pattern(i)) {
          dialog_box_offsets(i);
          // The dialogs share one OK flag and the last one would decide alone, so the answers are
          // gathered: OK for pattern 1 and Cancel for pattern 2 still redraw.
          any_ok = any_ok || pv.click_on_ok;
        }
    }
  } else {
    pv.same_for_all = false;
    dialog_box_offsets(pv.num_file_on_screen);
    any_ok = pv.click_on_ok;
  }
  if (any_ok) dessin();
}

void excluded_regions() {
  dialog_box_enter_integer("excluded regions", pv.nombre_de_regions_exclues);
  // Set before the answer is tested, so cancelling the count leaves the excluded regions plotted;
  // accepting it turns the flag off again.
  pv.plot_in_excluded_regions = true;
  if (!pv.click_on_ok) return;
  pv.plot_in_excluded_regions = false;
  // Three items per region and four more: two regions give 10.
  pv.nb_item = 3 * pv.nombre_de_regions_exclues + 4;
  if (pv.nombre_de_regions_exclues != 0) {
    dialog_box_excluded_regions();
    if (pv.click_on_ok) dessin();
  } else {
    // With zero regions there are no limits to ask for, and the redraw follows directly.
    dessin();
  }
  if (pv.log_file) {
    write_log_file("> Excluded regions:     " + fortio::edit("I3", pv.nombre_de_regions_exclues));
    for (int i = 1; i <= pv.nombre_de_regions_exclues && i <= pv.ALOW.size(); ++i)
      write_log_file(fortio::edit("F10.4", pv.ALOW(i)) + fortio::edit("F10.4", pv.AHIGH(i)));
  }
}

// 304-307: one dialog for all plotted patterns, or one per pattern.
void pattern_styles(std::string_view line, std::string_view word, void (*dialog)(int), bool& changed) {
  log(line);
  // Reset here because the question is skipped for a single pattern and an old answer would
  // otherwise count.
  pv.same_for_all = false;
  if (pv.nb_pattern_to_plot > 1) dialog_box_same_for_all(word);
  if (!dialog) {
    change_pattern_color();
  } else if (pv.same_for_all) {
    for (int i = 1; i <= pv.Npat + pv.sup; ++i)
      if (pv.trace_pattern(i)) {
        dialog(i);
        // One dialog is enough for a common style; it is opened for the first plotted pattern.
        break;
      }
  } else {
    // Cleared once before the loop, not per pattern, so a change made in an early dialog is not
    // lost here when a later one is opened.
    changed = false;
    for (int i = 1; i <= pv.Npat + pv.sup; ++i)
      if (pv.trace_pattern(i)) dialog(i);
  }
  if (changed) dessin();
}

// 401, 404: the thresholds, then the automatic peak or background search, whose result
// is appended as one more pattern (a previous search curve goes first).
void automatic_searches(bool peaks) {
  log(peaks ? "> Automatic peak search procedure:" : "> Automatic search for background points: ");
  // The old curve is the last pattern, so lowering the count removes it. This must happen before
  // the search flags are cleared, since they tell that it exists.
  if (pv.peak_search || pv.background_search) pv.Npat -= 1;
  pv.peak_search = false;
  if (peaks) {
    pv.background_search = false;
    // The peak search needs exactly one plotted pattern and room for a further curve, which
    // sup_file reports.
    if (pv.nb_pattern_to_plot != 1 || !pv.sup_file) return;
    pv.peak_search = pv.auto_peak_search = true;
  }
  // Cleared so that only an OK given in the threshold dialog starts the search.
  pv.click_on_ok = false;
  if (peaks)
    dialog_box_peak_thresholds();
  else
    dialog_box_background_threshold();
  // The peak flags were raised before the dialog, so a cancel has to take them back.
  if (!pv.click_on_ok) {
    if (peaks)
      pv.peak_search = pv.auto_peak_search = false;
    else
      pv.background_search = pv.auto_background_search = false;
    return;
  }
  // The background flag is raised after the dialog has been accepted, but still before the search
  // runs.
  if (!peaks) pv.background_search = true;
  automatic_search();
  // The search can end with the peak flag off; then there is no redraw and the menu stays as it
  // was.
  if (peaks && !pv.peak_search) return;
  // Two patterns here mean the data and the curve just appended.
  if (pv.Npat == 2) dessin();
  for (int id : {108, 410, 411, 412}) realwin::update_menu_item(menu_module::item(id), 0);
  if (peaks) {
    realwin::update_menu_item(menu_module::item(801), 0);
    // This entry also depends on the plot being in 2theta space with 2theta data.
    if (pv.X_space == 1 && pv.data_2theta) realwin::update_menu_item(menu_module::item(802), 0);
  } else {
    pv.auto_background_search = true;
  }
}

// 501: the wavelength of each plotted pattern, or one for all of them.
void wavelengths() {
  log("> Enter wavelength (A)");
  pv.same_for_all = false;
  // Preset because a single pattern raises no question, and the test below would then see the flag
  // of some earlier dialog.
  pv.click_on_ok = true;
  if (pv.nb_pattern_to_plot > 1) dialog_box_same_for_all("wavelength");
  if (!pv.click_on_ok) return;  // a cancelled question ends the command
  for (int i = 1; i <= pv.Npat + pv.sup; ++i) {
    if (!pv.trace_pattern(i)) continue;
    select_longueurdonde(i);
    if (!pv.same_for_all) continue;
    // The first plotted pattern gives its wavelength to the later ones: with 1, 3 and 4 plotted,
    // the user is asked for 1 and its value is copied to 3 and 4.
    for (int j = i + 1; j <= pv.Npat + pv.sup; ++j)
      if (pv.trace_pattern(j)) pv.longueur_d_onde(j) = pv.longueur_d_onde(i);
    return;
  }
}

// 308, 3081-3083: a colour chooser; false when cancelled.
bool choose(std::string_view line, std::string_view prompt, int& colour) {
  log(line);
  pv.selected_color = realwin::choose_color(prompt);
  if (pv.selected_color < 0) return false;
  colour = pv.selected_color;
  return true;
}

void redraw_if_data() {
  if (pv.Npat != 0) dessin();
}

void frame_step(float step) {
  // The width stays between 0.2 and 0.8: a step of 0.01 from 0.795 gives 0.8. It changes even when
  // nothing is plotted and the warning appears.
  pv.cadre.largeur_tmp = std::clamp(pv.cadre.largeur_tmp + step, 0.2f, 0.8f);
  if (pv.nb_pattern_to_plot != 0)
    dessin();
  else
    warning_no_file();
}

// The File, Plot and Options commands; false for a number none of them has.
bool file_plot_options(int command) {
  switch (command) {
    case 108: select_files(); return true;
    case 109:
      log("> Select sections:");
      dialog_box_select_sections();
      if (pv.nb_section_to_plot != 0) {
        dessin();
        modification_menus();
      }
      if (pv.log_file)
        for (int i = 1; i <= 7; ++i)
          write_log_file(fortio::trim("          section no " + fortio::edit("I2", i) +
                                      yes_no(i <= pv.trace_section.size() && pv.trace_section(i))));
      return true;
    case 111: log("> Display infos about the data files:"); display_file_infos(); return true;
    case 112:
      // A supplementary curve takes precedence; without one, a single plotted pattern is saved,
      // and with several nothing is done.
      if (pv.sup == 1)
        save_as_sup_file(pv.Npat + pv.sup);
      else if (pv.nb_pattern_to_plot == 1)
        save_as_sup_file(pv.num_file_on_screen);
      return true;
    case 115:
      log("> Reset all the arrays and initialize parameters");
      // Background and selected points are saved before the reset, and the temporary arrays are
      // allocated again after it.
      save_background_points();
      save_selected_points();
      reinitialisation();
      plotvue_params::allocate_tmp_arrays();
      return true;
    case 116: log("> Select and open a Plotvue settings file"); open_settings_file(); return true;
    case 117: log("> Save current settings in the Plotvue.set file"); save_plotvue_setup(); return true;
    case 118: {
      log("> Print current plot");
      if (pv.Npat == 0) {
        warning_no_file();
        return true;
      }
      const int printer = realwin::start_print();
      // A zero handle means that no print job was started, so there is nothing to draw or to end.
      if (printer != 0) {
        // The flag is up just while the drawing goes to the printer, so that later screen plots do
        // not see it.
        pv.impression = true;
        plot_patterns(printer);
        pv.impression = false;
        realwin::end_print(printer);
      }
      return true;
    }
    case 1131: save_as_multi_file(); return true;
    case 1132: save_as_xy_file(); return true;
    case 1133: save_as_instrm_0_file(); return true;
    case 1134: save_as_single_scans(); return true;
    case 1141:
      log("> Save current plot as a Plotvue file: " + fortio::trim(pv.scroll_name.pvu));
      save_as_pvu();
      return true;
    case 1142:
      log("> Save current plot as a Plotvue file: " + fortio::trim(pv.scroll_name.pgf));
      save_as_pgf("save");
      return true;
    case 1191: orientation_box(); create_postscript_file(); return true;
    case 1192: orientation_box(); create_hpgl_file(); return true;
    case 1193: create_bmp_file(); return true;
    // ---- Plot
    case 201:
      log("> Focus on plot:");
      if (pv.Npat == 0) warning_no_file(); else dialog_box_focus();
      return true;
    case 202:
      log("> Zoom on plot:");
      if (pv.Npat == 0) warning_no_file(); else new_dialog_box_zoom();
      return true;
    case 203: log("> Shifts X and Y values with respect to the first pattern"); dialog_box_shifts(); return true;
    case 204: offsets(); return true;
    case 206:
      // The dialog runs before the log line, which therefore shows the resulting width.
      dialog_box_frame_width();
      log("> Enter frame width:" + fortio::edit("F5.2", pv.cadre.largeur));
      if (pv.click_on_ok) dessin();
      return true;
    case 207:
      pv.trace_sigma = !pv.trace_sigma;
      // The menu tick and the log line follow the new state, so the toggle has to come first.
      realwin::update_menu_item(menu_module::item(207), pv.trace_sigma ? realwin::menu_checked : 0);
      log(pv.trace_sigma ? "> Plot error barrs" : "> Don't plot error barrs");
      dessin();
      return true;
    case 208: frame_step(0.01f); return true;
    case 209: frame_step(-0.01f); return true;
    case 210: excluded_regions(); return true;
    case 211:
      if (!choose("> Select color for the excluded regions:", "Select color for excluded regions:",
                  pv.excluded_region_color))
        return true;
      show_introduction();
      redraw_if_data();
      return true;
    case 212:
      log("> Draw an horizontal line (Y constant):");
      select_xy_line_value("Y");
      if (pv.click_on_ok) dessin();
      return true;
    case 213:
      log("> Draw a vertical line (X constant):");
      select_xy_line_value("X");
      if (pv.click_on_ok) dessin();
      return true;
    case 214: log("> Select (hkl) reflexion:"); select_hkl_reflexion(); return true;
    case 2051: plot_3d_options("-"); dessin(); return true;
    case 2052: plot_3d_options("+"); dessin(); return true;
    case 2053:
      pv.hidden_part = !pv.hidden_part;
      log(pv.hidden_part ? "> Plot hidden parts" : "> Don't plot hidden parts");
      dessin();
      return true;
    case 2054:
      dialog_box_3dlines_step();
      if (pv.click_on_ok) {
        log(pv.lines_3d ? "> Plot 3d lines: step = " + fortio::edit("I3", pv.lines3D_step)
                        : std::string("> Don't plot 3d lines"));
        dessin();
      }
      return true;
    case 2055:
      pv.plot_in_positive_order = !pv.plot_in_positive_order;
      log(pv.plot_in_positive_order ? "> Change plot order: => positive order"
                                    : "> Change plot order: => negative order");
      dessin();
      return true;
    // ---- Options
    case 3011:
      // Choosing the scale already in use does nothing, which spares a log line and a rescale.
      if (!pv.scale_Y.linear) {
        log("> Change Y scale to linear Y");
        linear_y_scale();
      }
      return true;
    case 3012:
      if (!pv.scale_Y.LOG) {
        log("> Change Y scale to log(Y)");
        log_y_scale();
      }
      return true;
    case 3013:
      if (!pv.scale_Y.SQRT) {
        log("> Change Y scale to SQRT(Y)");
        sqrt_y_scale();
      }
      return true;
    case 302: log("> Select number of X and Y graduations"); dialog_box_graduations(); return true;
    case 501: wavelengths(); return true;
    case 401: automatic_searches(true); return true;
    case 404: automatic_searches(false); return true;
    case 402:
      if (pv.peak_search) {
        log("> Save results of automatic peak search :");
        save_peak_search_results();
      }
      return true;
    case 403:
      // This flag alone separates the .PRN output from command 402, so it is lowered again even
      // when there was no search to save.
      pv.save_as_PRN = true;
      if (pv.peak_search) {
        log("> Save results of automatic peak search in a .PRN file :");
        save_peak_search_results();
      }
      pv.save_as_PRN = false;
      return true;
    case 406:
      log("> Save background points");
      if (pv.BG_num == 0)
        realwin::message_box("!No selected background points !", std::nullopt, realwin::mb_icon_warning);
      else
        save_background_points();
      return true;
    case 408:
      log("> Save selected points");
      if (pv.selected_points_number == 0)
        realwin::message_box("!No selected points !", std::nullopt, realwin::mb_icon_warning);
      else
        save_selected_points();
      return true;
    case 303:
      dialog_box_grille();
      if (pv.log_file) {
        write_log_file("> Grid: ");
        write_log_file(pv.grille_X ? "        grid on X axis" : "        no grid on X axis");
        write_log_file(pv.grille_Y ? "        grid on Y axis" : "        no grid on Y axis");
      }
      return true;
    // The null pointer sends the colours to change_pattern_color.
    case 304: pattern_styles("> Change patterns colors", "color", nullptr, pv.modif_pattern_color); return true;
    case 305:
      pattern_styles("> Change patterns markers", "marker", dialog_box_select_marker, pv.modif_pattern_marker);
      return true;
    case 306:
      pattern_styles("> Change patterns styles:", "style", dialog_box_select_style, pv.modif_pattern_style);
      return true;
    case 307:
      pattern_styles("> Change pen width:", "pen width", dialog_box_select_pen_width, pv.modif_pattern_pen_width);
      return true;
    case 308:
      if (!choose("> Change background color:", "Select color for background:", pv.back_screen_color))
        return true;
      // The new brush must exist before show_introduction is called.
      menu_module::introduction_brush = realwin::create_brush(pv.back_screen_color);
      show_introduction();
      redraw_if_data();
      return true;
    case 3081:
      if (!choose("> Change color of the background text:", "Select color for background text:",
                  pv.back_text_color))
        return true;
      show_introduction();
      redraw_if_data();
      return true;
    case 3082:
      if (choose("> Change color of the background plot area:", "Select color for plot area:", pv.back_plot_color))
        redraw_if_data();
      return true;
    case 3083:
      if (choose("> Change color of plot frame:", "Select color for the plot frame:", pv.frame_color))
        redraw_if_data();
      return true;
    case 3084:
      dialog_box_frame_features();
      if (pv.click_on_ok) dessin();
      return true;
    default: return false;
  }
}

}  // namespace

bool other_menu_command(int command) {
  // Exit is refused first, even if the menu lists it, so that rw_control can leave it to the kit.
  if (command == realwin::id_exit) return false;
  if (menu_module::is_menu_command(command)) return true;
  // Buttons without a menu entry of their own; the range 2001 to 2017 is tested next to them.
  static constexpr int toolbar_only[] = {208, 209, 2020, 2031, 2032, 2033};
  return (command >= 2001 && command <= 2017) || std::ranges::find(toolbar_only, command) != std::end(toolbar_only);
}

// True tells the kit that the command has been dealt with; false leaves it to the kit's own
// handling. The families are tried in order and the first to accept a number ends the search, so a
// number known to two of them goes to the earlier one.
bool rw_control(int& command, int& window, int& wparam, int& lparam) {
  (void)window;
  (void)wparam;
  (void)lparam;
  const int number = command;
  // One line per command family: each family answers true for the numbers it handles.
  if (file_plot_options(number) ||
      open_command(number) ||
      text_command(number) ||
      pvu_toolbar::toolbar_command(number) ||
      x_space_command(number) ||
      calc_command(number) ||
      ext_command(number) ||
      tools_command(number) ||
      points_command(number) ||
      tof_fit_command(number) ||
      series_command(number) ||
      cw_fit_command(number) ||
      resolution_command(number))
    return true;
  // Reached when no family took the number: known menu and toolbar ids go to the general handler.
  if (other_menu_command(number)) {
    other_command(number);
    return true;
  }
  // Ids reserved by the kit must get false before the message below, otherwise they would be
  // reported as not implemented.
  if (realwin::realwin_knows_command(number)) return false;
  pv.trash_box = realwin::message_box("Command not yet implemented", "default");
  if (pv.log_file) {
    write_log_file("=> WARNING: Command not yet implemented !");
    write_log_file(" ");
  }
  // The user has been told, so an unknown number counts as handled.
  return true;
}
