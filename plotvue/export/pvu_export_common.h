// What the export writers share: the save dialog with its remembered name, the bare
// names placed in the pattern's folder, the log and the information boxes.
#pragma once

#include <string>
#include <string_view>

namespace pvu_export {

// The save-file dialog in data_directory offering the remembered name; on a choice the
// name part goes to fichier_reduit and the folder to data_directory, the extension is added
// when the name part holds no ".", and the full name is remembered and returned in file.
// False when cancelled.
bool choose_save_file(std::string& remembered, std::string& file, std::string_view title,
                      std::string_view description, std::string_view pattern,
                      std::string_view extension, bool appends);
// A bare name in the current data folder.
std::string in_data_folder(std::string_view name);
// The path of pattern p split: the name goes to name and the folder becomes data_directory.
void take_pattern_folder(int p, std::string& name);
// The name up to its last "." (the whole name when it has none).
std::string stem(std::string_view name);
// A log line when the log is on.
void log(std::string_view text);
// An information box.
void inform(std::string_view text, std::string_view title = "");
// A question with Yes and No and an empty caption: true on Yes.
bool ask(std::string_view question);

}  // namespace pvu_export
