/*
 * Splits a path, typed in a dialog or taken from a pattern, into a folder and a bare name kept in
 * pv, and joins them again for the writers. Both choose_save_file and take_pattern_folder
 * overwrite data_directory, so in_data_folder answers for whichever of them ran last.
 */
#include "pvu_export_common.h"

#include <array>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "realwin.h"

using plotvue_params::pv;

namespace pvu_export {

bool choose_save_file(std::string& remembered, std::string& file, std::string_view title,
                      std::string_view description, std::string_view pattern,
                      std::string_view extension, bool appends) {
  const std::array<realwin::file_filter, 1> filters = {
      realwin::file_filter{std::string(description), std::string(pattern)}};
  file = fortio::trim(remembered);
  // Appending writers leave out the overwrite prompt, since their target keeps its contents.
  if (realwin::get_save_file_name(file, title, fortio::trim(pv.data_directory), filters,
                                  appends ? 0 : realwin::ofn_overwrite_prompt) == 0)
    return false;
  macros::get_name_directory(file, pv.fichier_reduit, pv.data_directory);
  // The extension is added to the name typed, not to a folder that holds a ".".
  macros::test_extension(pv.fichier_reduit, extension);
  // Rebuilt from its parts because the extension was added to fichier_reduit after the split.
  file = in_data_folder(pv.fichier_reduit);
  remembered = file;
  return true;
}

std::string in_data_folder(std::string_view name) { return pvu_paths::join(pv.data_directory, name); }

void take_pattern_folder(int p, std::string& name) {
  // A pattern number outside data_file passes an empty path to the split instead of reading past
  // the array.
  const std::string path = p >= 1 && p <= pv.data_file.size() ? pv.data_file(p).name : std::string();
  macros::get_name_directory(path, name, pv.data_directory);
}

std::string stem(std::string_view name) { return pvu_paths::stem(name); }

void log(std::string_view text) {
  if (pv.log_file) write_log_file(text);
}

void inform(std::string_view text, std::string_view title) {
  realwin::message_box(text, title, realwin::mb_icon_information);
}

bool ask(std::string_view question) {
  return realwin::message_box(question, "", realwin::mb_yes_no | realwin::mb_icon_question) ==
         realwin::id_yes;
}

}  // namespace pvu_export
