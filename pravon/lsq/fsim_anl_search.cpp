// fsim_anl: configurations of the searched parameters, the solution table,
// the Monte-Carlo search and the solution files.
#include <algorithm>
#include <cmath>

#include "TSLB_random.h"
#include "fortio.h"
#include "fout2.h"
#include "fsim_anl.h"
#include "fsim_anl_detail.h"
#include "reflections_mod.h"
#include "pn_mag.h"
#include "pnform.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

namespace fsim_detail {

namespace pp = pravon_params;
// Searches at random for starting values of the limited parameters, phase by phase, by comparing
// calculated with observed integrated intensities. For each configuration monte has setconfg draw
// values into the atom and profile slots, monte_r score them, and saveconfg insert a good score
// into a table ranked from lowest cost up. When the draws are done, bestconfg puts rank 1 back
// into the slots, and a last monte_r over the phase's whole reflection range gives the factor for
// its scales. The steps communicate through global arrays: IANA marks parameters already met in a
// walk, SHF holds their shifts, and SOLUC and solution_cost hold the table.
pp::refinement_state_type& rs = pp::refinement_state;

// The visiting order is part of the contract: atoms first, then the profile slots of the phase.
// The first slot met with a given number represents that parameter in set_parameters, saveconfg
// and first_value, so all of them must walk in this same order.
void visit_slots(int pattern, int phase, int offset, int nat, const slot_visitor& f) {
  for (int j = 1; j <= nat; ++j)
    for (int k = 1; k <= pp::NAT_P; ++k) f(rs.atom[offset + j].atom_param(k));
  for (int k = 1; k <= pp::MPAR; ++k) f(rs.phase_pattern[phase][pattern].prof_param(k));
}

void clear_marks() {
  for (int p = 1; p <= rs.MaxPARAM; ++p) pp::IANA(p) = 0;
}

// Gives each wanted parameter one new value and carries the slots tied to it along. value(p) is
// called once per parameter, at its first slot, so a random source yields one draw however many
// slots share the number.
void set_parameters(int pattern, int phase, int offset, int nat, const std::function<bool(int)>& wanted,
                    const std::function<float(int)>& value) {
  clear_marks();
  visit_slots(pattern, phase, offset, nat, [&](pp::coded_value& s) {
    const int p = s.number;
    if (p <= 0 || p > rs.MaxPARAM || !wanted(p)) return;
    if (pp::IANA(p) == 0) {
      const float v = value(p);
      // The shift has to be taken before the slot is overwritten, since later slots of p move by
      // it. With a first slot at 0.10 and a new value of 0.25, SHF is 0.15; a tied slot at 0.90
      // with multiplier -1 then becomes 0.75.
      pp::SHF(p) = v - s.value;
      s.value = v;
      pp::IANA(p) = 1;
    } else {
      s.value += s.multiplier * pp::SHF(p);
    }
  });
}

// Returns 0 with found false when no slot carries p, so the caller must test found rather than the
// value. The walk runs to its end, but later matches are ignored.
float first_value(int pattern, int phase, int offset, int nat, int p, bool& found) {
  float v = 0;
  found = false;
  visit_slots(pattern, phase, offset, nat, [&](pp::coded_value& s) {
    if (!found && s.number == p) {
      v = s.value;
      found = true;
    }
  });
  return v;
}

void to_listings(const std::string& line) {
  for (int u : {7, 8})
    if (fortio::is_open(u)) fortio::write(u, "(a)", line);
}
void everywhere(const std::string& line) {
  pravon_inout::mess_cons(line);
  to_listings(line);
}

// Writes rows of up to eight parameters: 11 parameters give a row of 8 and a row of 3. Each name
// takes a blank plus 8 characters, matching the 9-wide number and value fields below it.
void parameter_block(const std::vector<int>& params, const std::function<float(int)>& value, bool names,
                     const std::function<void(const std::string&)>& out) {
  for (std::size_t j0 = 0; j0 < params.size(); j0 += 8) {
    const std::size_t j1 = std::min(params.size(), j0 + 8);
    std::string l1 = "  ", l2 = "  ", l3 = "  ";
    for (std::size_t j = j0; j < j1; ++j) {
      const int p = params[j];
      l1 += " " + fortio::fixlen(pp::NAMPAR(p), 8);
      l2 += fortio::write_str("(i9)", p);
      l3 += fortio::write_str("(f9.4)", value(p));
    }
    if (names) out(l1);
    out(l2);
    out(l3);
  }
}

std::vector<int> limited_parameters() {
  std::vector<int> v;
  for (int i = 1; i <= rs.Nre; ++i) v.push_back(pp::ILI(i));
  return v;
}

// Admits just the phase types for which monte_r has a branch. Types 1, 5 and 10 count with either
// sign, but 4 only when positive. A type added here needs its own branch there, because the last
// else of monte_r treats whatever remains as purely magnetic.
bool searchable_type(int jbt) {
  const int a = std::abs(jbt);
  return jbt == 0 || jbt == 4 || a == 1 || a == 5 || a == 10;
}

std::string not_searched(int phase, const std::string& why) {
  return fortio::write_str("(a,i3,a)", std::string(" => Phase"), phase, std::string(" not searched: ")) + why;
}

}  // namespace fsim_detail

using namespace fsim_detail;

// ------------------------------------------------------- configurations
void setconfg(int pattern, int phase, int offset, int nat) {
  // The value is linear between the two limits: with limits 0.2 and 0.6, a draw of 0.25 gives 0.3.
  // Parameters whose NUMPAR is 0 keep their slots untouched.
  set_parameters(
      pattern, phase, offset, nat, [](int p) { return pp::NUMPAR(p) != 0; },
      [](int p) { return pp::VLIM1(p) + random_gener::uniform_draw() * (pp::VLIM2(p) - pp::VLIM1(p)); });
}

// Inserts the current slot values at rank k and moves the lower ranks down by one, losing the
// last. A rank outside the table changes nothing.
void saveconfg(int pattern, int k, int n, int phase, int offset, int nat, float cost, int verbose) {
  const int nsolu = std::clamp(rs.Nsolu, 1, pp::NSOL);
  if (k < 1 || k > nsolu) return;
  // Runs from the bottom up so that each rank is copied before it is overwritten. With 3 ranks and
  // k = 2, rank 2 goes to 3 and rank 2 becomes free.
  for (int e = nsolu; e > k; --e) {
    solution_cost(e) = solution_cost(e - 1);
    for (int p = 1; p <= rs.MaxPARAM; ++p) pp::SOLUC(p, e) = pp::SOLUC(p, e - 1);
  }
  solution_cost(k) = cost;
  clear_marks();
  visit_slots(pattern, phase, offset, nat, [&](pp::coded_value& s) {
    const int p = s.number;
    if (p <= 0 || p > rs.MaxPARAM || pp::NUMPAR(p) == 0 || pp::IANA(p) != 0) return;
    // Stores the value of the parameter's first slot, which is the one bestconfg later sets
    // directly; tied slots are not stored, as they follow by their multipliers.
    pp::SOLUC(p, k) = s.value;
    pp::IANA(p) = 1;
  });
  if (verbose == 0) return;
  if (n != 1)
    pravon_inout::mess_cons(fortio::write_str("(a,i6)", std::string(" -> Parameters of configuration no.: "), n));
  parameter_block(limited_parameters(), [&](int p) { return pp::SOLUC(p, k); }, false,
                  [](const std::string& l) { pravon_inout::mess_cons(l); });
}

void bestconfg(int pattern, int phase, int offset, int nat) {
  set_parameters(
      pattern, phase, offset, nat, [](int p) { return pp::NUMPAR(p) != 0; }, [](int p) { return pp::SOLUC(p, 1); });
}

// --------------------------------------------------------- Monte Carlo
namespace {

// F^2, CORR and the agreement factor of reflections last down to lo, the
// Monte-Carlo way (groups close at FOBS >= RMub SIGM). ratio out.
float monte_r(int p, int ph, int offset, int last, int lo, float obs_sum, float& ratio) {
  // The caller must pass a positive obs_sum, since it divides the result. Two passes are needed:
  // the scale ratio depends on the sum over the whole range, so no difference can be formed until
  // every F^2 is known.
  pp::phase_state& phase = rs.phase[ph];
  const auto g = phase_metric(p, ph);
  const int nops = phase.Nsym, nat = phase.Nat, cen = phase.Cen, jbt = phase.Jbt, ajbt = std::abs(jbt);
  auto& slots = rs.phase_pattern[ph][p].prof_param;
  auto scale_of = [&](int r) {
    // ICOD selects the scale slot, and the clamp keeps the lookup within slots 1 to 24.
    // Reflections with ICOD 0 are skipped in both passes and never reach it.
    return slots[static_cast<std::size_t>(pp::prof_slot::scale_slot(std::clamp(pp::ICOD(r, p), 1, 24)))].value;
  };
  phase.phase_cycle_flags = 0;
  double S = 0;
  for (int r = last; r >= lo; --r) {
    if (pp::ICOD(r, p) == 0) continue;
    std::array<float, 3> h{};
    std::array<int, 3> hkl{};
    float s2 = 0, f2 = 0;
    reflection_vector(p, ph, r, g, h, s2, &hkl);
    const int ik = pp::IHKL(r, p);
    auto magnetic = [&](bool sat) {
      float v = 0;
      if (phase.Hel == 2 && sat)
        calmag_helix(p, r, ph, nops, nat, offset, cen, h, s2, v);
      else if (phase.Isy == -2)
        calmag_bas(p, r, ph, nops, nat, offset, cen, h, s2, v);
      else if (phase.chiral_flag == 0)
        calmag(p, r, ph, nops, nat, offset, cen, h, s2, v);
      else {
        float v1 = 0, v2 = 0;
        const int zero = 0, one = 1;
        calmag(p, r, ph, nops, nat, offset, cen, h, s2, v1, &zero);
        calmag(p, r, ph, nops, nat, offset, cen, h, s2, v2, &one);
        const float f = slots[pp::prof_slot::Chiral].value;
        // Weighted mean of the two chirality calculations: with f = 0.25, v1 = 40 and v2 = 80 the
        // result is 50.
        v = v2 * f + (1 - f) * v1;
      }
      // Magnetic intensities use the last MaxREFLT entries of BK, reflection 1 at MaxPOINT -
      // MaxREFLT + 1 and reflection MaxREFLT at MaxPOINT. The background of the pattern fills the
      // same array from index 1.
      pp::BK(rs.MaxPOINT - rs.MaxREFLT + r, p) = v;
      return v;
    };
    if (jbt == 0) {
      structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
    } else if (jbt == 4) {
      rigid_body::strmod(p, r, ph, nops, nat, offset, cen, h, s2, f2);
    } else if (ajbt == 10) {
      // IHKL 0 marks a reflection that gets the nuclear part, plus a magnetic part only when the
      // phase has magnetic atoms, Isy is set and there are no propagation vectors. Any other IHKL
      // gives a magnetic contribution alone.
      if (ik == 0) {
        structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
        if (phase.MagMat > 0 && phase.Isy != 0 && phase.Nvk == 0) f2 += magnetic(false);
      } else {
        f2 = magnetic(true);
      }
    } else if (ajbt == 5) {
      magmod(p, r, ph, nops, nat, offset, cen, hkl, h, s2, f2);
      pp::BK(rs.MaxPOINT - rs.MaxREFLT + r, p) = f2;
    } else {
      f2 = magnetic(true);
    }
    pp::FF(r, p) = f2;
    const float lambda =
        rs.phase_pattern[ph][p].Jtyp == -1 ? pp::refs(r, 5, p) : rs.phase[ph].int_lambda;
    reflections_mod::correct_int(p, r, ph, h, s2, lambda);
    S += pp::CORR(r, p) * scale_of(r) * f2;
  }
  // Scaling the calculated total to the observed one makes R independent of the overall scale, so
  // configurations compete on relative intensities. Without refined scales the ratio stays 1 and
  // the present scales count. The slots themselves are not changed here.
  ratio = rs.Nscalef != 0 ? static_cast<float>(S > 0 ? obs_sum / S : 0.0) : 1.0f;
  const float rmub = rs.phase_pattern[ph][p].Rmub;
  double sum = 0, icalc = 0;
  for (int r = last; r >= lo; --r) {
    if (pp::ICOD(r, p) == 0) continue;
    icalc += ratio * scale_of(r) * pp::CORR(r, p) * pp::FF(r, p);
    // A reflection below the threshold passes its calculated intensity on to the next one down
    // that reaches it. If reflection 10 is weak with 30 calculated, and reflection 9 has FOBS 100
    // with 60 calculated, the group adds |100 - 90| = 10.
    if (pp::FOBS(r, p) >= rmub * pp::SIGM(r, p)) {
      sum += std::fabs(pp::FOBS(r, p) - icalc);
      icalc = 0;
    }
  }
  return static_cast<float>(100.0 * sum / obs_sum);
}

}  // namespace

namespace fsim_detail {

// Sums positive FOBS only. With rmub_rule it also applies the threshold by which monte_r closes
// its groups, so that numerator and denominator of R rest on the same reflections.
float observed_sum(int p, int ph, int lo, int last, bool rmub_rule) {
  const float rmub = rs.phase_pattern[ph][p].Rmub;
  double s = 0;
  for (int r = lo; r <= last; ++r) {
    const float f = pp::FOBS(r, p);
    if ((!rmub_rule || f >= rmub * pp::SIGM(r, p)) && f > 0) s += f;
  }
  return static_cast<float>(s);
}

void solutions_report(int phase, const std::string& title, bool with_names) {
  pravon_inout::mess_cons(" ");
  const std::string head = fortio::write_str("(5x,a,i3)", title, phase);
  pravon_inout::mess_cons(head);
  for (int u : {7, 8})
    if (fortio::is_open(u)) fortio::write(u, "(/,5X,A,I3,/)", title, phase);
  everywhere(fortio::write_str("(a,i6,a)", std::string(" -> Configuration parameters ("), rs.Num_Ref,
                               std::string(" reflections):")));
  const std::vector<int> params = limited_parameters();
  for (int k = 1; k <= std::clamp(rs.Nsolu, 0, pp::NSOL); ++k) {
    everywhere(fortio::write_str("(a,i2,a,f8.3,a)", std::string(" Sol#:"), k, std::string(" RF2="),
                                 solution_cost(k), std::string(" :: ")));
    parameter_block(params, [&](int p) { return pp::SOLUC(p, k); }, with_names, everywhere);
  }
}

}  // namespace fsim_detail

void monte(int pattern) {
  pravon_util::init_ran(rs.Seed_Random);
  const std::string heading = rs.Cry == -2 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                           : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const int offset = pp::atom_offset(ph);
    const int nat = rs.phase[ph].Nat;
    const int nref = rs.phase[ph].n_int_refl;
    if (rs.Num_Ref == 0 || rs.Num_Ref > nref) rs.Num_Ref = nref;
    int first = 0, last = 0;
    integrated_range(ph, first, last);
    // Takes the reflections at the end of the phase's range: last = 120 and Num_Ref = 50 give 71
    // to 120.
    const int lo = std::max(1, last - rs.Num_Ref + 1);
    if (std::abs(rs.phase_pattern[ph][pattern].Irf) != 4) continue;
    if (!searchable_type(rs.phase[ph].Jbt)) {
      everywhere(not_searched(ph, "no structure factor for its phase type"));
      continue;
    }
    const float obs = observed_sum(pattern, ph, lo, last, true);
    // Written as a negation so that a NaN total is turned away along with zero; the total is the
    // divisor of R.
    if (!(obs > 0)) {
      everywhere(not_searched(ph, "no observed intensity above the threshold"));
      continue;
    }
    if (rs.Nconfg < 2) {
      everywhere(not_searched(ph, "fewer than two configurations asked; the starting values are kept"));
      continue;
    }
    rs.current_cycle = 0;
    const int nsolu = std::clamp(rs.Nsolu, 1, pp::NSOL);
    // Costs are reset for each phase, otherwise its configurations would be ranked against those
    // of the phase before.
    for (int k = 1; k <= nsolu; ++k) solution_cost(k) = empty_solution_cost;
    int insertions = 0;
    for (int n = 1; n <= rs.Nconfg; ++n) {
      ++rs.current_cycle;
      setconfg(pattern, ph, offset, nat);
      float ratio = 1;
      const float R = monte_r(pattern, ph, offset, last, lo, obs, ratio);
      for (int k = 1; k <= nsolu; ++k) {
        // The comparison is strict, so an equal R ranks below the earlier configuration and a NaN
        // never enters. With costs 12, 15 and 20, an R of 14 takes rank 2, 15 moves to rank 3 and
        // 20 drops out. The break after saving keeps one configuration from filling several ranks.
        if (!(R < solution_cost(k))) continue;
        if (insertions % 4 == 0) {
          pravon_inout::mess_cons(" ");
          pravon_inout::mess_cons(heading);
          pravon_inout::mess_cons(" ");
        }
        ++insertions;
        pravon_inout::mess_cons(fortio::write_str("(a,i2,a,f8.3)", std::string(" => RF2-Factor for the best"), k,
                                                  std::string("th solution: "), R));
        saveconfg(pattern, k, n, ph, offset, nat, R, 1);
        break;
      }
    }
    // The slots still hold the last configuration drawn, so the best one must be restored before
    // the final calculation.
    bestconfg(pattern, ph, offset, nat);
    solutions_report(ph, " => BEST STARTING CONFIGURATIONS FOR PHASE:", false);
    ++rs.current_cycle;
    float ratio = 1;
    // The phase's observed total over all its reflections.
    const float all_obs = observed_sum(pattern, ph, first, last, true);
    const float R = monte_r(pattern, ph, offset, last, first, all_obs, ratio);
    pravon_inout::mess_cons(" ");
    pravon_inout::mess_cons(fortio::write_str("(a,f8.3)", std::string(" => RF2-Factor for the best solution (all reflections): "), R));
    pravon_inout::mess_cons(" ");
    // The scales are multiplied only now, once, by the ratio of the best configuration over all
    // reflections; during the search the ratio lived inside monte_r.
    if (rs.Nscalef != 0)
      for (int c = 1; c <= 6; ++c)
        rs.phase_pattern[ph][pattern].prof_param(pp::prof_slot::scale_slot(c)).value *= ratio;
  }
  write_configs(pattern);
}
