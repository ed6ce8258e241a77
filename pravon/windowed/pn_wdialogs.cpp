// The run dialogs of the windowed build: each question a modal dialog of the
// kit with its text and two standard buttons (OK and No after a run, Yes and
// No between patterns and cycles), shown over a small owner window made for
// it. Between patterns and cycles only No is tested, so any other way of
// closing counts as the other answer; after a run only OK goes on, so that a
// question closed or cancelled ends the program as No does.
#include "pn_wdialogs.h"

#include <cstdlib>
#include <string>

#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace pn_wdialogs {

std::array<realwin::dialog_item, 1> stop_items;
int stop_window = 0;

void end_program_now() {
  if (realwin::current_backend() == realwin::backend_kind::headless) throw pravon_inout::program_stop{1};
  pravon_inout::close_units();
  std::exit(1);
}

}  // namespace pn_wdialogs

namespace {

// One question over an owner window; the button pressed (its kind code).
int ask(std::string_view owner_title, std::string_view title, std::initializer_list<std::string_view> texts,
        bool yes_no, bool ok_only = false) {
  const int owner = realwin::create_window(owner_title, 0.4, 0.4, 0.2, 0.1);
  std::vector<realwin::dialog_item> items(texts.size() + (ok_only ? 1 : 2));
  std::size_t k = 0;
  for (std::string_view t : texts) realwin::set_dialog_item(items[k++], realwin::item_text, t);
  if (ok_only) {
    realwin::set_dialog_item(items[k], realwin::item_ok, "OK");
  } else {
    realwin::set_dialog_item(items[k++], yes_no ? realwin::item_yes : realwin::item_ok, yes_no ? "Yes" : "OK");
    realwin::set_dialog_item(items[k], realwin::item_no, "No");
  }
  const int answer = realwin::dialog_box(items, title, 0, 0, 0, 0, owner);
  if (realwin::window_exists(owner)) realwin::destroy_window(owner);
  return answer;
}

}  // namespace

void dialog_continue(char& continue_answer, int& use_new_file) {
  const bool new_file = pravon_params::refinement_state.Pcr == 2;
  const std::string_view owner = "Continue with the same PCR file?";
  const int same = ask(owner, "Pravon Refinement",
                       {new_file ? "Continue with generated NEW file?" : "Continue with the same PCR file?"}, false);
  if (same == realwin::id_ok) {
    continue_answer = 's';
    // The writer closed the .new file it wrote; the next run opens it.
    if (new_file) use_new_file = 1;
    return;
  }
  continue_answer = 'k';
  if (same != realwin::id_no) return;  // closed or cancelled: the end
  if (ask(owner, "Pravon Refinement", {"Continue with other data?"}, false) == realwin::id_ok) continue_answer = 'a';
}

void dialog_box_next(int pattern, int& stop_loop) {
  stop_loop = 0;
  const std::string title = fortio::trim("Pattern: " + fortio::edit("I2", pattern));
  if (ask(title, title, {"Next Pattern ?"}, true) == realwin::id_no) stop_loop = 1;
}

void dialog_box_continue(int cycle) {
  const std::string text = fortio::trim("Cycle: " + fortio::edit("I2", cycle));
  if (cycle == pravon_params::refinement_state.NCY) {
    ask(text, "Pravon Refinement", {"Refinement finished!", text}, false, true);
    return;
  }
  if (ask(text, "Pravon Refinement", {"Continue refinement ?", text}, true) == realwin::id_no)
    pravon_inout::stop_cond("Pravon stopped!", 1);
}

void stop_dialog_box() {
  namespace wd = pn_wdialogs;
  if (wd::stop_window != 0 && realwin::window_exists(wd::stop_window)) return;
  realwin::set_dialog_item(wd::stop_items[0], realwin::item_button_3, "Stop refinement", {}, 0, -1, -1, 0,
                           [](std::span<realwin::dialog_item>, int) {
                             stop_refinement();
                             return 0;
                           });
  wd::stop_window = realwin::dialog_box(wd::stop_items, "Pravon refinement", 0, 0, 0, 0, realwin::main_window(),
                                        realwin::dialog_modeless);
}

void stop_refinement() {
  realwin::message_box("Stop refinement procedure", "");
  pn_wdialogs::end_program_now();
}
