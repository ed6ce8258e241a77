/*
 * Gives the shared program state its start values, keeps the view settings and the work folder in
 * two small text files, and opens the main window. init_graf first loads the built-in level
 * colours and then calls load_settings_file, so that the user's file overrides them, and resets
 * the drawing state last. load_settings_file and save_settings_file share one line order and have
 * to be changed together. The places of both files depend on os_name, which init_var_prog takes
 * from the kit.
 */
#include "gmapsyn_initialize.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "TSLB_io_mess.h"
#include "TSLB_string_util.h"
#include "fortio_format.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace gmapsyn_initialize {

using namespace gmapsyn_parametros;

// The work folder is blanked with the other names; reading it back is the task of
// directory_update.
void init_var_prog() {
  auto& s = gmapsyn_state;
  auto& f = fourier_input;
  for (std::string* t : {&s.work_folder, &s.codefile, &s.input_file, &f.atom_file, &f.reflection_file,
                         &s.output_file, &s.binary_file, &s.wmf_file, &s.ps_file, &s.ascii_file,
                         &s.dir_file_folder, &s.settings_folder})
    t->clear();
  s.os_name = winteracter::os_code() == winteracter::os_windows ? "WIND" : "UNIX";
  s.dir_separator = winteracter::separator();
  s.error_flag = s.settings_changed = s.cancelled = s.input_changed = s.fourier_done = false;
  s.map_written = s.input_saved = false;
  s.file_kind = 0;
  cell_atoms_ready = false;
  f.title = default_title;
  f.n_peaks = 0;
  f.grid = {0, 0, 0};
  f.f000 = 0.0f;
  f.scale = 1.0f;
  f.list_option = 0;
  f.columns.fill(0);
  f.d_min = f.d_max = 0.0f;
  map_data.map_limits = {};
  map_data.map_steps = {};
}

}  // namespace gmapsyn_initialize

namespace gmapsyn_initialize {

namespace {

using gmapsyn_text::ltrim;
using gmapsyn_text::trim;
// Paths are built the portable way; dir_separator stays what the kit reports
// for the program's own texts.
std::string in_folder(const std::string& folder, const char* name) {
  return (std::filesystem::path(trim(folder)) / name).string();
}

using ints = gmapsyn_text::numbers;
ints numbers_of(const std::string& line) { return gmapsyn_text::read_numbers(line); }

// The next line, leading blanks removed; false at the end of the file.
bool next_line(std::istream& in, std::string& line) {
  std::string raw;
  if (!std::getline(in, raw)) return false;
  line = ltrim(raw);
  // getline leaves the carriage return of a file with Windows line ends, and it would otherwise
  // stay at the end of names and commands.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
// Passes over blank lines and "!" headings. next_line returns these as they are, so the choice
// between the two decides whether a blank line counts as data.
bool next_value_line(std::istream& in, std::string& line) {
  while (next_line(in, line))
    if (!line.empty() && line[0] != '!') return true;
  return false;
}

// A packed colour holds its three components as bytes, the first in the lowest: 255 gives (255, 0,
// 0), 65280 gives (0, 255, 0) and 16711680 gives (0, 0, 255).
void load_palette(int entry, int packed) {
  winteracter::set_palette(entry, packed % 256, (packed / 256) % 256, (packed / 65536) % 256);
}

}  // namespace

std::string settings_file_name(const std::string& section) {
  auto& s = gmapsyn_state;
  if (s.os_name == "WIND") {
    const std::string folder = ltrim(winteracter::environment(section));
    // Without the variable the bare name is used, which refers to the current folder. On UNIX the
    // section plays no part, as HOME alone decides.
    return folder.empty() ? std::string("gmapsyn.set") : in_folder(folder, "gmapsyn.set");
  }
  const std::string home = trim(winteracter::environment("HOME"));
  return home.empty() ? std::string() : in_folder(home, ".gmapsyn_set");
}

std::string dir_file_name() {
  if (gmapsyn_state.os_name == "WIND") {
    std::string folder = trim(winteracter::environment("PRAVON"));
    // PRAVON is asked first; GMAPSYN counts when the former is blank.
    if (folder.empty()) folder = trim(winteracter::environment("GMAPSYN"));
    return folder.empty() ? std::string() : in_folder(folder, "gmapsyn.dir");
  }
  const std::string home = trim(winteracter::environment("HOME"));
  return home.empty() ? std::string() : in_folder(home, ".gmapsyn_dir");
}

void load_settings_file(const std::string& section) {
  auto& s = gmapsyn_state;
  auto& v = view_settings;
  const bool unix_kind = s.os_name != "WIND";
  // This stands before the test for the file, so the program folder is known even when there are
  // no settings.
  s.program_folder = unix_kind ? winteracter::environment(section) : ltrim(winteracter::environment(section));
  const std::string file = settings_file_name(section);
  // Returning here also leaves the palette and the browser as the caller set them.
  if (file.empty() || !std::filesystem::is_regular_file(file)) return;
  std::ifstream in(file);
  std::string line;
  // more carries the end of the file forward: once a value line is lacking, the steps that depend
  // on it are skipped and their settings keep their values.
  bool more = next_value_line(in, line);
  if (more) {
    const ints n = numbers_of(line);
    v.background_rgb = n.i[0];
    v.foreground_rgb = n.i[1];
    more = next_value_line(in, line);
    if (more) {
      const ints c = numbers_of(line);
      // The set changes only when the line holds exactly one number.
      if (c.n == 1) v.colour_set = c.i[0];
    }
  }
  if (more && (v.colour_set >= 1 && v.colour_set <= 3)) {
    // Level lines are taken with next_line, so nothing is skipped: a blank or "!" line between
    // them would count as a level and shift the rest. save_settings_file writes them without gaps.
    for (int k = 0; k < n_level_colours && next_line(in, line); ++k) {
      const ints n = numbers_of(line);
      auto& st = v.level_style[k];
      // Set 3 is the user's own, so each of its lines starts with a packed colour and the line
      // type and width move one place on. The other sets store just the two style numbers.
      if (v.colour_set == 3) {
        const int packed = n.i[0];
        v.user_rgb[k] = {packed % 256, (packed / 256) % 256, (packed / 65536) % 256};
        st.line_type = n.i[1];
        st.line_width = n.i[2];
      } else {
        st.line_type = n.i[0];
        st.line_width = n.i[1];
      }
    }
  }
  if (unix_kind) {
    while (next_value_line(in, line)) {
      // Leading blanks are gone by now, which is why the indented "  Browser =" line is found by
      // its first letters.
      if (line.rfind("Brow", 0) != 0) continue;
      const auto eq = line.find('=');
      s.browser_command = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
      break;
    }
  }
  in.close();
  load_palette(0, v.background_rgb);
  load_palette(foreground_entry, v.foreground_rgb);
  // Set 1 needs no action at start, since init_graf has put it into the palette before calling
  // this.
  if (v.colour_set == 2 || v.colour_set == 3) {
    const auto& set = v.colour_set == 2 ? colour_set_2 : v.user_rgb;
    for (int k = 0; k < n_level_colours; ++k)
      winteracter::set_palette(first_level_entry + k, set[k][0], set[k][1], set[k][2]);
  }
  if (unix_kind) winteracter::set_browser(trim(s.browser_command));
}

namespace {

// The settings are saved only when asked for: a file that cannot be written
// whole is said.
void settings_not_written(const std::string& file) {
  io_messages::error_message("The settings cannot be written in " + file);
}

}  // namespace

void save_settings_file(const std::string& section) {
  const auto& v = view_settings;
  const bool unix_kind = gmapsyn_state.os_name != "WIND";
  const std::string file = settings_file_name(section);
  if (file.empty()) return;
  std::ofstream out(file, std::ios::trunc);
  if (!out) return settings_not_written(file);
  out << "!---- Background /Foreground ----!\n";
  // The wide fields leave blanks between the numbers, and the reader relies on these to tell them
  // apart.
  out << fortio::edit("I20", v.background_rgb) << fortio::edit("I20", v.foreground_rgb) << "\n";
  out << "!---- Levels ----!\n";
  out << fortio::edit("I3", v.colour_set) << "\n";
  if (v.colour_set >= 1 && v.colour_set <= 3) {
    for (int k = 0; k < n_level_colours; ++k) {
      const auto& st = v.level_style[k];
      if (v.colour_set == 3) {
        const auto& c = v.user_rgb[k];
        // The colour goes first on the line, in the packed form that load_settings_file splits
        // again by powers of 256.
        out << fortio::edit("I15", winteracter::rgb(c[0], c[1], c[2]));
      }
      out << fortio::edit("I5", st.line_type) << fortio::edit("I5", st.line_width) << "\n";
    }
  }
  if (unix_kind) {
    std::string browser = gmapsyn_state.browser_command;
    // The command is padded to 150 characters in the file; the reader trims the blanks away.
    // Longer commands are written whole.
    if (browser.size() < 150) browser.resize(150, ' ');
    out << "!---- Browser for Linux version ----!\n";
    out << "  Browser = " << browser << "\n";
    out << " \n";
  }
  // Closing flushes what is still buffered, so the test after it also catches a disk that filled
  // up at the end.
  out.close();
  if (!out) settings_not_written(file);
}

void directory_update(const std::string& mode) {
  auto& s = gmapsyn_state;
  const std::string file = dir_file_name();
  if (file.empty()) return;
  // One letter decides, in either case; an empty mode means reading.
  const bool write = !mode.empty() && std::tolower(static_cast<unsigned char>(mode[0])) == 'w';
  if (write) {
    std::ofstream out(file, std::ios::trunc);
    // A file that cannot be opened is passed over silently, unlike the settings file, whose
    // failure is reported.
    if (out) out << trim(winteracter::current_folder()) << "\n";
    return;
  }
  std::ifstream in(file);
  if (!in) return;
  std::string line;
  if (std::getline(in, line)) {
    s.work_folder = trim(line);
    // A blank first line empties work_folder but does not change the current folder.
    if (!s.work_folder.empty()) winteracter::change_folder(s.work_folder);
  }
}

}  // namespace gmapsyn_initialize

namespace gmapsyn_initialize {

namespace wi = winteracter;
namespace res = gmapsyn_resources;

void init_graphics_unit() {
  wi::set_area(0, 0, 1, 1);
  wi::set_units(0, 0, 1, 1);
  wi::clear_area();
}

void init_var_graf() {
  // The viewer keeps its drawing state beside these settings and resets it
  // here as well.
  init_graphics_unit();
  // The colour set, the palette colours and the level styles are left out here on purpose of
  // order: init_graf calls this after the settings file has filled them.
  auto& v = view_settings;
  v.true_shape = {};
  v.n_levels = 20;
  v.level_kind = 0;
  v.user_level_limits = false;
  v.user_colours_on = false;
  v.plane_on = false;
  molecule_data.molecule_view_on = false;
  iso_data.iso_sigma_level = 1.5f;
  iso_data.iso_box_active = false;
}

void init_graf() {
  wi::start_kit();
  res::register_pages();
  wi::main_window_options options;
  options.title = res::main_title;
  options.menu = &res::main_menu();
  options.toolbars = {&res::main_toolbar()};
  wi::open_main_window(options);
  wi::set_status_parts({5000, 3000, -1});
  // These commands stay off at the start, when no input has been opened yet.
  for (int id : {res::popup_edit, res::popup_calc, res::cmd_plot, res::cmd_save, res::cmd_fourier,
                 res::cmd_output})
    wi::set_menu_enabled(id, false);
  int day = 0, month = 0, year = 0;
  wi::date(day, month, year);
  wi::set_status_text(3, "Date: " + fortio::edit("I2", day) + "-" + fortio::edit("I2", month) + "-" +
                             fortio::edit("I4", year));
  // Every level gets a palette entry of its own, counted up from first_level_entry, with line type
  // 0 and width 1. load_settings_file replaces the type and width later but leaves the entry
  // number.
  for (int k = 0; k < n_level_colours; ++k) {
    const auto& c = colour_set_1[static_cast<std::size_t>(k)];
    wi::set_palette(first_level_entry + k, c[0], c[1], c[2]);
    view_settings.level_style[static_cast<std::size_t>(k)] = {first_level_entry + k, 0, 1};
  }
  view_settings.colour_set = 1;
  // This must follow the loop above: run earlier, the colours and styles from the file would be
  // overwritten by Set #1.
  load_settings_file("GMAPSYN");
  init_var_graf();
}

void write_header() {
  wi::select_window(0);
  wi::clear_area();
  wi::set_justify(wi::justify_centre);
  // The text positions assume the units from (0, 0) to (1, 1) that init_graphics_unit sets, so x =
  // 0.5 with centred text is the middle of the window.
  wi::set_colour(wi::colour_blue);
  wi::set_font(103, 3, 0.04, 0.1);
  wi::draw_text(0.5, 0.6, std::string("GMapsyn Program ") + res::version_text);
  wi::set_font(103, 2, 0.018, 0.05);
  wi::draw_text(0.5, 0.5, "A graphical tool for Fourier Maps");
  wi::draw_text(0.5, 0.45, "(X-ray & Neutron Data)");
  // The plain font and black are set last so that they remain in force for text drawn afterwards.
  wi::set_font(101, 0, 0.013333, 0.04);
  wi::set_colour(wi::colour_black);
}

}  // namespace gmapsyn_initialize
