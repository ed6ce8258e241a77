/*
 * Turns the state left by a peak fit in cw_peak_fit into result files and a report for a window.
 * open_fit_files resets the shared record `files` and starts the growing files in memory;
 * write_fit_report then derives a peak_result for each peak and adds its records; close_fit_files
 * puts the REF, RST and IRF blocks on disk. The IPC block is committed inside write_fit_report
 * instead. A repeated fit (pv.peakmod_again) can replace the block it wrote before rather than add
 * another. cwl_output_files stands apart and writes the refined input file and the profile file
 * whole.
 */
#include "pvu_pf_files.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "fortio.h"
#include "host.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "pvu_cw_fit.h"
#include "pvu_cw_model.h"
#include "pvu_fit_input.h"
#include "pvu_math.h"
#include "pvu_irf.h"
#include "pvu_pik.h"
#include "pvu_resolution.h"
#include "pvu_safe_write.h"
#include "pvu_search.h"

using plotvue_params::pv;

namespace pvu_pf_files {

// Shared by open_fit_files, write_fit_report and close_fit_files, which must run in that order;
// each new open discards lines not yet committed.
fit_files files;

namespace {

constexpr double pi = std::numbers::pi;

// The block each growing file received last, by file name.
std::map<std::string, std::string>& previous_blocks() {
  // Lives as long as the process, so a later fit can still recognise the tail it wrote earlier.
  // The map keeps its references valid when entries are added, which commit relies on.
  static std::map<std::string, std::string> blocks;
  return blocks;
}

// These three take the 1-based parameter numbers of the fit. Numbers 1 to 9 are the global
// parameters, 10 to 9 + n_ba the background values, and four per peak follow from n_ba + 10. No
// range check is made.
float spv(int j) { return cw_peak_fit::vs.spv[static_cast<std::size_t>(j - 1)]; }
float par(int j) { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }
int code(int j) { return cw_peak_fit::vs.code[static_cast<std::size_t>(j - 1)]; }

std::string trimmed(std::string_view s) { return fortio::trim(s); }

// A title in its 256 characters, as the pattern record holds it.
std::string padded_title(std::string_view s) {
  std::string t(s.substr(0, std::min<std::size_t>(s.size(), 256)));
  t.resize(256, ' ');
  return t;
}

std::string read_whole(const std::string& path) {
  // Binary mode keeps the bytes as stored, since commit compares the end of the text with the
  // previous block byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fills the HG, HL, Beta_G and Beta_L columns of a peak whose shape has no Gaussian and Lorentzian
// decomposition.
const std::string stars = "    ******";

}  // namespace

// ------------------------------------------------------------------------- names --

family_names names_of(std::string_view fit_file_name) {
  family_names n;
  n.filecode = pvu_cw_fit::job_code(trimmed(fit_file_name));
  n.ref = n.filecode + "_PF.REF";
  n.irf = n.filecode + "_PF.IRF";
  n.ipc = n.filecode + "_PF.IPC";
  n.rst = n.filecode + "_PF.RST";
  n.out = n.filecode + "_PF.OUT";
  n.new_file = n.filecode + "_PF.new";
  n.xrf = n.filecode + "_PF.XRF";
  return n;
}

// ---------------------------------------------------------------- growing files --

void growing_file::line(std::string_view text) {
  // Text only gathers in memory here; nothing reaches the disk before commit.
  block += text;
  block += '\n';
}

namespace {

void open_growing(growing_file& f, const std::string& path) {
  f = growing_file{};
  f.path = path;
  f.in_use = true;
  std::error_code ec;
  // Looked up once, at opening: the answer decides whether the head is kept and whether commit
  // reads old text back.
  f.existed = std::filesystem::exists(path, ec);
}

void head_line(growing_file& f, std::string_view text) {
  // A file that already exists has its head, so the line is dropped and the head appears once
  // however many fits are appended.
  if (f.existed) return;
  f.head += text;
  f.head += '\n';
}

}  // namespace

void open_fit_files(std::string_view fit_file_name, std::string_view title) {
  // Clears in_use in every growing file, so those not opened below are passed over by commit even
  // if lines are added to them.
  files = fit_files{};
  files.names = names_of(fit_file_name);
  const auto& n = files.names;

  open_growing(files.ref, n.ref);
  files.ref.line("");
  files.ref.line(" => TITLE: " + std::string(title));

  if (pv.create_IRF_file) {
    open_growing(files.irf, n.irf);
    head_line(files.irf, "! My resolution function: 2theta(deg.)  HG(deg.)   HL(deg.)     S_L    D_L");
    head_line(files.irf, fortio::write_str("(5X,I3,A)", pv.npeak,
                                           "      ! <<== include number of points in the following list"));
  }
  if (pv.create_IPC_file && pv.IRF_known && pv.X_space == 1) {
    open_growing(files.ipc, n.ipc);
    // write_fit_report reads this flag later to decide whether the long IPC head is due, in the
    // file and in the window alike.
    pv.IPC_file_exist = files.ipc.existed;
  }
  if (pv.X_space == 1) {
    open_growing(files.rst, n.rst);
    auto& f = files.rst;
    head_line(f, "! Plotvue profile fitting results:");
    head_line(f, "!   data file: " + trimmed(pv.fichier_reduit));
    // The same wavelength test is made in rst_record, which adds the d column only then. The two
    // must stay in step or the columns no longer match their headings.
    if (pv.alpha1 > pv.eps) {
      head_line(f, fortio::write_str("(A,F8.5)", "!    wave (A): ", pv.alpha1));
      head_line(f, "!");
      head_line(f, "!   2theta(deg.)     sig_2theta    d(A)        Intensity  sig_int");
    } else {
      head_line(f, "!");
      head_line(f, "!   2theta(deg.)     sig_2theta    Intensity  sig_int");
    }
    head_line(f, "!" + std::string(80, '-'));
  }
}

std::string ref_window_title() {
  if (pv.fit_from_pik) return " => TITLE: " + trimmed(pv.fichier_reduit);
  const int p = pv.num_file_on_screen;
  return " => TITLE: " + padded_title(p >= 1 ? pv.data_file(p).title : std::string());
}

// Rewrites the file as its old text, then the head, then the new block. With replace_previous the
// last block is cut off first, but only if the file still ends with exactly that text: old text
// "AB" with previous block "B" and new block "C" gives "AC". If something else was appended
// meanwhile, nothing is cut and the result is "ABC"-like growth. A file not in use counts as
// success.
bool commit(growing_file& f, bool replace_previous) {
  if (!f.in_use) return true;
  // Only a regular file is read back: a device or a pipe in its place may never end, and the
  // safe writer refuses it below with its message.
  std::error_code ec;
  const bool readable = f.existed && std::filesystem::is_regular_file(f.path, ec);
  std::string text = readable ? read_whole(f.path) : std::string();
  auto& previous = previous_blocks()[f.path];
  if (replace_previous && !previous.empty() && text.size() >= previous.size() &&
      text.compare(text.size() - previous.size(), previous.size(), previous) == 0)
    text.resize(text.size() - previous.size());
  text += f.head;
  text += f.block;
  if (!pvu_safe_write::write_whole_file(f.path, text)) return false;
  // Recorded only after a successful write, and without the head, so a later replacement leaves
  // the head in place. After a failure in_use stays set and the same block can be committed again.
  previous = f.block;
  f.in_use = false;
  return true;
}

bool close_fit_files() {
  const bool again = pv.peakmod_again;
  bool ok = commit(files.ref, again);
  // The commit stands before "&& ok" so that it is carried out even when an earlier file failed;
  // the other order would skip it.
  ok = commit(files.rst, again) && ok;
  // The IRF block is replaced only if the previous run made one too; otherwise the last recorded
  // block belongs to an older fit and must stay.
  ok = commit(files.irf, again && pv.create_IRF_file_previous_run && pv.create_IRF_file) && ok;
  return ok;
}

// After this a commit appends even when asked to replace, because an empty previous block never
// matches.
void forget_previous_blocks() { previous_blocks().clear(); }

// -------------------------------------------------------------- per-peak values --

int peak_index(int i) { return cw_peak_fit::n_ba + 10 + 4 * (i - 1); }

std::optional<peak_result> peak_values(int i, const peak_model_values& m) {
  // The four slots from k hold position, intensity, FWHM shift and eta shift. With n_ba = 3 the
  // first peak starts at 13 and the second at 17.
  const int k = peak_index(i);
  peak_result p;
  p.position = par(k);
  p.s_position = spv(k);
  p.intensity = par(k + 1);
  p.s_intensity = spv(k + 1);
  p.fwhm_shift = par(k + 2);
  p.s_fwhm_shift = spv(k + 2);
  p.eta_shift = par(k + 3);
  p.s_eta_shift = spv(k + 3);
  p.fwhm = m.fwhm;
  p.eta = m.eta;
  auto sq = [](float v) { return v * v; };
  // Error propagation in quadrature, without covariances: the sigma of the peak's own shift, then
  // the sigmas of U, V, W and Z (parameters 4 to 7), each times the derivative of the width by
  // that parameter.
  p.s_fwhm = std::sqrt(sq(spv(k + 2)) + sq(spv(4) * m.der_u) + sq(spv(5) * m.der_v) +
                       sq(spv(6) * m.der_w) + sq(spv(7) * m.der_z));
  // Eta0 (parameter 8) enters eta with derivative 1, so its sigma stands alone; X (parameter 9)
  // needs der_x.
  p.s_eta = std::sqrt(sq(spv(k + 3)) + sq(spv(8)) + sq(spv(9) * m.der_x));
  p.imax = m.imax;
  // Area over height is the integral breadth of any shape. It remains for non-Voigtian peaks and
  // is overwritten below for the others; a zero height gives 0 instead of a division by zero.
  p.beta = m.imax != 0.0f ? p.intensity / m.imax : 0.0f;
  // The decomposition needs a width of at least 1e-6 and eta within 0 to 1. Outside that the
  // record functions print stars and ipc_lines prints a message.
  p.voigtian = !(p.fwhm < 1.0e-6f || p.eta > 1.0f || p.eta < 0.0f);
  if (!p.voigtian) return p;
  const auto w = pvu_search::tch_decomposition(p.fwhm, p.eta);
  // Tested after the decomposition; a false flag yields no result, which makes write_fit_report
  // stop and return false.
  if (!pv.Lecture_ok) return std::nullopt;
  p.hg = w.hg;
  p.hl = w.hl;
  p.beta_g = w.beta_g;
  p.beta_l = w.beta_l;
  p.beta = w.beta;
  return p;
}

// ------------------------------------------------------------------- records --

pvu_pik::cw_block fit_state_block(const fit_conditions& c, int npeak) {
  namespace fit = cw_peak_fit;
  // Copies conditions, globals, background and peaks from the current fit. Title, instrument type
  // and chi-square are left for the caller, as write_new_file does.
  pvu_pik::cw_block b;
  b.ang_init = fit::ain;
  b.ang_fin = fit::afin;
  b.ncyc = c.icyc;
  b.inte = fit::inter;
  b.jobt = fit::jobtyp;
  b.cont = fit::icont;
  b.weight = c.iw;
  b.corr = c.corrmax;
  b.constr = c.constr;
  b.percent = c.percent;
  b.irf = pv.create_IRF_file;
  b.lambda1 = fit::rla1;
  b.lambda2 = fit::rla2;
  // The refinement codes travel with the values, so the written block keeps which parameters are
  // free and which are fixed.
  for (int j = 1; j <= 9; ++j) {
    b.global[static_cast<std::size_t>(j - 1)] = par(j);
    b.global_code[static_cast<std::size_t>(j - 1)] = code(j);
  }
  for (int j = 1; j <= fit::n_ba; ++j)
    b.background.push_back({fit::bac_pos[static_cast<std::size_t>(j - 1)], par(9 + j), code(9 + j)});
  for (int i = 1; i <= npeak; ++i) {
    const int k = peak_index(i);
    b.peaks.push_back({par(k), par(k + 1), par(k + 2), par(k + 3),
                       {code(k), code(k + 1), code(k + 2), code(k + 3)}});
  }
  return b;
}

bool write_new_file(const std::string& file, const fit_conditions& c, int itype, float chi2) {
  pvu_pik::cw_block b = fit_state_block(c, cw_peak_fit::npeakx);
  b.title = " => TITLE: " + trimmed(pv.fichier_reduit);
  b.inst = itype;
  b.chi2 = chi2;
  return pvu_pik::write_cw_file(file, {b});
}

bool write_xrf_file(const std::string& file, const xrf_input& in) {
  namespace fit = cw_peak_fit;
  std::ostringstream out;
  auto line = [&out](const std::string& s) { out << s << '\n'; };
  line(" => TITLE: " + (pv.fit_from_pik ? pvu_fit_input::title_text(in.fit_title) : trimmed(pv.legend_main.text)));
  line(" => Data file name: " + trimmed(pv.data_directory) + trimmed(pv.fichier_reduit));
  line(fortio::write_str("(A,I4)", " => Instrm        : ", pv.Num_file_format));
  line(fortio::write_str("(A,2F9.5)", " => Lambda(1&2)   : ", fit::rla1, fit::rla2));
  const int n = static_cast<int>(in.x.size());
  line(fortio::write_str("(A,I9)", " => Numb.of.points: ", n));
  line(fortio::write_str("(A,I9)", " => Numb.of.peaks : ", fit::npeakx));
  line("    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta");
  // Starting extremes for the scan: both are replaced by the first ordinary intensity. With no
  // points they remain, but then no row uses them.
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (float y : in.yobs) {
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  const float r = ymax - ymin;
  for (int i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    const float x = in.x[u], yo = in.yobs[u], yc = in.ycalc[u];
    // The difference curve is shifted below the data by a fifth of the observed range, and the
    // peak markers by a tenth. With yobs from 100 to 1100 a zero difference is written as -100 and
    // the markers stand at 0.
    const float diff = yo - yc + (ymin - 0.2f * r);
    const float back = in.background ? in.background(x) : 0.0f;
    // Peak i shares row i with observation i only by position in the table; the x of the row has
    // nothing to do with that peak. Rows after the last peak stop after the background.
    if (i <= fit::npeakx) {
      const int k = peak_index(i);
      const float fwhm = u < in.fwhm.size() ? in.fwhm[u] : 0.0f;
      const float eta = u < in.eta.size() ? in.eta[u] : 0.0f;
      line(fortio::write_str("(F10.4,4F10.2,F10.4,F10.2,1X,F10.2,2F8.4)", x, yo, yc, diff, back, par(k),
                             ymin - 0.1f * r, par(k + 1), fwhm, eta));
    } else {
      line(fortio::write_str("(F10.4,4F10.2)", x, yo, yc, diff, back));
    }
  }
  return pvu_safe_write::write_whole_file(file, out.str());
}

std::string ref_column_line() {
  return "!   Position      Sigma     Intensity       Sigma       FWHM        Sigma       Eta         Sigma          HG        HL"
         "       Beta_G       Beta_L       Beta        Imax";
}

// Prints the total FWHM and eta of the peak, in the order of ref_column_line; the format is chosen
// by p.voigtian because the star columns are text.
std::string ref_record(const peak_result& p) {
  if (p.voigtian)
    return fortio::write_str("(2F12.6,1X,2F12.2,1X,9F12.6,F12.2)", p.position, p.s_position, p.intensity,
                             p.s_intensity, p.fwhm, p.s_fwhm, p.eta, p.s_eta, p.hg, p.hl, p.beta_g,
                             p.beta_l, p.beta, p.imax);
  return fortio::write_str("(2F12.6,1X,2F12.2,1X,4F12.6,4A,F12.6,1X,F12.1)", p.position, p.s_position,
                           p.intensity, p.s_intensity, p.fwhm, p.s_fwhm, p.eta, p.s_eta, stars, stars,
                           stars, stars, p.beta, p.imax);
}

std::string window_column_line() {
  return "!   Position      Sigma     Intensity       Sigma     Shf_FWHM       Sigma     Shf_Eta       Sigma"
         "        FWHM       Sigma         eta       Sigma          HG          HL      Beta_G      Beta_L        Beta        Imax";
}

// Unlike ref_record this also shows the refined shifts before the total FWHM and eta. Its columns
// follow window_column_line, so the two must be changed together.
std::string window_record(const peak_result& p) {
  if (p.voigtian)
    return fortio::write_str("(2F12.6,1X,2F12.2,1X,13F12.6,F12.2)", p.position, p.s_position, p.intensity,
                             p.s_intensity, p.fwhm_shift, p.s_fwhm_shift, p.eta_shift, p.s_eta_shift,
                             p.fwhm, p.s_fwhm, p.eta, p.s_eta, p.hg, p.hl, p.beta_g, p.beta_l, p.beta,
                             p.imax);
  return fortio::write_str("(2F12.6,1X,2F12.2,1X,8F12.6,4A,F12.6,1X,F12.2)", p.position, p.s_position,
                           p.intensity, p.s_intensity, p.fwhm_shift, p.s_fwhm_shift, p.eta_shift,
                           p.s_eta_shift, p.fwhm, p.s_fwhm, p.eta, p.s_eta, stars, stars, stars, stars,
                           p.beta, p.imax);
}

// Parameters 2 and 3 (S_L and D_L) are global, so each row repeats the same two values. The order
// is that of the IRF head written by open_fit_files.
std::string irf_record(const peak_result& p) {
  if (p.voigtian)
    return fortio::write_str("(1X,F12.6,1X,4F12.6)", p.position, p.hg, p.hl, par(2), par(3));
  return fortio::write_str("(1X,F12.6,1X,2A,2F12.6)", p.position, stars, stars, par(2), par(3));
}

std::string rst_record(const peak_result& p) {
  if (pv.alpha1 <= pv.eps)
    return fortio::write_str("(2F12.6,2F12.2)", p.position, p.s_position, p.intensity, p.s_intensity);
  // The position is 2theta in degrees, so pi/360 both halves it and converts it to radians. Then d
  // = lambda / (2 sin theta): a position of 60 gives theta = 30 degrees, and d equals the
  // wavelength.
  const double theta = p.position * pi / 360.0;
  const float d = static_cast<float>(pv.alpha1 / (2.0 * std::sin(theta)));
  return fortio::write_str("(2F12.6,F12.5,2F12.2)", p.position, p.s_position, d, p.intensity, p.s_intensity);
}

// ------------------------------------------------------------ intrinsic parts --

std::optional<std::pair<float, float>> loaded_instrumental_widths(float two_theta) {
  float hg = 0, hl = 0;
  // IRESO chooses the source of the widths: the loaded table for 4 and 8, the computed function
  // for -2, -1 and 1. A failed table lookup, a negative Gaussian width or another IRESO gives no
  // value, which ipc_lines reports on the line of that peak.
  switch (pv.IRESO) {
    case 4:
    case 8:
      if (!pvu_irf::table_widths(two_theta, hg, hl)) return std::nullopt;
      return std::pair{hg, hl};
    case -2:
    case -1:
    case 1:
      pvu_resolution::calcul_hg_hl(two_theta, hg, hl);
      if (hg < 0.0f) return std::nullopt;
      return std::pair{hg, hl};
    default: return std::nullopt;
  }
}

std::vector<std::string> ipc_head(bool window_copy) {
  std::vector<std::string> l;
  l.push_back("! ");
  l.push_back("! => Data file name: " + trimmed(pv.scroll_name.pattern));
  l.push_back("! ");
  l.push_back("!" + std::string(94, '-'));
  l.push_back("!  Instrumental resolution function is defined : ");
  l.push_back("!  intrinsic profile components can be determined.      ");
  if (!trimmed(pv.scroll_name.irf).empty()) {
    l.push_back("!  IRF file: " + trimmed(pv.scroll_name.irf));
    // The window copy alone names IRESO, and only when an IRF file name is set; the file head goes
    // without it.
    if (window_copy) l.push_back(fortio::write_str("(A,I1)", "!  IRESO = ", pv.IRESO));
  }
  l.push_back("!  ");
  // The formula and its six coefficients are printed only for IRESO 1.
  if (pv.IRESO == 1) {
    l.push_back("!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W     ");
    l.push_back("!       HLi    = X.tan(theta) + Y/cos(theta) + Z        ");
    l.push_back(fortio::write_str("(3(A,F7.4))", "!  with: U = ", pv.my_U, ";  V = ", pv.my_V, ";  W = ", pv.my_W));
    l.push_back(fortio::write_str("(3(A,F7.4))", "!        X = ", pv.my_X, ";  Y = ", pv.my_Y, ";  Z = ", pv.my_Z));
  }
  l.push_back("! ");
  l.push_back("! The following items are output:");
  l.push_back("!  d* : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM");
  l.push_back("!                              HLo, HLi: observed and instrumental Lorentzian FWHM");
  l.push_back("!                    betaG*, betaL*, beta*: Gaussian, Lorentzian and total Sample Integral Breadth");
  l.push_back("!  \"beta*\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)");
  l.push_back("!  Integral breadths (Beta*) are given in reciprocal lattice units (1/angstroms) x 1000");
  l.push_back("!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)");
  l.push_back("!  Apparent size     = 1/beta* ");
  l.push_back("!  Max_strain (%%)   = 1/2 beta*_strain * d(hkl)");
  l.push_back("! ");
  l.push_back("! Position    d*       HGo     HGi     HG      HLo     HLi     HL     BetaGo*  BetaGi* BetaG*  BetaLo* BetaLi* BetaL*"
              "    Beta*  beta*/(d*)**2  (beta*/d*)**2     app_size   max_strain");
  l.push_back("! ");
  return l;
}

std::vector<std::string> ipc_lines(const std::vector<peak_result>& peaks, const instrumental_widths& instrument) {
  std::vector<std::string> l;
  const bool wave = pv.alpha1 > pv.eps;
  // Factor from Gaussian FWHM to integral breadth: half of sqrt(pi / ln 2) is about 1.0645. The
  // Lorentzian factor is pi/2, about 1.5708.
  const double root_pi_ln2 = std::sqrt(pi / std::log(2.0));
  double sum_s = 0, sum_s2 = 0, sum_e = 0, sum_e2 = 0;
  for (const auto& p : peaks) {
    const float x = p.position;
    const double theta = x * pi / 360.0;
    // This is 1/d. Without a wavelength it stays 0, and the reciprocal columns, size and strain of
    // the row are printed as 0 too.
    const float dstar = wave ? static_cast<float>(2.0 * std::sin(theta) / pv.alpha1) : 0.0f;
    if (!p.voigtian) {
      l.push_back(wave ? fortio::write_str("(2(1X,F9.4),A)", x, dstar, "   <<< problem: non Voigtian profile !")
                       : fortio::write_str("(1X,F9.4,A)", x, "   <<< problem: non Voigtian profile !"));
      continue;
    }
    const float hgo = p.hg, hlo = p.hl;
    const float blo = static_cast<float>(0.5 * pi * hlo);
    const float bgo = static_cast<float>(0.5 * hgo * root_pi_ln2);
    // An empty callback and a callback without an answer are treated alike: the peak gets a
    // message line and adds nothing to the sums.
    const auto inst = instrument ? instrument(x) : std::nullopt;
    if (!inst) {
      l.push_back(fortio::write_str("(1X,F9.4,A)", x, "   <<< problem: no instrumental widths !"));
      continue;
    }
    const float hgi = inst->first, hli = inst->second;
    const float bli = static_cast<float>(0.5 * pi * hli);
    const float bgi = static_cast<float>(0.5 * hgi * root_pi_ln2);
    // Guards the square roots below against a sample narrower than the instrument. The breadths
    // are tested as well because rounding after scaling can differ from that of the widths; equal
    // widths pass and give 0.
    if (hgi * hgi > hgo * hgo || bgo * bgo - bgi * bgi < 0.0f) {
      l.push_back(fortio::write_str("(1X,F9.4,A)", x, "   <<< problem: HG_sample negative !!"));
      continue;
    }
    // Gaussian widths subtract in quadrature, Lorentzian ones linearly: HGo 0.10 with HGi 0.06
    // leaves 0.08, while HLo 0.05 with HLi 0.02 leaves 0.03.
    const float hg = std::sqrt(hgo * hgo - hgi * hgi);
    const float bg = std::sqrt(bgo * bgo - bgi * bgi);
    const float hl = hlo - hli;
    const float bl = blo - bli;
    float b = 0;
    pvu_resolution::calcul_beta(bg, bl, b);
    float star[7] = {0, 0, 0, 0, 0, 0, 0};  // Go, Lo, Gi, Li, G, L, total
    float ratio1 = 0, ratio2 = 0, size = 0, strain = 0;
    if (wave) {
      const float breadths[7] = {bgo, blo, bgi, bli, bg, bl, b};
      // Converts a breadth in degrees 2theta to reciprocal units times 1000: cos(theta) * beta in
      // radians / lambda. For 0.1 degrees at theta = 30 and lambda 1.54 this gives about 0.98.
      for (int j = 0; j < 7; ++j)
        star[j] = static_cast<float>(std::cos(theta) * breadths[j] * 1000.0 * (pi / 180.0) / pv.alpha1);
      // The 1000 cancels the scale of star, so the size comes out in the unit of the wavelength; a
      // total of 0.98 gives about 1020.
      size = 1000.0f / star[6];
      strain = 0.5f * star[6] / dstar;
      ratio1 = star[6] / (dstar * dstar);
      ratio2 = (star[6] / dstar) * (star[6] / dstar);
      sum_s += size;
      sum_s2 += static_cast<double>(size) * size;
      sum_e += strain;
      sum_e2 += static_cast<double>(strain) * strain;
    }
    // The array runs Go, Lo, Gi, Li, G, L, total, but the columns want the Gaussian three before
    // the Lorentzian three, hence the order 0, 2, 4, 1, 3, 5, 6.
    l.push_back(fortio::write_str(
        "(2(1X,F9.4),1X,6(1X,F7.4),6(1X,F7.4),2(2X,F7.4),5X,F7.2,13X,F9.2,4X,F9.4)", x, dstar, hgo, hgi, hg,
        hlo, hli, hl, star[0], star[2], star[4], star[1], star[3], star[5], star[6], ratio1, ratio2, size,
        strain));
  }
  const int n = cw_peak_fit::npeakx;
  if (n > 1) {
    const double ms = sum_s / n, me = sum_e / n;
    // The squared mean is at most the mean square, so the difference is negative and fabs turns it
    // round. Sizes 100 and 300 give 40000 - 50000 and a deviation of 100.
    const double ds = std::sqrt(std::fabs(ms * ms - sum_s2 / n));
    const double de = std::sqrt(std::fabs(me * me - sum_e2 / n));
    l.push_back(" ");
    l.push_back(fortio::write_str("(2(A,F9.2),A)", "   >> Average apparent size and standard deviation (anisotropy): ",
                                  static_cast<float>(ms), " (", static_cast<float>(ds), ")"));
    l.push_back(fortio::write_str("(2(A,F9.4),A)", "   >> Average max strain and standard deviation (anisotropy)   : ",
                                  static_cast<float>(me), " (", static_cast<float>(de), ")"));
    l.push_back("");
  }
  return l;
}

// ------------------------------------------------------------- agreement factors --

agreement agreement_factors(const std::vector<float>& yobs, const std::vector<float>& ycalc,
                            const std::vector<float>& w, int npvar) {
  // ycalc and w must hold at least as many values as yobs, whose size drives the loop.
  // Observations 100 and 100 against 90 and 110 give Rp = 20/200, or 10 percent.
  double sum_abs = 0, sum_obs = 0, sum_w = 0;
  const std::size_t n = yobs.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(yobs[i]) - ycalc[i];
    sum_abs += std::fabs(d);
    sum_obs += yobs[i];
    sum_w += w[i] * d * d;
  }
  agreement a;
  // With no observed intensity the factors cannot be formed, and the default values of the record
  // are returned.
  if (sum_obs == 0.0) return a;
  a.rp = 100.0 * sum_abs / sum_obs;
  // The divisor is the sum of yobs, which equals the usual sum of w * y^2 when the weights are
  // 1/y.
  a.rwp = 100.0 * std::sqrt(sum_w / sum_obs);
  // The count is made signed before npvar is taken off; an unsigned difference would wrap to a
  // huge number if parameters outnumbered points.
  a.rexp = 100.0 * std::sqrt(std::fabs(static_cast<double>(static_cast<int>(n) - npvar)) / sum_obs);
  return a;
}

std::vector<std::string> agreement_lines(const agreement& a, float chi2) {
  // Both lines are padded to 256 characters, and write_fit_report sends them through show_wide so
  // that the padding survives.
  auto wide = [](std::string s) {
    s.resize(256, ' ');
    return s;
  };
  return {wide("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 "),
          wide(fortio::write_str("(2F10.1,2X,F10.4,2X,E14.6)", static_cast<float>(a.rp),
                                 static_cast<float>(a.rwp), static_cast<float>(a.rexp), chi2))};
}

}  // namespace pvu_pf_files

// ------------------------------------------------------------------ the report --

namespace pvu_pf_files {

namespace {

std::string before_last_dot(const std::string& name) {
  // A name without a dot gives an empty text, not the name itself as pvu_paths::stem would.
  const std::string t = fortio::trim(name);
  const auto dot = t.rfind('.');
  return dot == std::string::npos ? std::string() : t.substr(0, dot);
}

// Entry j - 1 labels global parameter j, so the order here must follow the parameter vector.
const std::array<std::string, 9> global_labels = {
    " => Kalph2/Kalph1 ratio     :", " => Asymmetry parameter(S_L):", " => Asymmetry parameter(D_L):",
    " => Parameter  U            :", " => Parameter  V            :", " => Parameter  W            :",
    " => Parameter  Z            :", " => Parameter Eta0          :", " => Parameter  X            :",
};

}  // namespace

// Fills the blocks begun by open_fit_files and shows a fuller copy line by line; an empty window
// function just silences that copy. It returns false as soon as a peak gives no values, leaving
// earlier records in memory. The result does not depend on whether the IPC file could be written.
bool write_fit_report(const fit_report_input& in, const std::function<void(const std::string&)>& window) {
  namespace fit = cw_peak_fit;
  auto show = [&window](std::string_view s) {
    if (window) window(fortio::trim(s));
  };
  auto show_wide = [&window](const std::string& s) {
    if (window) window(s);
  };

  files.ref.line("");
  files.ref.line(ref_window_title());
  if (pv.peakmod_again) {
    show("");
    show(std::string(120, '-'));
    show("");
  }
  show("");
  show(" Data file            : " + fortio::trim(pv.fit_file_name));
  if (!pv.fit_from_pik) {
    show("");
    const int p = pv.num_file_on_screen;
    show(" => TITLE: " + (p >= 1 ? pv.data_file(p).title : std::string()));
  } else {
    show(" Input parameters file: " + fortio::trim(pv.file_type.PIK));
    show("");
    show(" => TITLE: " + fortio::trim(pv.fichier_reduit));
  }
  show("! 2Theta(in)    2Theta(fin)    No. of Peaks ");
  show(fortio::write_str("(2F12.4,I9)", fit::ain, fit::afin, fit::npeakx));
  show(fortio::write_str("(A,2F14.6)", " => Wave (A)                :", pv.alpha1, pv.alpha2));
  for (int j = 1; j <= 9; ++j)
    show(fortio::write_str("(A,2F14.6)", global_labels[static_cast<std::size_t>(j - 1)], par(j), spv(j)));
  show("   Scatt. Variable       Background           Sigma");
  for (int j = 1; j <= fit::n_ba; ++j)
    show(fortio::write_str("(3F18.4)", fit::bac_pos[static_cast<std::size_t>(j - 1)], par(9 + j), spv(9 + j)));
  files.ref.line(ref_column_line());
  show("");
  show(window_column_line());

  std::vector<peak_result> peaks;
  for (int i = 1; i <= fit::npeakx; ++i) {
    const peak_model_values m =
        static_cast<std::size_t>(i) <= in.peaks.size() ? in.peaks[static_cast<std::size_t>(i - 1)] : peak_model_values{};
    const auto p = peak_values(i, m);
    if (!p) return false;
    files.ref.line(ref_record(*p));
    show(window_record(*p));
    // The tests repeat those of open_fit_files, so records go only to files that were opened for
    // this fit.
    if (pv.create_IRF_file) files.irf.line(irf_record(*p));
    if (pv.X_space == 1) files.rst.line(rst_record(*p));
    peaks.push_back(*p);
  }

  for (const auto& l : agreement_lines(agreement_factors(in.yobs, in.ycalc, in.w, in.npvar), in.chi2))
    show_wide(l);

  if (pv.IRF_known && pv.create_IPC_file) {
    if (pv.X_space == 1) {
      // The head goes straight into files.ipc.head because this flag already holds the answer that
      // head_line would check. For an existing file the window is spared the head as well.
      if (!pv.IPC_file_exist) {
        for (const auto& l : ipc_head(false)) files.ipc.head += l + '\n';
        for (const auto& l : ipc_head(true)) show(l);
      }
      for (const auto& l : ipc_lines(peaks, loaded_instrumental_widths)) {
        files.ipc.line(l);
        show(l);
      }
      // The IPC file is put on disk here, and the message box appears only when that succeeded.
      if (commit(files.ipc, pv.peakmod_again))
        plotvue_host::current().message_box(files.names.ipc + " FILE has been created", "");
    } else {
      plotvue_host::current().message_box(
          "!! Data are not angular dispersive: IRF corrections can not be performed !!", "");
    }
  }

  const std::string base = before_last_dot(pv.fichier_reduit);
  show("");
  show(" Output files:");
  for (const char* suffix : {"_PF.new:  input file with refined parameters ", "_PF.out:  summary of the fitting procedure",
                             "_PF.ref:  refined profile parameters (positions, intensities, H ... and sigmas)",
                             "_PF.xrf:  calculated and observed profiles"})
    show("    . " + base + suffix);
  // Only one of the two optional files is listed; IRF takes precedence when both are switched on.
  if (pv.create_IRF_file)
    show("    . " + base + "_PF.IRF:  instrumental resolution file");
  else if (pv.create_IPC_file)
    show("    . " + base + "_PF.IPC:  intrinsic profile components");
  return true;
}

}  // namespace pvu_pf_files

namespace pvu_pf_files {

std::vector<peak_model_values> model_values() {
  namespace fit = cw_peak_fit;
  std::vector<peak_model_values> out;
  // The count is capped at max_peaks before the per-peak results are indexed.
  const int n = std::min(fit::npeakx, fit::max_peaks);
  for (int i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    // Filled by position, so the order must follow the members of peak_model_values: width, eta,
    // then the derivatives by U, V, W, Z and X.
    peak_model_values m{fit::fwhm1[u], fit::eta1[u], fit::der_u[u], fit::der_v[u], fit::der_w[u], fit::der_z[u],
                        fit::der_x[u]};
    // The height is the value sum_pv_peaks gives at the refined position of the peak; the empty
    // spans ask for no derivatives.
    fit::sum_pv_peaks(2, par(peak_index(i)), m.imax, {}, {});
    out.push_back(m);
  }
  return out;
}

// Each span must hold at least n values, since that many are copied from its front; a negative n
// counts as zero. The fit conditions are passed by position in the order of fit_conditions.
void cwl_output_files(int n, std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                      int itype, float chi2) {
  namespace fit = cw_peak_fit;
  const auto names = names_of(pv.fit_file_name);
  write_new_file(names.new_file, {fit::c.icyc, fit::c.iw, fit::c.corrmax, fit::c.constr, fit::c.percent}, itype, chi2);
  const auto count = static_cast<std::size_t>(std::max(0, n));
  const std::vector<float> xs(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count));
  const std::vector<float> yo(yobs.begin(), yobs.begin() + static_cast<std::ptrdiff_t>(count));
  const std::vector<float> yc(ycalc.begin(), ycalc.begin() + static_cast<std::ptrdiff_t>(count));
  // The clamp keeps the copied ranges of fwhm1 and eta1 within max_peaks and turns a negative peak
  // count into an empty copy.
  const std::size_t peaks = static_cast<std::size_t>(std::clamp(fit::npeakx, 0, fit::max_peaks));
  const std::vector<float> fwhm(fit::fwhm1.begin(), fit::fwhm1.begin() + static_cast<std::ptrdiff_t>(peaks));
  const std::vector<float> eta(fit::eta1.begin(), fit::eta1.begin() + static_cast<std::ptrdiff_t>(peaks));
  write_xrf_file(names.xrf, {xs, yo, yc, fwhm, eta, fit::backa_cwl, fit::title});
}

}  // namespace pvu_pf_files
