// pvu_process - how the plotting program starts other programs.  A program is a record
// of the settings (plotvue_params::program_type: its path and its kind text); it is
// started from an argument vector, each file one argument, never through a shell or a
// batch file, in the working folder data_directory.  The first letter of the kind
// decides how: "W" (a windowed program) is started directly; "D" (a console program) is
// first given its file arguments through file dialogs, then runs in a console window of
// the kit (its output shown, its input typed there); any other kind (a blank one) is
// started like "W".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plotvue_params.h"
#include "realwin.h"

namespace pvu_process {

enum class program_kind { windowed, console };
program_kind kind_of(const plotvue_params::program_type& program);

// The file a program path of the settings names: a path with a folder as it stands; a
// bare name looked for on PATH, then beside the plotting program, then in the suite's
// build folders.  The name as given when none holds it (its start then fails with the
// kit's report).
std::string program_file(std::string_view name);

// The file arguments of a console program: nb_dos_arg (0-3) open-file dialogs, titled
// "Select argument <i> for <command>: ", each opening in data_directory, which then moves
// to the chosen file's folder; the argument is the bare file name (cut before its first
// "." for the user programs whose menu name, user_name, begins with INEL or MCMAILLE).
// The arguments are appended to arguments.  Sets click_on_ok: 1 when every dialog was
// answered (or none was needed), 0 when one was cancelled, and then none is appended.
bool get_dos_arguments(const plotvue_params::program_type& program, std::vector<std::string>& arguments,
                       std::string_view user_name = {});

struct start_options {
  // Wait until the program has ended (the windows repaint and modeless buttons work
  // meanwhile; menu commands wait).
  bool wait = false;
  // A console program's file arguments are asked first; after a cancel it starts all
  // the same, with none, unless start_when_cancelled is false.
  bool ask_arguments = true;
  bool start_when_cancelled = true;
  std::string user_name;  // a user program's menu name (see get_dos_arguments)
  // The working folder; blank: data_directory (blank too: the program inherits ours).
  std::string folder;
};

// Starts the program with the arguments.  The result is the kit's (started, pid, exit
// status when waited, the console window of a console program); a start the system
// refuses is reported by the kit ("Unable to spawn process: " and the command).
realwin::spawn_result start(const plotvue_params::program_type& program, std::vector<std::string> arguments,
                            const start_options& options = {});

// A fixed program of the settings (indexing, supercell, TREOR, ITO) on one input file
// (none when blank); never waits.
void execute(const plotvue_params::program_type& program, std::string_view file);

// Command 91: a terminal in the working folder.
void open_dos_window();

}  // namespace pvu_process
