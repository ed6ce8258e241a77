// pvu_fit_input - reading the peak-fit input files (".pik" written by hand or saved from
// a fit dialog, ".new" written by a fit), constant wavelength and time of flight, into the
// records of pvu_pik (the one writer of their written form), and the block loop that
// runs one fit per block.  Kit-free: the file dialogs and boxes go through the engine
// host; the fit of each block is the caller's run.
//
// Layout (any spacing, comma or blank separated, a trailing label after the values of a
// line ignored, "!" lines skipped wherever they stand):
//   CW:  title / Ang_init Ang_fin Nbac Npeak Ncyc Inte Inst Jobt Cont Weight Corr Constr
//        Percent IRF / Lambda1 Lambda2 / 9 x (value flag) / Nbac x (X value flag) /
//        Npeak x (position intensity shift-FWHM shift-eta 4 flags); Cont != 0: next block.
//   TOF: title / TOF_init TOF_fin Nbac Npeak Ncyc Inst Jobt Cont Weight Corr Constr Percent
//        / dtt / 6 x (value flag) / Nbac x (TOF value flag) / Npeak x (6 values 6 flags).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pvu_pik.h"

namespace pvu_fit_input {

// Largest numbers of background points of a block, and of fitted parameters.
inline constexpr int max_cw_background = 100;
inline constexpr int max_tof_background = 60;
inline constexpr int max_fit_parameters = 500;

// The text of a block's title for a head of its own: without the head the written forms
// already carry ("TITLE: " in a hand-written or saved input file, " => TITLE: " in a fit's
// .new file) and without surrounding blanks, so that " => TITLE: " is written once.
std::string title_text(std::string_view title);

// Plotvue's data-file format for an instrument code of the refinement program (the Inst
// column); none for a code it cannot read (2, 7, negative, above 11).
std::optional<int> format_of_instrument(int inst);

// What stopped a reading after the blocks before it.
enum class stop {
  none,
  wrong_format,             // " ! Wrong PIK file format !" (click_on_ok false)
  too_many_background,      // Nbac above its limit (click_on_ok kept)
  too_many_parameters,      // more than 500 parameters (click_on_ok kept)
};

template <class Block>
struct blocks_read {
  std::vector<Block> blocks;  // the blocks read whole, in order
  stop failure = stop::none;  // what ended the reading before the next block
  int count = 0;              // the count refused (Nbac or parameters)
};

// The first pass: the title and the first eight values of the control line (range,
// Nbac, Npeak, Ncyc, then Inte Inst Jobt for CW, Inst Jobt Cont for TOF).
struct first_pass {
  bool title = false, control = false;  // read
  int inst = 0, jobt = 0;
};
first_pass read_first_pass(std::string_view text, bool tof);

// Every block of a file's text, up to the one with Cont = 0.
blocks_read<pvu_pik::cw_block> read_cw_blocks(std::string_view text);
blocks_read<pvu_pik::tof_block> read_tof_blocks(std::string_view text);

// The message of a stop (blank for none).
std::string stop_message(stop s, int count, bool tof);

// Puts a constant-wavelength block into the fit state of cw_peak_fit: title, range
// (widened to the background points), counts, job, the conditions c (cycles, weights,
// correlation threshold, box rule: a zero Constr keeps it as it was), wavelengths, the
// values and codes of vs (the Kalpha2 ratio and its code cleared for Jobt 2 and 4), the
// asymmetry switch (S_L or D_L above 1e-6), pv.create_IRF_file, pv.npeak.  The chosen data file's
// stem (before its last ".") goes to cw_peak_fit::filecode.
void apply_cw_block(const pvu_pik::cw_block& block);
// The same for a time-of-flight block into tof_diffraction: title, range (widened to the
// background points), counts (pv.npeak too), job, conditions, dtt, the values and codes
// of vs.  False (nothing changed) when the block holds more than 60 background points or
// more than 500 parameters.
bool apply_tof_block(const pvu_pik::tof_block& block);

// The fit of one block, after the block has been put into the state (CW) or handed over
// (TOF, apply_tof_block): the block is there for what else a fit wants of it.
using cw_run = std::function<void(const pvu_pik::cw_block& block, int& ierr)>;
using tof_run = std::function<void(const pvu_pik::tof_block& block)>;

// The file dialog, the data file when Jobt asks for one, then one run per block.  Sets
// pv.click_on_ok as the callers read it.  ierr is handed to each run.
void cwl_profile_fitting_start(int& ierr, const cw_run& run);
void tof_profile_fitting_start(const tof_run& run);

// The same from a chosen input file (path as chosen), without its file dialog.
void cwl_profile_fitting_from(const std::string& path, int& ierr, const cw_run& run);
void tof_profile_fitting_from(const std::string& path, const tof_run& run);

}  // namespace pvu_fit_input
