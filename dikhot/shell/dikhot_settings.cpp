/*
 * Finds, reads and rewrites the program's settings file, and closes the program through a dialog
 * that saves those settings. get_setting_file_name picks the path and either sets defaults or
 * calls lecture_windikhot_ini, which fills the shared indexing_settings. write_settings_file later
 * writes that same structure back to the stored path, so the path must have been chosen first. The
 * windows_module functions report file errors and lead to stop_box, which saves the settings and
 * then stops the program.
 */
#include "dikhot_settings.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dikhot_macros.h"
#include "fortio.h"
#include "fortio_stop.h"
#include "realwin.h"

namespace dikhot {

indexing_settings_type indexing_settings;

namespace {

constexpr int unit_settings = 33;
constexpr const char* settings_name = "wdikhot04.ini";

// The value of a usable key line: the text after its first "=", when
// something follows it; nothing otherwise.
bool key_value(const std::string& line, std::string& value) {
  // Only the first "=" splits the line, so a value may contain others. A key with nothing but
  // blanks after it counts as absent, and callers fall back to their default.
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  value = fortio::trim(fortio::adjustl(line.substr(eq + 1)));
  return !value.empty();
}

// Searches the key from the top of the file.
bool find_key(std::string_view key, std::string& value, bool& first_search) {
  // Rewinding before every search but the first lets the keys stand in any order in the file. The
  // flag is shared with the answer lambda, so whichever search runs first clears it.
  if (!first_search) fortio::rewind(unit_settings);
  first_search = false;
  int found = 0;
  std::string line;
  macros::recherche(unit_settings, key, found, line);
  return found == 1 && key_value(line, value);
}

// x is changed only on success, since the number is read into a local first.
bool read_real(const std::string& value, float& x) {
  float v = 0;
  if (!fortio::read_list_str(value, v)) return false;
  x = v;
  return true;
}

// Used when no settings file can be read. settings_path is left alone, so a later save still knows
// where to write. Here the PCR and CRY files are on, whereas a file that lacks those keys turns
// them off.
void set_defaults(indexing_settings_type& s) {
  s.x_pos = 0.15f;
  s.y_pos = 0.05f;
  s.width = 0.70f;
  s.height = 0.45f;
  s.irf_file_name.clear();
  s.pcr_answer_given = 0;
  s.create_pcr = 1;
  s.create_cry = 1;
  s.create_expo = 0;
}

}  // namespace

// The first item of a value: a quoted text, or the text up to the first
// blank or comma.
std::string first_item(std::string_view value) {
  // A quoted text may hold blanks and commas: "my file.irf" in quotes comes back whole, while
  // a.irf, b without them gives a.irf. If the closing quote is missing, everything after the
  // opening one is taken.
  const std::string v = fortio::trim(fortio::adjustl(value));
  if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
    const std::size_t close = v.find(v[0], 1);
    return v.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return v.substr(0, v.find_first_of(" ,"));
}

void get_setting_file_name() {
  namespace fs = std::filesystem;
  // Starts from a fresh structure so that nothing from an earlier call survives.
  indexing_settings = indexing_settings_type{};
  auto& s = indexing_settings;
  s.settings_path = (fs::path(realwin::get_current_directory()) / settings_name).string();
  if (!fortio::file_exists(s.settings_path)) {
    // The current directory wins; the PLOTVUE folder is tried only when the file is not there. If
    // neither has it, the path stays on this second choice, and that is where the settings will be
    // saved.
    const char* env = std::getenv("PLOTVUE");
    std::string folder = env ? fortio::trim(env) : std::string();
    if (folder.empty())
      s.settings_path = settings_name;
    else
      s.settings_path = (fs::path(folder) / settings_name).lexically_normal().string();
    if (!fortio::file_exists(s.settings_path)) {
      set_defaults(s);
      return;
    }
  }
  lecture_windikhot_ini();
}

// Can only switch the flag on. Any other answer leaves it as it was, so the caller has to set it
// to 0 first. value[0] is valid because key_value refuses an empty value.
void get_create_answer(std::string_view key_line, int& flag) {
  std::string value;
  if (!key_value(std::string(key_line), value)) return;
  if (value[0] == 'y' || value[0] == 'Y') flag = 1;
}

void lecture_windikhot_ini() {
  auto& s = indexing_settings;
  std::error_code ec;
  // The error_code form returns false instead of throwing, and a directory of that name is refused
  // before the open.
  if (!std::filesystem::is_regular_file(s.settings_path, ec) ||
      !fortio::open(unit_settings, s.settings_path, fortio::file_status::old, fortio::file_position::asis,
                    fortio::file_action::read)) {
    set_defaults(s);
    realwin::message_box(" ! The settings file " + s.settings_path +
                         " cannot be opened: the default settings are used !");
    return;
  }
  bool first = true;
  std::string v;
  float x = 0;
  // The tests run from left to right, so x is used only after this key was found and read; a value
  // outside 0 to 0.5 gives the default, not the nearest limit.
  s.x_pos = find_key("x_pos", v, first) && read_real(v, x) && x >= 0.0f && x <= 0.5f ? x : 0.15f;
  s.y_pos = find_key("y_pos", v, first) && read_real(v, x) && x >= 0.0f && x <= 0.5f ? x : 0.05f;
  if (find_key("width", v, first) && read_real(v, x)) {
    // A negative width loses its sign, then is cut to fit beside x_pos, which must therefore be
    // read first: at 0.15, a width of 0.90 becomes 0.85. A missing or unreadable width gives 0.70,
    // which centres the window.
    s.width = x < 0 ? -x : x;
    if (s.x_pos + s.width > 1.0f) s.width = 1.0f - s.x_pos;
  } else {
    s.width = 1.0f - 2.0f * s.x_pos;
  }
  if (find_key("height", v, first) && read_real(v, x)) {
    s.height = x < 0 ? -x : x;
    if (s.y_pos + s.height > 1.0f) s.height = 1.0f - s.y_pos;
  } else {
    s.height = 1.0f - 2.0f * s.y_pos;
  }

  // The yes/no keys: a key line without a usable answer still counts as given.
  auto answer = [&](std::string_view key, int& flag, int* given) {
    flag = 0;
    if (given) *given = 0;
    if (!first) fortio::rewind(unit_settings);
    first = false;
    int found = 0;
    std::string line;
    macros::recherche(unit_settings, key, found, line);
    if (found != 1) return;
    if (given) *given = 1;
    get_create_answer(line, flag);
  };
  answer("create_PCR_input_file", s.create_pcr, &s.pcr_answer_given);
  s.irf_file_name.clear();
  if (find_key("IRF_FILE", v, first)) {
    s.irf_file_name = first_item(v);
    // A name whose file does not exist is dropped, so a non-empty name here was found on disk.
    if (!fortio::file_exists(s.irf_file_name)) s.irf_file_name.clear();
  }
  answer("create_CRY_input_file", s.create_cry, nullptr);
  answer("create_expo_input_file", s.create_expo, nullptr);
  if (s.create_expo) {
    // structure takes only its first item, but the cell content and space group keep the full
    // value because they contain blanks; first_item would cut "C 4 H 9" to "C".
    s.expo_structure = find_key("structure", v, first) ? first_item(v) : "struct";
    s.expo_cell_content = find_key("cell_content", v, first) ? v : "C 4 H 9 O 6 N 1";
    s.expo_space_group = find_key("space_group", v, first) ? v : "";
  }
  fortio::close(unit_settings);
}

bool write_settings_file() {
  const auto& s = indexing_settings;
  // The file is rebuilt from these lines alone, so comments or other keys added by hand are lost.
  // Window values are rounded to two decimals, 0.153 becoming 0.15.
  std::vector<std::string> lines{"! Setting file for WDIKHOT04",
                                 " ",
                                 "[WDIKHOT04 WINDOW]",
                                 "x_pos =" + fortio::edit("F5.2", s.x_pos),
                                 "y_pos =" + fortio::edit("F5.2", s.y_pos),
                                 "width =" + fortio::edit("F5.2", s.width),
                                 "height =" + fortio::edit("F5.2", s.height),
                                 " ",
                                 "[PRAVON]",
                                 std::string("create_PCR_input_file=") + (s.create_pcr ? "y" : "n")};
  if (!fortio::trim(s.irf_file_name).empty()) lines.push_back("irf_file=" + fortio::trim(s.irf_file_name));
  lines.insert(lines.end(), {" ", "[CRYSFIRE]", std::string("create_CRY_input_file=") + (s.create_cry ? "y" : "n"),
                             "", "[EXPO]"});
  if (s.create_expo)
    lines.insert(lines.end(), {"create_expo_input_file=y", "space_group=" + fortio::trim(s.expo_space_group),
                               "structure=" + fortio::trim(s.expo_structure),
                               "cell_content=" + fortio::trim(s.expo_cell_content)});
  else
    lines.insert(lines.end(), {"create_expo_input_file=n", "!space_group=P 21 21 21", "!structure=struct",
                               "!cell_content=C4 H9 O6 N1"});
  if (!fortio::open(unit_settings, s.settings_path, fortio::file_status::replace)) return false;
  bool ok = true;
  // The write stands before "&& ok" so that each remaining line is still attempted after a
  // failure. A failure reported by the close counts as well.
  for (const auto& l : lines) ok = fortio::write_record(unit_settings, l).ok() && ok;
  ok = fortio::close(unit_settings).ok() && ok;
  return ok;
}

}  // namespace dikhot

namespace windows_module {

namespace {
constexpr int bye_code = 100;
}

// The code is returned even when saving failed, so the message does not keep the program open and
// stop_box does not save a second time.
int click_on_bye() {
  if (!dikhot::write_settings_file())
    realwin::message_box(" ! The settings file " + dikhot::indexing_settings.settings_path +
                         " could not be written !");
  return bye_code;
}

void stop_box(int status) {
  const int w = realwin::create_window("DIKHOT program", 0.40, 0.40, 0.20, 0.12);
  std::vector<realwin::dialog_item> items(3);
  realwin::set_dialog_item(items[0], realwin::item_text, "Normal end of DIKHOT");
  realwin::set_dialog_item(items[1], realwin::item_text, "");
  realwin::set_dialog_item(items[2], realwin::item_button_3, "Kenavo !", {}, 0, -1, -1, 0,
                           [](std::span<realwin::dialog_item>, int) { return click_on_bye(); });
  const int result = realwin::dialog_box(items, "DIKHOT program", 0, 0, 0, 0, w);
  realwin::destroy_window(w);
  // Closed by its frame: the program ends as with the button.
  if (result != bye_code) click_on_bye();
  // Comes last because the settings must be saved, by the button or by the check above, before the
  // program stops.
  fortio::stop_program(status);
}

void reading_error(std::string_view path, int line) {
  const std::string p = fortio::trim(path);
  if (line != 0)
    realwin::message_box(" ! ERROR READING THE " + p + " FILE AT LINE " + fortio::edit("I2", line) + "!");
  else
    realwin::message_box(" ! ERROR OPENING THE " + p + " FILE !");
  stop_box(1);
}

void close_written(int unit, std::string_view path) {
  // A successful close returns silently; otherwise the user is told and the program stops with
  // status 1.
  if (fortio::close(unit)) return;
  realwin::message_box(" ! ERROR WRITING THE " + fortio::trim(path) + " FILE !");
  stop_box(1);
}

}  // namespace windows_module
