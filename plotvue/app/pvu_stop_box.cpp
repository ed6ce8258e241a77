// pravon.tmp, the stop box, the stop question and the waiting box.
#include "pvu_stop_box.h"

#include <array>
#include <chrono>
#include <fstream>
#include <thread>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_paths.h"
#include "pvu_safe_write.h"
#include "realwin.h"

using plotvue_params::pv;

namespace pvu_stop_box {
double poll_limit_seconds = 3600;
int poll_pause_ms = 100;
}  // namespace pvu_stop_box

namespace {

// The parent windows of the stop box and of the waiting box.
int stop_window = 0, wait_window = 0;
// Kept at file scope because the boxes are modeless: stop_dialog_box returns while its box is
// still open, and the items have to outlive the call.
std::array<realwin::dialog_item, 1> stop_items;
std::array<realwin::dialog_item, 2> question_items;
std::array<realwin::dialog_item, 1> wait_items;

// A whole-file write of the one line; a file that cannot be written loses the request.
void write_state(const std::string& text) { (void)pvu_safe_write::write_whole_file(pravon_tmp_file(), text + "\n"); }

// The handle is taken by reference and set to 0, which is how poll_while_waiting learns that its
// box was closed. The existence test covers a window the user has already closed.
void close_window(int& window) {
  if (window != 0 && realwin::window_exists(window)) realwin::destroy_window(window);
  window = 0;
}

// Each box comes before its parent window in the list, so the box is closed first.
void close_boxes() {
  for (int* w : {&pv.stop_box, &stop_window, &pv.wait_box, &wait_window}) close_window(*w);
}

// Runs inside the box's own button: stop_refinement zeroes the handles, and a poll in progress
// then ends at its next test.
int stop_action(std::span<realwin::dialog_item>, int) {
  stop_refinement();
  return 0;
}

// Reads pravon.tmp with a pause between reads, the box's buttons alive, until the state
// is no longer 0, the box is gone, the file is gone or the time is up.
void poll_while_waiting(const int& box) {
  // A steady clock, so that a change of the system time neither shortens nor lengthens the wait.
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration<double>(pvu_stop_box::poll_limit_seconds);
  // box refers to the global handle, not to a copy, so a callback that zeroes it ends the loop.
  // The file needs its own test because lecture_pravon_tmp returns 0 for a missing file too.
  while (lecture_pravon_tmp() == 0 && pvu_paths::file_exists(pravon_tmp_file()) && box != 0 &&
         realwin::window_exists(box) && std::chrono::steady_clock::now() < until) {
    // Lets the button callbacks run; without it the box would not answer during the wait.
    realwin::temporary_yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(pvu_stop_box::poll_pause_ms));
  }
}

}  // namespace

std::string pravon_tmp_file() {
  if (pv.pravon_getenv) return pvu_paths::join(pv.pravon_path_name, "pravon.tmp");
  return pvu_paths::join(fortio::trim(pv.data_directory), "pravon.tmp");
}

// The program's own "PRAVON STOP REQUIRED" falls under -1 as well, so a stop request also ends a
// poll.
int lecture_pravon_tmp() {
  std::ifstream in(pravon_tmp_file());
  if (!in) return 0;
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = fortio::trim(fortio::adjustl(line));
  if (line == "WAITING COMMAND") return 0;
  if (line == "NORMAL END OF PRAVON") return 1;
  return -1;
}

void stop_dialog_box() {
  write_state("WAITING COMMAND");
  close_window(pv.stop_box);
  close_window(stop_window);
  stop_window = realwin::create_window("", 0.8, 0.05, 0.15, 0.08);
  realwin::set_dialog_item(stop_items[0], {.kind = realwin::item_button_3, .label = "Stop Pravon refinement",
                                           .width = 160, .callback = stop_action});
  pv.stop_box = realwin::dialog_box(stop_items, "Stop Pravon", 0, 0, 180, pv.dialog_box_font, stop_window,
                                    realwin::dialog_modeless);
}

void stop_refinement() {
  write_state("PRAVON STOP REQUIRED");
  close_boxes();
}

void stop_refinement_dialog_box() {
  // Written before the poll starts: an end state left by an earlier run would otherwise close the
  // question at once.
  write_state("WAITING COMMAND");
  close_window(pv.stop_box);
  close_window(stop_window);
  stop_window = realwin::create_window("", 0.8, 0.05, 0.15, 0.1);
  realwin::set_dialog_item(question_items[0], {.kind = realwin::item_button_3, .label = "Stop",
                                               .width = 80, .callback = stop_action});
  realwin::set_dialog_item(question_items[1], {.kind = realwin::item_cancel, .label = "Close", .width = 80});
  pv.stop_box = realwin::dialog_box(question_items, "Stop Pravon refinement ?", 0, 0, 200, pv.dialog_box_font,
                                    stop_window, realwin::dialog_modeless);
  poll_while_waiting(pv.stop_box);
  // Still needed when the poll ended by a state change or by the time limit, with the box open;
  // after a callback both handles are 0 and nothing happens.
  close_window(pv.stop_box);
  close_window(stop_window);
}

// Unlike the stop boxes it writes no state: it waits on pravon.tmp as it stands, and closes at
// once when the file is absent or already holds another state.
void waiting_box() {
  close_window(pv.wait_box);
  close_window(wait_window);
  wait_window = realwin::create_window("", 0.8, 0.15, 0.15, 0.08);
  realwin::set_dialog_item(wait_items[0], {.kind = realwin::item_button_3, .label = "Press button to continue",
                                           .width = 160, .callback = [](std::span<realwin::dialog_item>, int) {
                                             waiting_proc();
                                             return 0;
                                           }});
  pv.wait_box = realwin::dialog_box(wait_items, "Plotvue", 0, 0, 180, pv.dialog_box_font, wait_window,
                                    realwin::dialog_modeless);
  poll_while_waiting(pv.wait_box);
  close_boxes();
}

void waiting_proc() { close_boxes(); }
