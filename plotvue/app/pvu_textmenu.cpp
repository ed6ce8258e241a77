// The Text menu: reflection texts and lists, file names and legends, graduation texts,
// and the colour and font of each family of plot texts.
#include <optional>
#include <string>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dispatch.h"
#include "pvu_log.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

void log(std::string_view line) {
  if (pv.log_file) write_log_file(fortio::trim(line));
}
// Right-justified in nine columns, so 255 is preceded by six blanks.
std::string number(int value) { return fortio::edit("I9", value); }

void reflection_texts() {
  // The first matching case wins: these three flags lead to the first dialog even when RIETVELD or
  // MIC is set as well. With none of the flags set, nothing opens.
  if (pv.file_.XRF || pv.peak_search || pv.reflexion_file) {
    reflexion_text_dialog_box1();
  } else if (pv.file_.RIETVELD) {
    // Three items per phase and three more: two phases give 9.
    pv.nb_item = 3 * pv.NPHASE + 3;
    reflexion_text_dialog_box3();
  } else if (pv.file_.MIC) {
    // The dialogs run as if there were one phase, and 6 is the same formula, 3 * 1 + 3. NPHASE is
    // set to 0 afterwards, not to the value it had before, while nb_item keeps the 6.
    pv.NPHASE = 1;
    pv.nb_item = 6;
    if (pv.hkl_indices)
      reflexion_text_dialog_box3();
    else
      reflexion_text_dialog_box1();
    pv.NPHASE = 0;
  }
}

void graduation_texts() {
  // Runs before the log lines, so they report the flags as the dialog left them.
  dialog_box_write_grad();
  if (!pv.log_file) return;
  log("> Write or not graduations: ");
  log(std::string(10, ' ') + (pv.grad_X.write ? " . on X axis: Y" : " . on X axis: N"));
  log(std::string(10, ' ') + (pv.grad_Y.write ? " . on Y axis: Y" : " . on Y axis: N"));
}

// 8071-8076: the colour chooser with no preset; a negative answer is a cancel.
void text_colour(int command) {
  pv.selected_color = realwin::choose_color("");
  // Zero is a valid colour. On a cancel pv.selected_color keeps the negative answer, but no text
  // colour is changed.
  const bool chosen = pv.selected_color >= 0;
  switch (command) {
    case 8071:
      if (!chosen) return log("> Select main legend color: ");
      // Stored before dessin is called, so that the redraw can use the new colour; the other cases
      // keep the same order.
      pv.legend_main.color = pv.selected_color;
      dessin();
      return log(" > Select main legend color: " + number(pv.legend_main.color));
    case 8072:
      if (!chosen) return log(" > Select X legend color: " + number(pv.legend_X.color));
      pv.legend_X.color = pv.selected_color;
      log("> Select X legend color: ");
      return dessin();
    case 8073:
      if (!chosen) return log(" > Select Y legend color: " + number(pv.legend_Y.color));
      pv.legend_Y.color = pv.selected_color;
      log("> Select Y legend color: ");
      return dessin();
    case 8074:
      if (!chosen) return log("> Select X graduations color");
      pv.grad_X.color = pv.selected_color;
      log(" > Select X graduations color: " + number(pv.grad_X.color));
      return dessin();
    case 8075:
      if (!chosen) return log("> Select Y graduations color: ");
      pv.grad_Y.color = pv.selected_color;
      log(" > Select Y graduations color: " + number(pv.grad_Y.color));
      return dessin();
    // Stands for 8076. Any other number would land here too, so the caller must check the range
    // first.
    default:
      if (!chosen) return log("> Select (hkl) indices color: ");
      pv.indices_hkl.color = pv.selected_color;
      log(" > Select (hkl) indices color: " + number(pv.indices_hkl.color));
      return dessin();
  }
}

// 8081-8087: the font chooser over the main window; the legends and the reflection
// indices keep their rotation.
void text_font(int command) {
  // One row per command. The pointers lead straight to the fields of pv, so a choice written
  // through font changes the plot settings themselves. A null rotation marks a text for which no
  // angle is passed.
  struct font_command {
    int command;
    const char* title;
    const float* rotation;
    int* font;
    const char* log_text;
  };
  const font_command table[] = {
      {8081, "Select a font for the title: ", &pv.legend_main.rotation, &pv.legend_main.font, " > Select main legend font: "},
      {8082, "Select a font for X legend text: ", &pv.legend_X.rotation, &pv.legend_X.font, " > Select X legend font: "},
      {8083, "Select a font for the Y legende text: ", &pv.legend_Y.rotation, &pv.legend_Y.font,
       " > Select Y legend font: "},
      {8084, "Select a font for X graduations: ", nullptr, &pv.grad_X.font, " > Select X graduations font: "},
      {8085, "Select a font for Y gradutions: ", nullptr, &pv.grad_Y.font, " > Select Y graduations font: "},
      {8086, "Select a font for file names: ", nullptr, &pv.legend_filename.font, " > Select file name font: "},
      {8087, "Select a font for (hkl) indices: ", &pv.indices_hkl.rotation, &pv.indices_hkl.font,
       " > Select (hkl) indices font: "},
  };
  for (const font_command& f : table) {
    if (f.command != command) continue;
    // The angle is read at the time of the call, so the chooser gets the current rotation; an
    // empty optional is not the same as an angle of 0.
    const std::optional<double> angle = f.rotation ? std::optional<double>(*f.rotation) : std::nullopt;
    pv.selected_font = realwin::choose_font(f.title, angle, realwin::main_window());
    // Zero is a cancel: the font stays as it was, with no log line and no redraw.
    if (pv.selected_font == 0) return;
    *f.font = pv.selected_font;
    // Only the X legend raises this flag; the other six commands leave it untouched.
    if (command == 8082) pv.modif_font = true;
    log(f.log_text + number(*f.font));
    dessin();
    return;
  }
}

}  // namespace

// Returns true when the number belongs to this menu, even if the user cancelled the dialog, and
// false when nothing was done. A true result therefore does not mean that the plot changed.
bool text_command(int command) {
  switch (command) {
    case 800: open_reflections_file(); return true;
    case 801: reflection_texts(); return true;
    case 802:
      log("> Display the reflexions list");
      // The handle may belong to a window that is already closed, so its existence is tested
      // before it is destroyed.
      if (realwin::window_exists(pv.reflexions_list_window)) realwin::destroy_window(pv.reflexions_list_window);
      display_liste_reflexions();
      return true;
    case 803:
      // Flipped first: the menu mark, the log line and the PRF file name below all follow the new
      // value, and the redraw comes last.
      pv.legend_filename.write = !pv.legend_filename.write;
      realwin::update_menu_item(menu_module::item(803), pv.legend_filename.write ? realwin::menu_checked : 0);
      log(pv.legend_filename.write ? "> Write files names on screen" : "> Don't write files names on screen");
      pv.legend_PRF_filename.write = pv.legend_filename.write;
      dessin();
      return true;
    case 804:
      log(" Enter X, Y, main legends");
      dialog_box_legende();
      // The plot is redrawn only if this flag is set once the dialog has returned.
      if (pv.change_legende) dessin();
      return true;
    case 805: graduation_texts(); return true;
    case 806:
      pv.write_neg_grad = !pv.write_neg_grad;
      log(pv.write_neg_grad ? "> Write Y negative graduations" : "> Don't write Y negative graduations");
      dessin();
      return true;
    case 809:
      log(" > Change X_axis, Y_axis, main legend positions and rotation values: ");
      select_legends_positions();
      if (pv.click_on_ok) dessin();
      return true;
    default:
      // The range check is what lets text_colour treat its default case as 8076. Numbers between
      // the two ranges, such as 8078, fall through to false.
      if (command >= 8071 && command <= 8076) {
        text_colour(command);
        return true;
      }
      if (command >= 8081 && command <= 8087) {
        text_font(command);
        return true;
      }
      return false;
  }
}
