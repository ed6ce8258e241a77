// pvu_tools_cmd - the commands that hand files to the user's own applications: editors,
// indexing and user programs, viewers, documents and the browser, the dialog naming the
// system applications; and the collecting of picked points into a pattern of their own.
#pragma once

#include <span>
#include <string_view>

#include "realwin.h"

// The dispatcher's family of these commands: true for the numbers it handles.
bool tools_command(int number);

namespace browse_dialog_box {
// Command 916: the editor and the six viewers and browser, each with a Browse button.  OK
// takes the seven texts and sets click_on_ok; Cancel changes nothing and clears it.
void define_system_applications();
// The Browse buttons' callback (items 3, 6, ... 21): the chosen program goes into the
// row's field.  Returns 0: the dialog stays open.
int browse_exe(std::span<realwin::dialog_item> items, int index);
}  // namespace browse_dialog_box

// The picked point `point` of the pattern on screen joins the collecting pattern
// (Npat + 1) while collecting_mode is on; count is the caller's running count of picks,
// which stops at the pattern's capacity (MaxPoints), said once.
void create_selected_hkl_file(int point, int& count);
