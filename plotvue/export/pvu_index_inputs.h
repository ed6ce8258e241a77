// pvu_index_inputs - the input files that hand the picked points or the peak list to the
// indexing programs.  The dichotomy indexing program's file "<data file>.zuz04": its
// parameter record (kept for the life of the program), the file name, the layout, and the
// checks that refuse a file the program cannot use.  The dialog that asks the parameters
// and writes the file is dialog_box_dikhot04 (plotvue_services.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pvu_index_inputs {

// Lines the indexing program holds; a longer list is refused.
inline constexpr int dikhot_max_lines = 150;

// The dialog's parameter record, named after the program's input parameters.
struct dikhot_parameters {
  int n = 0;                    // N: lines the program uses
  int itype = 0;                // 1 theta, 2 two-theta, 3 d-spacing, 4 Q = 1E4/d**2
  std::array<int, 6> systems{};  // JC, JT, JH, JO, JM, JTR
  float amax = 25, bmax = 25, cmax = 25, volmin = 0, volmax = 2500, bemin = 90, bemax = 125;
  float wave = 1.5406f, poimol = 0, dens = 0, delden = 0;
  float eps = 0, fom = 10;
  int n_imp = 0, zero_search = 0, zero_refinement = 0;
  std::string title;
};

// The record of the dialog and whether its first-call values were set.
extern dikhot_parameters dikhot;
extern bool dikhot_defined;

// What one .zuz04 file holds besides the record.
struct zuz04_file {
  std::string stamp;      // "DD-MM-YYYY  at hh:mm:ss"
  std::string data_file;  // bare name of the pattern's file
  int instrm = 0;         // the refinement program's format number of that file
  dikhot_parameters par;
  // ISUP 0: one value a line (the picked points); 1: position, intensity, background.
  int isup = 0;
  std::vector<std::array<float, 3>> lines;
};

// The file's name from the pattern's file name (folder dropped, cut before its last
// point): quartz.xy -> quartz.zuz04, run.2.dat -> run.2.zuz04, raw -> raw.zuz04.
std::string zuz04_name(std::string_view data_file_name);

// The time of writing as the file's second line shows it.
std::string date_stamp();

// The whole text of the file.
std::string zuz04_text(const zuz04_file& f);

// Why the program could not use the file ("" when it can): no spacing data type chosen,
// or more lines than the program holds.
std::string zuz04_refusal(const zuz04_file& f);

// ---- TREOR: CHOICE is kept between calls; the other values start at their defaults.
struct treor_input {
  std::string data_file, title;
  int instrm = 0, choice = 0, isup = 0;
  float wavelength = 0, vol_max = 1500, beta_max = 125, cell_edge_max = 20, zero_shift = 0, merit = 10;
  std::vector<std::array<float, 3>> lines;
};
extern int treor_choice;
// "<name>.inp": the data-file lines, the title, the lines, then the keyword lines.
std::string treor_text(const treor_input& in);

// ---- ITO and McMaille (black-box mode): a title, the wavelength, a zero shift.
struct small_input {
  std::string title;
  float wavelength = 0, zero_shift = 0;
  bool peaks = false;  // the peak list (position, intensity); else picked points
  std::vector<std::array<float, 3>> lines;
};
// Each dialog's zero shift, kept between calls.
extern float ito_zero_shift, mcmaille_zero_shift;

// "<name>.ito": the NAME line, the control line (or "9" without a wavelength), the zero
// shift line, the positions, "0.0 " and "END".
std::string ito_text(const small_input& in);
// "<name>_mcmy.dat": title, wavelength / zero point / NGRID 3, the positions with their
// intensities (100.0 for picked points).
std::string mcmaille_text(const small_input& in);
// The file name of a pattern's file with the suffix in place of its extension.
std::string input_name(std::string_view data_file_name, std::string_view suffix);

}  // namespace pvu_index_inputs
