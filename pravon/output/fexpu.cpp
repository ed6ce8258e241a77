// The end-of-run driver exput and the dimension table.
#include "fexpu.h"

#include <algorithm>
#include <cmath>

#include "TSLB_random.h"
#include "TSLB_string_util.h"
#include "fcal1.h"
#include "fcal2.h"
#include "fexpu_lists.h"
#include "fexpu_valenzo.h"
#include "fout1.h"
#include "fprf_anomalous.h"
#include "fortio.h"
#include "fprf.h"
#include "magdens_mod.h"
#include "pn_cyc.h"
#include "pn_mag.h"
#include "pn_pcr.h"
#include "pnmath.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_to_cif.h"

namespace fexpu {
// Produces the closing output of a run: background and difference files, the saved control file,
// correlations, weight fractions, plots, reflection lists and final values. exput drives the steps
// in a fixed order, because later ones use what earlier ones leave in shared arrays; the
// background, for instance, is added to YC between the difference files and the plots. The
// extremes found on the way are kept here per pattern for the plot writers. A failed save of the
// control file is remembered and raised after the other output is written.
fortio::one_based<float, pravon_params::NPATT> ymax{}, bgmin{};
// Background of one pattern at a time, point i in element i - 1; cif_files fills it before each
// profile is written.
std::vector<float> background_work;
// Set by control_file and examined by exput at its very end.
bool control_file_failed = false;
}  // namespace fexpu

namespace {

namespace pp = pravon_params;
namespace io = pravon_inout;
using fortio::fixlen;
using fortio::trim;

constexpr int listing = 7;

pp::refinement_state_type& state() { return pp::refinement_state; }
// Clamping keeps loops over patterns within the fixed arrays even when the stored count is out of
// range; nph does the same for phases.
int npatt() { return std::clamp(state().NPATT, 0, pp::NPATT); }
int nph() { return std::clamp(state().Nph, 0, pp::NPHT); }
pp::pattern_state& pattern(int k) { return state().pattern(k); }
pp::phase_state& phase(int n) { return state().phase(n); }
pp::phase_pattern_state& phase_in(int n, int k) {
  return state().phase_pattern(n)(k);
}
bool active(int k) { return pattern(k).Pat_Use != 0; }

// openfile reports failure through a shared error state, so this check has to follow directly
// after the call.
void stop_on_open_error() {
  if (io::inout_error_state.flag != 0) io::stop_cond(io::inout_error_state.message, 1);
}
void open_coded(int code, int k, int n) {
  io::openfile(code, k, n);
  stop_on_open_error();
}

std::string phase_digits(int n) { return std::to_string(n); }

std::string job() { return trim(io::job_code); }

// -------------------------------------------------- step 2: .bac and friends

void background_file(int k, const std::vector<float>& bk) {
  const auto& pat = pattern(k);
  const int ppl = pat.Ppl;
  // Value 2 writes the background, 3 the difference and 4 the difference with the background left
  // in, plus sigmas.
  if (ppl < 2 || ppl > 4) return;
  // Both zero shifts are added up here and taken off the positions written below.
  const float z = pat.pattern_params[pp::glb_slot::Zero].value + pat.Zero_i;
  open_coded(-12, k, 1);
  const int unit = 12;
  fprf::checked_output out(unit, fortio::unit_file_name(unit));
  const int n = pat.NPTS;
  const auto x = [&](int i) { return pp::TXV(i, k) - z; };
  // At this stage YC does not yet contain the background, so it is subtracted separately: 120
  // observed, 80 calculated and 30 background leave 10. Calling this after step 6 of exput would
  // take the background off twice.
  const auto diff = [&](int i) { return pp::Y(i, k) - pp::YC(i, k) - bk[static_cast<std::size_t>(i - 1)]; };
  const std::string data = trim(io::pattern_data_file(k));
  if (ppl == 4) {
    out.line("XYDATA");
    out.line("Zero-corrected difference pattern + background of:" + job());
    out.write("(A,F12.4)", "step", "INTER   1.0  1.0  0", pat.Step);
    out.write("(A,F12.4)", "temperature", "TEMP  ", pat.Tsample);
    out.line("2Theta/TOF/E(KeV)     Intensity         Sigma");
    out.line(std::string(45, '-'));
    for (int i = 1; i <= n; ++i)
      out.write("(F17.4,2F14.2)", "point", x(i), pp::Y(i, k) - pp::YC(i, k), std::sqrt(pp::VAR(i, k)));
  } else if (pat.const_step == 1) {
    // With a constant step the range line fixes the positions, so just intensities follow, rounded
    // to whole numbers.
    out.write("(3F16.6,A,A)", "range", pat.Thmin - z, pat.Step, pat.Thmax - z,
              ppl == 2 ? "  Background of: " : "  Difference of: ", ppl == 2 ? data : job());
    std::vector<int> v;
    for (int i = 1; i <= n; ++i)
      v.push_back(static_cast<int>(std::lround(ppl == 2 ? bk[static_cast<std::size_t>(i - 1)] : diff(i))));
    out.write("(10I8)", "intensity", std::span<const int>(v));
  } else {
    // Without a constant step the positions cannot be derived from a range, so each point is
    // written with its own.
    out.line(ppl == 2 ? "!  Background of: " + data : "!  Difference pattern for : " + job());
    for (int i = 1; i <= n; ++i)
      out.write("(2F14.4)", "point", x(i), ppl == 2 ? bk[static_cast<std::size_t>(i - 1)] : diff(i));
  }
  out.report();
  fortio::close(unit);
}

// The two line-printer numbers from the first line of the control file that
// is no comment (100 and 100 when there is none or it holds none).
void plot_numbers(int& lp1, int& lp2) {
  // Returns with the caller's numbers untouched when the control file is not open, which is why
  // exput calls this before step 4 closes the unit.
  if (!fortio::is_open(1)) return;
  std::string line;
  while (fortio::read_record(1, line).ok()) {
    if (!line.empty() && line[0] == '!') continue;
    int a = 100, b = 100;
    // The numbers are handed over only when the read succeeds, so a line without them keeps the
    // caller's values. Either way the search ends at this line.
    if (fortio::read_list_str(line, a, b).ok()) lp1 = a, lp2 = b;
    return;
  }
}

// ------------------------------------------------------ step 4: control file

// What the end of the run says when the control file could not be saved.
std::string save_failure;

// The control file written back under the rule of the end of a run; a save
// that did not write its target is remembered for the end of the run.
void control_file(int lp1, int lp2) {
  // With Pcr at 0 the control file is left alone, and that does not count as a failure.
  if (state().Pcr == 0) return;
  // The update reports through this shared variable; clearing it first prevents an old value from
  // being taken for a new failure.
  read_pcr_mod::write_outcome = 0;
  read_pcr_mod::update_control_file(lp1, lp2);
  const std::string code = job();
  switch (read_pcr_mod::write_outcome) {
    case 1:
      save_failure = " => The control file was not rewritten: the refined parameters are in " + code + ".new";
      break;
    case 2:
      save_failure = " => " + code + ".new holds a value too wide for its field (see the messages)";
      break;
    case 3:
      save_failure = " => The refined parameters could not be saved: " + code + ".new could not be written";
      break;
    default:
      return;
  }
  // Nothing is thrown yet, so that the remaining output of the run still gets written.
  fexpu::control_file_failed = true;
}

// ------------------------------------------------------ step 5: correlations

void correlations() {
  const auto& rs = state();
  // The count is limited to the rows the matrix really has.
  const int n = std::min(rs.n_refined, pp::RJAC.rows());
  // A correlation needs two parameters, and Mat at 0 turns the section off.
  if (n < 2 || rs.Mat == 0) return;
  if (rs.Mat == 3) {
    fortio::write_record(listing, "");
    fortio::write_record(listing, " ==> Inverse of the LSQ matrix and final list of shifts:");
    fortio::write_record(listing, "");
    std::vector<int> head;
    for (int i = 1; i <= n; ++i) head.push_back(i);
    fortio::write(listing, "(4X,50I11)", std::span<const int>(head));
    // The repeat count is built into the format: three parameters give (i4,3g11.3,g14.3), that is
    // the row number, three matrix elements and the shift.
    const std::string f = "(i4," + std::to_string(n) + "g11.3,g14.3)";
    for (int i = 1; i <= n; ++i) {
      std::vector<fortio::out_item> items{fortio::make_out_item(i)};
      for (int j = 1; j <= n; ++j) items.push_back(fortio::make_out_item(pp::RJAC(i, j)));
      items.push_back(fortio::make_out_item(pp::VX(i)));
      fortio::write_items(listing, f, items);
    }
  }
  fortio::write_record(listing, "");
  fortio::write_record(listing, "");
  fortio::write_record(listing, " => Parameters with Correlation greater that 50% ==>");
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      // Widened to double before multiplying, as the product of two small or large diagonal
      // elements could leave the float range.
      const double dd = static_cast<double>(pp::RJAC(i, i)) * pp::RJAC(j, j);
      // A zero diagonal element would make the divisor below zero, so the pair is skipped.
      if (dd == 0.0) continue;
      const double s = dd < 0.0 ? -1.0 : 1.0;
      // The element is normalised by the root of both diagonals: with 4 and 9 on the diagonal and
      // -3.6 between them, the result is -60 percent. The sign factor and the absolute value keep
      // the root real when the product is negative.
      const long long c = std::llround(100.0 * pp::RJAC(i, j) * s / std::sqrt(std::abs(dd)));
      // Strong anticorrelations count as strong correlations do.
      if (std::llabs(c) <= 50) continue;
      fortio::write(listing, "(A,A,A,A,I4,A)", " -> Correlation of parameter: ", fixlen(pp::NAMPAR(i), 20),
                    "      with: ", fixlen(pp::NAMPAR(j), 20) + "  -> ", static_cast<int>(c), "%");
    }
}

// ---------------------------------------------------- step 7.2: viewer files

// The phase whose name holds the link text of magnetic phase n ("magph" and
// n, a blank after a one-digit n), 0 when none does.
int host_phase(int n) {
  // The blank stops phase 1 from matching a name that holds magph12.
  const std::string key = "magph" + std::to_string(n) + (n < 10 ? " " : "");
  // Only phases ahead of n are searched, because viewer_files has already dealt with them and
  // their files may be open. Padding the name to a fixed length lets a key at its very end still
  // find its blank.
  for (int q = 1; q < n; ++q)
    if (fixlen(phase(q).phase_name, 164).find(key) != std::string::npos) return q;
  return 0;
}

// Writes a drawing or viewer file per phase, with viewer files on unit 130 + n. The units stay
// open until the loop over phases is finished, because a later magnetic phase may add its block to
// the file of an earlier one.
void viewer_files() {
  int offset = 0;
  for (int n = 1; n <= nph(); ++n) {
    auto& ph = phase(n);
    if (ph.Jvi == 1 || ph.Jvi == 2) {
      viewdis(n);
    } else if (std::abs(ph.Jbt) != 2 && std::abs(ph.Jbt) != 3) {
      // A job code of run and phase 2 give run2.pst.
      const std::string name = job() + phase_digits(n) + ".pst";
      int marker = 0;
      int host = 0;
      if (std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) {
        // The marker goes along when the phase gets a file of its own; with a host, the host's
        // number is passed in its place.
        marker = -1;
        host = host_phase(n);
        // A host without a viewer file of its own (a drawing file instead,
        // or no structure) cannot take the magnetic block.
        if (host != 0 && !fortio::is_open(130 + host)) host = 0;
      } else if (std::abs(ph.Jbt) == 10) {
        marker = -10;
      }
      if (host != 0) {
        pravon_studio(n, offset, 130 + host, host);
      } else {
        if (!fortio::open(130 + n, name, fortio::file_status::replace, fortio::file_position::asis,
                          fortio::file_action::write)
                 .ok())
          io::stop_cond(" => Error opening file: " + name, 1);
        pravon_studio(n, offset, 130 + n, marker);
      }
    }
    if (ph.Jdi == 3 || ph.Jdi == 4) valenzo(n);
    // Advanced for phases without a viewer file too, as their atoms still occupy places in the
    // common atom list.
    offset += ph.Nat;
  }
  for (int n = 1; n <= nph(); ++n)
    if (fortio::is_open(130 + n)) fortio::close(130 + n);
}

// ------------------------------------------------ step 7.5: simulated pattern

void simulated_pattern(int k) {
  // Replaces each intensity by a Poisson deviate with that intensity as its mean, then writes the
  // pattern. exput has copied the calculated pattern with background into Y in step 6, so that is
  // what the noise is put on. The change is made in the shared array, so later plots show it.
  auto& pat = pattern(k);
  open_coded(14, k, 1);
  pravon_util::init_ran(0);
  for (int i = 1; i <= pat.NPTS; ++i) {
    std::int32_t d = 0;
    random_gener::random_poisson(pp::Y(i, k), d);
    pp::Y(i, k) = static_cast<float>(d);
  }
  fprf::checked_output out(14, fortio::unit_file_name(14));
  out.write("(3F16.6,2X,A)", "range", pat.Thmin, pat.Step, pat.Thmax, fprf::data_title(true));
  std::vector<int> v;
  // The values are whole already; rounding just converts them from float without the risk of
  // losing one to truncation.
  for (int i = 1; i <= pat.NPTS; ++i) v.push_back(static_cast<int>(std::lround(pp::Y(i, k))));
  out.write("(8I10)", "intensity", std::span<const int>(v));
  out.report();
  fortio::close(14);
}

// --------------------------------------------------- step 7.7: renormalising

// Ins = -11: the variances and the observed pattern from the data file with
// extension .dat, and the calculated pattern scaled by the variance over its
// mean. The file must hold exactly the pattern's points.
void renormalise(int k) {
  auto& pat = pattern(k);
  const std::string name = trim(io::pattern_data_file(k)) + ".dat";
  const int unit = fortio::find_free_unit(140, 499);
  if (!fortio::open(unit, name, fortio::file_status::old, fortio::file_position::asis, fortio::file_action::read).ok())
    io::stop_cond(" => Error opening file: " + name, 1);
  std::string line;
  bool ok = true;
  // Four heading records come before the range line; a failed read ends the skipping and is dealt
  // with below.
  for (int s = 0; s < 4 && ok; ++s) ok = fortio::read_record(unit, line).ok();
  float x1 = 0.0f, x2 = 0.0f, step = 0.0f;
  // A zero step counts as a bad file, since the next line divides by it.
  ok = ok && fortio::read_list(unit, x1, x2, step).ok() && step != 0.0f;
  // The extra 1.5 is one for the end point and a half for rounding: 10 to 12 in steps of 0.5 gives
  // 5.5, cut to 5 points.
  const double count = ok ? (static_cast<double>(x2) - x1) / step + 1.5 : 0.0;
  // The range is checked before the conversion, because casting a double that does not fit an int
  // is undefined. A value out of range becomes 0.
  const int n = count >= 1.0 && count < 1.0e9 ? static_cast<int>(count) : 0;
  if (!ok || n != pat.NPTS) {
    // The unit is released before the stop is raised.
    fortio::close(unit);
    io::stop_cond(" => The renormalisation file " + name + " does not hold the " + std::to_string(pat.NPTS) +
                      " points of pattern " + std::to_string(k),
                  1);
  }
  // Two values per point, the variance first and then the observed intensity, five points to a
  // record.
  std::vector<float> pairs(static_cast<std::size_t>(2 * n));
  if (!fortio::read(unit, "(5(F6.0,F10.0))", std::span<float>(pairs)).ok()) {
    fortio::close(unit);
    io::stop_cond(" => Error reading the renormalisation file " + name, 1);
  }
  fortio::close(unit);
  double mean = 0.0;
  for (int i = 1; i <= n; ++i) {
    pp::VAR(i, k) = pairs[static_cast<std::size_t>(2 * (i - 1))];
    pp::Y(i, k) = pairs[static_cast<std::size_t>(2 * (i - 1) + 1)];
    mean += pp::VAR(i, k);
  }
  mean /= n;
  // A point whose variance is 200 where the mean is 100 has its calculated value doubled. A zero
  // mean leaves YC as it is.
  if (mean != 0.0)
    for (int i = 1; i <= n; ++i) pp::YC(i, k) = static_cast<float>(pp::YC(i, k) * (pp::VAR(i, k) / mean));
}

void plot_files(int k, int nref) {
  auto& pat = pattern(k);
  // Has to come first, as it changes the observed and calculated values that the writers below
  // plot.
  if (pat.Ins == -11) renormalise(k);
  const float ymax = fexpu::ymax(k), bgmin = fexpu::bgmin(k);
  // These four formats return at once; the rest go on to the file opened with code 11.
  switch (pat.Prf) {
    case 4: fprf::picsure(k, nref, bgmin, ymax); return;
    case 5: fprf::plot_xvgr(k, nref, bgmin, ymax); return;
    case 6: fprf::plot_xy(k, nref, bgmin, ymax); return;
    case 7: fprf::plot_agr(k, nref, ymax, pat.NPTS); return;
    default: break;
  }
  open_coded(11, k, 1);
  // Total number of propagation vectors over the phases, handed to two of the writers.
  int nvk = 0;
  for (int n = 1; n <= nph(); ++n) nvk += phase(n).Nvk;
  if (pat.Prf == 1) fprf::write_prf(k, nvk, nref, pat.pattern_params[pp::glb_slot::Zero].value, ymax);
  else if (pat.Prf == 2) fprf::wigor(k, nref, nph(), pat.NPTS);
  else if (std::abs(pat.Prf) == 3) {
    // The layout is chosen before the table is written with it.
    fprf::choose_tab_layout(k);
    fprf::kaleida(k, nref, nvk, bgmin, ymax);
  }
  if (fortio::is_open(17)) fortio::close(17);
}

// ------------------------------------------------------ steps 9 to 11

void final_values() {
  const auto& rs = state();
  const std::string dashes(65, '-');
  fortio::write_record(listing, "");
  fortio::write_record(listing, "     " + dashes);
  fortio::write_record(listing, "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  fortio::write_record(listing, "     " + dashes);
  fortio::write_record(listing, "");
  // The name table may not be allocated, for example when nothing was refined; then just the
  // heading is printed.
  const int n = pp::NAMPAR.allocated() ? std::min(rs.n_refined, pp::NAMPAR.size()) : 0;
  for (int i = 1; i <= n; ++i)
    fortio::write(listing, "(5X,A,I4,A,A,G18.8,A,G18.8,A)", " ->  Parameter number ", i, " : ", fixlen(pp::NAMPAR(i), 20),
                  pp::VALX.at(static_cast<std::size_t>(i)), "( +/-", pp::SVALX.at(static_cast<std::size_t>(i)), " )");
}

void cif_files() {
  const auto& rs = state();
  const std::string cif = job() + ".cif";
  const int len = 256;
  // With Cry nonzero just the template is written, without profile files.
  if (rs.Cry != 0) {
    pravon_to_cif::write_cif_template(cif, 0, nph(), len);
    return;
  }
  int most = 0;
  for (int k = 1; k <= npatt(); ++k) most = std::max(most, pattern(k).NPTS);
  // Sized once for the longest pattern and reused. After a shorter pattern is loaded, elements
  // beyond its NPTS still hold the previous one, so a reader must stop at NPTS.
  fexpu::background_work.assign(static_cast<std::size_t>(most), 0.0f);
  for (int k = 1; k <= npatt(); ++k) {
    for (int i = 1; i <= pattern(k).NPTS; ++i) fexpu::background_work[static_cast<std::size_t>(i - 1)] = backa(i, k);
    pravon_to_cif::write_cif_powder_profile(trim(io::pattern_data_file(k)) + "_prof.cif", k,
                                            len);
  }
  pravon_to_cif::write_cif_template(cif, 1, nph(), len);
}

// The summary analysis of pattern k with the statistics of its phases.
void summary(int k) {
  // Gathers the statistics, stored by phase and then pattern, into one array per quantity for this
  // pattern. Element 0 stays unused, since phases count from 1.
  phase_values chi2{}, rb{}, rff{}, iobs{};
  for (int n = 1; n <= nph(); ++n) {
    const auto i = static_cast<std::size_t>(n), p = static_cast<std::size_t>(k);
    chi2[i] = end_of_run::chi2_int[i][p];
    rb[i] = end_of_run::rbragg[i][p];
    rff[i] = end_of_run::rf[i][p];
    iobs[i] = end_of_run::sum_iobs[i][p];
  }
  summarize(k, state().Nph, state().n_refined, chi2, rb, rff, iobs);
}

void sequential_block() {
  const auto& rs = state();
  pn_cyc::seq_block b;
  // The block is identified by the data file of the first pattern, and the R factors and volumes
  // below are also taken from pattern 1.
  b.data_file = trim(io::pattern_data_file[1]);
  b.n_refined = rs.n_refined;
  b.npatt = npatt();
  b.nph = nph();
  b.processed = rs.processed_files;
  for (int k = 1; k <= npatt(); ++k) {
    b.temperature.push_back(pattern(k).Tsample);
    b.numor.push_back(pattern(k).Numor);
  }
  b.chi2 = rs.chi2_current;
  for (int n = 1; n <= nph(); ++n) {
    const auto& q = phase_in(n, 1);
    pn_cyc::seq_phase s;
    s.R_Bragg = end_of_run::rbragg(n)[1];
    s.R_F = end_of_run::rf(n)[1];
    s.volume = q.phase_volume_terms[1];
    s.volume_variance = q.phase_volume_terms[2];
    s.weight_fraction = end_of_run::wfrac(n);
    s.weight_fraction_sigma = end_of_run::wfrac_sig(n);
    b.phases.push_back(s);
  }
  // The same limit as in final_values, so the names, values and sigmas have equal length.
  const int np = pp::NAMPAR.allocated() ? std::min(rs.n_refined, pp::NAMPAR.size()) : 0;
  for (int i = 1; i <= np; ++i) {
    b.names.push_back(pp::NAMPAR(i));
    b.values.push_back(pp::VALX.at(static_cast<std::size_t>(i)));
    b.sigmas.push_back(pp::SVALX.at(static_cast<std::size_t>(i)));
  }
  pn_cyc::write_seq_block(b);
}

}  // namespace

// ------------------------------------------------------------ weight fractions

void fexpu::settle_brindley(int k) {
  for (int n = 1; n <= nph(); ++n) {
    const auto& ph = phase(n);
    const int jbt = std::abs(ph.Jbt);
    // The same phases are passed over as in weight_fractions, where this factor would not be used.
    if (ph.phase_inactive != 0 || jbt == 1 || jbt == 5) continue;
    auto& q = phase_in(n, k);
    // Brind is a divisor in weight_fractions. A value near zero is replaced by 1, which means no
    // correction, so this has to run first.
    if (q.Brind < 1.0e-4f) q.Brind = 1.0f;
  }
}

// Returns the number of reflections of the active phases in pattern k and, as a side effect, fills
// the shared weight fractions in percent with their sigmas. Each weight is scale times ATZ times
// cell volume over the Brindley factor; weights of 3 and 1 give 75 and 25.
int fexpu::weight_fractions(int k) {
  int nref = 0;
  fortio::one_based<double, pp::NPHT> w{}, r{};
  double sw = 0.0, sw2r = 0.0;
  for (int n = 1; n <= nph(); ++n) {
    const auto& ph = phase(n);
    if (ph.phase_inactive != 0) continue;
    const auto& q = phase_in(n, k);
    // Counted ahead of the next test, so that phases without a weight of their own still add their
    // reflections.
    nref += q.n_refl;
    const int jbt = std::abs(ph.Jbt);
    if (jbt == 1 || jbt == 5) continue;
    if (q.contrib != 0 && (ph.Jbt == 0 || jbt == 3 || jbt == 4 || jbt == 10)) {
      const double s = q.prof_param[pp::prof_slot::Scale].value;
      const double v = q.phase_volume_terms[1];
      w(n) = s * ph.ATZ * v / q.Brind;
      // Squared relative error of the weight, the sum of those of scale and volume. A zero scale
      // or volume adds nothing instead of dividing by zero.
      r(n) =
          (s != 0.0 ? q.phase_volume_terms[3] / (s * s) : 0.0) + (v != 0.0 ? q.phase_volume_terms[2] / (v * v) : 0.0);
      sw += w(n);
      sw2r += w(n) * w(n) * r(n);
    }
  }
  // When no phase has weight, dividing by 1 leaves the fractions at 0.
  if (sw < 1.0e-11) sw = 1.0;
  auto& wfrac = end_of_run::wfrac;
  // Results of the previous call are overwritten; the arrays hold one pattern at a time.
  wfrac.fill(0.0f);
  end_of_run::wfrac_sig.fill(0.0f);
  for (int n = 1; n <= nph(); ++n) {
    const double f = 100.0 * w(n) / sw;
    wfrac(n) = static_cast<float>(f);
    // Combines the error of the sum with that of the phase. With weights 3 and 1 and r of 0.01 and
    // 0, the sum part is 0.09 / 16 = 0.005625, so the first phase gets 75 times the root of
    // 0.015625, or 9.375. A phase left out above has zero weight and gets zero.
    end_of_run::wfrac_sig(n) =
        static_cast<float>(f * std::sqrt(std::abs(sw2r / (sw * sw) + r(n))));
  }
  return nref;
}

// ------------------------------------------------------------------- exput

void exput(int max_phases) {
  auto& rs = state();
  (void)max_phases;
  // Statistics and fractions are shared, so they are cleared before any step can add to them or
  // print them.
  end_of_run::clear_statistics();
  end_of_run::wfrac.fill(0.0f);
  end_of_run::wfrac_sig.fill(0.0f);
  fexpu::control_file_failed = false;

  // 2. Background and difference files; the line-printer numbers.
  std::vector<std::vector<float>> bk(static_cast<std::size_t>(npatt() + 1));
  // Defaults that stay in force unless plot_numbers reads others.
  int lp1 = 100, lp2 = 100;
  int reference = 0;
  for (int k = 1; k <= npatt(); ++k) {
    if (!active(k)) continue;
    auto& b = bk[static_cast<std::size_t>(k)];
    // The background is evaluated once and kept, since step 6 adds the same values to YC.
    for (int i = 1; i <= pattern(k).NPTS; ++i) b.push_back(backa(i, k));
    if (pattern(k).Ppl == 1) plot_numbers(lp1, lp2);
    background_file(k, b);
    // If several active patterns carry -1, the last one becomes the reference; with none, step 3
    // is skipped.
    if (pattern(k).Anm == -1) reference = k;
  }
  // 3. Anomalous-difference patterns.
  if (reference != 0)
    for (int k = 1; k <= npatt(); ++k) {
      if (!active(k)) continue;
      if (pattern(k).Anm == 1) {
        anomalous_difference_pattern(k, reference, pattern(k).NPTS, pattern(reference).NPTS);
        io::mess_cons(" Calculating Anomalous_Difference_Patterns ");
      } else if (pattern(k).Anm == 2) {
        anomalous_difference_simulated_pat(k, reference, pattern(k).NPTS);
        io::mess_cons(" Calculating Anomalous_Simulated_Difference_Patterns ");
      }
    }
  // 4. The control file, then it is closed.
  control_file(lp1, lp2);
  // From here on the control file can no longer be read, so the line-printer numbers must have
  // been fetched in step 2.
  fortio::close(1);
  // 5. Correlations.
  correlations();
  // 6. The background into the calculated pattern.
  for (int k = 1; k <= npatt(); ++k) {
    if (!active(k)) continue;
    const auto& b = bk[static_cast<std::size_t>(k)];
    // The large start value is replaced by the first background point.
    float ymax = 0.0f, bgmin = 1.0e20f;
    const bool simulated = std::abs(pattern(k).Job) >= 2;
    for (int i = 1; i <= pattern(k).NPTS; ++i) {
      const float back = b[static_cast<std::size_t>(i - 1)];
      pp::YC(i, k) += back;
      ymax = std::max({ymax, pp::YC(i, k), pp::Y(i, k)});
      bgmin = std::min(bgmin, back);
      // For a simulated pattern the calculated values with background take the place of the
      // observed ones. ymax is updated first, from the old Y as well.
      if (simulated) pp::Y(i, k) = pp::YC(i, k);
    }
    fexpu::ymax(k) = ymax;
    fexpu::bgmin(k) = bgmin;
  }
  // 7. Per pattern.
  bool first = true;
  for (int k = 1; k <= npatt(); ++k) {
    if (!active(k)) continue;
    auto& pat = pattern(k);
    // The order matters: the Brindley factors must be usable before the fractions divide by them.
    fexpu::settle_brindley(k);
    const int nref = fexpu::weight_fractions(k);
    // Viewer files describe phases, not patterns, so they are written once, during the first
    // active pattern.
    if (first) viewer_files();
    first = false;
    if (pat.Fou != 0) open_coded(7, k, 1);
    if (pat.Hkl != 0) open_coded(8, k, 1);
    if (rs.Rpa == 2) {
      open_coded(9, k, 1);
      // The file opened with code 9 is written through unit 11.
      fortio::write_record(11, fprf::data_title(true));
      fortio::write(11, "(2I8,F8.2)", rs.Nph, pat.Numor, pat.Tsample);
    }
    if (std::abs(pat.Fou) == 2) pravon_util::shelxf(k);
    else if (std::abs(pat.Fou) >= 3) pravon_util::fourier_template(k);
    end_of_run::reflection_lists(k);
    // Released before the next pattern opens its own lists on the same units.
    for (int unit : {9, 10, 11})
      if (fortio::is_open(unit)) fortio::close(unit);
    // Done before the plots and lists, so that these show the simulated counts.
    if (std::abs(pat.Job) >= 2 && rs.Dum != 0) simulated_pattern(k);
    int offset = 0;
    for (int n = 1; n <= nph(); ++n) {
      prfx.phase = n;
      const auto& ph = phase(n);
      // The density and, below, the atom distances belong to the phase, so they are computed for
      // pattern 1 and not repeated.
      if (ph.int_data_kind == 2 && k == 1 && pattern(1).Fou == 4) {
        io::mess_cons(" => Generating binary file with calculated spin density ...");
        magdens_mod::densmap(n, offset, ph.Nat);
      }
      if (ph.Jdi != 0 && k == 1) atomcor(n, offset);
      offset += ph.Nat;
    }
    // With Cry nonzero the loop ends after the first active pattern, ahead of plots, line-printer
    // output and magnetic lists.
    if (rs.Cry != 0) break;
    if (pat.Prf != 0) plot_files(k, nref);
    if (pat.Ipr == 1) lp_pattern(k);
    if (pat.Ppl == 1) lp_plot(k, lp1, lp2);
    for (int n = 1; n <= nph(); ++n) {
      const int irf = phase_in(n, k).Irf;
      // The magnetic list is given the reflection total from weight_fractions as its upper index.
      if (phase(n).Isy != 0 && irf <= 0 && irf != -4) sortmag(k, nref, n);
    }
  }
  // 8. Summary analysis.
  if (rs.Cry == 0)
    for (int k = 1; k <= npatt(); ++k)
      if (active(k) && std::abs(pattern(k).Job) < 2 && rs.n_refined != 0 && pattern(k).Ana != 0)
        summary(k);
  // 9. Final values; 10. CIF files; 11. the sequential-results block;
  // 12. the end of the .rpa file.
  final_values();
  if (rs.Rpa == -1) cif_files();
  if (rs.Rpa == -2) sequential_block();
  // Unit 2 gets a closing rule of dashes before it is closed, which marks the end of this run's
  // block.
  if (rs.Rpa >= 1 && fortio::is_open(2)) {
    fortio::write_record(2, std::string(80, '-'));
    fortio::close(2);
  }
  // 13. Phase contribution files.
  for (int k = 1; k <= npatt(); ++k)
    if (active(k) && pattern(k).Ipr >= 2)
      for (int n = 1; n <= nph(); ++n)
        if (phase_in(n, k).contrib != 0) sub_profile(k, n);
  // 14. The dimension table.
  print_dimensions(listing);
  // Raised last, so the failure costs none of the output above. The message goes to the console
  // and the listing, and the run ends with status 1.
  if (fexpu::control_file_failed) {
    const std::string text = save_failure;
    io::mess_cons(text);
    fortio::write_record(listing, text);
    throw io::program_stop{1};
  }
}

// ------------------------------------------------------------ dimension table

void print_dimensions(int unit) {
  const auto& rs = state();
  const auto line = [&](std::string_view s) { fortio::write_record(unit, s); };
  const std::string dash66 = " " + std::string(66, '-'), dash58 = " " + std::string(58, '-');
  line("");
  line(dash66);
  line(" => Dimensions of dynamic allocated arrays in this run of Pravon:");
  line(dash66);
  line("");
  fortio::write(unit, "(A,I9,A)", " => Total approximate array memory (dynamic + static): ", rs.memory_total, " bytes");
  line("");
  // These values come from the state of the present run, whereas the second table prints
  // compiled-in constants.
  struct run_line {
    const char* label;
    int value;
    const char* text;
    std::size_t width;
  };
  const run_line run[] = {
      {"    MaxPOINT= ", rs.MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern", 60},
      {"    MaxREFLT= ", rs.MaxREFLT, " Max.num. of reflections/diffraction pattern", 59},
      {"    MaxPARAM= ", rs.MaxPARAM, " Max.num. of refinable parameters", 59},
      {"    MaxOVERL= ", rs.MaxOVERL, " Max.num. of overlapping reflections", 59}};
  for (const run_line& r : run) fortio::write(unit, "(A,I8,A)", r.label, r.value, fixlen(r.text, r.width));
  line("");
  line(dash58);
  line(" => Dimensions of fixed arrays in this release of Pravon:");
  line(dash58);
  line("");
  struct fixed_line {
    const char* name;
    int value;
    const char* text;
  };
  const fixed_line fixed[] = {
      {"NPATT", pp::NPATT, " Max.num. of powder diffraction patterns"},
      {"NATS", pp::NATS, " Max.num. of atoms (all kind) in asymmetric unit"},
      {"MPAR", pp::MPAR, " Max.num. of non atomic parameters/phase"},
      {"IEXCL", pp::IEXCL, " Max.num. of excluded regions"},
      {"IBACP", pp::IBACP, " Max.num. of background points for interpolation"},
      {"NPHT", pp::NPHT, " Max.num. of phases"},
      {"NMAGM", pp::NMAGM, " Max.num. of rotation-matrices sets for magnetic structure"},
      {"NBASIS", pp::NBASIS, " Max.num. of basis functions associated to a single atom"},
      {"NIREPS", pp::NIREPS, " Max.num. of irreducible representations to be combined"},
      {"N_EQ", pp::N_EQ, " Max.num. of user-supplied symmetry operators/propagation vectors"},
      {"NGL", pp::NGL, " Max.num. of global parameters/diffraction pattern"},
      {"N_LINC", pp::N_LINC, " Max.num. of global linear restraints"},
      {"NAT_P", pp::NAT_P, " Max.num. of atomic parameters per atom"},
      {"NCONST", pp::NCONST, " Max.num. of slack constraints per phase"},
      {"N_SPE", pp::N_SPE, " Max.num. of different chemical species"},
      {"N_FORM", pp::N_FORM, " Max.num. of scattering factor values in a table"},
      {"NPR", pp::NPR, " Max.num. of points defining a numerical profile"},
      {"INPR", pp::INPR, " Max.num. of different numerical peak shapes"},
      {"NPRC", pp::NPRC, " Max.num. of terms in the table for correcting intensities"},
      {"NSOL", pp::NSOL, " Max.num. of solutions to be stored in Montecarlo searchs"}};
  for (const fixed_line& f : fixed) {
    const std::string name = f.name;
    // The N_EQ text is 65 characters long and would not fit into the usual 60.
    const std::size_t width = name == "N_EQ" ? 65 : name == "N_LINC" ? 61 : 60;
    fortio::write(unit, "(A,I8,A)", "    " + fixlen(name, 8) + "= ", f.value, fixlen(f.text, width));
  }
}
