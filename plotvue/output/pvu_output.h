// pvu_output - the plot written to files: PostScript (create_postscript_file), HPGL
// (create_hpgl_file) and a Windows bitmap (create_bmp_file), declared in
// plotvue_services.h.  This header holds what the three share and what the tests look at:
// the choice of the file, the whole-file write, and the PostScript and HPGL geometry and
// text forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pvu_output {

// The file a save dialog gave: the path written (with the writer's extension when the
// chosen name holds no "."), and its bare name for the messages.
struct chosen_file {
  std::string path, name;
};
// Asks for the file with the kit's save dialog in the working folder; name_field keeps
// the name as the dialog returned it.  The path also goes to pv.file_name and its folder
// to pv.data_directory.  False when the user cancels or the name is blank.
bool choose_plot_file(std::string_view title, std::string_view description,
                      std::string_view pattern, std::string_view extension,
                      std::string& name_field, chosen_file& out);

// The text of a file, built line by line in memory (each line ended by "\n").
class text_file {
 public:
  void line(std::string_view text) {
    text_ += text;
    text_ += '\n';
  }
  const std::string& text() const { return text_; }
  void reserve(std::size_t n) { text_.reserve(n); }

 private:
  std::string text_;
};

// The message of a write that went wrong, "" when the file is in place.  The text goes
// through a safe file (pvu_safe_write: temporary file beside the target, every write
// checked, renamed when complete), so that a failed write leaves no half file under the
// user's name.  When the file cannot be made (no such folder, a name that is a folder or
// a read-only file): "! Error opening the <name> file !"; a failed write: the safe file's
// failure text.
std::string write_file_whole(const std::string& path, const std::string& name,
                             std::string_view contents);

// ---- PostScript
// The page and frame of one PostScript file, in points (origin at the bottom left).
struct ps_page {
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // page area
  float left = 0, right = 0, bottom = 0, top = 0, width = 0, height = 0;
};
ps_page ps_geometry(bool landscape, float frame_width, bool y_labels);
// The PostScript text of the plot as the last redraw left it (frame, scales and
// graduations of dessin); sets the PostScript frame and scales of the state.
std::string postscript_page();
// A text as the shown string of a "( ... )  show" line: Å é è à ° as the codes of the
// re-encoded fonts, blanks, parentheses and backslashes escaped, trailing blanks dropped.
std::string ps_escape(std::string_view text);
// The 16-character colour field of a packed colour (r + 256 g + 65536 b).
std::string ps_colour_field(int colour);

// ---- HPGL
struct hp_frame {
  float left = 0, right = 0, bottom = 0, top = 0, width = 0, height = 0;
};
hp_frame hp_geometry(float frame_width);
// The HPGL text of the plot as the last redraw left it; sets the HPGL frame and scales.
std::string hpgl_text();

// ---- bitmap
struct bitmap_size {
  int width = 0, height = 0;
};
// The bitmap of the plot: 768 pixels high, as wide as the frame's shape asks.
bitmap_size bitmap_size_of_frame();
// The sizes the bitmap-size dialog asks for and keeps.
extern float bitmap_width, bitmap_height;

}  // namespace pvu_output

// Balances the parentheses of a text for a PostScript string: the last n of the surplus
// kind become "{" (a surplus of "(") or "}" (of ")").  The writers escape parentheses
// instead; nothing calls it.
void verif_texte_ps(std::string& text);

// The bitmap width and height asked in a dialog (no command opens it; the bitmap export
// keeps its own size).
void bitmap_sizes_dialog_box();
