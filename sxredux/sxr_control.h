// sxr_control: the settings of a run, from the control file <code>.red or
// from the console prompts.
//
// The control file: line 1 the title, lines 2 and 3 (from character 7) the
// reflection-file name and the output code, then keyword lines. A keyword is
// matched on the first five characters of the line stripped of its leading
// blanks; its values are read free-format from what follows the keyword and
// its blanks. A value list that cannot be read stops the run with a message
// naming the keyword and the line.
#pragma once

#include <string>
#include <string_view>

namespace sxredux {

struct reduction_state;

// Opens <code>.red (code: the argument up to its first blank) and reads the
// title line; stops when the file cannot be opened.
void open_control_file(reduction_state& rs, std::string_view argument);
// Control-file mode: lines 2 and 3, the defaults and the keyword loop.
void read_control_settings(reduction_state& rs);
// Prompt mode: the questions on the console (units 6 and 5).
void read_prompt_settings(reduction_state& rs);
// The checks of the settings that need no data: a scale factor must be
// positive.
void check_settings(reduction_state& rs);

// One answer line from the console after a prompt written without a line end;
// the end of the input stops the run.
std::string ask_line(std::string_view prompt);

}  // namespace sxredux
