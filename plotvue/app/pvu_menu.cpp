// The toolbars of the plotting program's main window and the window itself (rw_main).
#include <chrono>
#include <ctime>

#include "menu_module.h"
#include "plotvue_params.h"
#include "pvu_cont.h"
#include "pvu_log.h"
#include "fortio.h"

using plotvue_params::pv;

namespace {

// A slot's picture: an image of the standard strip (1-based) or a bitmap resource.
struct slot_row {
  int strip_image = 0;            // > 0: image of the standard strip
  const char* resource = nullptr;  // else a bitmap resource; neither: a separator
  int id = 0;
  bool hidden = false;
  const char* tooltip = "";
};

// With no strip image and no resource it falls through to the last branch of fill_toolbar, which
// is what makes a row a separator.
const slot_row separator_row{};

std::string run_pravon_text() { return "Run " + fortio::trim(pv.Pravon.path) + " Rietveld program"; }

// Row k describes slot k, so a row inserted in a table shifts the slots after it. Sharing N
// between both arrays makes the compiler refuse a table whose size differs from its toolbar.
template <std::size_t N>
void fill_toolbar(std::array<realwin::toolbar_item, N>& slots, const std::array<slot_row, N>& rows) {
  using namespace menu_module;
  // The strip is prepared once, before the loop, because the slots that show a standard image
  // refer to it by address.
  realwin::set_tool_bitmap_item(std_tool_bitmap, 0);
  for (std::size_t k = 0; k < N; ++k) {
    const slot_row& r = rows[k];
    const int state = r.hidden ? realwin::toolbar_hidden : realwin::toolbar_shown;
    // A strip image takes precedence over a resource name; the resource is looked at only when
    // strip_image is 0.
    if (r.strip_image > 0) {
      realwin::set_toolbar_item(slots[k], &std_tool_bitmap, r.strip_image, r.id, realwin::toolbar_button,
                                state, r.tooltip);
    } else if (r.resource) {
      // The picture lives in resource_bitmap and not in a local variable, since the slot receives
      // its address. Names used by both toolbars, such as FRAME_INCREASE, lead to the same entry,
      // which is loaded again when the second toolbar is filled.
      realwin::tool_bitmap& picture = resource_bitmap[r.resource];
      realwin::set_tool_bitmap_item(picture, std::nullopt, realwin::load_bitmap(r.resource));
      // The row for command 94 has an empty tooltip in the table. Its text depends on
      // pv.Pravon.path, so it is built when the toolbar is filled and not when the static table
      // is.
      const std::string tooltip = r.id == 94 ? run_pravon_text() : std::string(r.tooltip);
      realwin::set_toolbar_item(slots[k], &picture, 0, r.id, realwin::toolbar_button, state, tooltip);
    } else {
      realwin::set_toolbar_item(slots[k], nullptr, 0, 0, realwin::toolbar_separator);
    }
  }
}

constexpr bool H = true;  // hidden at creation

}  // namespace

int powder_toolbar_definition() {
  // The array length is fixed by nb_powder_slots. A row too many does not compile, but a row too
  // few does: the slots left over get default rows, which become separators at the end of the bar.
  static const std::array<slot_row, menu_module::nb_powder_slots> rows = {{
      {8, nullptr, 101, false, "This button will open a file in a scrolling window"},
      {9, nullptr, 117, false, "This button will save the Plotvue setings"},
      separator_row,
      {15, nullptr, 118, false, "This button will print a plot"},
      separator_row,
      {10, nullptr, 201, false, "Access to the focus option"},
      {13, nullptr, 202, false, "Access to the zoom option"},
      {0, "FRAME_INCREASE", 208, false, "Increase the frame width"},
      {0, "FRAME_DECREASE", 209, false, "Decrease the frame width"},
      {0, "LEFT_STOP", 2001, H, "Move the patterns to the left stop"},
      {0, "LEFT_ARROW", 2002, H, "Move the patterns to the left"},
      {0, "RIGHT_ARROW", 2003, H, "Move the patterns to the right"},
      {0, "RIGHT_STOP", 2004, H, "Move the patterns to the right stop"},
      {0, "RIGHT_LEFT", 2005, H, "Shrink X range"},
      {0, "LEFT_RIGHT", 2006, H, "Expand X range"},
      {0, "XMIN_XMAX", 2007, H, "Display all the X data"},
      {0, "BAS_HAUT", 2008, H, "Shrink Y range"},
      {0, "HAUT_BAS", 2009, H, "Expand Y range"},
      {0, "YMIN_YMAX", 2010, H, "Display all the Y data"},
      {0, "UP_ARROW", 2011, H, "Move the pattern to the top"},
      {0, "DOWN_ARROW", 2012, H, "Move the patterns to the low "},
      separator_row,
      {0, "PROFILE_FIT", 611, H, "Profile peaks fitting"},
      separator_row,
      {0, "EDIT_PCR", 931, false, "Edit .PCR file"},
      {0, "TABEDIT", 912, false, "Run Tabedit"},
      {0, "GVALENZO", 913, false, "Run GValenzo"},
      {0, "GMAPSYN", 914, false, "Run GMapsyn"},
      {0, "PRAVON", 94, false, ""},
      {0, "OPEN_PRF", 2017, false, "Open a .PRF Pravon file"},
      {0, "PN_STUDIO", 2020, false, "Launch PN_Studio for structure visualisation"},
      {0, "VIEW_CIF", 921, false, "Display crystal structure from a CIF file"},
      {0, "PN_CYC", 95, false, "Run PN_console in cyclic mode"},
      {0, "PN_SEQ", 96, false, "Plot .SEQ file (Cyclic Pravon results)"},
      {0, "PN_CYC_HKL", 97, false, "Plot HKL features from cyclic refinement (Pravon results)"},
      separator_row,
      {0, "DIKHOT", 98, false, "Run Dikhot program"},
      separator_row,
      {0, "HKL_MOINS", 2013, H, "Display previous (hkl) reflexion"},
      {0, "HKL_PLUS", 2014, H, "Display next (hkl) reflexion"},
      separator_row,
      {0, "PRF_MOINS", 2015, H, "Display previous PRF file"},
      {0, "PRF_PLUS", 2016, H, "Display next PRF file"},
      separator_row,
      {0, "DOS", 91, false, "Access to the DOS shell"},
      {0, "RUN_EXPLORER", 92, false, "Run the Windows explorer"},
      {0, "RESET", 115, false, "Reset all the arrays"},
      {6, nullptr, 16385, false, "Exit the Plotvue program"},
  }};
  fill_toolbar(menu_module::powder_toolbar, rows);
  return 0;
}

int single_crystal_toolbar_definition() {
  // Commands shared with the powder toolbar keep their numbers here. The reflection buttons and
  // the profile fit, hidden at creation in the powder toolbar, are shown from the start in this
  // one.
  static const std::array<slot_row, menu_module::nb_single_crystal_slots> rows = {{
      {8, nullptr, 101, false, "This button will open a file in a scrolling window"},
      {9, nullptr, 117, false, "This button will save the Plotvue setings"},
      separator_row,
      {15, nullptr, 118, false, "This button will print a plot"},
      separator_row,
      {10, nullptr, 201, false, "Access to the focus option"},
      {13, nullptr, 202, false, "Access to the zoom option"},
      {0, "FRAME_INCREASE", 208, false, "Increase the frame width"},
      {0, "FRAME_DECREASE", 209, false, "Decrease the frame width"},
      separator_row,
      {0, "PROFILE_FIT", 611, false, "Profile peaks fitting"},
      separator_row,
      {0, "HKL_MOINS", 2013, false, "Display previous (hkl) reflexion"},
      {0, "HKL_PLUS", 2014, false, "Display next (hkl) reflexion"},
      separator_row,
      {0, "DOS", 91, false, "Access to the DOS shell"},
      {0, "RUN_EXPLORER", 92, false, "Run the Windows explorer"},
      {0, "RESET", 115, false, "Reset all the arrays"},
      {6, nullptr, 16385, false, "Exit the Plotvue program"},
  }};
  fill_toolbar(menu_module::single_crystal_toolbar, rows);
  return 0;
}

int set_powder_toolbar() {
  realwin::set_toolbar(menu_module::powder_toolbar);
  return 0;
}

// Exchanges the toolbar for the one filled in rw_main, so single_crystal_toolbar_definition must
// have run before this call.
int set_single_crystal_toolbar() {
  realwin::set_toolbar(menu_module::single_crystal_toolbar);
  return 0;
}

namespace {

// " *  <credit>   ...   *", as wide as the frame.
std::string credit_line() {
  std::string line = std::string(" *  ") + plotvue_credit;
  // Pads or cuts the text to 42 characters, so that the closing star comes 43rd, as in the frame.
  // Four characters are taken by the left border, which leaves 38 for the credit; a longer one
  // loses its end.
  line.resize(42, ' ');
  return line + "*";
}

// The ten lines of the log header; the date and time from the clock given.
std::vector<std::string> log_header(const std::tm& t) {
  const std::string frame = " ******************************************";
  const std::string date = dated(t);
  return {" ", " ", frame, " *                Plotvue                 *",
          " *  a graphic tool for powder diffraction *", credit_line(), frame,
          " ", date, " "};
}

}  // namespace

// Builds the menu, status bar, toolbars, brush and cursor first, because create_main_window takes
// them as arguments. Both toolbars are filled here, but the window starts with the powder one;
// set_single_crystal_toolbar puts in the other.
int rw_main() {
  using namespace menu_module;
  menu_definition();
  general_status_bar();
  powder_toolbar_definition();
  single_crystal_toolbar_definition();
  introduction_brush = realwin::create_brush(pv.back_screen_color);
  pv.curseur = realwin::load_cursor(realwin::cursor_arrow);
  const int icon = realwin::load_icon("PLOTVUE_ICON");
  fenetre_principale = realwin::create_main_window(
      std::string("Plotvue [") + plotvue_credit + "]", menu_bar(),
      std::span(status_bar.data(), static_cast<std::size_t>(nb_status_in_status_bar)), powder_toolbar,
      pv.pvu_window.x, pv.pvu_window.y, pv.pvu_window.width, pv.pvu_window.height, icon, pv.curseur,
      introduction_brush, introduction_proc, shutdown_check);
  // The header is written once the window exists, and only if a log file is in use; log_header
  // fixes the clock reading for the whole header.
  if (pv.log_file)
    for (const auto& line : log_header(plotvue_clock())) write_log_file(line);
  // A run driven from the command line does not enter the event loop: the function returns 0 at
  // once with the window created, and control goes back to the caller.
  if (!pv.run_Plotvue_by_command_line) realwin::realwin_loop();
  return 0;
}
