// What the plot outputs share: the choice of the file and the whole-file write.
#include "pvu_output.h"

#include <array>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_safe_write.h"
#include "realwin.h"

namespace pvu_output {

using plotvue_params::pv;

bool choose_plot_file(std::string_view title, std::string_view description,
                      std::string_view pattern, std::string_view extension,
                      std::string& name_field, chosen_file& out) {
  const std::array<realwin::file_filter, 1> filters{
      realwin::file_filter{std::string(description), std::string(pattern)}};
  std::string chosen = name_field;
  if (realwin::get_save_file_name(chosen, title, fortio::trim(pv.data_directory), filters) == 0)
    return false;
  chosen = fortio::trim(chosen);
  if (chosen.empty()) return false;
  name_field = chosen;
  // The extension goes to a file name without any "." (a dot in a folder's name does not
  // count: the dialog returns the whole path).
  std::string folder;
  macros::get_name_directory(chosen, out.name, folder);
  if (out.name.find('.') == std::string::npos) out.name += extension;
  out.path = folder + out.name;
  pv.file_name = out.path;
  pv.data_directory = folder;
  return true;
}

std::string write_file_whole(const std::string& path, const std::string& name,
                             std::string_view contents) {
  pvu_safe_write::safe_file f(path);
  if (!f.is_open()) return "! Error opening the " + name + " file !";
  f.out().write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!f.commit()) return pvu_safe_write::failure_text(f);
  return {};
}

}  // namespace pvu_output
