// iter: the least-squares cycles of a run. Each cycle builds the normal
// equations from zero (pattern calculation and integrated data), forms the
// cycle's chi-squared, adds the restraints, solves, scales the inverse to the
// variance-covariance matrix, damps oscillating shifts and hands them to
// outptr; then the live output and the convergence tests.
#include <cmath>
#include <string>
#include <vector>

#include "fcal1.h"
#include "fexpu.h"
#include "frfact.h"
#include "fxtal.h"
#include "fxtal_detail.h"
#include "pravon_hooks.h"
#include "pravon_inout.h"
#include "reflections_mod.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;
namespace io = pravon_inout;

namespace {

// Ends the program through stop_cond with a nonzero exit status, so that a
// starter of the console build can tell the run failed.
[[noreturn]] void fatal_stop(std::string_view text) {
  io::stop_cond(text, 1);
  throw io::program_stop{1};  // stop_cond with a nonzero flag does not return
}

bool active(int p) { return lsd::rs().pattern(p).Pat_Use != 0; }

void out(std::string_view l) { fortio::write_record(lsd::listing_unit, l); }

// The divisor of a pattern's term of the global chi-squared: its points with
// Bragg contributions minus the refined parameters, never below 1 (one
// listing warning per pattern when it had to be raised).
float chi2_divisor(int p, int n_refined, std::vector<int>& warned) {
  const int d = lsd::rs().pattern(p).points_with_peaks - n_refined;
  if (d >= 1) return static_cast<float>(d);
  if (warned[static_cast<std::size_t>(p)] == 0) {
    warned[static_cast<std::size_t>(p)] = 1;
    fortio::write(lsd::listing_unit, "(a,i3,a)", " => W A R N I N G: pattern#", p,
                  " has no more points with Bragg contributions than refined parameters:");
    out("    its term of the global Chi2 is divided by 1");
  }
  return 1.0f;
}

// The profile part of the global chi-squared (Cry = 0): sum over the active
// patterns of W_PAT S / (points with Bragg contributions - n_refined).
float profile_chi2(int cycle, int code, int n_refined, std::vector<int>& warned) {
  pp::refinement_state_type& rs = lsd::rs();
  float chi2 = 0.0f;
  rs.chi2_weighted_sum = 0.0f;
  for (int p = 1; p <= rs.NPATT; ++p) {
    if (!active(p)) continue;
    chisq1(p, cycle, code);
    pp::pattern_state& pat = rs.pattern(p);
    const float t = pat.W_PAT * pat.pattern_statistics.all.sum_w_diff2;
    chi2 += t / chi2_divisor(p, n_refined, warned);
    rs.chi2_weighted_sum += t;
  }
  return chi2;
}

// The global chi-squared of a cycle: the profile part (Cry = 0) and the
// integrated-intensity chi-squared of every phase of type +-4 in each active
// pattern, as a plain average of all those terms.
float cycle_chi2(int cycle, int n_refined, std::vector<int>& warned) {
  pp::refinement_state_type& rs = lsd::rs();
  float sum = 0.0f;
  int count = 0;
  rs.chi2_weighted_sum = 0.0f;
  if (rs.Cry == 0) {
    sum = profile_chi2(cycle, 0, n_refined, warned);
    count = 1;
  } else {
    for (int k = 1; k <= rs.Nph; ++k) reflections_mod::integ_output(1, k, 2);
  }
  if (rs.has_integrated_data != 0 && rs.Cry != 4)
    for (int p = 1; p <= rs.NPATT; ++p) {
      if (!active(p)) continue;
      for (int k = 1; k <= rs.Nph; ++k)
        if (std::abs(rs.phase_pattern(k)(p).Irf) == 4) {
          sum += rs.phase(k).int_chi2;
          ++count;
        }
    }
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// One record per parameter: RJAC(i, 1..n) and VX(i), g10.3 each, the vector
// g14.3: a format for any n. The format and the row are kept from call to
// call.
void matrix_rows(int n) {
  static std::string fmt;
  static std::vector<float> row;
  fmt.assign("(");
  fmt += fortio::write_str("(i0)", std::max(n, 1));
  fmt += "g10.3,g14.3)";
  row.resize(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) row[static_cast<std::size_t>(j - 1)] = pp::RJAC(i, j);
    fortio::write(lsd::listing_unit, fmt, row, pp::VX(i));
  }
}

void matrix_heading(const char* text, int cycle) {
  out("");
  fortio::write(lsd::listing_unit, "(a,i5)", text, cycle);
  out("");
}

// The structure-viewer files of every phase after a cycle (Ls2 = 5).
void structure_viewer_files() {
  const pp::refinement_state_type& rs = lsd::rs();
  const std::string job = fortio::trim(io::job_code);
  for (int k = 1; k <= rs.Nph; ++k) {
    const pp::phase_state& ph = rs.phase(k);
    const int unit = 130 + k, offset = pp::atom_offset(k), j = std::abs(ph.Jbt);
    int link = 0;
    if (j == 1 || j == 5) {
      const std::string key = "magph" + std::to_string(k) + (k < 10 ? " " : "");
      link = -1;
      for (int i = 1; i < k && link == -1; ++i)
        if (rs.phase(i).phase_name.find(key) != std::string::npos) link = i;
    } else if (j == 10) {
      link = -10;
    }
    if (link < 1) {
      fortio::open(unit, job + std::to_string(k) + ".pst", fortio::file_status::replace);
      pravon_studio(k, offset, unit, link);
    } else {
      pravon_studio(k, offset, 130 + link, link);
    }
  }
  for (int k = 1; k <= rs.Nph; ++k)
    if (fortio::is_open(130 + k)) {
      fortio::flush(130 + k);
      fortio::close(130 + k);
    }
}

}  // namespace

void damp_shift(float& shift, float& previous) {
  const bool same_sign = (shift >= 0.0f) == (previous >= 0.0f);
  if (previous == 0.0f || std::fabs(shift) < 0.75f * std::fabs(previous) || same_sign)
    previous = shift;
  else
    shift *= 0.5f;
}

int iter(int& /*status*/, int& n_refined) {
  pp::refinement_state_type& rs = lsd::rs();
  std::vector<float> previous_shift(static_cast<std::size_t>(std::max(n_refined, 0)) + 1, 0.0f);
  std::vector<int> warned(pp::NPATT + 1, 0);
  const std::string control_line = " Control file *.pcr: " + fortio::trim(io::job_code) + ".pcr";
  std::vector<std::string> pattern_line(pp::NPATT + 1);
  for (int p = 1; p <= rs.NPATT; ++p) {
    if (!active(p)) continue;
    pattern_line[static_cast<std::size_t>(p)] = " Pattern: " + fortio::trim(io::pattern_data_file(p)) +
                                                 fortio::trim(io::pattern_data_ext(p));
    pp::pattern_state& pat = rs.pattern(p);
    // The background flags of the cycle, read by the cycle background and the
    // pattern calculation: every point summed (with the background
    // derivatives), and the scaled background file refined.
    pat.bkg_computed_in_cycle = pat.eval_all_points = background_recomputed(p);
    pat.scaled_bkg_file = pat.Nba == 1 && pat.Nba_sign == 1 ? 1 : 0;
  }
  float previous_chi2 = 1.0e38f;
  bool negative_fwhm_seen = false;
  bool converged = false;
  const int n = n_refined;
  pp::pattern_state& first = rs.pattern[1];
  int cycle = 1;

  for (; cycle <= rs.NCY; ++cycle) {
    rs.phase.each([](pp::phase_state& ph) { ph.phase_cycle_flags = 0; });
    rs.current_cycle = cycle;
    io::mess_cons("   ");
    io::message_cons(" ===================>>> CYCLE:", cycle, 0.0f, 1);
    io::mess_cons("   ");
    io::mess_cons(control_line);
    for (int p = 1; p <= rs.NPATT; ++p)
      if (active(p)) io::mess_cons(pattern_line[static_cast<std::size_t>(p)]);
    for (int i = 1; i <= n; ++i) {
      pp::VX(i) = 0.0f;
      for (int j = 1; j <= n; ++j) pp::RJAC(i, j) = 0.0f;
    }
    if (rs.Cry == 0) {
      if (rs.Ias == 1 || cycle == 1)
        for (int p = 1; p <= rs.NPATT; ++p) {
          if (!active(p)) continue;
          io::message_cons(" Ordering reflections contributing to each point for pattern:", p, 0.0f, 1);
          assignk(p, rs.pattern(p).NPTS);
        }
      for (int p = 1; p <= rs.NPATT; ++p) {
        if (!active(p)) continue;
        pp::pattern_state& pat = rs.pattern(p);
        pat.points_in_range = pat.points_with_peaks = 0;
        if (pat.bkg_computed_in_cycle != 0) cycle_background(p);
      }
      io::mess_cons(" Calculation of Yi for all points + Normal Matrix & Vector...");
      for (int p = 1; p <= rs.NPATT; ++p) {
        if (!active(p)) continue;
        io::message_cons(" Calculation for pattern:", p, 0.0f, 1);
        int hg = 0, hl = 0;
        lorentz_follows_cell = true;
        switch (rs.pattern(p).Uni) {
          case 0: calc_patterns_2theta(p, hg, hl); break;
          case 1: calc_patterns_tof(p, hg, hl); break;
          case 2: calc_patterns_ed(p, hg, hl); break;
          default: break;
        }
        lorentz_follows_cell = false;
        for (const auto& [flag, text] :
             {std::pair{hg, " W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:"},
              std::pair{hl, " W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:"}}) {
          if (flag == 0) continue;
          io::message_cons(text, p, 0.0f, 1);
          io::mess_cons(" The program continue ... but check FWHM parameters next run!");
          negative_fwhm_seen = true;
        }
      }
    }
    if (rs.has_integrated_data != 0)
      for (int p = 1; p <= rs.NPATT; ++p) {
        if (!active(p)) continue;
        if (rs.Cry == 4) {
          io::mess_cons(" Calculation of integrated intensities and/or flipping ratios");
          reflections_mod::calc_integ_intens_ndev(p);
        } else {
          io::mess_cons(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
          reflections_mod::calc_integ_intens(p, n_refined);
        }
      }
    if (std::abs(first.Job) > 1) break;  // pattern simulation: one calculation
    if (n > 0) io::mess_cons(" Solving L.S. equations...");

    const float chi2 = cycle_chi2(cycle, n, warned);
    rs.chi2_current = chi2;
    if (cycle == 1 && rs.chi2_reference < 1.0e-4f) rs.chi2_reference = rs.chi2_current;
    if (rs.soft_restraints_present != 0) slack(chi2);
    if (rs.Mat == 3) {
      matrix_heading(" => LSQ matrix and vector before applying restraints and inversion at cycle:", cycle);
      matrix_rows(n);
    }
    if (rs.NLI > 0) l_restrain(chi2);
    if (rs.Mat == 2) {
      matrix_heading(" => Diagonal of LSQ matrix before inversion at cycle:", cycle);
      for (int i = 1; i <= n; ++i) out(fortio::write_str("(i5,a,g14.6)", i, ":", pp::RJAC(i, i)));
    } else if (rs.Mat == 3) {
      matrix_heading(" => LSQ matrix and vector before inversion at cycle:", cycle);
      matrix_rows(n);
    }
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= n; ++j) pp::RJAC(j, i) = pp::RJAC(i, j);
    for (int i = 1; i <= n; ++i) {
      if (pp::RJAC(i, i) >= 1.0e-30f) continue;
      const std::string name = fortio::trim(pp::NAMPAR(i));
      out(fortio::write_str("(a,i5,a,a)", " ==> Singular matrix!!, problem with parameter no.:", i, " ->", name));
      io::message_cons(" ==> Singular matrix!!, problem with " + name + " no.:", i, 0.0f, 1);
      fatal_stop(" Singular Matrix!! ");
    }
    if (n >= 1) dp_inv(pp::RJAC, pp::VX, n, rs.condition_number);
    const float scale = std::max(1.0f, chi2);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) pp::RJAC(i, j) *= scale;
    for (int i = 1; i <= n; ++i) damp_shift(pp::VX(i), previous_shift[static_cast<std::size_t>(i)]);

    io::message_cons(" Writing results for cycle", cycle, 0.0f, 1);
    int code = 0;
    outptr(cycle, code);
    if (std::abs(first.Ls2) == 4) plot_patterns(rs.current_cycle);
    else if (first.Ls2 == 5) structure_viewer_files();
    if (first.Ls2 == -4) pravon_stop(rs.current_cycle);
    if (rs.current_cycle > rs.NCY) {
      io::message_cons(" Termination forced by user at cycle", cycle, 0.0f, 1);
      io::mess_cons(" The program proceeds with final calculations");
      break;
    }
    if (rs.shift_convergence_test != 0) {
      if (rs.Dum == 2 && chi2 >= previous_chi2) {
        io::message_cons(" STOP at cycle", cycle, 0.0f, 1);
        io::mess_cons(" because of divergence");
        fatal_stop(" STOP because of divergence");
      }
      if (rs.Dum == 2) previous_chi2 = chi2;
      float r_max = 0.0f;
      int i_max = 0;
      for (int i = 1; i <= n; ++i) {
        const float r = pp::VX(i) / std::max(rs.Eps * std::sqrt(std::fabs(pp::RJAC(i, i))), 1.0e-7f);
        if (std::fabs(r) > std::fabs(r_max)) {
          r_max = r;
          i_max = i;
        }
      }
      if (std::fabs(r_max) > 1.0f) {
        // Built in a text kept from cycle to cycle.
        static std::string text;
        text.assign(" Conv. not yet reached -> [Max] Shift(");
        text += fortio::trim_view(pp::NAMPAR(i_max));
        text += ")/(eps*Sigma)=";
        text += fortio::trim_view(fortio::write_str("(f12.2)", r_max));
        text += " abs> 1";
        io::mess_cons(text);
        continue;
      }
      converged = true;
    } else if (std::fabs(previous_chi2 - chi2) <= 0.001f) {
      converged = true;
    } else {
      previous_chi2 = chi2;
    }
    if (converged) break;
  }

  if (converged) {
    for (int i = 1; i <= n; ++i) pp::VX(i) = 0.0f;
    rs.current_cycle = rs.NCY;
    if (rs.Cry == 0) rs.chi2_current = profile_chi2(cycle, 123, n, warned);
    int code = 123;
    outptr(cycle, code);
  }

  if (std::abs(first.Ls2) == 4 && std::abs(first.Job) > 1 && rs.Cry != 4) {
    for (int i = 1; i <= first.NPTS; ++i) pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1);
    plot_patterns(1);
  }
  if (negative_fwhm_seen) {
    io::mess_cons(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    io::mess_cons(" Check the FWHM in the list of reflections given in the OUT file ...");
    io::mess_cons(" Restart, eventually, with new values of half-width parameters ...");
  }
  io::mess_cons(" Normal end, final calculations and writing...");
  return 0;
}
