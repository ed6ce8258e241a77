// pvu_pf_files - the result files of a constant-wavelength peak fit, named after the data
// file: "_PF.new" (a peak-fit input file holding the refined values), "_PF.XRF" (observed
// and calculated profile), and the four files that keep one block per fit: "_PF.REF"
// (refined peak parameters), "_PF.RST" (positions and intensities), "_PF.IRF" (a width
// table of the fitted peaks) and "_PF.IPC" (intrinsic profile components).
//
// The files that grow are composed in memory while a fit runs (the run writes their heads,
// the result routines their per-peak records) and reach the disk through the safe writer
// when the fit's units are closed.  A repeated fit of the same peak list takes the previous
// fit's block off the end of each file, whatever its length, before it appends its own:
// the blocks of older fits are never touched.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pvu_pik.h"

namespace pvu_pf_files {

// ---- names

struct family_names {
  std::string filecode;  // fit_file_name before its last ".", or "pvu" without one
  std::string ref, irf, ipc, rst, out, new_file, xrf;
};
family_names names_of(std::string_view fit_file_name);

// ---- the files that grow by one block per fit

struct growing_file {
  std::string path;
  bool existed = false;  // the file was on disk when the fit opened it
  bool in_use = false;   // opened by this fit
  std::string head;      // lines written because the file is new
  std::string block;     // this fit's lines
  void line(std::string_view text);  // a line of the block
};

// The growing files of the fit in progress (units 15, 16, 17 and 21 of the listings).
struct fit_files {
  family_names names;
  growing_file ref, irf, rst, ipc;
};
extern fit_files files;

// Opens the family of the fit for fit_file_name: names, which growing files exist, the
// heads the run writes at its start.  title is the " => TITLE: " text of the "_PF.REF"
// block.  Sets pv.IPC_file_exist.  The "_PF.IRF" head counts the peaks of pv.npeak.
void open_fit_files(std::string_view fit_file_name, std::string_view title);

// The window's first "_PF.REF" title: the reduced file name when the fit comes from an
// input file, otherwise the pattern's title in its 256 characters.
std::string ref_window_title();

// Writes one growing file: when replace_previous is set and the file still ends with the
// block this program wrote there last, that block goes first.  A file not in use is left
// alone.  False (after the safe writer's message) when the file cannot be written.
bool commit(growing_file& f, bool replace_previous);
// Commits "_PF.REF", "_PF.RST" and "_PF.IRF" (the units the driver closes).  A repeated fit
// (peakmod_again) replaces its previous block in "_PF.REF" and "_PF.RST", and in "_PF.IRF"
// when that file was asked for by this fit and the previous one.
bool close_fit_files();
// Forgets the blocks remembered from earlier fits (a new peak list, Reset).
void forget_previous_blocks();

// ---- per-peak results

// What the model knows of peak i's first component after its last evaluation.
struct peak_model_values {
  float fwhm = 0, eta = 0;                                // fwhm1(i), eta1(i)
  float der_u = 0, der_v = 0, der_w = 0, der_z = 0, der_x = 0;  // dH/dU ... dH/dZ, deta/dX
  float imax = 0;  // the whole model at the peak's position
};

struct peak_result {
  float position = 0, s_position = 0, intensity = 0, s_intensity = 0;
  float fwhm_shift = 0, s_fwhm_shift = 0, eta_shift = 0, s_eta_shift = 0;
  float fwhm = 0, s_fwhm = 0, eta = 0, s_eta = 0;
  float hg = 0, hl = 0, beta_g = 0, beta_l = 0, beta = 0, imax = 0;
  bool voigtian = false;  // H >= 1.0e-6 and 0 <= eta <= 1
};

// Index (from 1) in cw_peak_fit::vs of the position of peak i (from 1).
int peak_index(int i);
// The values of peak i from the fit state and the model: deviations of H and eta through
// the global parameters, the Thompson-Cox-Hastings widths and the integral breadths.  Empty
// when the decomposition fails (pv.Lecture_ok cleared after its message).
std::optional<peak_result> peak_values(int i, const peak_model_values& m);

// ---- records

// "_PF.new": the fit's own input file with the refined values (itype is its Inst column).
struct fit_conditions {
  int icyc = 0, iw = 0, corrmax = 0;
  bool constr = false;
  float percent = 0;
};
bool write_new_file(const std::string& file, const fit_conditions& c, int itype, float chi2);
// The peak-fit input block of the fit state with its first npeak peaks (no title, Inst and
// chi-square): what "_PF.new" and the dialogs' start file hold.
pvu_pik::cw_block fit_state_block(const fit_conditions& c, int npeak);

// "_PF.XRF": the fitted points, with the peaks on the first npeakx records; fwhm and eta are
// the model's fwhm1 and eta1.  background is the fit's background at x.
struct xrf_input {
  const std::vector<float>& x;
  const std::vector<float>& yobs;
  const std::vector<float>& ycalc;
  const std::vector<float>& fwhm;
  const std::vector<float>& eta;
  std::function<float(float)> background;
  std::string fit_title;  // the title of the fit's input file, when it comes from one
};
bool write_xrf_file(const std::string& file, const xrf_input& in);

// The column line of "_PF.REF" and its record of one peak.
std::string ref_column_line();
std::string ref_record(const peak_result& p);
// The result window's column line and its line of one peak.
std::string window_column_line();
std::string window_record(const peak_result& p);
// "_PF.IRF" record (position, HG, HL, S_L, D_L).
std::string irf_record(const peak_result& p);
// "_PF.RST" record (d written when the wavelength is known).
std::string rst_record(const peak_result& p);

// ---- intrinsic profile components ("_PF.IPC")

// Instrumental Gaussian and Lorentzian FWHM at 2theta for the loaded resolution; empty
// (after a message where one is due) when the kind gives none.
using instrumental_widths = std::function<std::optional<std::pair<float, float>>(float two_theta)>;
// The resolution of pv: IRESO -2, -1 and 1 by their formulas (a failure shows its box),
// 4 and 8 by the cubic spline of the loaded width table; other kinds give none.
std::optional<std::pair<float, float>> loaded_instrumental_widths(float two_theta);

// The head lines of a new "_PF.IPC" (window_only: the "!  IRESO = " line the window adds
// after the resolution-file line; it is not written to the file).
std::vector<std::string> ipc_head(bool window_copy);
// Intrinsic components of every peak, then the averages when there are several peaks.
std::vector<std::string> ipc_lines(const std::vector<peak_result>& peaks,
                                   const instrumental_widths& instrument);

// ---- the report of one fit

struct fit_report_input {
  float chi2 = 0;
  const std::vector<float>& yobs;
  const std::vector<float>& ycalc;
  const std::vector<float>& w;
  int npvar = 0;
  std::vector<peak_model_values> peaks;  // one per fitted peak
};
// The result window's lines (through window, trailing blanks removed except where the
// layout keeps them) and the per-fit records of "_PF.REF", "_PF.IRF", "_PF.RST" and
// "_PF.IPC" (the last one written here, with its message).  False when the widths of a
// peak cannot be decomposed: what was written so far stays, the rest is not produced.
bool write_fit_report(const fit_report_input& in, const std::function<void(const std::string&)>& window);

// The model's values of every fitted peak after its last evaluation (Imax from the model
// at the peak's position, with the cached per-peak values).
std::vector<peak_model_values> model_values();

// "_PF.new" and "_PF.XRF" of a fit that ended: the fitted points, the instrument code of
// the Inst column and the final reduced chi-square; the names follow pv.fit_file_name.
void cwl_output_files(int n, std::span<const float> x, std::span<const float> yobs,
                      std::span<const float> ycalc, int itype, float chi2);

// ---- agreement factors of the fitted points

struct agreement {
  double rp = 0, rwp = 0, rexp = 0;
};
agreement agreement_factors(const std::vector<float>& yobs, const std::vector<float>& ycalc,
                            const std::vector<float>& w, int npvar);
// The two lines of the factors (256 characters each, not trimmed).
std::vector<std::string> agreement_lines(const agreement& a, float chi2);

}  // namespace pvu_pf_files
