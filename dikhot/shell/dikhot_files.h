// The files the indexing program writes for other programs at the end of a
// run that found cells: profile-matching control files for the refinement
// program (<base>_<n>.pcr), input files for the outside structure-solution
// program (<base>_<n>_expo.in), the cell-refinement files (<base>_<n>.cry)
// and the cell summary (<base>_dikhot_cell.sum); and the instrument dialogs
// and the resolution-file (.irf) reader they use.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dikhot {

// ---- profile-matching control files ----------------------------------------

struct pcr_parameters_type {
  std::array<float, 6> cell{};
  int job = 0, npr = 0;
  float shape1 = 0, u = 0, v = 0, w = 0, x = 0, y = 0;
  float lambda1 = 0, lambda2 = 0, ratio = 0, wdt = 0, cthm = 0;
  int ilo = 0;
  float psd = 0, thmin = 0, step = 0, thmax = 0, asy3 = 0, asy4 = 0, asylim = 0, scale = 0;
  float user_u = 0, user_v = 0, user_w = 0;
  std::vector<std::array<float, 2>> background;  // (2-theta, intensity)
  bool background_present = false;
  std::array<std::array<float, 2>, 2> excluded{};
  bool with_irf = false;  // the angular range is written (a resolution file was read)
  // The current solution's zero shift (as in the condensed results) and
  // space-group symbol.
  float zero_shift = 0;
  std::string symbol;
};
extern pcr_parameters_type pcr_parameters;
inline constexpr int max_background_points = 500;

// Writes every control file (and structure-solution input) of the solutions
// in <base>.ucp; base is the input file's path without its extension.
void creation_fichiers_pcr(const std::string& base);
// Asks whether to write the control files (sets create_pcr of the settings).
void dialog_box_pravon_files();
// The background points: <base>_background.xy, or the input lines.
void get_background_points(const std::string& base);
// The primitive space group of a crystal system's Laue class ("Tetrag." ->
// "P 4/M M M"); any other name leaves symbol unchanged.
void laue_class(std::string_view system_name, std::string& symbol);
// Writes one control file for the current solution (pcr_parameters.cell).
void fichier_pcr_pm(const std::string& file, int radiation, int choice, std::string_view tag);

// ---- structure-solution input ------------------------------------------------

// Asks for the structure name, space group and cell content, then writes the
// file; dialog_ok tells whether it was written.
void create_expo_input_file(const std::string& file, int choice, const std::string& laue_symbol);
void expo_info_box(const std::string& laue_symbol);

// ---- cell-refinement files and summary --------------------------------------

void creation_fichiers_cry(const std::string& base);
void create_fichier_cry(const std::string& file, int number, std::string_view system_name, std::string_view symbol,
                        const std::array<float, 6>& cell);
// Removes every blank of the text's used part.
void chaine_sans_blanc(std::string& text);

// ---- instrument dialogs and the resolution file -----------------------------

struct irf_values_type {
  int given_jobt = 0, given_thrg = 0, given_cthm = 0, given_rkk = 0, given_geom = 0, given_prof = 0,
      given_asym = 0, given_wave = 0;
  int irf_job = 0;
  float irf_thmin = 0, irf_step = 0, irf_thmax = 0, irf_cthm = 0, irf_rkk = 0;
  std::string irf_geometry;
  int irf_ilo = 0;
  float irf_psd = 0;
  int irf_npr = 0;
  std::array<float, 3> irf_shape{}, irf_asym{}, irf_wave{};
  std::array<float, 6> irf_uvwxy{};
  int irf_read_ok = 0;
};
extern irf_values_type irf_values;
// The last dialog ended with OK and readable values.
extern int dialog_ok;

// The instrument: radiation 0 X-rays, 1 neutrons; choice 0 cancelled, -1 a
// resolution file was read, else the row of the built-in instrument.
void dialog_box_diffractometer(int& radiation, int& choice);
void dialog_box_u_v_w();
void select_irf_file();
// Reads the resolution file named in the settings into irf_values.
void read_irf_file();
// The reader on the file's lines (the first one is the title).
void read_irf_lines(const std::vector<std::string>& lines);

// Every global of these writers back to its start value (a new run).
void reset_file_writers();

}  // namespace dikhot
