// The settings writer and the command that opens another settings file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "pvu_font.h"
#include "pvu_ini.h"
#include "pvu_set.h"

using plotvue_params::pv;

namespace {

// Turns a number into fixed-width text through a Fortran edit descriptor, so columns line up from
// row to row: F6.3 gives six characters with three decimals, and 0.5 becomes " 0.500".
std::string F(std::string_view descriptor, float x) { return fortio::edit(descriptor, x); }
std::string I(std::string_view descriptor, int i) { return fortio::edit(descriptor, i); }
std::string yn(bool flag) { return flag ? "Y" : "N"; }

// The colour is passed on as text; get_rgb_color fills t through its second argument, and t stays
// empty if nothing is put there.
std::string colour_text(int colour) {
  std::string t;
  macros::get_rgb_color(colour, t);
  return t;
}

// Appends one row per style to out, numbered from 1. The pattern, PRF and XRF sections share it,
// so a change of column here moves all three tables away from their heading lines.
void style_lines(std::vector<std::string>& out, const plotvue_params::farray<plotvue_params::pattern_style_type>& styles,
                 int count) {
  // Bounded by the array as well as by count, because callers pass fixed counts (4, 5) or Npat +
  // sup without checking the size. With count 5 and three styles held, three rows come out.
  for (int k = 1; k <= count && k <= styles.size(); ++k) {
    const auto& s = styles(k);
    // The fields add up to 59 columns: 3 + 1 + 16 for number and colour, then 6 + 3, 6 + 4, 6 + 2
    // and 10 + 2 for marker, size, style and pen width. Colour text longer than 16 characters
    // loses its end, which keeps the later columns in place.
    out.push_back(I("I3", k) + " " + a_field(colour_text(s.color), 16) + std::string(6, ' ') +
                  I("I3", s.type) + std::string(6, ' ') + F("F4.1", s.size) + std::string(6, ' ') +
                  I("I2", s.style) + std::string(10, ' ') + I("I2", s.pen_width));
  }
}

// The name of the previous settings file: its last extension replaced by ".bak".
std::string backup_name(const std::string& name) {
  // Only the last extension changes and the folder is kept: "run/a.b.set" gives "run/a.b.bak". A
  // name without an extension simply gains ".bak".
  std::filesystem::path p(name);
  p.replace_extension(".bak");
  return p.string();
}

}  // namespace

// Fits text to exactly w characters, like a Fortran A edit on output: shorter text is padded on
// the left, longer text keeps its first w characters. With w = 5, "red" becomes "  red" and
// "magenta" becomes "magen".
std::string a_field(std::string_view text, std::size_t w) {
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

// Builds the whole settings text in memory from pv and touches no file, so save_plotvue_setup can
// have every line ready before it opens one. Sections are emitted in file order, and some are left
// out when they have nothing to hold.
std::vector<std::string> plotvue_set_lines() {
  std::vector<std::string> out;
  auto add = [&](std::string line) { out.push_back(std::move(line)); };
  add("***********************************************");
  add("*                                             *");
  add("*        P l o t v u e   s e t t i n g s      *");
  add("*                                             *");
  add("***********************************************");
  add("");
  add("[MAIN WINDOW POSITION AND SIZE]");
  add("    " + (" " + F("F6.3", pv.pvu_window.x)) + " " + F("F6.3", pv.pvu_window.y) + " " +
      F("F6.3", pv.pvu_window.width) + " " + F("F6.3", pv.pvu_window.height));
  add("");
  add("[LOG FILE]");
  add("  " + yn(pv.log_file));
  add("[HELP FILES]");
  add("  " + yn(pv.help_files));
  add("");
  add("[DIMENSIONS OF ARRAYS]");
  add(" Max_Patterns = " + I("I5", pv.MaxCourbes) + "    ! max. number of patterns");
  add(" Max_Points   = " + I("I5", pv.MaxPoints) + "    ! max. number of data points");
  add(" Max_Refl     = " + I("I5", pv.MaxRefl) + "    ! max. number of Bragg reflexions");
  add("");
  add("[SIGMA ARRAYS]");
  add("     " + yn(pv.sigma_arrays));
  add("");
  add("[PEAK SEARCH DETECTION THRESHOLDS]");
  add("      " + F("F6.3", pv.peak_critere) + " " + F("F6.3", pv.shoulder_critere));
  add("");
  add("[BACKGROUND THRESHOLD]");
  add("      " + F("F6.3", pv.background_critere));
  add("");
  // Receives the same vector, so whatever it appends lands at this point, between the background
  // threshold and the sections below.
  write_program_sections(out);
  if (pv.nb_user_files != 0) {
    add("");
    add("[EDIT FILES]");
    add("!    extension                            type");
    for (int k = 1; k <= pv.nb_user_files && k <= pv.user_file_extension.size(); ++k)
      add("     " + fortio::trim(pv.user_file_extension(k)) + "         !" +
          fortio::trim(pv.user_file_type(k)));
    add("");
  }
  // The graduations come before the profile options: the reader takes the first line
  // that mentions a keyword, and "write_Y_negative_graduations" mentions this one.
  add("");
  add("[GRID]");
  add(" " + I("I3", pv.grille_X ? 1 : 0) + I("I3", pv.grille_Y ? 1 : 0));
  add("");
  add("[GRADUATIONS]");
  // Automatic graduations are written as 0, otherwise the count is written. Automatic X with 5 on
  // Y gives "   0  5".
  add(" " + I("I3", pv.grad_auto_X ? 0 : pv.grad_X.nb) + I("I3", pv.grad_auto_Y ? 0 : pv.grad_Y.nb));
  if (pv.Npat != 0) {
    add("");
    add("[PATTERNS PLOT OPTIONS]");
    add("! n     color             marker    size    style    pen_width");
    // The count includes the pv.sup extra patterns, while the test above looks at Npat alone.
    style_lines(out, pv.pattern, pv.Npat + pv.sup);
  }
  add("");
  add("[PRF PLOT OPTIONS]");
  add("! n     color             marker    size    style   pen_width");
  style_lines(out, pv.PRF_pattern, 4);
  add(std::string("write_Y_negative_graduations=") + (pv.write_neg_grad ? "1" : "0"));
  add(std::string("write_PRF_filename=") + (pv.legend_PRF_filename.write ? "1" : "0"));
  add("");
  add("[XRF PLOT OPTIONS]");
  add("! n     color             marker    size    style   pen_width");
  style_lines(out, pv.XRF_pattern, 5);
  add("");
  add("[TEXT COLORS]");
  add("  main title:      " + colour_text(pv.legend_main.color));
  add("  X legend:        " + colour_text(pv.legend_X.color));
  add("  Y legend:        " + colour_text(pv.legend_Y.color));
  add("  X graduations:   " + colour_text(pv.grad_X.color));
  add("  Y graduations:   " + colour_text(pv.grad_Y.color));
  add("  indices:         " + colour_text(pv.indices_hkl.color));
  write_text_fonts("set", out);
  add("");
  add("[LEGENDS POSITIONS AND ROTATION]");
  auto legend = [&](const char* label, const plotvue_params::legend_type& l) {
    add(std::string(label) + " " + F("F6.3", l.position_X) + " " + F("F6.3", l.position_Y) + " " +
        F("F5.1", l.rotation));
  };
  legend("   X legend:     ", pv.legend_X);
  legend("   Y legend:     ", pv.legend_Y);
  legend(" main title:     ", pv.legend_main);
  legend("files names:     ", pv.legend_filename);
  add("");
  add("");
  add("FRAME WIDTH [0.2-0.8]");
  add("  " + F("F5.2", pv.cadre.largeur));
  add("");
  add("[FRAME FEATURES]");
  std::string frame;
  // Nine unlabelled numbers go on one line, five columns each, so their order is all that tells
  // them apart: frame, major X, major Y, minor X and minor Y thickness, then the four lengths in
  // the same axis order.
  for (int v : {pv.frame_line_thickness, pv.major_X_tics.thickness, pv.major_Y_tics.thickness,
                pv.minor_X_tics.thickness, pv.minor_Y_tics.thickness, pv.major_X_tics.length,
                pv.major_Y_tics.length, pv.minor_X_tics.length, pv.minor_Y_tics.length})
    frame += "  " + I("I3", v);
  add(frame);
  add("");
  add("[MY WAVELENGTHS (A)]");
  add("  " + (" " + F("F8.5", pv.alpha1)) + " " + F("F8.5", pv.alpha2) + " " + F("F8.5", pv.ratio_I) +
      " " + F("F8.5", pv.CTHM));
  add("");
  add("[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]");
  add("! HG**2= U.tan**2(theta) + V.tan(theta) + W");
  add("! HL   = X.tan(theta) + Y/cos(theta) + Z");
  std::string uvw = "  ";
  for (float v : {pv.my_U, pv.my_V, pv.my_W, pv.my_X, pv.my_Y, pv.my_Z}) uvw += " " + F("F7.4", v);
  add(uvw);
  if (!fortio::trim(pv.scroll_name.irf).empty()) {
    add("");
    add("[MY IRF FILE (IRESO  IRF file name)]");
    add(I("I3", pv.IRESO) + "     " + fortio::trim(pv.scroll_name.irf));
    add("");
  }
  add("");
  add("[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]");
  add(" " + yn(pv.create_IPC_file));
  add("");
  add("[DATA FILES EXTENSIONS]");
  add("! format_number   extension                            type");
  // The row number is the format number itself. The limit of 14 is repeated in the next section's
  // heading, and the two have to change together.
  for (int n = 1; n <= 14 && n <= pv.plotvue_data_file.size(); ++n)
    add("     " + I("I3", n) + "     " + a_field(fortio::trim(pv.plotvue_data_file(n).extension), 37) +
        "     !" + fortio::trim(pv.plotvue_data_file(n).type));
  add("");
  add("[MY DEFAULT FORMAT (1-" + I("I2", 14) + ")]");
  add("  " + I("I2", pv.my_default_format));
  add("");
  add("[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]");
  add("  " + I("I3", pv.my_cmd_line_default_format_dat) + "  " + I("I3", pv.my_cmd_line_default_format_prf) +
      "  " + I("I3", pv.my_cmd_line_default_format_uxd));
  add("");
  add("[BACKGROUND SCREEN]");
  add("  background screen color: " + colour_text(pv.back_screen_color));
  add("  background text color:   " + colour_text(pv.back_text_color));
  add("  background plot color:   " + colour_text(pv.back_plot_color));
  add("  plot frame color:        " + colour_text(pv.frame_color));
  add("");
  add("");
  add("[EXCLUDED REGION COLOR]");
  add(" " + colour_text(pv.excluded_region_color));
  return out;
}

// Returns true only once the new file is in place. False covers both a declined question, which
// leaves the disk untouched, and a failed write, which also shows a message.
bool save_plotvue_setup() {
  auto& host = plotvue_host::current();
  if (host.question("Do you want to save settings ?", pv.dialog_box_font) != plotvue_host::answer_yes)
    return false;
  const std::string target = fortio::trim(pv.plotvue_file_setup);
  const std::vector<std::string> lines = plotvue_set_lines();

  // Written beside the target and renamed when complete: a failed write loses nothing.
  const std::string temporary = target + ".tmp";
  bool written = false;
  {
    // The inner block closes the stream before the rename below, since Windows can refuse to
    // rename a file that is still open. Binary mode keeps each line end a single '\n' on every
    // platform, and trunc discards a leftover temporary file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      for (const auto& line : lines) out << fortio::trim(line) << '\n';
      // Pushes buffered text out before the state is read, so that an error such as a full disk
      // shows in written instead of surfacing unseen when the stream closes.
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  std::error_code ec;
  if (written) {
    // On a first save there is no target and hence no backup. The old file is copied, not moved,
    // so it stays under its own name until the rename replaces it.
    if (std::filesystem::is_regular_file(target, ec))
      std::filesystem::copy_file(target, backup_name(target),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    // rename sets ec afresh, so written reflects the rename alone; a backup that could not be
    // copied does not stop the save.
    std::filesystem::rename(temporary, target, ec);
    written = !ec;
  }
  if (!written) {
    // The error_code form does not throw, even when the temporary file was never created.
    std::filesystem::remove(temporary, ec);
    pv.trash_box = host.message_box("! Plotvue settings could not be written to " + target + " !",
                                    "Save Plotvue settings: ");
    return false;
  }
  // The folder shown is the text before "plotvue.set", at most 220 characters: "/data/plotvue.set"
  // gives "/data/". For a file of another name it is empty.
  const std::size_t at = target.find("plotvue.set");
  const std::string folder = at == std::string::npos ? "" : target.substr(0, std::min<std::size_t>(at, 220));
  pv.trash_box = host.message_box("Plotvue.set file has been saved in " + folder + " folder.",
                                  "Save Plotvue settings: ");
  return true;
}

void open_settings_file() {
  // The dialog works on a copy, so cancelling leaves the current settings path as it was.
  std::string chosen = pv.plotvue_file_setup;
  if (!plotvue_host::current().choose_existing_file(chosen, "Select a Plotvue setting file:",
                                                    "Plotvue settings file", "*.set"))
    return;
  // Stored before the call below, which takes no argument. save_plotvue_setup takes its target
  // from this same field.
  pv.plotvue_file_setup = chosen;
  reinitialisation();
}
