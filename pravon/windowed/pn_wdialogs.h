// The run dialogs of the windowed build on the RealWin kit: the questions
// after a run, between the patterns of the live plot and after each cycle,
// and the modeless dialog whose button stops the refinement at once.
// Library pravon_windowed.
#pragma once

#include <array>

#include "realwin.h"

// After a run: continue_answer becomes "s" (the same job again), "a" (another
// job) or "k" (end); use_new_file 1 when the next run reads <code>.new.
void dialog_continue(char& continue_answer, int& use_new_file);
// Between the patterns of a redraw: stop_loop 1 when the user answers No.
void dialog_box_next(int pattern, int& stop_loop);
// After the redraw of cycle c: "Refinement finished!" at the last cycle,
// otherwise "Continue refinement ?", whose No ends the program.
void dialog_box_continue(int cycle);
// The modeless "Stop refinement" dialog (opened once per run at cycle 1).
void stop_dialog_box();
// Its button: a message box, then the program ends at once.
void stop_refinement();

namespace pn_wdialogs {
// The items of the modeless stop dialog (they live as long as it is open)
// and its window (0 when it is not open).
extern std::array<realwin::dialog_item, 1> stop_items;
extern int stop_window;
// Ends the program at once: the headless kit unwinds to the entry; on a
// real display the units are closed and the process ends, since the kit's
// toolkit cannot be unwound through.
[[noreturn]] void end_program_now();
}  // namespace pn_wdialogs
