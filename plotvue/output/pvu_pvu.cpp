// The writer of the plot-settings file (.pvu): the settings of the plot on the screen and
// the table of its data files, re-read from those files when the plot is opened again.
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_font.h"
#include "pvu_output.h"
#include "pvu_log.h"
#include "pvu_plot.h"
#include "pvu_plotfiles.h"
#include "realwin.h"

using plotvue_params::pv;

namespace pvu_plotfiles {

namespace {

std::string F(std::string_view descriptor, float x) { return fortio::edit(descriptor, x); }
std::string I(std::string_view descriptor, int i) { return fortio::edit(descriptor, i); }
int flag(bool b) { return b ? 1 : 0; }

void add(std::string& out, std::string_view line) {
  out.append(line);
  out.push_back('\n');
}

// The table line of pattern p: its file as get_plot_features names it; none for a
// computed curve, which has no file to be read again.
void table_line(std::string& out, int p) {
  // Callers may pass any number: the stepped loop in pvu_text checks only the size of
  // trace_pattern, so numbers above Npat are dropped here.
  if (p < 1 || p > pv.Npat) return;
  // This call must come first, because the name, colour, marker, size, style and width below are
  // taken from the shared pv.current_* fields, which describe one pattern at a time.
  pvu_plot::get_plot_features(p);
  const std::string name = fortio::trim(pv.current_file);
  if (name.empty()) return;
  // The column order is the one parse_pvu_pattern_line expects. The title goes last because it may
  // hold blanks: the reader takes all that remains of the line as the title.
  add(out, "  " + pvu_name_field(name) + " " + I("I4", pv.data_file(p).format) + "  " + colour_text(pv.current_color) +
               "  " + I("I6", pv.current_type) + std::string(8, ' ') + F("F5.2", pv.current_size) +
               std::string(8, ' ') + I("I3", pv.current_style) + std::string(8, ' ') + I("I3", pv.current_pen_width) +
               std::string(8, ' ') + fortio::trim(pv.data_file(p).title));
}

}  // namespace

std::string pvu_name_field(std::string_view name) {
  std::string field(name);
  // A blank would end the name early when the line is split again, so such a name is quoted and
  // its inner quotes doubled: a "b".dat becomes "a ""b"".dat".
  if (field.find_first_of(" ,\"") != std::string::npos) {
    field = "\"";
    for (char c : name) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    field += '"';
  }
  // Padding only lines up the columns. A name longer than 24 characters is kept whole and pushes
  // the rest to the right, which the reader accepts since it splits on blanks.
  if (field.size() < 24) field.resize(24, ' ');
  return field;
}

// The lines are read back by position, not by label, so adding, dropping or moving one here needs
// the same change in pvu_reader.
std::string pvu_text() {
  std::string out;
  const int kind = x_kind_for_save();
  add(out, "[X_space]: " + I("I3", pv.X_space) + I("I3", kind));
  add(out, "[Main legend]: " + fortio::trim(pv.legend_main.text));
  add(out, "[X legend]: " + fortio::trim(pv.legend_X.text));
  add(out, "[Y legend]: " + fortio::trim(pv.legend_Y.text));
  add(out, "[Xmin Xmax]:         " + window_values(true));
  add(out, "[Ymin Ymax]:         " + window_values(false));
  add(out, "[X_shift Y_shift]:     " + F("F15.5", pv.total_shift_x) + "  " + F("F15.5", pv.total_shift_y));
  add(out, "[X_offset Y_offset]:   " + F("F15.5", pv.total_offset_x) + "  " + F("F15.5", pv.total_offset_y));
  add(out, "[X and Y graduations]: " + graduation_values());
  add(out, "[Write text](X grad., Y grad. , Yneg. grad. , file_name): " + write_text_values());
  add(out, "[Grid (X and Y)]:          " + grid_values());
  add(out, "[Frame features]:          " + frame_values());
  // The hidden-part flag is stored inverted: hidden_part true is written as 0, and the reader
  // restores it with a != 1.
  add(out, "[Hidden part / 3Dlines step]:       " + I("I3", flag(!pv.hidden_part)) + "  " + I("I3", pv.lines3D_step));
  add(out, "[Data directory]:                 " + fortio::fixlen(pv.data_directory, 256));
  // The reader skips this rule and the heading below it without looking at them, then takes the
  // next line starting with ten dashes as the end of the table.
  add(out, std::string(128, '-'));
  add(out, "    File_name             format   color  marker_type   marker_size    style   pen_width   title");
  // A zero step means all patterns. It needs its own branch, as the stepped loop would never
  // advance with it.
  if (pv.step_file == 0) {
    for (int p = 1; p <= pv.Npat; ++p)
      if (pv.trace_pattern(p)) table_line(out, p);
  } else {
    // The sign of the step gives the direction: first_file 5, last_file 1 and step -2 visit 5, 3
    // and 1. The index is checked before trace_pattern is read, since this range is not tied to
    // Npat.
    for (int p = pv.first_file; pv.step_file > 0 ? p <= pv.last_file : p >= pv.last_file; p += pv.step_file)
      if (p >= 1 && p <= pv.trace_pattern.size() && pv.trace_pattern(p)) table_line(out, p);
  }
  add(out, std::string(128, '-'));
  add(out, "[COLORS]:");
  // Same order as the field list in pvu_reader::colours. Each label ends with its only colon,
  // after which the reader looks for the colour.
  const std::pair<const char*, int> colours[] = {{"   main title             :  ", pv.legend_main.color},
                                                 {"   X legend               :  ", pv.legend_X.color},
                                                 {"   Y legend               :  ", pv.legend_Y.color},
                                                 {"   X graduations          :  ", pv.grad_X.color},
                                                 {"   Y graduations          :  ", pv.grad_Y.color},
                                                 {"   background screen color:  ", pv.back_screen_color},
                                                 {"   background text color  :  ", pv.back_text_color},
                                                 {"   background plot color  :  ", pv.back_plot_color},
                                                 {"   plot frame color       :  ", pv.frame_color}};
  for (const auto& [label, colour] : colours) add(out, label + colour_text(colour));
  std::vector<std::string> fonts;
  write_text_fonts("pvu", fonts);
  for (const auto& l : fonts) add(out, l);
  add(out, "[LEGENDS POSITIONS AND ROTATION]");
  // The order X, Y, main title, file names must match the positions array of the reader, which
  // ignores these labels when choosing the legend.
  const std::pair<const char*, const plotvue_params::legend_type*> legends[] = {
      {"   X legend:     ", &pv.legend_X},
      {"   Y legend:     ", &pv.legend_Y},
      {" main title:     ", &pv.legend_main},
      {"files names:     ", &pv.legend_filename}};
  for (const auto& [label, l] : legends)
    add(out, std::string(label) + " " + F("F6.3", l->position_X) + " " + F("F6.3", l->position_Y) + " " +
                 F("F5.1", l->rotation));
  return out;
}

}  // namespace pvu_plotfiles

void save_as_pvu() {
  // Nothing is written for another X space unless mic_plot() holds; the reader likewise accepts
  // only 0 and 1 as X_space.
  if (pv.X_space != 1 && !pvu_plot::mic_plot()) {
    pv.trash_box = realwin::message_box("Please plot in 2Theta/TOF/Energy space !");
    if (pv.log_file) write_log_file("WARNING: Please plot in 2Theta/TOF/Energy space !");
    return;
  }
  pvu_output::chosen_file file;
  if (!pvu_output::choose_plot_file("Select a file name to save the plot:", "Plotvue file (*.pvu)", "*.PVU", ".PVU",
                                    pv.scroll_name.pvu, file))
    return;
  // The chosen path is remembered and handed to the file dialog at the next save.
  pv.scroll_name.pvu = file.path;
  pvu_plotfiles::save_plot_file(file.path, pvu_plotfiles::pvu_text(), true);
}
