// The plot-limits dialogs: the plot window, the numbers of major and minor intervals and
// the first and last graduations typed by the user, checked one after the other.
#include <array>
#include <cmath>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "pvu_plot.h"
#include "realwin.h"

using namespace pvu_plot;

namespace {

// An untouched field is read back from this text by read_field, so an accepted setting keeps just
// the precision written here.
std::string shortest(float v) {
  std::string t;
  macros::transf_variable_text_formate(v, t);
  return t;
}
std::string shortest(int v) { return std::to_string(v); }

// The value is parsed into a copy that starts as the current setting, and value is written after
// success alone: a field that can't be read leaves the setting as it was. The status of the latest
// read stays in pv.ier.
template <class T>
bool read_field(const realwin::dialog_item& item, T& value) {
  T v = value;
  const fortio::io_status st = fortio::read_list_str(item.text, v);
  pv.ier = st.iostat;
  if (st.iostat != 0) return false;
  value = v;
  return true;
}

// Returns false so that a check can show its message and leave read_axis in one statement.
bool refuse(const char* message) {
  plotvue_host::current().message_box(message, "");
  return false;
}

// One row of the dialog: label, edit field and (for the first ten rows) its Auto box.
struct row {
  // Vertical place in the dialog, shared by the row's label, field and box.
  int y;
  std::string label, text;
  // The flag that decides whether the box opens ticked; null for the two rows of minor intervals,
  // which have no box.
  const bool* box;
};

// The item numbers (from 1) of row r: its edit field and its Auto box.
constexpr int edit_of(int r) { return 3 + 3 * r; }
// Row 0 has its field at item 3 and its box at 4, row 5 at 18 and 19. The label is the item before
// the field. These are numbers from 1, so an array index is one less.
constexpr int box_of(int r) { return 4 + 3 * r; }

// The settings of one axis in the dialog, and what differs between X and Y.
struct axis {
  int first_row;  // rows: min, max, intervals, first, last
  // The references are bound to the settings in pv, so read_axis stores as it goes and a later
  // refusal does not undo what was stored before it.
  bool& min_auto;
  // The window that is drawn. It can end up wider than the limit typed, which limits_min keeps.
  float& plot_min;
  float& limits_min;
  bool& max_auto;
  float& plot_max;
  float& limits_max;
  int& intervals;
  bool& grad_auto;
  bool& first_auto;
  float& first_user;
  bool& last_auto;
  float& last_user;
  const char *min_message, *max_message, *intervals_message, *first_message, *last_message;
  const char *order_message, *identity_message, *typed_intervals_message, *both_typed_intervals_message;
  // Smallest distance between the first and last graduations, as a fraction of the window's
  // extent.
  float identity_threshold;
};

// Takes the five rows in order and stops at the first one refused. The order matters: both limits
// must be known before a typed graduation may widen the window, and the window must be final
// before the distance between graduations is compared with it.
bool read_axis(std::span<const realwin::dialog_item> items, const axis& a) {
  auto item = [&](int n) -> const realwin::dialog_item& { return items[static_cast<std::size_t>(n - 1)]; };
  auto ticked = [&](int r) { return pvu_dialog::is_on(items, box_of(r)); };
  const int r = a.first_row;
  // The box sets a flag and no more: the field beside it is read even when Auto is ticked, so its
  // text must still be a number.
  a.min_auto = ticked(r);
  if (!read_field(item(edit_of(r)), a.plot_min)) return refuse(a.min_message);
  // Kept before the graduations are looked at: with a minimum of 10 and a first graduation of 5
  // the window starts at 5, while the typed limit stays 10.
  a.limits_min = a.plot_min;
  a.max_auto = ticked(r + 1);
  if (!read_field(item(edit_of(r + 1)), a.plot_max)) return refuse(a.max_message);
  a.limits_max = a.plot_max;
  if (ticked(r + 2)) {
    a.intervals = 0;
  } else if (!read_field(item(edit_of(r + 2)), a.intervals)) {
    return refuse(a.intervals_message);
  }
  // A typed 0 has the same effect as the Auto box.
  a.grad_auto = a.intervals == 0;
  a.first_auto = ticked(r + 3);
  if (a.first_auto) {
    a.first_user = 0;
  } else {
    if (!read_field(item(edit_of(r + 3)), a.first_user)) return refuse(a.first_message);
    // A graduation outside the window moves the window's edge out to it; one inside changes
    // nothing here.
    if (a.first_user < a.plot_min) a.plot_min = a.first_user;
  }
  a.last_auto = ticked(r + 4);
  if (a.last_auto) {
    a.last_user = 0;
  } else {
    if (!read_field(item(edit_of(r + 4)), a.last_user)) return refuse(a.last_message);
    if (a.last_user > a.plot_max) a.plot_max = a.last_user;
  }
  // With typed graduations the intervals are fixed: those typed, or 5 when their field
  // says automatic (0, or its Auto box ticked).
  auto typed_intervals = [&](const char* message) {
    // Stays 0 when the box is ticked, which the line after the read turns into 5.
    int n = 0;
    // A null message refuses without showing a box.
    if (!ticked(r + 2) && !read_field(item(edit_of(r + 2)), n)) return message ? refuse(message) : false;
    a.intervals = n == 0 ? 5 : n;
    a.grad_auto = false;
    return true;
  };
  if (!a.first_auto && !a.last_auto) {
    if (a.last_user < a.first_user) return refuse(a.order_message);
    // The difference is taken relative to the widened window: on X from 0 to 100, with a threshold
    // of 0.01, graduations less than 1 apart count as identical.
    if (std::fabs(a.last_user - a.first_user) / (a.plot_max - a.plot_min) < a.identity_threshold)
      return refuse(a.identity_message);
    if (!typed_intervals(a.both_typed_intervals_message)) return false;
  }
  // With both graduations typed this is a second pass. It gives the same result, because it reads
  // the field again and not a.intervals, which may already hold 5.
  if (!a.first_auto || !a.last_auto) {
    if (!typed_intervals(a.typed_intervals_message)) return false;
  }
  return true;
}

// Minor intervals: the nearest integer of the value typed, at least 1; 1 when unreadable.
int minor_intervals(const realwin::dialog_item& item) {
  // Read as a real so that a text such as 2.6 is taken, giving 3, while 0.4 rounds to 0 and is
  // raised to 1. A bad text doesn't stop the dialog here, unlike the fields of read_axis.
  float v = 0;
  if (!read_field(item, v)) return 1;
  const long n = std::lround(v);
  return n < 1 ? 1 : static_cast<int>(n);
}

// Called once both axes and the minor intervals are stored, so the log shows the widened window
// and the interval counts in force.
void log_window() {
  if (!pv.log_file) return;
  const std::string pad(10, ' ');
  write_log_file(pad + "X:" + fortio::edit("F10.4", pv.zoom_Xmin) + fortio::edit("F10.4", pv.zoom_Xmax));
  write_log_file(pad + "Y:" + fortio::edit("F10.4", pv.zoom_Ymin) + fortio::edit("F10.4", pv.zoom_Ymax));
  write_log_file(pad + ". Number of X major intervals:" + fortio::edit("I4", pv.grad_X.nb));
  write_log_file(pad + ". Number of Y major intervals:" + fortio::edit("I4", pv.grad_Y.nb));
  write_log_file(pad + ". Number of X minor intervals:" + fortio::edit("I4", pv.X_tics_number));
  write_log_file(pad + ". Number of Y minor intervals:" + fortio::edit("I4", pv.Y_tics_number));
}

// "Xmin (<data_xmin>) : ", at most 26 characters.
std::string limit_label(const char* name, float data) {
  std::string inner = shortest(data);
  // The 2 is for the opening " (" and the 4 for the closing ") : ". With a name of four letters,
  // 16 characters are left for the number.
  const std::size_t room = 26 - (std::string(name).size() + 2 + 4);
  if (inner.size() > room) inner.resize(room);
  return std::string(name) + " (" + inner + ") : ";
}

}  // namespace

// Opens the full dialog on the current settings, then stores the X axis, the Y axis and the minor
// intervals in that order. Whatever the outcome, the plot is redrawn; the typed window is in force
// just when both axes were accepted.
void new_dialog_box_zoom() {
  constexpr int rows = 12;
  static std::array<realwin::dialog_item, 1 + 3 * rows + 2> items;
  // Texts and flags are taken before the dialog is shown; the texts of the four limits are used
  // again after it for fields left blank.
  const row table[rows] = {
      {21, limit_label("Xmin", pv.Xmini), shortest(pv.user_zoom_xmin), &pv.auto_Xmin},
      {32, limit_label("Xmax", pv.Xmaxi), shortest(pv.user_zoom_xmax), &pv.auto_Xmax},
      {43, "Number of major X intervals:", shortest(pv.grad_X.nb), &pv.grad_auto_X},
      {54, "First X graduation:", shortest(pv.first_grad_X), &pv.auto_first_grad_X},
      {65, "Last X graduation:", shortest(pv.last_grad_X), &pv.auto_last_grad_X},
      {87, limit_label("Ymin", pv.Ymini), shortest(pv.user_zoom_ymin), &pv.auto_Ymin},
      {98, limit_label("Ymax", pv.Ymaxi), shortest(pv.user_zoom_ymax), &pv.auto_Ymax},
      {109, "Number of major Y intervals:", shortest(pv.grad_Y.nb), &pv.grad_auto_Y},
      {120, "First Y graduation:", shortest(pv.first_grad_Y), &pv.auto_first_grad_Y},
      {131, "Last Y graduation:", shortest(pv.last_grad_Y), &pv.auto_last_grad_Y},
      {153, "Number of minor X intervals:", shortest(pv.X_tics_number), nullptr},
      {164, "Number of minor Y intervals:", shortest(pv.Y_tics_number), nullptr},
  };
  // Items: the "Auto" heading, then per row label, field and box (a blank text where a
  // row has none), then OK and Cancel.
  realwin::set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Auto", .x = 200, .y = 10, .width = 30});
  for (int r = 0; r < rows; ++r) {
    const row& t = table[r];
    realwin::set_dialog_item(items[static_cast<std::size_t>(edit_of(r) - 2)],
                             {.kind = realwin::item_text, .label = t.label, .x = 10, .y = t.y, .width = 120});
    realwin::set_dialog_item(items[static_cast<std::size_t>(edit_of(r) - 1)],
                             {.kind = realwin::item_edit, .text = t.text, .x = 120, .y = t.y, .width = 50});
    // A row without a box still gets a third item, since edit_of and box_of count three items per
    // row; leaving it out would shift the numbers of the rows after it.
    if (t.box)
      realwin::set_dialog_item(items[static_cast<std::size_t>(box_of(r) - 1)],
                               {.kind = realwin::item_tick, .value = *t.box ? 1 : 0, .x = 200, .y = t.y, .width = 10});
    else
      realwin::set_dialog_item(items[static_cast<std::size_t>(box_of(r) - 1)],
                               {.kind = realwin::item_text, .label = "", .x = 200, .y = t.y, .width = 10});
  }
  realwin::set_dialog_item(items[items.size() - 2], {.kind = realwin::item_ok, .label = "OK", .x = 83, .y = 186, .width = 50});
  realwin::set_dialog_item(items[items.size() - 1],
                           {.kind = realwin::item_cancel, .label = "Cancel", .x = 166, .y = 186, .width = 50});

  const int result = pvu_dialog::show(items, "Select plot extrema and graduations:", 240);
  // Cleared before the answer is looked at, so that both early returns below redraw without the
  // typed window.
  pv.zoom = false;
  if (result != realwin::id_ok) {
    dessin();  // back to the window of the data
    return;
  }
  // Has to come before read_axis, which parses the texts of these same items. Rows 0 and 1 are the
  // X limits, 5 and 6 the Y limits.
  pvu_dialog::fill_blank_fields(items, {{edit_of(0), table[0].text}, {edit_of(1), table[1].text},
                                        {edit_of(5), table[5].text}, {edit_of(6), table[6].text}});
  const axis x{0, pv.auto_Xmin, pv.zoom_Xmin, pv.user_zoom_xmin, pv.auto_Xmax, pv.zoom_Xmax, pv.user_zoom_xmax,
               pv.grad_X.nb, pv.grad_auto_X, pv.auto_first_grad_X, pv.first_grad_X, pv.auto_last_grad_X,
               pv.last_grad_X, " ! Erroneous value for Xmin !", " ! Erroneous value for Xmax !",
               " ! Erroneous value for the number of X intervals", " ! Erroneous value for the first X graduation !",
               " ! Erroneous value for the last X graduation !", " ! Warning: last X graduation < first X graduation !",
               " ! Warning: First and last X graduations are identical !",
               " ! Erroneous value for the number of X intervals !", nullptr, 0.01f};
  // The Y rows start at 5 and the threshold is finer than for X: in a window from 0 to 10000,
  // graduations are identical when less than 1 apart.
  const axis y{5, pv.auto_Ymin, pv.zoom_Ymin, pv.user_zoom_ymin, pv.auto_Ymax, pv.zoom_Ymax, pv.user_zoom_ymax,
               pv.grad_Y.nb, pv.grad_auto_Y, pv.auto_first_grad_Y, pv.first_grad_Y, pv.auto_last_grad_Y,
               pv.last_grad_Y, " ! Erroneous value for Ymin !", " ! Erroneous value for Ymax !",
               " ! Erroneous value for the number of Y intervals !", " ! Erroneous value for the first Y graduation !",
               " ! Erroneous value for the last Y graduation !", " ! Warning: last Y graduation < first Y graduation !",
               " ! First and last Y graduations are identical !", " ! Erroneous value for the number of Y intervals",
               " ! Erroneous value for the number of Y intervals !", 1.0E-4f};
  // A refused X axis ends the test, so the Y settings then keep their earlier values.
  if (!read_axis(items, x) || !read_axis(items, y)) {
    dessin();  // the window of the data again, with what was stored
    return;
  }
  pv.X_tics_number = minor_intervals(items[static_cast<std::size_t>(edit_of(10) - 1)]);
  pv.Y_tics_number = minor_intervals(items[static_cast<std::size_t>(edit_of(11) - 1)]);
  log_window();
  pv.zoom = true;
  dessin();
}

namespace pvu_plot {

// The short form of the dialog: four limits, no graduations. Cancel leaves pv.zoom as it was and
// draws nothing, whereas new_dialog_box_zoom clears it and redraws.
void dialog_box_zoom() {
  calcul_extrema();
  static std::array<realwin::dialog_item, 10> items;
  const char* labels[4] = {"Xmin:", "Xmax:", "Ymin:", "Ymax:"};
  // Pointers let one loop fill the fields and another store the answers into the same settings, in
  // the order of the labels.
  float* values[4] = {&pv.zoom_Xmin, &pv.zoom_Xmax, &pv.zoom_Ymin, &pv.zoom_Ymax};
  for (int k = 0; k < 4; ++k) {
    realwin::set_dialog_item(items[static_cast<std::size_t>(2 * k)],
                             {.kind = realwin::item_text, .label = labels[k], .x = 10, .y = 10 + 12 * k, .width = 40});
    realwin::set_dialog_item(items[static_cast<std::size_t>(2 * k + 1)],
                             {.kind = realwin::item_edit, .text = shortest(*values[k]), .x = 60, .y = 10 + 12 * k, .width = 60});
  }
  pvu_dialog::ok_cancel(items[8], items[9], 60);
  if (pvu_dialog::show(items, "Select plot extrema:", 140) != realwin::id_ok) return;
  pvu_dialog::field_reader read(items);
  // Field k sits at index 2k + 1, hence number 2k + 2 counted from 1: Ymax, k = 3, is item 8.
  for (int k = 0; k < 4; ++k) read.real(2 * k + 2, *values[k]);
  // Checks the four values together, so it waits until the last is read and comes before they are
  // logged and drawn.
  macros::test_min_max(pv.zoom_Xmin, pv.zoom_Xmax, pv.zoom_Ymin, pv.zoom_Ymax);
  if (pv.log_file) {
    const std::string pad(17, ' ');
    write_log_file(pad + "X:" + fortio::edit("F10.4", pv.zoom_Xmin) + fortio::edit("F10.4", pv.zoom_Xmax));
    write_log_file(pad + "Y:" + fortio::edit("F10.4", pv.zoom_Ymin) + fortio::edit("F10.4", pv.zoom_Ymax));
  }
  // The window typed is fixed, or the redraw would take the data's back at once.
  pv.zoom = true;
  dessin();
}

}  // namespace pvu_plot
