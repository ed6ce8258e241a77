// The per-pattern style dialogs: the "same for all" question, colours, markers, line
// styles and pen widths.
#include <array>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace pvu_box {

// Finds the style record that applies to pattern i, in a fixed order of precedence. It returns a
// reference into pv, so assigning through it changes the stored style. With Pravon set, patterns 1
// to 4 use the PRF table while pattern 5 falls through to the later tests.
plotvue_params::pattern_style_type& style_of(int i) {
  if (i <= 4 && pv.prof_fit_type.Pravon) return pv.PRF_pattern(i);
  if (i <= 5 && pv.file_.XRF) return pv.XRF_pattern(i);
  if (!pv.file_.MIC) return pv.pattern(i);
  return pv.MIC_pattern(i);
}

// The number followed by the trimmed title; an index outside pv.data_file gives an empty title
// instead of an out-of-range read.
std::string pattern_label(int i) {
  const std::string name = i >= 1 && i <= pv.data_file.size() ? fortio::trim(pv.data_file(i).title) : "";
  return fortio::edit("I2", i) + "- " + name;
}

// Returns exactly width characters, cutting a long text and padding a short one with blanks, which
// keeps the log columns aligned.
std::string field(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

namespace {
constexpr std::array<const char*, 8> marker_names = {"Plus sign", "Cross",         "Star",          "Circle",
                                                     "Filled Circle", "Square", "Filled square", "Vertical bar"};
constexpr std::array<const char*, 6> style_names = {"Non-continuous line", "Continuous line", "Dashed line",
                                                    "Dotted line",         "Histogram",       "Filled area"};
}  // namespace

// Marker kinds count from 1, hence the shift into the table; a kind outside 1 to 8 gives 16
// blanks.
std::string marker_name(int kind) {
  return field(kind >= 1 && kind <= 8 ? marker_names[static_cast<std::size_t>(kind - 1)] : "", 16);
}

// Style codes count from 0 and index the table directly, unlike marker kinds. A code outside 0 to
// 5 gives 24 blanks.
std::string style_name(int style) {
  return field(style >= 0 && style <= 5 ? style_names[static_cast<std::size_t>(style)] : "", 24);
}

}  // namespace pvu_box

namespace {

int last_pattern() { return pv.Npat + pv.sup; }

// Calls f with the number, from 1, of each plotted pattern in ascending order. The "same for all"
// choices go through it, so hidden patterns keep their own style.
template <class F>
void for_plotted(F&& f) {
  for (int i = 1; i <= last_pattern(); ++i)
    if (pv.trace_pattern(i)) f(i);
}

// Places OK and Cancel side by side at height y, which the caller sets below its last item.
void button_row(realwin::dialog_item& ok, realwin::dialog_item& cancel, int y) {
  set_dialog_item(ok, {.kind = realwin::item_ok, .label = "OK", .x = 5, .y = y});
  set_dialog_item(cancel, {.kind = realwin::item_cancel, .label = "Cancel", .x = 55, .y = y});
}

}  // namespace

// Asks whether the next change of the named property applies to all curves or to one at a time.
// The answer stays in pv.same_for_all, which the colour, marker, style and pen width functions
// read, so this question has to come before them.
void dialog_box_same_for_all(std::string_view property) {
  static std::array<realwin::dialog_item, 4> items;
  const std::string noun = fortio::trim(property);
  // The name is cut to 27 characters so that it fits with "same " in the 32 of the label; field
  // then cuts or pads the whole. "colour" gives 25 characters and 7 blanks.
  const std::string all = "same " + noun.substr(0, std::min<std::size_t>(noun.size(), 27)) + " for all files";
  set_dialog_item(items[0], {.kind = realwin::item_radio, .label = pvu_box::field(all, 32), .value = 1, .width = 125});
  set_dialog_item(items[1],
                  {.kind = realwin::item_radio, .label = pvu_box::field("one file, one " + noun, 32), .value = 0, .width = 125});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel"});
  const int result = pvu_dialog::show(items, "Select " + noun, 125);
  // Cancel leaves this false and pv.same_for_all at its earlier answer.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  pv.click_on_ok = true;
  pv.same_for_all = pvu_dialog::is_on(items, 1);
}

// Asks for one colour per plotted pattern, or one for all of them. pv.modif_pattern_color tells
// the caller whether at least one colour was really chosen.
void change_pattern_color() {
  pv.modif_pattern_color = false;
  if (!pv.same_for_all) {
    for (int i = 1; i <= last_pattern(); ++i) {
      if (!pv.trace_pattern(i)) continue;
      const int colour = realwin::choose_color(pvu_box::pattern_label(i));
      // A negative result means no colour was chosen: this pattern keeps its colour and the loop
      // goes on to the next one.
      if (colour < 0) continue;
      pv.modif_pattern_color = true;
      pvu_box::style_of(i).color = colour;
    }
    return;
  }
  const int colour = realwin::choose_color("Select color for all curves");
  if (colour < 0) return;
  pv.modif_pattern_color = true;
  for_plotted([&](int i) { pvu_box::style_of(i).color = colour; });
  // Kept apart from the individual styles as the last colour chosen for all curves.
  pv.common_color = colour;
}

// Chooses marker kind and size for one pattern or for all plotted ones. The items are rebuilt on
// each call from the given pattern's style, so in the "same for all" case that pattern supplies
// the starting values.
void dialog_box_select_marker(int pattern) {
  static std::array<realwin::dialog_item, 13> items;
  static int remembered_kind = 0;  // the kind of the last "same for all" choice
  const plotvue_params::pattern_style_type& style = pvu_box::style_of(pattern);
  set_dialog_item(items[0], {.kind = realwin::item_group, .label = "Select type of marker:", .x = 5, .y = 10, .width = 90,
                             .font = pv.bold_font});
  for (int k = 1; k <= 8; ++k)
    set_dialog_item(items[static_cast<std::size_t>(k)],
                    {.kind = realwin::item_radio, .label = pvu_box::marker_name(k), .value = style.type == k ? 1 : 0,
                     .x = 5, .y = 10 + 11 * k, .width = 80});
  set_dialog_item(items[9], {.kind = realwin::item_text, .label = "Select size of marker:", .x = 5, .y = 120, .width = 100,
                             .font = pv.bold_font});
  set_dialog_item(items[10], {.kind = realwin::item_edit_real, .text = pvu_dialog::real_text(style.size), .x = 5,
                              .y = 131, .width = 25, .real_value = style.size, .real_min = 0, .real_max = 5,
                              .real_step = 0.5});
  button_row(items[11], items[12], 153);

  const bool all = pv.same_for_all;
  const int result = pvu_dialog::show(items, all ? "Same marker for all curves" : pvu_box::pattern_label(pattern), 100);
  if (all) pvu_dialog::fill_blank_fields(items, {{11, "0"}});
  if (result != realwin::id_ok) {
    pv.modif_pattern_marker = false;
    return;
  }
  pv.modif_pattern_marker = true;
  // The kinds are items 2 to 9, after the group heading, and the result counts from 1 within them,
  // which is the numbering marker_name expects.
  const int chosen = pvu_dialog::chosen_radio(items, 2, 8);
  if (!all) {
    plotvue_params::pattern_style_type& s = pvu_box::style_of(pattern);
    s.type = chosen;
    if (!pvu_dialog::field_reader(items).real(11, s.size).ok()) return;
  } else {
    // When no button is on, the kind of the last common choice is used again instead of being
    // replaced by 0.
    if (chosen != 0) remembered_kind = chosen;
    // Read into a local first, so a size that fails to read leaves all the patterns unchanged.
    float size = 0;
    if (!pvu_dialog::field_reader(items).real(11, size).ok()) return;
    for_plotted([&](int i) {
      pvu_box::style_of(i).type = remembered_kind;
      pvu_box::style_of(i).size = size;
    });
  }
  if (!pv.log_file) return;
  // The log lists every pattern, plotted or not, with the marker it has after the change.
  for (int i = 1; i <= last_pattern(); ++i) {
    const plotvue_params::pattern_style_type& s = pvu_box::style_of(i);
    write_log_file(std::string(8, ' ') + fortio::edit("I3", i) + " " +
                   pvu_box::field(fortio::trim(pv.data_file(i).title), 24) + pvu_box::marker_name(s.type) + "   " +
                   fortio::edit("F4.0", s.size));
  }
}

// Chooses the line style for one pattern or for all plotted ones. The button on at the start is
// that of the given pattern; a style outside 0 to 5 turns none on.
void dialog_box_select_style(int pattern) {
  static std::array<realwin::dialog_item, 9> items;
  const int current = pvu_box::style_of(pattern).style;
  set_dialog_item(items[0], {.kind = realwin::item_group, .label = "Select pattern style:", .x = 5, .y = 10, .width = 90,
                             .font = pv.bold_font});
  for (int code = 0; code <= 5; ++code)
    set_dialog_item(items[static_cast<std::size_t>(code + 1)],
                    {.kind = realwin::item_radio, .label = pvu_box::style_name(code), .value = current == code ? 1 : 0,
                     .x = 5, .y = 21 + 11 * code, .width = 80});
  button_row(items[7], items[8], 98);

  pv.modif_pattern_style = false;
  const bool all = pv.same_for_all;
  const int result = pvu_dialog::show(items, all ? "Same style for all curves" : pvu_box::pattern_label(pattern), 100);
  if (result == realwin::id_ok) {
    pv.modif_pattern_style = true;
    // No valid code is negative, so -1 marks that no button was on, and the styles are then left
    // as they are.
    int code = -1;  // the last button on wins
    for (int k = 0; k <= 5; ++k)
      if (pvu_dialog::is_on(items, k + 2)) code = k;
    if (code >= 0) {
      if (all)
        for_plotted([&](int i) { pvu_box::style_of(i).style = code; });
      else
        pvu_box::style_of(pattern).style = code;
    }
  }
  // Nothing is logged after Cancel; after OK the full list of patterns is written, not just those
  // changed.
  if (!pv.modif_pattern_style || !pv.log_file) return;
  for (int i = 1; i <= last_pattern(); ++i)
    write_log_file(fortio::trim(std::string(8, ' ') + fortio::edit("I3", i) + " " +
                                pvu_box::field(fortio::trim(pv.data_file(i).title), 24) +
                                pvu_box::style_name(pvu_box::style_of(i).style)));
}

// Sets the pen width of one pattern or of all plotted ones. The field starts at 1 on each call,
// not at the pattern's present width, so pressing OK without typing sets 1.
void dialog_box_select_pen_width(int pattern) {
  static std::array<realwin::dialog_item, 4> items;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Select pen width: ", .x = 5, .y = 10, .width = 100,
                             .font = pv.bold_font});
  set_dialog_item(items[1], {.kind = realwin::item_edit_integer, .text = "1", .value = 1, .x = 30, .y = 21, .width = 25,
                             .min_value = 1, .max_value = 5, .step = 1});
  button_row(items[2], items[3], 43);

  pv.modif_pattern_pen_width = false;
  const bool all = pv.same_for_all;
  const int result = pvu_dialog::show(items, all ? "For all curves:" : pvu_box::pattern_label(pattern), 100);
  if (all) pvu_dialog::fill_blank_fields(items, {{2, "0"}});
  if (result != realwin::id_ok) return;
  pv.modif_pattern_pen_width = true;
  int width = 0;
  // The width is read into a local before any style is touched, so a failed read changes no pen
  // width.
  if (!pvu_dialog::field_reader(items).integer(2, width).ok()) return;
  if (all) {
    for_plotted([&](int i) { pvu_box::style_of(i).pen_width = width; });
    // The common width is also remembered on its own, as change_pattern_color does for the colour.
    pv.common_pen_width = width;
  } else {
    pvu_box::style_of(pattern).pen_width = width;
  }
  if (pv.log_file)
    write_log_file(fortio::trim(std::string(8, ' ') + fortio::edit("I3", pattern) + " " +
                                pvu_box::field(fortio::trim(pv.data_file(pattern).title), 24) +
                                " pen width: " + fortio::edit("I2", width)));
}
