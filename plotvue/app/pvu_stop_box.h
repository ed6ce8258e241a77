// The writing side of the refinement program's stop request: pravon.tmp, the stop box,
// the stop question, the waiting box.  No command opens them (the windowed refinement
// program has its own stop button); a long run started without wait may.
#pragma once

#include <string>

// pravon.tmp where the refinement program looks for it: in the PRAVON folder, else in the
// folder the run works in (data_directory).
std::string pravon_tmp_file();
// The state of pravon.tmp's first line: 0 "WAITING COMMAND" (or no file, or unreadable),
// 1 "NORMAL END OF PRAVON", -1 "PRAVON INTERRUPTED" and any other text (an empty file too).
int lecture_pravon_tmp();
// A modeless box with the button "Stop Pravon refinement"; pravon.tmp says "WAITING
// COMMAND".  An earlier stop box is replaced.
void stop_dialog_box();
// The stop buttons' action: "PRAVON STOP REQUIRED" into pravon.tmp, the boxes closed.
void stop_refinement();
// The question "Stop Pravon refinement ?" (stop, or close the box), open until the state
// of pravon.tmp changes, the box is closed or the file is gone.
void stop_refinement_dialog_box();
// The box "Press button to continue", open until the state changes, the box is closed or
// the file is gone; then every stop and waiting box is closed.
void waiting_box();
void waiting_proc();

namespace pvu_stop_box {
// How long the question and waiting boxes wait at most for a change (seconds), and the
// pause between two reads of pravon.tmp (milliseconds).
extern double poll_limit_seconds;
extern int poll_pause_ms;
}  // namespace pvu_stop_box
