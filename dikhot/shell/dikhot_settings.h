// The settings of the indexing program (wdikhot04.ini) and the program's end:
// the stop dialog, whose button rewrites the settings and ends the program.
//
// The program ends by throwing fortio::program_stop from windows_module::stop_box;
// the program's entry catches it and returns its status. Nothing else is thrown.
#pragma once

#include <string>
#include <string_view>

namespace dikhot {

// The settings record: window geometry (fractions of the desktop), the
// standing answers about the files for other programs, the resolution file,
// the texts of the structure-solution input.
struct indexing_settings_type {
  std::string settings_path;
  float x_pos = 0, y_pos = 0, width = 0, height = 0;
  int pcr_answer_given = 0;
  int create_pcr = 0;
  std::string irf_file_name;
  int create_cry = 0;
  int create_expo = 0;
  std::string expo_structure, expo_cell_content, expo_space_group;
};
extern indexing_settings_type indexing_settings;

// Chooses the settings file (the current folder, then the folder named by
// PLOTVUE) and reads it, or takes the built-in defaults when there is none.
void get_setting_file_name();
// Reads the file named by settings_path into the record. A file that exists
// but cannot be opened leaves the defaults, with a message box.
void lecture_windikhot_ini();
// Sets flag to 1 when the answer after the "=" of the key line starts with
// "y" or "Y".
void get_create_answer(std::string_view key_line, int& flag);
// Writes the record to settings_path; false when the file cannot be written.
bool write_settings_file();

}  // namespace dikhot

namespace windows_module {

// The stop dialog "DIKHOT program": its button "Kenavo !" (click_on_bye)
// writes the settings and ends the program; closing the dialog by its frame
// ends it too. status is the program's exit status (1 after a fatal
// complaint). Never returns: throws fortio::program_stop.
[[noreturn]] void stop_box(int status = 0);
// The handler of the stop dialog's button: writes the settings file (a failed
// write is reported in a message box). Returns the dialog's closing code.
int click_on_bye();
// A message box on a file (" ! ERROR READING THE <path> FILE AT LINE nn!", or
// the opening message for line 0), then the stop dialog.
[[noreturn]] void reading_error(std::string_view path, int line);
// Closes the unit that wrote the file at path; when a write on it failed (a
// full disk shows at the latest when the buffer is flushed), the message box
// " ! ERROR WRITING THE <path> FILE !", then the stop dialog with status 1.
void close_written(int unit, std::string_view path);

}  // namespace windows_module
