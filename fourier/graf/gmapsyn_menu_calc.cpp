// The Calculations and Help menus of gmapsyn: running fourier, its listing,
// the help page and the About box.
#include <filesystem>
#include <fstream>
#include <string>

#include "TSLB_io_mess.h"
#include "gmapsyn_fourier.h"
#include "gmapsyn_menus.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "winteracter.h"
#include "winteracter_frame.h"

namespace menu_calc {

namespace wi = winteracter;
namespace res = gmapsyn_resources;
using namespace gmapsyn_parametros;
using gmapsyn_text::is_file;
using gmapsyn_text::trim;

namespace {

// The listing of the last run of fourier that ended: set when that run wrote it.
bool run_ended = false;
std::string run_listing;

// Shows a file in the listing window, opening the window when none is open.
void show_listing(const std::string& file, int options) {
  auto& s = gmapsyn_state;
  if (s.listing_window < 0 || !wi::child_open(s.listing_window))
    s.listing_window = wi::open_child("View of calculations", 0, 0, 720, 540);
  wi::editor_show_file(s.listing_window, file, options);
}

// The first error fourier wrote into its listing (blank when none).
std::string listed_error(const std::string& listing) {
  std::ifstream in(listing);
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find("ERROR:"); at != std::string::npos) return trim(line.substr(at + 6));
  return {};
}

}  // namespace

std::string listing_name(const std::string& input_file, const char* extension) {
  const std::string name = trim(input_file);
  const auto dot = name.find('.');
  return (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + extension;
}

void menu_c_fourier() {
  auto& s = gmapsyn_state;
  s.fourier_done = false;
  s.map_written = false;
  if (s.cancelled || s.error_flag) return;
  const std::string input = trim(s.input_file);
  const std::string map = gmapsyn_fourier::planned_map_name(input);
  const std::string listing = listing_name(input);
  const winteracter_frame::run_files before({map, listing});

  wi::set_status_text(1, "Fourier Program is running...");
  wi::load_dialog(res::running_dialog());
  wi::show_dialog(wi::show_mode::modeless);
  const wi::start_result r = winteracter_frame::run_waiting("fourier", {input});
  wi::unload_dialog(res::dlg_running);
  wi::set_status_text(1, "");

  if (!r.started) {
    wi::clear_error();
    io_messages::error_message("Error executing Fourier Calculations");
    s.error_flag = true;
  } else {
    wi::clear_error();
    // the listing of every run that ended can be looked at
    wi::set_menu_enabled(res::cmd_output, true);
    const bool listing_new = before.written(listing);
    run_ended = true;
    run_listing = listing_new ? listing : std::string();
    if (r.exit_status != 0) {
      std::string failure = winteracter_frame::run_failure("Fourier Program", r);
      if (listing_new) {
        if (const std::string e = listed_error(listing); !e.empty()) failure += " (" + e + ")";
        io_messages::question_message(failure + ". Do you want to see its listing?");
        if (wi::exit_button() == 1) show_listing(listing, wi::editor_view_found);
      } else {
        io_messages::error_message(failure + "; it wrote no listing");
      }
      s.error_flag = true;
    } else {
      s.fourier_done = true;
      s.cancelled = false;
      // the run used the file on disk: edits not saved since are still pending
      if (s.input_saved) s.input_changed = false;
      if (!map.empty() && before.written(map)) {
        s.map_written = true;
        s.binary_file = map;
        wi::set_menu_enabled(res::cmd_plot, true);
      } else if (map.empty()) {
        io_messages::error_message("Fourier Program wrote no map: the input file has no \"File bin\" line");
      } else {
        io_messages::error_message("Fourier Program wrote no new map " + map);
      }
    }
  }
  wi::set_status_text(2, "File: " + input);
}

void menu_c_visual() {
  auto& s = gmapsyn_state;
  if (s.listing_window == 0) s.listing_window = -1;
  if (run_ended) {
    // this run's listing, or none when the run wrote none
    s.output_file = run_listing;
  } else {
    s.output_file = listing_name(s.input_file);
    if (!is_file(s.output_file)) s.output_file = listing_name(s.input_file, "out");
  }
  if (!s.output_file.empty() && is_file(s.output_file)) {
    show_listing(s.output_file, wi::editor_view_found);
    return;
  }
  s.output_file.clear();
  std::string file;
  if (!wi::select_open_file("Fourier Output |*.out;*.fout|", "Load Output Fourier File", file)) return;
  show_listing(trim(file), wi::editor_view);
}

}  // namespace menu_calc

namespace menu_help {

namespace wi = winteracter;
namespace res = gmapsyn_resources;
using gmapsyn_parametros::gmapsyn_state;

void menu_h_help() {
  const auto& s = gmapsyn_state;
  const std::string folder = gmapsyn_text::trim(s.program_folder);
  if (folder.empty()) return;
  const std::string page = (std::filesystem::path(folder) / "docs" / "gmapsyn.htm").string();
  if (!wi::show_help(page)) io_messages::error_message("The help page " + page + " cannot be shown");
}

void menu_h_about() {
  wi::load_dialog(res::about_dialog());
  wi::put_string(res::fld_version, res::version_text);
  wi::put_string(res::fld_date, res::date_text);
  wi::show_dialog(wi::show_mode::modal);
  wi::unload_dialog(res::dlg_about);
}

}  // namespace menu_help
