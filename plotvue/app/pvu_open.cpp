// The file-opening commands of the plotting program: pattern files (101), raw instrument
// files (102), refinement profiles (103), microstructure files (1041-1044), lists of files
// (105), saved plots (106, 107) and the text view of a file (110).
#include <array>
#include <cmath>

#include "fortio.h"
#include "macros.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_dispatch.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_xspace.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

// Shared by the openers: set_filter() or a direct assignment fills it before choose() reads it. It
// keeps its value from one command to the next.
realwin::file_filter filter;  // the open dialog's filter (description, pattern)

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

void warn(std::string_view text, std::string_view title, std::string_view log_line) {
  pv.trash_box = realwin::message_box(text, title);
  if (pv.log_file) {
    write_log_file(log_line);
    write_log_file(" ");
  }
}

// Rows count from 1. A k outside the table leaves the filter as it was, so a dialog closed without
// a format (k = 0 or negative) changes nothing here.
void set_filter(const plotvue_params::farray<plotvue_params::file_extension_type>& kinds, int k) {
  if (k >= 1 && k <= kinds.size())
    filter = {fortio::trim(kinds(k).type), fortio::trim(kinds(k).extension)};
}

// The open dialog on one remembered name; the chosen path also sets fichier_reduit and
// the working folder.  False when cancelled.
bool choose(std::string& name, std::string_view title, bool with_filter = true) {
  // The dialog edits a copy, so a cancelled choice leaves the remembered name as it was.
  std::string file = name;
  const realwin::file_filter filters[] = {filter};
  const int chosen = realwin::get_open_file_name(file, title, pv.data_directory,
                                                 with_filter ? std::span<const realwin::file_filter>(filters)
                                                             : std::span<const realwin::file_filter>(),
                                                 realwin::ofn_file_must_exist);
  if (chosen == 0) return false;
  name = file;
  // data_directory is also the folder passed to the dialog above, so the next command starts where
  // this file was found, whatever its kind.
  macros::get_name_directory(file, pv.fichier_reduit, pv.data_directory);
  return true;
}

void after_load(bool file_infos) {
  dessin();
  // The handle can outlive its window when the user closes it, hence both tests before the
  // refresh.
  if (file_infos && pv.file_infos_window != 0 && realwin::window_exists(pv.file_infos_window)) display_file_infos();
  pv.sup = 0;
  pv.peak_search = pv.background_search = false;
  modification_menus();
}

// Patterns on the log or square-root scale go back to the linear scale before a new
// (linear) file joins them.  The log case converts back from the logarithm too, instead
// of taking it a second time.
void linear_before_reading() {
  if (pv.scale_Y.SQRT || pv.scale_Y.LOG) linear_y_scale();
}

// The format loop of 101 (raw = false) and 102 (raw = true): true when the format chosen
// may join the loaded patterns.
bool choose_format(bool raw) {
  // A format that cannot be mixed gives a warning and the dialog comes back. The loop ends only by
  // a return: list full, no format chosen, or format accepted.
  for (;;) {
    if (pv.Npat >= pv.MaxCourbes) {
      const std::string text = "!! Max_Patterns = " + fortio::edit("I3", pv.MaxCourbes) + " in Plotvue.set !!";
      warn(text, "Warning!", " => WARNING: " + text);
      return false;
    }
    pv.sup_file = pv.Npat + 2 != pv.MaxCourbes;
    // Zero means "no format": it is set before the dialog so that the choice of an earlier command
    // cannot be taken for a new one.
    pv.Num_file_format = 0;
    if (raw) {
      dialog_box_format_raw_data();
      // Raw formats are numbered from 51 while their table starts at row 1: format 56 takes its
      // filter from row 6.
      set_filter(pv.plotvue_raw_data_file, pv.Num_file_format - 50);
    } else {
      dialog_box_format();
      set_filter(pv.plotvue_data_file, pv.Num_file_format);
    }
    if (pv.Num_file_format == 0) return false;
    // With no pattern loaded there is nothing to mix with, so the checks below do not apply.
    if (pv.Npat == 0) return true;
    // An XRF file does not join the loaded patterns: they are reset and the format is accepted at
    // once, without the wavelength and IRF checks.
    if (!raw && pv.Num_file_format == pv.file_format.XRF) {
      reinitialisation();
      pv.sup_file = pv.Npat + 1 != pv.MaxCourbes;
      return true;
    }
    // While time of flight data are loaded, every raw format is refused. Command 101 is less
    // strict below: GSAS and format 1 may still join them.
    if (raw && pv.data_tof) {
      warn("! Constant wavelength data cannot be mixed with time of flight data: please reset !", "",
           " => ! Constant wavelength data cannot be mixed with time of flight data: please reset !");
    } else if (!raw && pv.Num_file_format != pv.file_format.GSAS && pv.Num_file_format != 1 && pv.data_tof) {
      warn("! Constant wavelength data cannot be mixed with time of flight data !", "",
           " => ! Constant wavelength data can not be mixed with time of flight data !");
    } else if (pv.NPROF7_IRF || pv.caglioti_IRF) {
      warn("! Diffraction data can not be mixed with a IRF file: please Reset !", "",
           " => ! Diffraction data can not be mixed with a IRF file: please Reset !");
    } else {
      return true;
    }
  }
}

// Format first, then file, then the conversions around the read. The loaded patterns are not
// converted before a file has been chosen, so a cancel in either dialog needs no conversion back.
void open_pattern(bool raw) {
  log(raw ? "> Open a raw data file:" : "> Open a data file:");
  if (raw) {
    // The reset comes before the dialogs, so a later cancel does not undo it. Raw data also
    // replace a Rietveld plot or a multi-scan file, which command 101 does not test.
    if (pv.file_.MIC || pv.PN_Xtal || pv.file_.RIETVELD || pv.file_.multi_scans) reinitialisation();
  } else {
    if (pv.file_.MIC || pv.PN_Xtal) reinitialisation();
    if (pv.data_single_crystal) reinitialisation();
  }
  pv.format_correct = choose_format(raw);
  if (!pv.format_correct) return;
  // A reference: choose() writes the new path straight into the raw or the pattern name, and each
  // command so reopens on its own last file.
  std::string& remembered = raw ? pv.scroll_name.raw : pv.scroll_name.pattern;
  if (fortio::trim(remembered).empty()) remembered = pv.tmp_file_name;
  if (!choose(remembered, "Select a data file:")) return;
  pv.file_name = pv.scroll_name.selected = remembered;
  if (!back_to_native()) return;  // a refused wavelength or coefficient: the plot stays as shown
  // Runs after back_to_native() and before the read, so that the reader adds its values to
  // patterns already on the linear scale.
  linear_before_reading();
  if (pv.log_file && (!raw || pv.Num_file_format != 0)) {
    const auto& kinds = raw ? pv.plotvue_raw_data_file : pv.plotvue_data_file;
    const int k = raw ? pv.Num_file_format - 50 : pv.Num_file_format;
    // The row is tested before the table is read; outside it the log gets an empty format name.
    write_log_file("          format:    " + (k >= 1 && k <= kinds.size() ? fortio::trim(kinds(k).type) : std::string()));
    write_log_file("          file name: " + fortio::trim(pv.file_name));
  }
  lecture_fichier();
  if (!pv.Lecture_ok) {
    native_to_shown();  // the patterns held go back to the space shown
    return;
  }
  // Must come before dessin(): the new pattern was read in its native space and is converted
  // together with the older ones, so all are drawn in the same space.
  native_to_shown();
  if (!raw && pv.file_.INSTRM14) pv.scroll_name.INSTRM14 = pv.scroll_name.selected;
  dessin();
  if (pv.file_infos_window != 0 && realwin::window_exists(pv.file_infos_window)) display_file_infos();
  if (raw && pv.Num_file_format == 56) realwin::update_menu_item(menu_module::item(1134), 0);
  pv.sup = 0;
  pv.peak_search = pv.background_search = false;
  modification_menus();
}

// The old plot is reset before the format and file dialogs, so cancelling either one does not
// bring it back.
void open_rietveld() {
  log("> Open a Rietveld file:");
  reinitialisation();
  select_rietveld_format();
  // Rietveld formats start at 100: format 100 is row 1 of prof_fit_file, format 102 is row 3.
  set_filter(pv.prof_fit_file, pv.Num_file_format - 99);
  if (!pv.click_on_ok) return;
  if (!choose(pv.scroll_name.rietveld, "Select a Rietveld file:")) return;
  pv.file_name = pv.scroll_name.selected = pv.scroll_name.rietveld;
  lecture_rietveld_file();
  // After a failed read nothing is drawn, but the flags below are still cleared and the menus
  // updated.
  if (pv.Lecture_ok) dessin();
  pv.sup = 0;
  pv.peak_search = pv.background_search = false;
  modification_menus();
}

// One table row per command holds all that differs between the four kinds; the steps below are
// common. The row is not range-checked, so the command must be 1041 to 1044, as open_command()
// ensures.
void open_microstructure(int command) {
  struct row {
    const char* log;
    // 1041 and 1044 may join either kind of plot, 1042 only a WHP plot and 1043 only an ASS plot.
    // Opening a WHP file over an ASS plot therefore resets first.
    bool keep_whp, keep_ass;  // added to the plot when that kind is shown
    const char* title;
    std::string* name;
    int format;
    // When set, pnmic_dialog_box() must be accepted before the file is read.
    bool confirm;
  };
  // Command 1043 gives k = 3: row 3 of MIC_file, which counts from 1, and rows[2], which counts
  // from 0.
  const int k = command - 1040;
  const std::array<row, 4> rows = {{
      {"> Open a .MIC file (created by Pravon)", true, true, "Select a .MIC file (created by Pravon)",
       &pv.scroll_name.mic, pv.MIC_format.PNMIC, true},
      {"> Open a WHP file:", true, false, "Select a WHP file:", &pv.scroll_name.WHP, pv.MIC_format.WHP, false},
      {"> Open a ASS file:", false, true, "Select a ASS file:", &pv.scroll_name.ASS, pv.MIC_format.ASS, false},
      {"> Open a .IPC file (created by Plotvue)", true, true, "Select a .IPC file (created by Plotvue)",
       &pv.scroll_name.IPC, pv.MIC_format.IPC, true},
  }};
  const row& r = rows[k - 1];
  log(r.log);
  if (!((r.keep_whp && pv.WHP_plot) || (r.keep_ass && pv.ASS_plot))) reinitialisation();
  set_filter(pv.MIC_file, k);
  // Each kind except ASS drops the linear fit and its window. This is done before the file dialog,
  // so the fit is gone even if that dialog is cancelled.
  if (command != 1043) {
    pv.plot_linear_fit = false;
    if (pv.linear_fit_window != 0 && realwin::window_exists(pv.linear_fit_window)) {
      realwin::destroy_window(pv.linear_fit_window);
      pv.linear_fit_window = 0;
    }
  }
  if (!choose(*r.name, r.title)) return;
  pv.file_name = pv.scroll_name.selected = *r.name;
  pv.Num_file_format = r.format;
  if (r.confirm) {
    pnmic_dialog_box();
    if (!pv.click_on_ok) return;
  }
  lecture_mic_file();
  if (!pv.Lecture_ok) return;
  // Only one of the two flags is true after a WHP or ASS file; the test for joining the plot
  // relies on them. For 1041 and 1044 they are not set here.
  if (command == 1042) pv.WHP_plot = true, pv.ASS_plot = false;
  if (command == 1043) pv.ASS_plot = true, pv.WHP_plot = false;
  // Set only after a good read. open_pattern() tests it to reset a microstructure plot before a
  // diffraction pattern is opened.
  pv.file_.MIC = true;
  after_load(false);
}

// The buffer file gives the names of the patterns, and one format chosen afterwards applies to all
// of them. Each failure or cancel falls through the nested tests to the last line, which clears
// fichier_tampon.
void open_buffer() {
  log("> Open a buffer file:");
  reinitialisation();
  filter = {"Buffer file", "*.buf"};
  if (choose(pv.scroll_name.buf, "Select a buffer file:")) {
    pv.file_name = pv.scroll_name.buf;
    log("          buffer file name: " + fortio::trim(pv.file_name));
    lecture_fichier_tampon();
    if (pv.Lecture_ok) {
      dialog_box_format();
      set_filter(pv.plotvue_data_file, pv.Num_file_format);
      if (pv.Num_file_format != 0) {
        const int k = pv.Num_file_format;
        log("          format:    " +
            (k >= 1 && k <= pv.plotvue_data_file.size() ? fortio::trim(pv.plotvue_data_file(k).type) : std::string()));
        // Npat itself is the loop counter, so during each read it is the number of the pattern
        // being loaded.
        for (pv.Npat = 1; pv.Npat <= pv.nb_pattern_to_plot; ++pv.Npat) {
          pv.file_name = fortio::trim(pv.data_file(pv.Npat).name);
          log("          file name: " + pv.file_name);
          lecture_fichier();
          if (!pv.Lecture_ok) break;
        }
        if (pv.Lecture_ok) {
          // The loop leaves Npat one too high: with 3 files it ends at 4 and is put back to 3
          // before drawing.
          pv.Npat = pv.nb_pattern_to_plot;
          dessin();
          modification_menus();
        } else {
          // One unreadable file drops the whole list, including the patterns read before it.
          pv.Npat = 0;
        }
      }
    }
  }
  pv.fichier_tampon = false;
}

void new_background() {
  menu_module::introduction_brush = realwin::create_brush(pv.back_screen_color);
  show_introduction();
}

void open_pvu() {
  // Static, so the dialog proposes the last chosen file again during the same run.
  static std::string pvu_file;
  log("> Open a Plotvue file:");
  filter = {"Plotvue file", "*.pvu"};
  reinitialisation();
  if (choose(pvu_file, "Select a template file:")) {
    pv.file_name = pvu_file;
    log(" ");
    log("          file name: " + fortio::trim(pv.file_name));
    lecture_fichier_pvu();
    if (!pv.Lecture_ok) {
      pv.trash_box = realwin::message_box("! Error reading the " + fortio::trim(pvu_file) + " file: " +
                                          fortio::trim(pv.message_line) + " line !");
    } else {
      // Both flags stay true while the listed files are read, and the end of the function clears
      // them on every path.
      pv.fichier_tampon = pv.fichier_pvu = true;
      // With a Rietveld plot the numbering starts at 3: nb_pattern_to_plot = 4 reads patterns 3
      // and 4 only.
      for (pv.Npat = pv.file_.RIETVELD ? 3 : 1; pv.Npat <= pv.nb_pattern_to_plot; ++pv.Npat) {
        pv.Num_file_format = pv.data_file(pv.Npat).format;
        pv.file_name = pv.data_file(pv.Npat).name;
        if (pv.file_.RIETVELD) lecture_rietveld_file();
        else if (pv.file_.MIC) lecture_mic_file();
        else lecture_fichier();
        if (!pv.Lecture_ok) break;
      }
      if (pv.nb_pattern_to_plot == 1) pv.num_file_on_screen = 1;
      if (pv.Lecture_ok) {
        // The counter is put back to the last pattern before the shifts, offsets and drawing, as
        // in open_buffer().
        pv.Npat = pv.nb_pattern_to_plot;
        // The files have just been read anew, so the total shifts and offsets are applied to them
        // here. A total within 1e-6 of zero counts as none and its calculation is skipped.
        if (std::abs(pv.total_shift_x) > 1e-6f) shift_calc("X", pv.total_shift_x);
        if (std::abs(pv.total_shift_y) > 1e-6f) shift_calc("Y", pv.total_shift_y);
        if (std::abs(pv.total_offset_x) > 1e-6f) offset_calc("X", pv.total_offset_x);
        if (std::abs(pv.total_offset_y) > 1e-6f) offset_calc("Y", pv.total_offset_y);
        // An empty legend in the file leaves the current legend text in place.
        if (!fortio::trim(pv.pvu_legende).empty()) pv.legend_main.text = fortio::trim(pv.pvu_legende);
        new_background();
        dessin();
        modification_menus();
      }
    }
  }
  pv.fichier_tampon = pv.fichier_pvu = false;
}

void open_pgf() {
  log("> Open a Plotvue graphic file:");
  filter = {"Plotvue graphic file", "*.pgf"};
  reinitialisation();
  if (!choose(pv.scroll_name.pgf, "Select a file:")) return;
  pv.file_name = pv.scroll_name.pgf;
  // Must follow choose(), which puts the short name of the chosen file in fichier_reduit.
  pv.current_file = pv.fichier_reduit;
  pv.Num_file_format = pv.file_format.pgf;
  log(" ");
  log("          file name: " + fortio::trim(pv.file_name));
  lecture_fichier_pgf();
  if (pv.Lecture_ok) {
    pv.fichier_pgf = true;
    new_background();
    dessin();
    modification_menus();
  } else {
    pv.trash_box = realwin::message_box("! Error reading the " + fortio::trim(pv.fichier_reduit) + " file ! ");
    // Both flags are cleared so that a failed read does not leave the program in graphic file
    // mode.
    pv.fichier_pgf = pv.fichier_pgf_comm = false;
  }
}

// The dialog has no filter, so files of any kind can be listed. The name is the one the pattern
// openers also set: it starts on the last file opened, and viewing another file replaces it.
void view_file() {
  log("> Open a file to view:");
  if (!choose(pv.scroll_name.selected, "Select a file:", false)) return;
  const int font = realwin::select_font("courier new", 8);
  const int icon = realwin::load_icon("plotvue_icon");
  const std::string name = fortio::trim(pv.scroll_name.selected);
  const int scroll_win = realwin::create_window(name, 0.5, 0.05, 0.5, 0.5, realwin::style_scroll_text, font, icon, name);
  log("          file name: " + name);
  // A finished drag selection over the text reaches drag_proc (the kit's drag-end event).
  realwin::capture_mouse_events(scroll_win, drag_proc, realwin::mouse_rubber_band);
}

}  // namespace

// True means that the command belongs to this group, even when the user cancelled or the read
// failed; false leaves it to the caller.
bool open_command(int command) {
  switch (command) {
    case 101: open_pattern(false); return true;
    case 102: open_pattern(true); return true;
    case 103: open_rietveld(); return true;
    case 1041:
    case 1042:
    case 1043:
    case 1044: open_microstructure(command); return true;
    case 105: open_buffer(); return true;
    case 106: open_pvu(); return true;
    case 107: open_pgf(); return true;
    case 110: view_file(); return true;
    default: return false;
  }
}
