// Start values of the program state and of the input values.
#pragma once

#include <string>

namespace gmapsyn_initialize {

// Blanks the file names and folders (the browser and the program folder are
// kept), takes the system kind and folder separator from the kit, clears the
// flags and puts the input values at their start values. Called at start and
// at every File > Open.
void init_var_prog();

// The settings file: colours and line styles of the levels and, on UNIX, the
// help browser. section names the environment variable of the program folder
// ("GMAPSYN"). A missing or short file keeps the values it does not reach.
void load_settings_file(const std::string& section);
void save_settings_file(const std::string& section);

// The work-folder file: mode starting with "w" writes the current folder into
// it, anything else reads it and enters the folder it names.
void directory_update(const std::string& mode = "");

// Where the files lie for the current system kind; blank when they are kept
// nowhere (UNIX without HOME; the work-folder file on Windows without PRAVON
// and GMAPSYN).
std::string settings_file_name(const std::string& section);
std::string dir_file_name();

// The main window: the kit, the window with menu, toolbar and status bar, the
// menu states of a program without input, the date, the level colours of
// Set #1, the settings file and the viewer's defaults.
void init_graf();
// The graphics area and its user units: the whole window, (0, 0) to (1, 1),
// cleared.
void init_graphics_unit();
// The viewer's drawing state at its defaults (called before every map load).
void init_var_graf();
// The start-up text of the main window.
void write_header();

}  // namespace gmapsyn_initialize
