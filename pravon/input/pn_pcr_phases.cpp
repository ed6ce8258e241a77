// read_pcr_mod: from the number of refined parameters to the closing blocks
// of the control file (pattern instrument and background records, the phase
// loop, parameter limits, global optimisation, single-crystal records,
// linear restraints).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TSLB_math_gen.h"
#include "pn_pcr.h"
#include "pn_pcr_detail.h"
#include "pravon_params.h"

namespace read_pcr_mod {

using namespace detail;

namespace {

namespace pp = pravon_params;

// Step 3: the instrument and background records of pattern ip.
bool read_pattern_records(int ip) {
  auto& pat = state().pattern[ip];
  auto& g = pat.pattern_params;
  using pp::glb_slot::Lambda;
  float v[9]{};
  if (!fields("ffffffffi", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], pat.MORE)) return false;
  g[1].value = v[0];
  g[1].code = v[1];
  g[2].value = v[2];
  g[2].code = v[3];
  g[3].value = v[4];
  g[3].code = v[5];
  // For Uni 1 and 2 this is a provisional value: the block below may rewrite the Lambda slot and
  // its code.
  g[Lambda].value = v[6];
  g[Lambda].code = v[7];

  if (pat.Uni == 1 || pat.Uni == 2) {
    pat.total_Dtt1 = g[2].value + pat.Dtt1_i;
    pat.total_Dtt2 = g[3].value + pat.Dtt2_i;
    if (pat.Res == 5 || pat.Res == 6) g[Lambda].value = pat.TwoThetaBank;
    // A value above 2 is taken as an angle in degrees and replaced by twice the sine of its half:
    // 90 gives bank_angle 90 and a stored 2 sin 45 = 1.414. A value up to 2 is taken as that
    // doubled sine already, so 1.0 stays and bank_angle becomes 2 asin 0.5 = 60.
    if (g[Lambda].value > 2.0f) {
      pat.bank_angle = g[Lambda].value;
      g[Lambda].value = 2.0f * math_gen::sind(pat.bank_angle * 0.5f);
    } else {
      pat.bank_angle = 2.0f * math_gen::asind(g[Lambda].value * 0.5f);
    }
    // The slot now holds a derived number, so the code read with it is dropped.
    g[Lambda].code = 0.0f;
    // For Uni 2 a total_Dtt1 that is zero, tiny or negative is replaced by one computed from the
    // doubled sine; 1.414 gives about 8.77. The lower bound of 0.001 keeps the division away from
    // zero. The result also goes back to slot 2, so that table and total agree.
    if (pat.Uni == 2 && pat.total_Dtt1 <= 1.0e-6f && g[Lambda].value >= 0.001f) {
      pat.total_Dtt1 = 12.398419f / g[Lambda].value;
      g[2].value = pat.total_Dtt1;
    }
    if (pat.Npr == 10) {
      if (!values_and_codes(g, 4, 5)) return false;
      pat.total_Dtt1t = g[5].value + pat.Dtt1t_i;
      pat.total_Dtt2t = g[6].value + pat.Dtt2t_i;
    }
  }

  if (pat.MORE == 1 || pat.MORE == 3) {
    if (!fields("ffffff", g[10].value, g[10].code, g[11].value, g[11].code, g[12].value, g[12].code)) return false;
  }
  // MORE works as two switches: 1 asks for the block above, 2 for this one, and 3 for both in this
  // order.
  if (pat.MORE == 2 || pat.MORE == 3) {
    int n = 0;
    float c[10]{};
    if (!fields("iffffffffff", n, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9])) return false;
    if (n > pp::MAX_BKG_PROFILES) {
      error({" Too many profiles contributing to background of pattern# " + fortio::edit("I3", ip)});
      return false;
    }
    // A negative count is treated as zero. The line of ten codes is still consumed then, which
    // keeps the reader in step with the records that follow.
    n = std::max(n, 0);
    pat.n_bkg_profiles = n;
    for (int j = 0; j < n; ++j) g[static_cast<std::size_t>(pp::glb_slot::BkgProfiles + j)].value = c[j];
    float k[10]{};
    if (!reals(10, std::span<float>(k, 10))) return false;
    for (int j = 0; j < n; ++j) g[static_cast<std::size_t>(pp::glb_slot::BkgProfiles + j)].code = k[j];
  }
  // Slots 13 to 18 are filled for Nba 0 with either sign and for 1, 3 and 4 with the negative
  // sign. Negative 3 and 4 then add slots 19 to 24, while negative 1 adds 25 to 36.
  const bool negative = pat.Nba_sign == -1;
  if (pat.Nba == 2 && negative) {
    if (!fields("f", pat.fourier_window)) return false;
  }
  if (pat.Nba == 0 || (negative && (pat.Nba == 1 || pat.Nba == 3 || pat.Nba == 4))) {
    if (!values_and_codes(g, 13, 6)) return false;
    if (negative && (pat.Nba == 3 || pat.Nba == 4)) {
      if (!values_and_codes(g, 19, 6)) return false;
    } else if (negative && pat.Nba == 1) {
      if (!values_and_codes(g, 25, 6)) return false;
      float w[6]{}, c[6]{};
      if (!reals(6, std::span<float>(w, 6))) return false;
      for (int j = 0; j < 6; ++j) g[static_cast<std::size_t>(31 + j)].value = w[j] < 1.0e-5f ? 1.0f : w[j];
      if (!reals(6, std::span<float>(c, 6))) return false;
      for (int j = 0; j < 6; ++j) g[static_cast<std::size_t>(31 + j)].code = c[j];
    }
  }
  // Positive 1 uses four slots, 13 to 16. Slot 13 falls back to 1 after the read when its entry is
  // below 1e-5, zero and negative numbers included.
  if (pat.Nba == 1 && !negative) {
    g[13] = {1.0f, 0.0f, 0, 0.0f};
    for (int j = 14; j <= 16; ++j) g[static_cast<std::size_t>(j)] = {};
    if (!values_and_codes(g, 13, 4)) return false;
    if (g[13].value < 1.0e-5f) g[13].value = 1.0f;
  }
  return true;
}

// Step 5: the parameter limits.
bool read_limits() {
  auto& rs = state();
  if (rs.Nre == 0) return true;
  const int maxpar = pp::NUMPAR.size();
  // The sign of Nre is ignored here; its magnitude is the number of limit records.
  const int nre = std::abs(rs.Nre);
  if (nre > maxpar) {
    limit_error("parameters with limits (Nre)", nre, maxpar);
    return false;
  }
  // A refined parameter without a record has to end with NUMPAR 0, so the marks are cleared before
  // the records set theirs to 1.
  for (int p = 1; p <= std::min(rs.n_refined, maxpar); ++p) {
    pp::NUMPAR(p) = 0;
    pp::VLIM1(p) = 0.0f;
    pp::VLIM2(p) = 0.0f;
  }
  for (int k = 1; k <= nre; ++k) {
    int ili = 0, jpout = 0;
    float v1 = 0, v2 = 0, step = 0;
    std::string name(8, ' ');
    if (!fields("ifffi8", ili, v1, v2, step, jpout, name)) return false;
    // The parameter number comes from the file and indexes the tables below, so it is checked
    // before use.
    if (ili < 1 || ili > maxpar) {
      error({" Limits given for parameter " + std::to_string(ili) + ", outside 1 .. MaxPARAM =" +
             fortio::edit("I6", maxpar) + " (record" + fortio::edit("I4", k) + ")"});
      return false;
    }
    // ILI is indexed by record and holds the parameter number; the other tables are indexed by
    // parameter. When two records name the same parameter, the later limits stand.
    pp::ILI(k) = ili;
    pp::VLIM1(ili) = v1;
    pp::VLIM2(ili) = v2;
    pp::DERIV(ili) = step;
    pp::JPOUT(ili) = jpout;
    pp::NAMPAR(ili) = fortio::fixlen(name, 20);
    pp::NUMPAR(ili) = 1;
  }
  return true;
}

// Highest parameter number among the limit records: limits on 2, 7 and 5 give 7, and no limits
// give 0. ILI must have been filled by read_limits before.
int largest_limited() {
  int m = 0;
  for (int k = 1; k <= std::min(std::abs(state().Nre), pp::ILI.size()); ++k) m = std::max(m, pp::ILI(k));
  return m;
}

// Step 6: Monte Carlo, simulated annealing, single-crystal calculations.
bool read_global_blocks() {
  auto& rs = state();
  switch (rs.Cry) {
    case 2:
      rs.n_refined = largest_limited();
      return fields("iiii", rs.Nconfg, rs.Nsolu, rs.Num_Ref, rs.Nscalef);
    case 3:
      rs.n_refined = largest_limited();
      if (!fields("fffiiii", rs.T_ini, rs.Anneal, rs.Accept, rs.NumTemps, rs.NumThCyc, rs.InitConf,
                  rs.Seed_Random))
        return false;
      if (!fields("iiiii", rs.Nconfg, rs.Nsolu, rs.Num_Ref, rs.Nscalef, rs.NAlgor)) return false;
      if (!fields("iiiii", rs.ISwap, rs.Var_Real_Imag)) return false;
      if (rs.Var_Real_Imag != 0 && rs.phase[1].Isy == -2) {
        std::array<int, 12> c{};
        if (!fields("iiiiiiiiiiii", c)) return false;
        for (int j = 0; j < 12; ++j) rs.var_real_imag_coef(j + 1) = c[static_cast<std::size_t>(j)];
      }
      return true;
    case 4:
      if (!fields("fiiffi", rs.Lambda, rs.itypd, rs.ipow, rs.Polarp, rs.Polarm, rs.UB_mat)) return false;
      if (rs.UB_mat != 0)
        for (auto& row : rs.UB)
          if (!fields("fff", row[0], row[1], row[2])) return false;
      return true;
    default:
      return true;
  }
}

// Step 7: the linear restraints. A record that cannot be read leaves the run
// without linear restraints, and is no error.
void read_linear_restraints() {
  auto& rs = state();
  // Unlike an unreadable record, a count beyond the table is reported as an error.
  if (rs.NLI > pp::N_LINC) {
    limit_error("linear restraints (NLI)", rs.NLI, pp::N_LINC);
    return;
  }
  for (int k = 1; k <= rs.NLI; ++k) {
    pp::linear_restraint& r = rs.lin_restraint(k);
    std::string name(8, ' ');
    bool ok = fields("8iff", name, r.n_coef, r.value, r.sigma) && r.n_coef >= 0 && r.n_coef <= pp::MAX_LIN_COEF;
    if (ok) {
      r.name = name;
      std::array<float, 10> c{};
      std::array<int, 10> n{};
      // Ten pairs are requested whatever n_coef is; the first n_coef of them are kept.
      ok = fields("fifififififififififi", c[0], n[0], c[1], n[1], c[2], n[2], c[3], n[3], c[4], n[4], c[5], n[5],
                  c[6], n[6], c[7], n[7], c[8], n[8], c[9], n[9]);
      for (int j = 0; ok && j < r.n_coef; ++j) {
        r.coef(j + 1) = c[static_cast<std::size_t>(j)];
        r.param(j + 1) = n[static_cast<std::size_t>(j)];
      }
    }
    if (!ok) {
      // The reader's error state is wiped so that the failed read does not count against the run.
      // Setting NLI to 0 also gives up restraints already read: with NLI 3 and a bad second
      // record, the first is dropped too.
      string_utilities::findfmt_error_code = 0;
      string_utilities::findfmt_message.nlines = 0;
      rs.NLI = 0;
      return;
    }
  }
}

}  // namespace

// Reads in file order and stops at the first failure. The phase readers return nothing, so
// failed() is asked after each of them; going on after a failure would read later records from the
// wrong place.
void read_phases() {
  auto& rs = state();
  if (!fields("i", rs.n_refined)) return;
  if (rs.n_refined < 0 || rs.n_refined > rs.MaxPARAM) {
    const std::string at = " at line " + std::to_string(string_utilities::findfmt_lines_read) + " of the PCR file";
    if (rs.n_refined < 0)
      error({" Number of refined parameters: " + std::to_string(rs.n_refined) + at,
             " The number of refined parameters cannot be negative"});
    else
      error({" Number of refined parameters: " + std::to_string(rs.n_refined) + at,
             " Maximum number of refined parameters (MaxPARAM): " + std::to_string(rs.MaxPARAM),
             " Too many refined parameters"});
    return;
  }
  // One pattern with a Job of magnitude 2 or more is enough to set the count to zero for the whole
  // run.
  for (int p = 1; p <= rs.NPATT; ++p)
    if (std::abs(rs.pattern[p].Job) >= 2) rs.n_refined = 0;
  // Pattern records are read for Cry 0 alone. For Cry 4 Nre becomes zero as well, which makes
  // read_limits return without reading a record.
  if (rs.Cry != 0) {
    if (rs.Cry == 4) rs.n_refined = rs.Nre = 0;
  } else {
    for (int p = 1; p <= rs.NPATT; ++p)
      if (!read_pattern_records(p)) return;
  }

  rs.soft_restraints_present = 0;
  rs.has_integrated_data = 0;
  for (int iph = 1; iph <= rs.Nph; ++iph) {
    int nat = 0;
    read_phcond(iph, nat);
    if (failed()) return;
    const int jbt = std::abs(rs.phase[iph].Jbt);
    // nat was set by read_phcond. Atom records are passed over when Jbt has magnitude 3, and when
    // it has magnitude 2 and there are no atoms.
    if (!(jbt == 3 || (jbt == 2 && nat < 1))) {
      read_phatom(iph, nat);
      if (failed()) return;
    }
    read_phprof(iph);
    if (failed()) return;
    read_constrain(iph);
    if (failed()) return;
  }

  // The limits come before the global blocks because largest_limited derives n_refined from them.
  if (!read_limits()) return;
  if (!read_global_blocks()) return;
  read_linear_restraints();
}

}  // namespace read_pcr_mod
