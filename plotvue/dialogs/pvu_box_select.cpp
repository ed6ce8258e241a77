// The check lists that choose which patterns are plotted: patterns, the columns of a
// multi-column file, sections of ten detectors, the detectors of one section, and the
// columns of a multi-column export.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// Rows in one column of a check list. The column, row and width computations all rest on it, so
// they change together.
constexpr int per_column = 20;

// Number of patterns the lists offer: the pv.Npat patterns and the pv.sup ones numbered after
// them.
int patterns() { return pv.Npat + pv.sup; }
// Rounds up, with at least one column so that an empty list still gets a usable width: 20 patterns
// need 1 column and 41 need 3.
int columns_for(int n) { return std::max(1, (n + per_column - 1) / per_column); }
// x and y of the j-th entry (from 0) of a list laid out in columns of 20.
int column_x(int j) { return 10 + 100 * (j / per_column); }
// The row starts again at the top of each column: with first 11 and step 11, entry 25 is row 5 of
// the second column, at y = 66.
int row_y(int j, int first, int step) { return first + step * (j % per_column); }

std::string list_title() { return pv.file_.multicolonnes ? "Select columns to plot -" : "Select files to plot -"; }

// The plotted flags from the ticks of the pattern list (box of pattern i at item box(i)).
template <class Box>
void take_ticks(std::span<const realwin::dialog_item> items, Box box, bool name_first) {
  // Patterns count from 1, so 0 can mean that none has been ticked yet.
  int first = 0;
  for (int i = 1; i <= patterns(); ++i) {
    const bool on = items[static_cast<std::size_t>(box(i) - 1)].value == 1;
    pv.trace_pattern(i) = on;
    if (!on) continue;
    // This only adds to the count, so the caller must set it to zero first.
    ++pv.nb_pattern_to_plot;
    if (first == 0) first = i;
  }
  // With nothing ticked, the pattern on screen and the selected name stay as they were, although
  // the flags are all off and the count is 0.
  if (first == 0) return;
  // The lowest-numbered ticked pattern becomes the one on screen.
  pv.num_file_on_screen = first;
  if (name_first) pv.selected_file_name = pv.data_file(first).name;
}

}  // namespace

// Pattern list with the name written on the tick box itself, so item i belongs to pattern i. The
// items are local and built from pv.trace_pattern on each call, so ticks changed before a Cancel
// are forgotten.
void new_dialog_box_select_files() {
  const int n = patterns();
  std::vector<realwin::dialog_item> items(static_cast<std::size_t>(n + 2));
  for (int j = 0; j < n; ++j)
    set_dialog_item(items[static_cast<std::size_t>(j)],
                    {.kind = realwin::item_tick, .label = pvu_box::pattern_label(j + 1),
                     .value = pv.trace_pattern(j + 1) ? 1 : 0, .x = column_x(j), .y = row_y(j, 11, 11), .width = 100});
  // The buttons go under the last entry, and the maximum keeps the index at 0 for an empty list.
  // With 25 patterns the last one is at x = 110, y = 55, so OK lands at y = 75.
  const int last = std::max(0, n - 1);
  const int ok_x = column_x(last), ok_y = (n > 0 ? row_y(last, 11, 11) : 0) + 20;
  set_dialog_item(items[static_cast<std::size_t>(n)], {.kind = realwin::item_ok, .label = "OK", .x = ok_x, .y = ok_y});
  set_dialog_item(items[static_cast<std::size_t>(n + 1)],
                  {.kind = realwin::item_cancel, .label = "Cancel", .x = ok_x + 50, .y = ok_y});
  const int result = pvu_dialog::show(items, list_title(), 150 * columns_for(n));
  pv.select_files = false;
  if (result != realwin::id_ok) return;  // the plotted patterns and their count stay
  // Reset only after OK, since take_ticks counts upward from the value it finds.
  pv.nb_pattern_to_plot = 0;
  pv.select_files = true;
  take_ticks(items, [](int i) { return i; }, true);
}

// The same choice with the tick and its label as separate items, two per pattern. Unlike the other
// list, it leaves pv.selected_file_name alone.
void dialog_box_select_files() {
  const int n = patterns();
  std::vector<realwin::dialog_item> items(static_cast<std::size_t>(2 * n + 2));
  for (int j = 0; j < n; ++j) {
    const int x = column_x(j), y = row_y(j, 10, 10);
    set_dialog_item(items[static_cast<std::size_t>(2 * j)],
                    {.kind = realwin::item_tick, .value = pv.trace_pattern(j + 1) ? 1 : 0, .x = x, .y = y, .width = 10});
    set_dialog_item(items[static_cast<std::size_t>(2 * j + 1)],
                    {.kind = realwin::item_text, .label = pvu_box::pattern_label(j + 1), .x = x + 10, .y = y, .width = 100});
  }
  const int last = std::max(0, n - 1);
  const int ok_x = column_x(last) + 10, ok_y = (n > 0 ? row_y(last, 10, 10) : 0) + 15;
  set_dialog_item(items[static_cast<std::size_t>(2 * n)], {.kind = realwin::item_ok, .label = "OK", .x = ok_x, .y = ok_y});
  set_dialog_item(items[static_cast<std::size_t>(2 * n + 1)],
                  {.kind = realwin::item_cancel, .label = "Cancel", .x = ok_x + 50, .y = ok_y});
  const int result = pvu_dialog::show(items, list_title(), 150 * columns_for(n));
  pv.select_files = false;
  if (result != realwin::id_ok) return;
  pv.nb_pattern_to_plot = 0;
  pv.select_files = true;
  // Pattern i has its tick at item 2i - 1 and its label at 2i, so pattern 3 is read from item 5.
  take_ticks(items, [](int i) { return 2 * i - 1; }, false);
}

// Ticks whole sections of ten patterns, then rewrites the main legend to name them. The legend
// step also runs after Cancel, using the section count and flags already in pv.
void dialog_box_select_sections() {
  static std::array<realwin::dialog_item, 9> items;
  static bool defined = false;
  if (!defined) {
    for (int s = 1; s <= 7; ++s)
      set_dialog_item(items[static_cast<std::size_t>(s - 1)],
                      {.kind = realwin::item_tick, .label = "section" + fortio::edit("I2", s),
                       .value = pv.trace_section(s) ? 1 : 0, .width = 100});
    set_dialog_item(items[7], {.kind = realwin::item_ok, .label = "OK"});
    set_dialog_item(items[8], {.kind = realwin::item_cancel, .label = "Cancel"});
    defined = true;
  }
  if (pvu_dialog::show(items, "- Select sections to plot -", 100) == realwin::id_ok) {
    int count = 0;
    for (int s = 1; s <= 7; ++s) {
      const bool on = items[static_cast<std::size_t>(s - 1)].value == 1;
      pv.trace_section(s) = on;
      // Section s covers patterns 10(s - 1) + 1 to 10s, so section 3 switches 21 to 30. The size
      // test cuts off a last section that the array only partly holds.
      for (int i = 10 * (s - 1) + 1; i <= 10 * s && i <= pv.trace_pattern.size(); ++i) pv.trace_pattern(i) = on;
      if (on) ++count;
    }
    // An OK with no section ticked plots none: the count follows the flags.
    pv.nb_section_to_plot = count;
  }
  // A count of 0 matches none of the branches below, so the legend text then stays as it was.
  const int n = pv.nb_section_to_plot;
  if (n == 1) {
    for (int s = 1; s <= 7; ++s)
      if (pv.trace_section(s)) {
        // The one section chosen here is the section whose detectors the detector dialog lists.
        pv.num_section_to_plot = s;
        break;
      }
    pv.legend_main.text = "Section no: " + fortio::edit("I2", pv.num_section_to_plot);
    pv.legend_filename.write = true;
  } else if (n >= 2 && n <= 6) {
    std::string list;
    // The comma goes before every number but the first, so sections 1, 3 and 4 give "1,3,4".
    for (int s = 1; s <= 7; ++s)
      if (pv.trace_section(s)) list += (list.empty() ? "" : ",") + std::to_string(s);
    pv.legend_main.text = "Sections no: " + list;
  } else if (n == 7) {
    // All seven sections are plotted, so there is no selection to name.
    pv.legend_main.text.clear();
  }
}

// Refines the choice within the section held in pv.num_section_to_plot, changing the flags of its
// ten patterns and no others.
void dialog_box_select_detecteurs() {
  static std::array<realwin::dialog_item, 12> items;
  static int built_for = 0;  // the section whose detectors the items name
  const int s = pv.num_section_to_plot;
  // The list names the detectors of the section shown now; it is built again (ticks
  // from the plotted flags) when another section is shown.
  if (built_for != s) {
    for (int k = 1; k <= 10; ++k) {
      // Position k in section s is pattern 10(s - 1) + k: the third box of section 2 is counter
      // 13.
      const int p = 10 * (s - 1) + k;
      set_dialog_item(items[static_cast<std::size_t>(k - 1)],
                      {.kind = realwin::item_tick, .label = "counter" + fortio::edit("I2", p),
                       .value = p >= 1 && p <= pv.trace_pattern.size() && pv.trace_pattern(p) ? 1 : 0, .width = 100});
    }
    set_dialog_item(items[10], {.kind = realwin::item_ok, .label = "OK"});
    set_dialog_item(items[11], {.kind = realwin::item_cancel, .label = "Cancel"});
    built_for = s;
  }
  const int result = pvu_dialog::show(items, "- Select detectors to plot -", 100);
  pv.nb_pattern_to_plot = 0;
  if (result != realwin::id_ok) return;
  for (int k = 1; k <= 10; ++k) {
    const int p = 10 * (s - 1) + k;
    // A box whose pattern lies outside the flag array has nothing to store; it was shown unticked
    // for the same reason.
    if (p < 1 || p > pv.trace_pattern.size()) continue;
    pv.trace_pattern(p) = items[static_cast<std::size_t>(k - 1)].value == 1;
    if (pv.trace_pattern(p)) ++pv.nb_pattern_to_plot;
  }
}

// Lets the user pick, for each pattern, whether its X and its Y column are exported. The answers
// go to the caller's vectors as 0 or 1, indexed from 0, and the vectors are untouched on Cancel.
void save_colonnes_dialog_box(std::vector<int>& save_x, std::vector<int>& save_y) {
  static std::vector<realwin::dialog_item> items;
  static int built_items = -1;
  const int n = patterns();
  // Built when pv.nb_item changes, with every column ticked; otherwise the ticks of the previous
  // call are shown again.
  if (built_items != pv.nb_item) {
    items.assign(static_cast<std::size_t>(3 * n + 3), {});
    set_dialog_item(items[0], {.kind = realwin::item_text, .label = "X    Y", .x = 85, .y = 10, .width = 100});
    for (int j = 0; j < n; ++j) {
      const int x = column_x(j), y = row_y(j, 20, 10);
      const std::size_t at = 1 + 3 * static_cast<std::size_t>(j);
      set_dialog_item(items[at], {.kind = realwin::item_text, .label = pvu_box::pattern_label(j + 1).substr(0, 22), .x = x,
                                  .y = y, .width = 100});
      set_dialog_item(items[at + 1], {.kind = realwin::item_tick, .value = 1, .x = x + 75, .y = y, .width = 10});
      set_dialog_item(items[at + 2], {.kind = realwin::item_tick, .value = 1, .x = x + 85, .y = y, .width = 10});
    }
    const int cols = columns_for(n);
    const int last = std::max(0, n - 1);
    const int ok_x = 100 * (cols - 1) + 10, ok_y = (n > 0 ? row_y(last, 20, 10) : 10) + 20;
    set_dialog_item(items[static_cast<std::size_t>(3 * n + 1)], {.kind = realwin::item_ok, .label = "OK", .x = ok_x, .y = ok_y});
    set_dialog_item(items[static_cast<std::size_t>(3 * n + 2)],
                    {.kind = realwin::item_cancel, .label = "Cancel", .x = ok_x + 50, .y = ok_y});
    built_items = pv.nb_item;
  }
  const int result = pvu_dialog::show(items, "Select X and Y columns to save:", 100 * columns_for(n) + 100);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  pv.click_on_ok = true;
  save_x.assign(static_cast<std::size_t>(n), 0);
  save_y.assign(static_cast<std::size_t>(n), 0);
  bool any = false;
  // The items may date from a call with fewer patterns, so the loop stops before the two buttons
  // could be taken for ticks. With items for 5 patterns, 18 in all, j = 5 fails the test because
  // 18 is not below 18, and later patterns keep 0.
  for (int j = 0; j < n && 3 * static_cast<std::size_t>(j) + 3 < items.size(); ++j) {
    save_x[static_cast<std::size_t>(j)] = items[2 + 3 * static_cast<std::size_t>(j)].value == 1;
    save_y[static_cast<std::size_t>(j)] = items[3 + 3 * static_cast<std::size_t>(j)].value == 1;
    any = any || save_x[static_cast<std::size_t>(j)] || save_y[static_cast<std::size_t>(j)];
  }
  // An OK with no column ticked is turned into a refusal: the user is told and pv.click_on_ok goes
  // back to false, so callers should test that flag before using the vectors.
  if (any) return;
  realwin::message_box("! No selected column !");
  pv.click_on_ok = false;
}
