// The viewer's output commands: the view drawn again between the kit's hard-copy start and
// end (printer, metafile, PostScript), and the current lattice section as an ASCII file.
#include "gmapsyn_output.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "TSLB_io_mess.h"
#include "gmapsyn_iso.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace menu_plot {

namespace wi = winteracter;
using gmapsyn_parametros::gmapsyn_state;
using gmapsyn_parametros::view_settings;

namespace {

constexpr std::size_t name_length = 150;
// The packed colour RGB(61, 61, 61): backgrounds below it are dark.
constexpr int dark_background_limit = 4013373;

void draw_view() {
  if (plot_settings.plot_mode == 4) draw_isosurface();
  else draw_plot_pg();
}

// The view on a hard-copy device, into file (the printer's: blank); a failure of the
// kit is shown and leaves no file.
void hard_copy(int device, const std::string& file) {
  wi::select_window(0);
  int W = 1, H = 1;
  wi::target_size(W, H);
  const bool printer = device == wi::hardcopy_printer;
  const int dw = wi::hardcopy_info(printer ? wi::info_printer_width : wi::info_hardcopy_width);
  const int dh = wi::hardcopy_info(printer ? wi::info_printer_height : wi::info_hardcopy_height);
  const auto [w, h] = picture_size(W, H, dw, dh, printer);
  wi::hardcopy_select(device);
  wi::hardcopy_option(wi::hardcopy_width, w);
  wi::hardcopy_option(wi::hardcopy_height, h);
  const int bg = view_settings.background_rgb;
  if (bg >= 0 && bg < dark_background_limit) wi::hardcopy_option(wi::hardcopy_background, 2);
  wi::hardcopy_start(file);
  draw_view();
  if (!wi::hardcopy_end()) io_messages::error_message(wi::hardcopy_error());
}

// The output name chosen for ext, or nothing when the selector was cancelled.
bool choose_name(const std::string& ext, std::string& name) {
  name = proposed_output_name(gmapsyn_state.codefile, ext);
  if (!wi::select_save_file("Fourier Graphic File|*." + ext + "|", "Graphics File", name)) return false;
  name = chosen_output_name(name, ext);
  return true;
}

// The same file, however it is named (a file not there yet by its absolute name).
std::filesystem::path identity(const std::string& name) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
  return ec ? std::filesystem::path(name).lexically_normal() : p;
}

}  // namespace

std::string proposed_output_name(const std::string& root, const std::string& ext) {
  const std::string r = gmapsyn_text::trim(root);
  std::string name = r.empty() ? "gmapsyn." + ext : r + "." + ext;
  if (name.size() > name_length) name.resize(name_length);
  return name;
}

std::string chosen_output_name(const std::string& chosen, const std::string& ext) {
  std::string name = gmapsyn_text::trim(chosen);
  const auto slash = name.find_last_of(std::string("/") + gmapsyn_state.dir_separator);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = name.find('.', start);
  return dot == std::string::npos ? name + "." + ext : name.substr(0, dot + 1) + ext;
}

std::pair<int, int> picture_size(int window_width, int window_height, int device_width, int device_height,
                                 bool printer) {
  const double W = std::max(1, window_width), H = std::max(1, window_height);
  double f = 0;
  if (printer) {
    const double m = std::min(device_width, device_height);
    f = std::min(m / W, m / H);
  } else {
    f = std::min(device_width / W, device_height / H);
  }
  return {static_cast<int>(std::lround(f * W)), static_cast<int>(std::lround(f * H))};
}

void proc_print() { hard_copy(wi::hardcopy_printer, ""); }

void proc_wmf() {
  std::string name;
  if (!choose_name("wmf", name)) return;
  gmapsyn_state.wmf_file = name;
  hard_copy(wi::hardcopy_metafile, name);
}

void proc_ps() {
  std::string name;
  if (!choose_name("ps", name)) return;
  gmapsyn_state.ps_file = name;
  hard_copy(wi::hardcopy_postscript, name);
}

void proc_ascii() {
  auto& s = gmapsyn_state;
  // the files of the map shown, by their place before the selector changes the folder
  std::vector<std::filesystem::path> kept;
  for (const std::string* f : {&s.binary_file, &s.input_file, &s.map_file})
    if (!gmapsyn_text::trim(*f).empty()) kept.push_back(identity(gmapsyn_text::trim(*f)));
  auto is_kept = [&](const std::string& name) {
    return std::find(kept.begin(), kept.end(), identity(name)) != kept.end();
  };
  std::string name = proposed_output_name(s.codefile, "asc");
  if (is_kept(name)) name = proposed_output_name(gmapsyn_text::trim(s.codefile) + "_section", "asc");
  if (!wi::select_save_file("Fourier Graphic File|*.asc|", "Graphics File", name)) return;
  name = chosen_output_name(name, "asc");
  if (is_kept(name)) {
    io_messages::error_message("The file " + name + " holds the map shown: the section is written only to another file");
    return;
  }
  // ascii_file names the ASCII map the map may have come from: it names the section file
  // only while it is written
  const std::string map_name = s.ascii_file;
  s.ascii_file = name;
  gmapsyn_operations::fourier_masciisave();
  s.ascii_file = map_name;
}

}  // namespace menu_plot
