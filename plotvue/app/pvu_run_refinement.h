// The refinement program run from the plotting program (command 94), the profile of the
// last run and the structure viewer; the reading box of the readers.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Command 94: a control file chosen, its data file found, the refinement program started
// and waited for, then the after-run actions of the settings (plot the profile, edit the
// control file, start the structure viewer).
void run_pravon();
// From pravon.dir: file_type.PCR = folder + code + ".pcr" and file_name = the profile
// file of the run (<code>.prf, or <code>_1.prf for a multi-pattern job, found whatever
// the case of its extension); Lecture_ok false when pravon.dir is missing or unreadable.
void get_dernier_fichier_pcr();
// Plots the profile file named in file_name when it exists; the reload item goes grey.
void trace_dernier_fichier_prf();

namespace pvu_run {

// The pravon.dir the refinement program uses: the one in the run's folder (the current
// folder when blank), else the one in the PRAVON folder; blank when neither exists.
std::string pravon_dir_file(std::string_view run_folder);

// The file of that name in the folder, its extension compared without case (the name
// itself keeps its case); nullopt when there is none.
std::optional<std::string> existing_without_case(std::string_view folder, std::string_view name);

// The profile files of a run's folder before the run: after it, wrote() tells whether
// the run wrote a file (it appeared, or its time changed), so that an old profile is
// never shown as the new one.
class run_stamp {
 public:
  explicit run_stamp(std::string_view folder);
  bool wrote(std::string_view file) const;

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::filesystem::file_time_type> before_;
  std::filesystem::file_time_type start_;
};

// After a run: the profile named in file_name plotted when the run wrote it, else the
// message that it left none (file_name is then its name).
void plot_run_profile(const run_stamp& stamp);

}  // namespace pvu_run
