// fsim_anl: the simulated annealing and the routines that move the model
// between the annealing vector and the parameter slots.
#include <algorithm>
#include <cmath>

#include "TSLB_random.h"
#include "fexpu.h"
#include "fortio.h"
#include "fsim_anl.h"
#include "fsim_anl_detail.h"
#include "reflections_mod.h"
#include "pn_mag.h"
#include "pnutil.h"
#include "pravon_inout.h"

using namespace fsim_detail;

namespace {
namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;

constexpr int u_anl = 99, u_cfg = 98, u_snl = 97, u_pst = 30;

float draw() { return random_gener::uniform_draw(); }

std::string name8(int p) { return fortio::fixlen(pp::NAMPAR(p), 8); }

// A row of the .anl and .cfg files: (I4, 51F10.4).
void row(int unit, int nt, const std::vector<float>& v) {
  // The limit of 51 values fits both files: .anl puts five statistics before at most 46
  // parameters, .cfg puts two.
  std::string l = fortio::write_str("(i4)", nt);
  for (std::size_t k = 0; k < v.size() && k < 51; ++k) l += fortio::write_str("(f10.4)", v[k]);
  fortio::write(unit, "(a)", l);
}

// v[j] is printed under params[j], so v must be at least as long as the list of limited parameters
// and follow the same order.
void block_by_index(const std::vector<float>& v, bool names, const std::function<void(const std::string&)>& out) {
  // The annealing vector by position (parameter_block reads by parameter).
  const std::vector<int> params = limited_parameters();
  for (std::size_t j0 = 0; j0 < params.size(); j0 += 8) {
    const std::size_t j1 = std::min(params.size(), j0 + 8);
    std::string l1 = "  ", l2 = "  ", l3 = "  ";
    for (std::size_t j = j0; j < j1; ++j) {
      l1 += " " + name8(params[j]);
      l2 += fortio::write_str("(i9)", params[j]);
      l3 += fortio::write_str("(f9.4)", v[j]);
    }
    if (names) out(l1);
    out(l2);
    out(l3);
  }
}

}  // namespace

// ----------------------------------------------------- the model and the vector
void getconfg(int pattern, int phase, int offset, int nat) {
  // The marks in IANA make the first slot of each parameter win; later slots with the same number
  // are ignored. Values go to DERIV by parameter number, overwriting whatever was there, including
  // steps stored by position.
  clear_marks();
  visit_slots(pattern, phase, offset, nat, [&](pp::coded_value& s) {
    const int p = s.number;
    if (p <= 0 || p > rs.MaxPARAM || pp::IANA(p) != 0) return;
    pp::DERIV(p) = s.value;
    pp::IANA(p) = 1;
  });
}

void setconfg_sa(int pattern, int phase, int offset, int nat, int p, float v) {
  // The first slot takes v and leaves its shift in SHF(p) for the later ones, which makes the
  // visiting order significant. If the first slot goes from 0.25 to 0.40, the shift is 0.15, and a
  // second slot at 0.75 with multiplier -1 moves to 0.60.
  clear_marks();
  visit_slots(pattern, phase, offset, nat, [&](pp::coded_value& s) {
    if (s.number != p || p <= 0 || p > rs.MaxPARAM) return;
    if (pp::IANA(p) == 0) {
      pp::DERIV(p) = s.value;
      pp::SHF(p) = v - s.value;
      pp::IANA(p) = 1;
      s.value = v;
    } else {
      s.value += s.multiplier * pp::SHF(p);
    }
  });
}

bool get_indexes(int pattern, int phase, int nat, int offset, int n_params, std::vector<int>& slot_count,
                 std::vector<int>& atom_slot_list, std::vector<int>& phase_slot_list) {
  // Finds the slots of each parameter once, so that the annealing need not visit all slots at
  // every move. The sign of slot_count tells the list: positive for atom slots, negative for phase
  // slots, 0 for a parameter with no slot in this phase.
  slot_count.assign(static_cast<std::size_t>(n_params + 1), 0);
  atom_slot_list.assign(max_slot_list + 1, 0);
  phase_slot_list.assign(max_slot_list + 1, 0);
  // One counter serves both lists and runs on from parameter to parameter. setconfg_sa_indx
  // depends on this, since it steps through the further entries with a single position.
  int extra = n_params;
  if (n_params > max_slot_list) return false;
  for (int i = 1; i <= n_params; ++i) {
    const int p = pp::ILI(i);
    int count = 0;
    // The first slot in entry i, the further ones at the next extra position.
    auto record = [&](std::vector<int>& list, int code) {
      if (count++ == 0) {
        list[static_cast<std::size_t>(i)] = code;
        return true;
      }
      if (++extra > max_slot_list) return false;
      list[static_cast<std::size_t>(extra)] = code;
      return true;
    };
    for (int j = 1; j <= nat; ++j)
      for (int k = 1; k <= pp::NAT_P; ++k)
        if (rs.atom[offset + j].atom_param(k).number == p &&
            !record(atom_slot_list, 65 * (offset + j) + k))
          return false;
    if (count > 0) {
      slot_count[static_cast<std::size_t>(i)] = count;
      continue;
    }
    // Reached only when no atom slot carries the number, so each parameter's entries lie in one
    // list.
    for (int k = 1; k <= pp::MPAR; ++k)
      if (rs.phase_pattern[phase][pattern].prof_param(k).number == p &&
          !record(phase_slot_list, k))
        return false;
    slot_count[static_cast<std::size_t>(i)] = -count;
  }
  return true;
}

void setconfg_sa_indx(int pattern, int phase, int i, int& list_position, int slot_count,
                      const std::vector<int>& atom_slot_list, const std::vector<int>& phase_slot_list, float delta) {
  auto atom_slot = [&](int code) -> pp::coded_value& {
    // Undoes the coding of get_indexes: atom 3, slot 4 is 65 * 3 + 4 = 199, and 199 / 65 = 3 with
    // remainder 4. Slot numbers must stay below 65 for this to be unique.
    return rs.atom[code / 65].atom_param(code % 65);
  };
  auto phase_slot = [&](int k) -> pp::coded_value& {
    return rs.phase_pattern[phase][pattern].prof_param(k);
  };
  // list_position is both input and output. The caller sets it to the number of parameters before
  // a sweep and calls with i = 1, 2, ... in order; each call advances it by n - 1, to just before
  // the further slots of the next parameter.
  const int n = std::abs(slot_count);
  if (n == 0) return;
  // The first slot holds the parameter's value: it moves by delta itself;
  // the further ones by their multipliers.
  auto move = [&](const std::vector<int>& list, auto slot_of) {
    slot_of(list[static_cast<std::size_t>(i)]).value += delta;
    for (int k = 1; k < n; ++k) {
      pp::coded_value& s = slot_of(list[static_cast<std::size_t>(++list_position)]);
      s.value += s.multiplier * delta;
    }
  };
  // Entry i is zero in the atom list when the parameter has no atom slot, as a recorded atom code
  // is never zero.
  if (atom_slot_list[static_cast<std::size_t>(i)] != 0)
    move(atom_slot_list, atom_slot);
  else
    move(phase_slot_list, phase_slot);
}

// ---------------------------------------------------------- the annealing
void simulated_annealing(int pattern, int n_params) {
  // Each phase with |Irf| = 4 goes through the same stages: tabulate the form factors, choose a
  // start, then at each falling temperature change one parameter at a time and accept or undo it
  // by its cost. The model slots always hold the configuration being costed, while acc holds the
  // accepted vector. Afterwards the best configuration is put back and costed over all
  // reflections.
  const int ncycles = rs.Nconfg;  // NCyclM
  const int nre = n_params;
  // Also guarantees ncount > 0, by which the averages and acceptance ratios are divided later.
  if (rs.NumThCyc >= ncycles) {
    everywhere(" => Simulated annealing refused: NumThCyc must be below NCyclM (no cycle would be counted)");
    return;
  }
  if (nre <= 0) return;
  pravon_util::init_ran(rs.Seed_Random);
  const std::string code = fortio::trim(pravon_inout::job_code);
  const int ls2 = rs.pattern[1].Ls2;
  if (ls2 == 6) fortio::open(u_snl, code + ".snl", fortio::file_status::unknown);
  fortio::open(u_anl, code + ".anl", fortio::file_status::unknown);
  fortio::write(u_anl, "(a)", std::string("! Simulated Anneling Run from Pravon 2000"));
  fortio::open(u_cfg, code + ".cfg", fortio::file_status::unknown);
  fortio::write(u_cfg, "(a)", std::string("! Simulated Anneling Run from Pravon 2000"));

  std::vector<float> trial(static_cast<std::size_t>(nre)), acc(trial), step(trial), cfac(trial.size(), 2.0f),
      psum(trial), psq(trial);
  std::vector<int> accept_count(static_cast<std::size_t>(nre));
  std::vector<int> slot_count, atom_list, phase_list;
  // Declared outside the phase loop: once switched off by a low acceptance, the switching stays
  // off for the remaining phases too.
  bool switching = rs.Var_Real_Imag > 0;
  const int nshow = std::min(nre, 46);

  for (int ph = 1; ph <= rs.Nph; ++ph) {
    if (std::abs(rs.phase_pattern[ph][pattern].Irf) != 4) continue;
    pp::phase_state& phase = rs.phase[ph];
    const int offset = pp::atom_offset(ph), nat = phase.Nat;
    if (!searchable_type(phase.Jbt)) {
      everywhere(not_searched(ph, "no structure factor for its phase type"));
      continue;
    }
    everywhere(" ");
    everywhere(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    everywhere(" ");
    fortio::write(u_anl, "(a,a30)", std::string("! "), fortio::fixlen(phase.phase_name, 30));
    std::string names;
    for (int i = 1; i <= nshow; ++i) names += "  " + name8(pp::ILI(i));
    fortio::write(u_anl, "(a)", "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names);
    fortio::write(u_cfg, "(a)", "! NT    Temp   R-optimum" + names);
    if (ls2 == 6) write_snl_header(ph, u_snl);

    int first = 0, last = 0;
    integrated_range(ph, first, last);
    const auto metric = phase_metric(pattern, ph);
    // Tabulated once, because the factors do not depend on the parameters moved between costs. The
    // full range first..last is needed, although the search may use less, since the final cost
    // reads all of it.
    set_formfactors(pattern, ph, offset, last, first, metric);
    const int nref = rs.phase[ph].n_int_refl;
    if (rs.Num_Ref == 0 || rs.Num_Ref > nref) rs.Num_Ref = nref;
    // The search can use only the top Num_Ref reflections of the block: with 951..970 and Num_Ref
    // = 5 it costs 966..970. obs is summed over the same range so that the cost stays a consistent
    // percentage.
    const int lo = last - rs.Num_Ref + 1;
    const float obs = observed_sum(pattern, ph, lo, last, true);
    if (!(obs > 0)) {
      everywhere(not_searched(ph, "no observed intensity above the threshold"));
      continue;
    }
    rs.current_cycle = 0;
    const int nsolu = std::clamp(rs.Nsolu, 1, pp::NSOL);
    for (int k = 1; k <= nsolu; ++k) solution_cost(k) = empty_solution_cost;
    for (int i = 0; i < nre; ++i) {
      const int p = pp::ILI(i + 1);
      // DERIV is read here by position, so this must come before getconfg or setconfg_sa, which
      // refill it by parameter number. NAlgor 0 ignores it and starts from the whole width of the
      // limits.
      step[static_cast<std::size_t>(i)] = rs.NAlgor == 0 ? pp::VLIM2(p) - pp::VLIM1(p) : pp::DERIV(i + 1);
      cfac[static_cast<std::size_t>(i)] = 2.0f;
    }
    if (rs.InitConf == 1) {
      getconfg(pattern, ph, offset, nat);
      for (int i = 0; i < nre; ++i) trial[static_cast<std::size_t>(i)] = pp::DERIV(pp::ILI(i + 1));
    } else {
      // A random start is also written into the model, because the moves below are increments on
      // the slots and acc must agree with them.
      for (int i = 0; i < nre; ++i) {
        const int p = pp::ILI(i + 1);
        trial[static_cast<std::size_t>(i)] = pp::VLIM1(p) + draw() * (pp::VLIM2(p) - pp::VLIM1(p));
        setconfg_sa(pattern, ph, offset, nat, p, trial[static_cast<std::size_t>(i)]);
      }
    }
    acc = trial;
    if (!get_indexes(pattern, ph, nat, offset, nre, slot_count, atom_list, phase_list)) {
      everywhere(not_searched(ph, "the parameters drive more than 1590 listed slots"));
      continue;
    }
    ++rs.current_cycle;
    float cost = 0;
    if (!calc_cost(pattern, ph, offset, last, lo, obs, cost)) {
      everywhere(not_searched(ph, "its calculated intensities sum to zero"));
      continue;
    }
    float best = cost;
    everywhere(fortio::write_str("(a,f8.2)", std::string(" => Initial configuration cost: "), cost));
    everywhere(" => Initial configuration state vector: ");
    block_by_index(acc, true, everywhere);

    // Divided once beforehand because every temperature begins with the multiplication; the first
    // one thus runs at T_ini.
    float T = rs.T_ini / rs.Anneal;
    long long n_eval = 0;
    const int ncount = ncycles - rs.NumThCyc;
    // The number of single-parameter moves in the counted cycles, used as the base of the
    // acceptance percentages.
    const double M = static_cast<double>(nre) * ncount;
    std::fill(accept_count.begin(), accept_count.end(), 0);
    for (int nt = 1; nt <= rs.NumTemps; ++nt) {
      double s_cost = 0, s_abs = 0, s_d = 0, s_d2 = 0;
      int n_acc = 0, n_sw = 0;
      float last_dr = 0;
      std::fill(psum.begin(), psum.end(), 0.0f);
      std::fill(psq.begin(), psq.end(), 0.0f);
      T *= rs.Anneal;
      // The Metropolis rule: a cost that does not rise is accepted without drawing a random
      // number, a rise dr with probability exp(-dr / T). A rise of 2 at T = 4 is accepted with
      // probability exp(-0.5), about 0.61. dr is returned as well, for the statistics.
      auto decide = [&](float c_new, float& dr) {
        ++rs.current_cycle;
        ++n_eval;
        dr = c_new - cost;
        if (dr <= 0) return true;
        const float arg = dr / T;
        const float P = arg <= 88.7228f ? std::exp(-arg) : 0.0f;
        return draw() < P;
      };
      // One cost; a configuration without calculated intensity is no
      // candidate.
      auto evaluate = [&] {
        // The huge replacement cost makes dr / T so large that the probability becomes 0, and the
        // caller undoes the move as after any refusal.
        float c = 0;
        return calc_cost(pattern, ph, offset, last, lo, obs, c) ? c : empty_solution_cost;
      };
      // An accepted move: the current cost, the best configuration, and the
      // statistics of the counted cycles (true when counted).
      auto take = [&](float c_new, float dr, int m) {
        cost = c_new;
        // Comes before the test on NumThCyc, so a best configuration found while the system is
        // still settling is kept too. It must run while the slots still hold the accepted move, as
        // saveconfg is given no vector.
        if (c_new < best) {
          saveconfg(pattern, 1, 1, ph, offset, nat, c_new, 0);
          best = c_new;
        }
        if (m <= rs.NumThCyc) return false;
        ++n_acc;
        s_cost += cost;
        s_abs += std::fabs(dr);
        s_d += dr;
        s_d2 += static_cast<double>(dr) * dr;
        return true;
      };
      for (int m = 1; m <= ncycles; ++m) {
        // Restarted for each sweep, as the further slots of parameter 1 begin just after entry
        // nre.
        int list_position = nre;
        for (int i = 1; i <= nre; ++i) {
          const auto k = static_cast<std::size_t>(i - 1);
          const int p = pp::ILI(i);
          const float lo_l = pp::VLIM1(p), hi_l = pp::VLIM2(p), w = hi_l - lo_l;
          float x = acc[k] + (2 * draw() - 1) * step[k];
          if (pp::JPOUT(i) == 0) {
            // Beyond a hard limit the value is drawn anew over the whole interval rather than set
            // on the limit, which would pile up trials at the edge.
            if (x < lo_l || x > hi_l) x = lo_l + draw() * w;
          } else {
            // A periodic parameter re-enters from the other side: with limits 0 and 1, -0.2
            // becomes 0.8. One width is enough as long as the step does not exceed it.
            if (x < lo_l) x += w;
            if (x > hi_l) x -= w;
          }
          trial[k] = x;
          const float delta = x - acc[k];
          setconfg_sa_indx(pattern, ph, i, list_position, slot_count[static_cast<std::size_t>(i)], atom_list, phase_list,
                           delta);
          const float c_new = evaluate();
          float dr = 0;
          const bool ok = decide(c_new, dr);
          last_dr = dr;
          if (ok) {
            acc[k] = x;
            if (take(c_new, dr, m)) ++accept_count[k];
          } else {
            // The forward move advanced the position past this parameter's further slots, so it is
            // set back before the same slots are moved by -delta. With 3 slots it goes back by 2
            // and then forward by 2, ready for the next parameter.
            list_position -= std::abs(slot_count[static_cast<std::size_t>(i)]) - 1;
            setconfg_sa_indx(pattern, ph, i, list_position, slot_count[static_cast<std::size_t>(i)], atom_list,
                             phase_list, -delta);
          }
        }
        std::vector<float> line = {T, cost};
        line.insert(line.end(), acc.begin(), acc.begin() + nshow);
        row(u_cfg, nt, line);
        if (phase.Jbt == 0 || phase.Jbt == 4) {
          if (ls2 == 5) {
            // Replaced in each cycle, so the file shows just the latest configuration, whereas the
            // .snl frames accumulate.
            fortio::open(u_pst, "simann.pst", fortio::file_status::replace);
            pravon_studio(ph, offset, u_pst, 0);
            fortio::close(u_pst);
          } else if (ls2 == 6) {
            write_xdatcar(ph, offset, u_snl);
          }
        } else {
          if (ls2 == 5) {
            fortio::open(u_pst, "simann.pst", fortio::file_status::replace);
            pravon_studio(ph, offset, u_pst, std::abs(phase.Jbt) == 10 ? -10 : -1);
            fortio::close(u_pst);
          } else if (ls2 == 6) {
            write_xdatcarmag(ph, offset, u_snl);
          }
        }
        // The parameter averages take one sample per counted cycle, whether or not its moves were
        // accepted, unlike the cost averages, which take one per accepted move.
        if (m > rs.NumThCyc)
          for (std::size_t k = 0; k < acc.size(); ++k) {
            psum[k] += acc[k];
            psq[k] += acc[k] * acc[k];
          }
        if (switching) {
          for (int l = 1; l <= std::min(rs.Var_Real_Imag, 12); ++l) {
            const int c = std::clamp(rs.var_real_imag_coef(l), 1, pp::NBASIS);
            int& sel = phase.coef_im_flag(c);
            const int old = sel;
            // The draw can return the old value; the cost is then evaluated all the same. sel
            // refers to the flag inside the phase, so the next evaluation sees it at once and a
            // refusal only has to restore old.
            sel = draw() < 0.5f ? 0 : 1;
            const float c_new = evaluate();
            float dr = 0;
            if (decide(c_new, dr)) {
              if (take(c_new, dr, m)) ++n_sw;
            } else {
              sel = old;
            }
          }
        }
      }
      const float pct = static_cast<float>(100.0 * n_acc / M);
      // The switching ends when it has become rare: with 10 parameters and 50 counted cycles M =
      // 500, so fewer than 25 accepted switches stop it.
      if (switching && 100.0 * n_sw / M < 5.0) switching = false;
      // With nothing accepted, the current cost and the last refused change stand in for the sums,
      // and n_acc = 1 avoids a division by zero. pct has to be computed before this to remain 0.
      if (n_acc == 0) {
        s_cost = cost;
        s_abs = std::fabs(last_dr);
        s_d = last_dr;
        s_d2 = static_cast<double>(last_dr) * last_dr;
        n_acc = 1;
      }
      const float mean_cost = static_cast<float>(s_cost / n_acc);
      const float mean_abs = static_cast<float>(s_abs / n_acc);
      // The variance of the accepted cost changes divided by T squared, in the manner of a
      // specific heat; a peak marks the temperatures where the configuration orders.
      const float cp = static_cast<float>((s_d2 / n_acc - (s_d / n_acc) * (s_d / n_acc)) / (T * T));
      std::vector<float> mean(acc.size()), sigma(acc.size());
      double ssum = 0;
      for (std::size_t k = 0; k < acc.size(); ++k) {
        mean[k] = psum[k] / ncount;
        // The absolute value guards the root against a slightly negative difference from rounding
        // when a parameter hardly moved.
        sigma[k] = std::sqrt(std::fabs(psq[k] / ncount - mean[k] * mean[k]));
        ssum += step[k];
      }
      const float mean_step = static_cast<float>(ssum / nre);
      const std::string l1 = fortio::write_str("(a,i3,a,f6.2,a,f6.2,a,f8.4,a,f8.4)", std::string(" => NT:"), nt,
                                               std::string(" Temp:"), T, std::string(" (%Acc):"), pct,
                                               std::string("  <Step>:"), mean_step, std::string("  <R-factor>:"), mean_cost);
      pravon_inout::mess_cons(l1);
      to_listings(" ");
      to_listings(l1);
      to_listings(fortio::write_str("(a,f10.4,a,g14.5,a,i10)", std::string("   Abs|R-F|:"), mean_abs, std::string("     Cp:"),
                                    cp, std::string("     Num-RF-Evaluations: "), static_cast<int>(n_eval)));
      to_listings(" => Average value of parameters, sigmas and steps:");
      {
        const std::vector<int> params = limited_parameters();
        for (std::size_t j0 = 0; j0 < params.size(); j0 += 8) {
          const std::size_t j1 = std::min(params.size(), j0 + 8);
          std::string a = "  ", b = "  ", c = "  ", d = "  ", e = "  ";
          for (std::size_t j = j0; j < j1; ++j) {
            a += " " + name8(params[j]);
            b += fortio::write_str("(i9)", params[j]);
            c += fortio::write_str("(f9.4)", mean[j]);
            d += fortio::write_str("(f9.4)", sigma[j]);
            e += fortio::write_str("(f9.4)", step[j]);
          }
          for (const std::string* s : {&a, &b, &c, &d, &e}) to_listings(*s);
        }
      }
      std::vector<float> arow = {T, mean_cost, pct, mean_step, cp};
      arow.insert(arow.end(), mean.begin(), mean.begin() + nshow);
      row(u_anl, nt, arow);
      // Accept serves two tests: as a percentage of accepted moves here, and below as the smallest
      // mean step for the algorithms that adapt their steps.
      bool stop = pct <= rs.Accept;
      if (!stop && (rs.NAlgor == 0 || rs.NAlgor == 1)) {
        if (mean_step < rs.Accept) {
          stop = true;
        } else {
          for (int i = 0; i < nre; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const int p = pp::ILI(i + 1);
            // Steps are steered towards 40 to 60 percent acceptance. With cfac = 2, a ratio of 0.8
            // multiplies the step by 1 + 2 * 2.5 * 0.2 = 2, and a ratio of 0.2 divides it by 2;
            // within the band it is unchanged. The cap at the width of the limits keeps the single
            // periodic wrap sufficient.
            const float ratio = static_cast<float>(accept_count[k]) / static_cast<float>(ncount);
            if (ratio > 0.6f)
              step[k] *= 1.0f + cfac[k] * 2.5f * (ratio - 0.6f);
            else if (ratio < 0.4f)
              step[k] /= 1.0f + cfac[k] * 2.5f * (0.4f - ratio);
            step[k] = std::min(step[k], pp::VLIM2(p) - pp::VLIM1(p));
          }
        }
      }
      std::fill(accept_count.begin(), accept_count.end(), 0);
      if (stop) break;
    }

    // The model holds the last accepted configuration, which may be worse than the best one, so
    // the best is restored before the final cost and the reports.
    bestconfg(pattern, ph, offset, nat);
    ++rs.current_cycle;
    // The phase's observed total over all its reflections.
    const float all_obs = observed_sum(pattern, ph, first, last, true);
    float final_cost = 0;
    // Uses the total over all reflections with the matching range, so R_Bragg can differ from the
    // best cost of a search limited by Num_Ref.
    calc_cost(pattern, ph, offset, last, first, all_obs, final_cost);
    rs.phase_pattern[ph][pattern].R_Bragg = final_cost;
    solutions_report(ph, "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", true);
    if (phase.Jbt < 0) print_magmon_cryst(pattern, ph, offset);
  }
  // The adapted steps go back by position, the layout in which a run with NAlgor other than 0
  // reads them; meanwhile DERIV held values by parameter number.
  for (int i = 1; i <= nre; ++i) pp::DERIV(i) = step[static_cast<std::size_t>(i - 1)];
  fortio::close(u_anl);
  fortio::close(u_cfg);
  if (fortio::is_open(u_snl)) fortio::close(u_snl);
  write_configs(pattern);
}
