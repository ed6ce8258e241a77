// pvu_ext_cmd - the commands of the External applications menu that start programs
// themselves: the terminal and the file browser of the working folder, the refinement
// run, the suite's windowed front ends and the calculator.
#pragma once

// The dispatcher's family of these commands: true for the numbers it handles.
bool ext_command(int number);
