// The plot saved as a Windows bitmap: the whole screen plot drawn again into an
// off-screen bitmap shaped like the frame, written once the picture is complete.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "pvu_output.h"
#include "realwin.h"

namespace pvu_output {

using plotvue_params::pv;

// The sizes the bitmap-size dialog keeps (the export keeps its own).
float bitmap_width = 1024, bitmap_height = 768;

bitmap_size bitmap_size_of_frame() {
  const float h = pv.cadre.hauteur;
  const int width = h > 0 ? static_cast<int>(std::lround(pv.cadre.largeur / h * 1024.0f)) : 1024;
  return {std::max(width, 1), 768};
}

namespace {

// Draws the plot into a bitmap and writes it under path through a temporary file beside
// it; false when the kit cannot write it or the file cannot take its place.
bool save_plot_bitmap(const std::string& path) {
  namespace fs = std::filesystem;
  const bitmap_size size = bitmap_size_of_frame();
  const int bitmap = realwin::create_bitmap(size.width, size.height);
  const int context = realwin::start_bitmap_draw(bitmap);
  // The main window's background first, so that the picture is the screen's.
  realwin::new_pen(context, pv.back_screen_color);
  realwin::new_brush(context, pv.back_screen_color);
  realwin::draw_rectangle(context, 0, 0, 1, 1);
  plot_patterns(context);
  realwin::end_bitmap_draw(context);
  const int dib = realwin::bitmap_to_dib(bitmap);
  const fs::path target(path);
  const fs::path temporary =
      target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  bool ok = dib != 0 && realwin::save_dib(dib, temporary.string());
  std::error_code ec;
  if (ok) {
    fs::rename(temporary, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temporary, ec);
  realwin::release_dib(dib);
  realwin::delete_bitmap(bitmap);
  return ok;
}

}  // namespace

}  // namespace pvu_output

void create_bmp_file() {
  using namespace pvu_output;
  chosen_file f;
  if (!choose_plot_file("Select a file name to save as Bitmap file:", "Bitmap file", "*.BMP", ".BMP",
                        pv.scroll_name.bmp, f))
    return;
  // The folder must be there; the file itself is made only once the picture is drawn.
  const std::filesystem::path folder = std::filesystem::path(f.path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    pv.trash_box = realwin::message_box("! Error opening the " + f.name + " file !");
    return;
  }
  if (!save_plot_bitmap(f.path)) {
    pv.trash_box = realwin::message_box("! Unable to save as Bitmap file !");
    return;
  }
  pv.trash_box = realwin::message_box("Bitmap " + f.name + " file has been created");
  launch_appli("BMP");
}

// The sizes in five columns: up to 1600 pixels do not fit four (F4.0 shows ****).
void bitmap_sizes_dialog_box() {
  using plotvue_params::pv;
  using pvu_output::bitmap_height;
  using pvu_output::bitmap_width;
  static std::array<realwin::dialog_item, 5> items;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Bitmap width [50-1600]:"});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = fortio::edit("F5.0", bitmap_width), .width = 60});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = "Bitmap height [50-1200]:"});
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = fortio::edit("F5.0", bitmap_height), .width = 60});
  set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK"});
  pvu_dialog::show(items, "Bitmap sizes", 200);
  pvu_dialog::field_reader read(items);
  read.real(2, bitmap_width).real(4, bitmap_height);
  if (pv.log_file) {
    write_log_file(std::string(5, ' ') + ". Bitmap width = " + fortio::edit("F5.0", bitmap_width));
    write_log_file(std::string(5, ' ') + ". Bitmap height = " + fortio::edit("F5.0", bitmap_height));
  }
}
