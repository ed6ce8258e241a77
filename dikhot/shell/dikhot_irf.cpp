/*
 * Lets the user pick an instrument and turns the pick into a radiation and choice pair, asking for
 * U, V, W when it is the user's own diffractometer and for a resolution file when that is chosen.
 * Results travel through globals: the file's values go to irf_values, the typed ones to
 * pcr_parameters, the file name to indexing_settings. dialog_ok reports on the U, V, W dialog,
 * irf_read_ok on the last resolution file read.
 */
#include <cstdlib>
#include <filesystem>

#include "dikhot_files.h"
#include "dikhot_macros.h"
#include "dikhot_settings.h"
#include "fortio.h"
#include "realwin.h"

namespace dikhot {

irf_values_type irf_values;
int dialog_ok = 0;

namespace {

constexpr int unit_irf = 1, unit_plotvue = 33;

// The plotting program's settings file, when PLOTVUE names a folder.
std::string plotvue_settings() {
  const char* env = std::getenv("PLOTVUE");
  const std::string folder = env ? fortio::trim(env) : std::string();
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / "plotvue.set").lexically_normal().string();
}

// U, V, W of the plotting program's settings ("MY RESOLUTION PARAMETERS").
void default_uvw(float& u, float& v, float& w) {
  // These values stand whenever the file, the heading or three readable numbers are absent.
  u = 0, v = 0, w = 0.02f;
  const std::string file = plotvue_settings();
  if (file.empty() || !fortio::file_exists(file)) return;
  if (!fortio::open(unit_plotvue, file, fortio::file_status::old, fortio::file_position::asis,
                    fortio::file_action::read))
    return;
  int found = 0;
  std::string line;
  // recherche leaves the unit just behind the heading, so the next reads get the records below it;
  // the loop passes over "!" lines there.
  macros::recherche(unit_plotvue, "MY RESOLUTION PARAMETERS (U,V,W", found, line);
  if (found) {
    std::string rec;
    while (fortio::read_record(unit_plotvue, rec) && !rec.empty() && rec[0] == '!') {
    }
    // Read into temporaries so that a half-read record cannot change the defaults.
    float a = 0, b = 0, c = 0;
    if (!rec.empty() && fortio::read_list_str(rec, a, b, c)) u = a, v = b, w = c;
  }
  fortio::close(unit_plotvue);
}

// The number that follows the word in the line (upper or lower case).
bool number_after(const std::string& line, std::string_view word, float& x) {
  std::string low = line, key(word);
  macros::lower_case(low);
  macros::lower_case(key);
  // Only the first occurrence counts, and x keeps its value when the word or the number is
  // missing. For "PSD 250.0" and the word "psd", x becomes 250.
  const std::size_t p = low.find(key);
  if (p == std::string::npos) return false;
  float v = 0;
  if (!fortio::read_list_str(line.substr(p + key.size()), v)) return false;
  x = v;
  return true;
}

// The second argument must already be in lower case, since only the head of s is converted.
bool starts_with_any_case(std::string_view s, std::string_view lower) {
  if (s.size() < lower.size()) return false;
  std::string head(s.substr(0, lower.size()));
  macros::lower_case(head);
  return head == lower;
}

}  // namespace

void read_irf_lines(const std::vector<std::string>& lines) {
  auto& r = irf_values;
  // Only the flags are cleared: the values keep what an earlier file stored, so the flags tell
  // which keyword lines this file had.
  r.given_jobt = r.given_thrg = r.given_cthm = r.given_rkk = r.given_geom = r.given_prof = r.given_asym =
      r.given_wave = 0;
  r.irf_read_ok = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string t = fortio::trim(fortio::adjustl(lines[i]));
    if (!t.empty() && (t[0] == '!' || t[0] == '#')) continue;
    // Keywords are matched in upper case only, over four characters; RKK has three and is
    // therefore cut separately below.
    const std::string key = t.substr(0, 4), rest = t.size() > 4 ? t.substr(4) : std::string();
    float v[3] = {};
    if (key == "JOBT") {
      const std::string word = fortio::trim(fortio::adjustl(rest));
      if (word.empty()) {
        realwin::message_box(" !! JOBT item not defined !!", "WDIKHOT04");
        continue;
      }
      if (word.rfind("neu", 0) == 0 || word.rfind("NEU", 0) == 0) r.irf_job = 1;
      if (word.rfind("xr", 0) == 0 || word.rfind("XR", 0) == 0) r.irf_job = 0;
      r.given_jobt = 1;
    } else if (key == "THRG") {
      if (fortio::read_list_str(rest, v[0], v[1], v[2]))
        r.irf_thmin = v[0], r.irf_step = v[1], r.irf_thmax = v[2], r.given_thrg = 1;
    } else if (key == "CTHM") {
      if (fortio::read_list_str(rest, v[0])) r.irf_cthm = v[0], r.given_cthm = 1;
    } else if (key.compare(0, 3, "RKK") == 0) {
      if (fortio::read_list_str(t.substr(3), v[0])) r.irf_rkk = v[0], r.given_rkk = 1;
    } else if (key == "GEOM") {
      r.irf_geometry = fortio::trim(fortio::adjustl(rest));
      r.given_geom = 1;
      const std::string& g = r.irf_geometry;
      // The word sets irf_ilo: brag or deby 0, psd 1, trmb 2, sync 3, trmf 4; another word leaves
      // it unchanged. A number after the word goes to irf_rkk for sync and to irf_psd for psd and
      // trmf, so "GEOM PSD 250" gives irf_ilo = 1 and irf_psd = 250.
      if (starts_with_any_case(g, "brag") || starts_with_any_case(g, "deby")) {
        r.irf_ilo = 0;
      } else if (starts_with_any_case(g, "sync")) {
        r.irf_ilo = 3;
        number_after(rest, "sync", r.irf_rkk);
      } else if (starts_with_any_case(g, "psd")) {
        r.irf_ilo = 1;
        number_after(rest, "psd", r.irf_psd);
      } else if (starts_with_any_case(g, "trmb")) {
        r.irf_ilo = 2;
      } else if (starts_with_any_case(g, "trmf")) {
        r.irf_ilo = 4;
        number_after(rest, "trmf", r.irf_psd);
      }
    } else if (key == "PROF") {
      int npr = 0;
      if (fortio::read_list_str(rest, npr, v[0], v[1], v[2])) {
        r.irf_npr = npr;
        if (npr != 7) r.irf_shape = {v[0], v[1], v[2]};
        r.given_prof = 1;
      }
    } else if (key == "ASYM") {
      if (fortio::read_list_str(rest, v[0], v[1], v[2])) r.irf_asym = {v[0], v[1], v[2]}, r.given_asym = 1;
    } else if (key == "WAVE") {
      if (fortio::read_list_str(rest, v[0], v[1], v[2])) r.irf_wave = {v[0], v[1], v[2]}, r.given_wave = 1;
    } else {
      // The resolution line ends the part this program reads.
      std::array<float, 6> u{};
      if (fortio::read_list_str(t, u[0], u[1], u[2], u[3], u[4], u[5])) r.irf_uvwxy = u;
      // Profiles 5, 12 and 6 take shape terms from the PROF line, so that line must stand above
      // this one. "PROF 6 0.0 0.02 0.3" puts 0.02 in the fourth place and 0.3 in the fifth, over
      // what the resolution line held.
      if (r.irf_npr == 5 || r.irf_npr == 12) r.irf_uvwxy[3] = r.irf_shape[1];
      if (r.irf_npr == 6) r.irf_uvwxy[3] = r.irf_shape[1], r.irf_uvwxy[4] = r.irf_shape[2];
      r.irf_read_ok = 1;
      return;
    }
  }
}

void read_irf_file() {
  // Cleared before opening, so a file that cannot be opened counts as not read.
  irf_values.irf_read_ok = 0;
  std::vector<std::string> lines;
  const std::string file = fortio::trim(indexing_settings.irf_file_name);
  if (!fortio::open(unit_irf, file, fortio::file_status::old, fortio::file_position::asis, fortio::file_action::read))
    return;
  std::string rec;
  while (fortio::read_record(unit_irf, rec)) lines.push_back(rec);
  fortio::close(unit_irf);
  read_irf_lines(lines);
}

void select_irf_file() {
  dialog_ok = 0;
  std::string file;
  const realwin::file_filter filters[] = {{"IRF files (IRESO=1)", "*.IRF"}};
  if (!realwin::get_open_file_name(file, "Select an IRF file (IRESO=1):", realwin::get_current_directory(), filters))
    return;
  indexing_settings.irf_file_name = file;
  read_irf_file();
}

void dialog_box_u_v_w() {
  float u = 0, v = 0, w = 0;
  default_uvw(u, v, w);
  std::vector<realwin::dialog_item> items(8);
  std::string t;
  macros::transf_variable_text_formate(u, t);
  realwin::set_dialog_item(items[0], realwin::item_text, "U:");
  realwin::set_dialog_item(items[1], realwin::item_edit, "", t);
  macros::transf_variable_text_formate(v, t);
  realwin::set_dialog_item(items[2], realwin::item_text, "V:");
  realwin::set_dialog_item(items[3], realwin::item_edit, "", t);
  macros::transf_variable_text_formate(w, t);
  realwin::set_dialog_item(items[4], realwin::item_text, "W:");
  realwin::set_dialog_item(items[5], realwin::item_edit, "", t);
  realwin::set_dialog_item(items[6], realwin::item_ok, "OK");
  realwin::set_dialog_item(items[7], realwin::item_cancel, "Cancel");
  const int r = realwin::dialog_box(items, "Enter U,V,W instrumental resolution parameters:");
  // Places 1, 3 and 5 are the edit fields, so this line depends on the item order above; a blank
  // field counts as 0.0.
  std::string f[3] = {fortio::trim(items[1].text), fortio::trim(items[3].text), fortio::trim(items[5].text)};
  for (auto& s : f)
    if (s.empty()) s = "0.0";
  // Three blank fields would leave all terms at zero, so W becomes 0.05. The test compares text,
  // not numbers.
  if (f[0] == "0.0" && f[1] == "0.0" && f[2] == "0.0") f[2] = "0.05";
  dialog_ok = 0;
  if (r != realwin::id_ok) return;
  float x[3] = {};
  // All three must be readable before they are stored, so a bad entry leaves the earlier terms in
  // pcr_parameters whole.
  for (int i = 0; i < 3; ++i)
    if (!fortio::read_list_str(f[i], x[i])) return;
  pcr_parameters.user_u = x[0], pcr_parameters.user_v = x[1], pcr_parameters.user_w = x[2];
  dialog_ok = 1;
}

void dialog_box_diffractometer(int& radiation, int& choice) {
  static const char* const xray[] = {"conventionnal powder diffractometer", "synchrotron radiation",
                                     "my X-Ray diffractometer"};
  static const char* const neutron[] = {"neutron instrument 1 (high resolution), l=2.343A",
                                        "neutron instrument 2 (high flux), l=2.42A",
                                        "neutron instrument 3 (high resolution), l=1.225A",
                                        "neutron instrument 4 (high resolution), l=1.59A",
                                        "my neutron diffractometer"};
  std::vector<realwin::dialog_item> items;
  auto add = [&](int kind, std::string_view label, int value = 0, int options = 0) {
    realwin::dialog_item it;
    realwin::dialog_item_values v;
    v.kind = kind;
    v.label = std::string(label);
    v.value = value;
    v.options = options;
    realwin::set_dialog_item(it, v);
    items.push_back(it);
  };
  const bool irf = !fortio::trim(indexing_settings.irf_file_name).empty();
  add(realwin::item_text, "X-Rays diffractometer:");
  // The first X-ray row is preselected unless a resolution file name is already set; then the last
  // button is.
  for (int i = 0; i < 3; ++i) add(realwin::item_radio, xray[i], i == 0 && !irf);
  // The neutron heading stays inside the one group of radio buttons.
  add(realwin::item_text, "Neutron diffractometer:", 0, realwin::text_joins_radio_group);
  for (const char* n : neutron) add(realwin::item_radio, n);
  add(realwin::item_radio, "Read IRF file", irf);
  add(realwin::item_ok, "OK");
  add(realwin::item_cancel, "Cancel");
  radiation = 0;
  choice = 0;
  if (realwin::dialog_box(items, "Select your diffractometer:") != realwin::id_ok) return;
  int selected = 0;  // 1..3 X-rays, 4..8 neutrons, 9 resolution file
  // Counts radio buttons only, skipping the headings, so the numbers depend on the order in which
  // the items were added; a new button shifts the ones after it.
  for (int i = 1, k = 0; i <= static_cast<int>(items.size()); ++i)
    if (items[static_cast<std::size_t>(i - 1)].kind == realwin::item_radio) {
      ++k;
      if (items[static_cast<std::size_t>(i - 1)].value) selected = k;
    }
  if (selected >= 1 && selected <= 3) {
    radiation = 0;
    if (selected < 3) {
      choice = selected;
    } else {
      dialog_box_u_v_w();
      choice = dialog_ok ? 3 : 0;
    }
  } else if (selected >= 4 && selected <= 8) {
    radiation = 1;
    if (selected < 8) {
      // Neutron rows start again at 1: button 6 is neutron instrument 3.
      choice = selected - 3;
    } else {
      dialog_box_u_v_w();
      choice = dialog_ok ? 5 : 0;
    }
  } else if (selected == 9) {
    // radiation stays 0 here whatever the file says; the file's own JOBT item is kept in irf_job.
    select_irf_file();
    choice = irf_values.irf_read_ok ? -1 : 0;
    // Without the name, the next dialog does not preselect the resolution file again.
    if (choice == 0) indexing_settings.irf_file_name.clear();
  }
}

}  // namespace dikhot
