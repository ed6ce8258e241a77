// Figures of merit M(N) (de Wolff) and F(N) (Smith and Snyder) of a refined
// solution, its listing block, its summary row and its window line; and the
// listing lines the searches share.
#include <algorithm>
#include <cmath>
#include <string>

#include "dikhot_internal.h"
#include "dikhot_speculation.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot::detail {

namespace {

// Survives from one evaluation to the next and serves as fallback when the scan for L_N finds no
// candidate. 0 means there is no earlier value; a negative value makes an evaluation that needs
// the fallback throw speculation_stop.
int last_l_n = 0;  // L_N of the previous evaluation

const char* heading(int system) {
  switch (system) {
    case cubic: return " C U B I C    S Y S T E M ";
    case tetragonal: return "T E T R A G O N A L   S Y S T E M  ";
    case hexagonal: return "H E X A G O N A L    S Y S T E M ";
    case orthorhombic: return "O R T H O R H O M B I C    S Y S T E M ";
    case monoclinic: return "M O N O C L I N I C    S Y S T E M ";
    default: return "T R I C L I N I C    S Y S T E M ";
  }
}

const char* system_name(int system) {
  switch (system) {
    case cubic: return "Cubic   ";
    case tetragonal: return "Tetrag. ";
    case hexagonal: return "Hexag.  ";
    case orthorhombic: return "Orthorh.";
    case monoclinic: return "Monocl. ";
    default: return "Tricl.  ";
  }
}

// The line shown in row `row` of the table: the lines set aside behind
// n_search come back to their place after line 1.
int line_of_row(int row) {
  const int n_fom = jcount.n_fom;
  const int k = n_fom - search_common.n_search;
  if (k <= 0 || row == 1 || row > n_fom) return row;
  if (row <= k + 1) return n_fom + 2 - row;
  return row - k;
}

bool has_candidate(int i) { return !baf.lists.list(i, 8).empty(); }

// Reflections of the hkl table with 0 <= Qc <= qmax.
int count_calculated(const solution_state& s, int hmax, int kmax, int lmax, float qmax) {
  int n = 0;
  const q_form qf(s.system, s.x);
  for_each_hkl(s.system, hmax, kmax, lmax, [&](int h, int k, int l) {
    const float qc = qf(h, k, l);
    if (qc >= 0.0f && qc <= qmax) ++n;
  });
  return n;
}

void write_direct_parameters(const solution_state& s, float v) {
  const int out = search_common.unit_out;
  // p holds only the free parameters of the system, so an index changes meaning: p(2) is C for
  // tetragonal and hexagonal but B for the lower systems, and p(4) is BETA for monoclinic but ALP
  // for triclinic.
  const auto& p = s.p;
  switch (s.system) {
    case cubic:
      fortio::write(out, "(6x,'DIRECT PARAMETERS :',4x,'A=',f9.5,4x,'VOLUME=',f9.2)", p(1), v);
      break;
    case tetragonal:
    case hexagonal:
      fortio::write(out, "(6x,'DIRECT PARAMETERS :',4x,'A=',f9.5,2x,'C=',f9.5,4x,'VOLUME=',f9.2)", p(1), p(2), v);
      break;
    case orthorhombic:
      fortio::write(out, "(2x,'DIRECT PARAMETERS :',4x,'A=',f9.5,2x,'B=',f9.5,2x,'C=',f9.5,3x,'VOLUME=',f8.2)", p(1),
                    p(2), p(3), v);
      break;
    case monoclinic:
      fortio::write(out,
                    s.review ? "(1x,'DIRECT PARAMETERS :',1x,'A=',f7.4,' B=',f7.4,' C=',f7.4,1x,'BETA=',f7.3,1x,'VOLUME=',f8.2)"
                             : "(1x,'DIRECT PARAMETERS :',1x,'A=',f7.4,' B=',f7.4,' C=',f7.4,1x,'BETA=',f7.3,1x,'VOLUME=',f7.2)",
                    p(1), p(2), p(3), p(4), v);
      break;
    default:
      fortio::write(out, "(1x,'DIRECT PARAMETERS AND THEIR STANDARD DEVIATIONS :')");
      fortio::write(out,
                    s.review ? "(1x,'A=',f7.4,' B=',f7.4,' C=',f7.4,2x,'ALP=',f7.3,1x,'BET=',f7.3,' GAM=',f7.3,1x,'VOL=',f8.2)"
                             : "(1x,'A=',f7.4,' B=',f7.4,' C=',f7.4,2x,'ALP=',f7.3,1x,'BET=',f7.3,' GAM=',f7.3,1x,'VOL=',f7.2)",
                    p(1), p(2), p(3), p(4), p(5), p(6), v);
      break;
  }
}

void write_deviations_and_zero(const solution_state& s) {
  const int out = search_common.unit_out;
  const auto& d = s.sigma;
  // Keeps the zero-point line flush with the deviations printed above it; a case that prints at
  // another margin has to change it too.
  const char* indent = "6x";
  switch (s.system) {
    case cubic:
      fortio::write(out, "(6x,'STANDARD DEVIATIONS :',4x,f9.5)", d(1));
      break;
    case tetragonal:
    case hexagonal:
      fortio::write(out, "(6x,'STANDARD DEVIATIONS :',4x,f9.5,4x,f9.5)", d(1), d(2));
      break;
    case orthorhombic:
      fortio::write(out, "(2x,'STANDARD DEVIATIONS :',4x,3(f9.5,4x))", d(1), d(2), d(3));
      indent = "2x";
      break;
    case monoclinic:
      fortio::write(out, "(1x,'STANDARD DEVIATIONS :',1x,f7.4,3x,f7.4,3x,f7.4,6x,f7.3)", d(1), d(2), d(3), d(4));
      indent = "1x";
      break;
    default:
      fortio::write(out, "(3(3x,f7.4),6x,f7.3,5x,f7.3,5x,f7.3)", d(1), d(2), d(3), d(4), d(5), d(6));
      indent = "1x";
      break;
  }
  if (jcount.zero_refine == 1)
    fortio::write(out, "(" + std::string(indent) + ",'REFINED ZERO-POINT SHIFT :',f7.4,' deg. 2-theta')", s.zshift);
}

void write_reduced_cell(const solution_state& s) {
  const int out = search_common.unit_out;
  const cell6& r = s.conv;
  // The other systems print nothing here. The volume shown is conv_volume, which belongs to this
  // cell and not to the parameters in s.p.
  if (s.system == monoclinic) {
    fortio::write_record(out, "");
    fortio::write(out, "(1x,'REDUCED CELL :',1x,'A=',f7.4,' B=',f7.4,' C=',f7.4,1x,'BETA=',f7.3,1x,'VOLUME=',f7.2)", r.a,
                  r.b, r.c, r.beta, s.conv_volume);
  } else if (s.system == triclinic) {
    fortio::write_record(out, "");
    fortio::write_record(out, " REDUCED CELL :");
    fortio::write(out, "(1x,'A=',f7.4,' B=',f7.4,' C=',f7.4,2x,'ALP=',f7.3,1x,'BET=',f7.3,' GAM=',f7.3,1x,'VOL=',f7.2)", r.a,
                  r.b, r.c, r.alpha, r.beta, r.gamma, s.conv_volume);
  }
}

// The reflection a neighbouring line stands for: its single candidate, or
// its nearest miss when it has none.
bool neighbour_reflection(const solution_state& s, int j, hkl_t& r) {
  if (j < 1 || j > s.n_play) return false;
  const auto& li = baf.lists.list(j, 8);
  if (li.size() == 1) {
    r = li[0];
    return true;
  }
  if (li.empty()) {
    r = s.miss_hkl(j);
    return true;
  }
  // Several candidates leave the reflection ambiguous, so the line stands for none and r is left
  // as it was.
  return false;
}

}  // namespace

// Makes the next evaluation behave as the first one, so that its L_N cannot depend on a solution
// handled earlier.
void reset_merit_state() { last_l_n = 0; }
int merit_last_line() { return last_l_n; }
// Together with merit_last_line this lets a caller carry the fallback from one run of evaluations
// to another. It has to be set before evaluate_solution is called, which reads it and then
// overwrites it.
void set_merit_last_line(int l) { last_l_n = l; }

// Finds L_N, counts the calculated reflections up to a Q limit, sums the observed minus calculated
// differences line by line, and forms M and F from them. With write false the same figures are
// returned without any listing, but last_l_n is still updated, and so is baf.n_calc once a line is
// indexed.
merit_values evaluate_solution(const solution_state& s, bool write) {
  auto& sc = search_common;
  const int out = sc.unit_out;
  const int n_fom = jcount.n_fom;
  const float rd = sc.rad_to_deg, dr = sc.deg_to_rad, hl = sc.half_lambda;
  merit_values m;
  m.n_ind = s.n_play - s.n_unindexed;

  // L_N, the last indexed line.
  int ln = 0;
  if (!s.review) {
    for (int i = sc.n_search; i >= 2 && ln == 0; --i)
      if (has_candidate(i)) ln = i;
    for (int i = sc.n_search + 1; i <= n_fom && ln == 0; ++i)
      if (has_candidate(i)) ln = i;
  } else {
    // A review looks only at the lines beyond n_fom; if none of those carries a candidate, L_N
    // comes from the previous evaluation.
    for (int i = sc.n_lines; i >= n_fom + 1 && ln == 0; --i)
      if (has_candidate(i)) ln = i;
  }
  if (ln == 0) {
    // A worker of the triclinic search starts each of its items without it.
    if (last_l_n < 0) throw speculation_stop{};
    ln = last_l_n;
  }
  if (ln == 0) {
    // No earlier evaluation to take it from: the last line in play that
    // carries a candidate, line 1 when none does.
    ln = 1;
    for (int i = s.n_play; i >= 1; --i)
      if (has_candidate(i)) {
        ln = i;
        break;
      }
  }
  // Stored before the early return below, so even a solution without indexed lines passes its L_N
  // on to the next evaluation.
  last_l_n = ln;
  m.l_n = ln;
  // n_ind divides the means further down, so a solution with no indexed line leaves here, with
  // only n_ind and l_n filled in and nothing printed even when write is true.
  if (m.n_ind <= 0) return m;

  const float qn = sc.q_obs(sc.n_search) + jcount.q_margin_n;
  // When the list has no lines beyond n_fom, the review limit falls back to that of the last
  // searched line.
  const float qall = sc.n_lines > n_fom ? sc.q_obs(sc.n_lines) + jcount.q_margin_all : qn;
  const int hmax = s.review ? sc.hmax_all : sc.hmax_n;
  const int kmax = s.review ? sc.kmax_all : sc.kmax_n;
  const int lmax = s.review ? sc.lmax_all : sc.lmax_n;
  // Outside a review the count stops at L_N, widened by that line's own error so that a reflection
  // matching it within the error is included. A review counts up to qall with the larger index
  // ranges instead.
  m.n_calc = count_calculated(s, hmax, kmax, lmax, s.review ? qall : sc.q_obs(ln) + sc.q_err(ln));
  baf.n_calc = m.n_calc;
  m.v = cell_volume(s.system, s.p);
  // For monoclinic and triclinic solutions the summary row and the window line carry the volume of
  // the converted cell, while the listing heading prints m.v.
  const float v_row = (s.system == monoclinic || s.system == triclinic) ? s.conv_volume : m.v;

  if (write) {
    const cell6& c = s.conv;
    solut.add({c.a, c.b, c.c, c.alpha, c.beta, c.gamma}, s.system);
    if (!s.review && s.unrefined) {
      fortio::write_record(out, "");
      fortio::write(out, "(10x,'WARNING ! THE FOLLOWING SOLUTION IS NOT REFINED !')");
      fortio::write_record(out, "");
    }
    if (s.system == triclinic) {
      // Publishes the triclinic solution in shared storage: squared lengths in cell_cur 1 to 3,
      // the direct parameters in 5 to 10, and the cross terms of the quadratic form in ddeeff.
      // Slot 4 is not touched. The angles x(4) to x(6) are in degrees, hence the factor dr.
      const auto& x = s.x;
      for (int k = 1; k <= 6; ++k) sc.cell_cur(k + 4) = s.p(k);
      for (int k = 1; k <= 3; ++k) sc.cell_cur(k) = x(k) * x(k);
      ddeeff.d_coef = 2.0f * x(1) * x(2) * std::cos(x(6) * dr);
      ddeeff.e_coef = 2.0f * x(2) * x(3) * std::cos(x(4) * dr);
      ddeeff.f_coef = 2.0f * x(3) * x(1) * std::cos(x(5) * dr);
    }
    if (!s.review) {
      fortio::write_record(out, "");
      fortio::write_record(out, std::string(20, ' ') + heading(s.system));
    }
    write_direct_parameters(s, m.v);
    write_deviations_and_zero(s);
    write_reduced_cell(s);
    if (sc.density_mode != 1) {
      fortio::write_record(out, "");
      fortio::write(out, "(6x,'NUMBER OF MOLECULES IN THE UNIT CELL :  ',7x,'Z=',i3)", sc.z_units);
    }
    if (s.restart_cap)
      fortio::write(out, "(6x,'THE LINE ASSIGNMENTS STILL CHANGED AFTER',i3,' RESTARTS: THE LAST FIT IS KEPT')",
                    max_assignment_restarts);
    fortio::write_record(out, "");
    fortio::write(out, "(4x,'H',3x,'K',3x,'L',4x,'DOBS',5x,'DCAL',4x,'DOBS-DCAL',1x,'2TH.OBS',2x,'2TH.CAL',2x,'DIF.2TH.')");
    fortio::write_record(out, "");
  }

  // The lines, in listing order.
  const q_form qf(s.system, s.x);
  float sum_dq = 0, sum_abs = 0, sum_d = 0, sum20_dq = 0, sum20_abs = 0;
  int met = 0;
  // row is the place in the listing and i the place in the arrays; the two differ once lines have
  // been set aside. Arrays and candidate lists must be indexed with i.
  for (int row = 1; row <= s.n_play; ++row) {
    const int i = line_of_row(row);
    const auto& li = baf.lists.list(i, 8);
    if (li.empty()) {
      if (write) {
        const hkl_t& mh = s.miss_hkl(i);
        hkl_t r;
        // The star marks a nearest miss that a neighbouring line already stands for, either as its
        // single candidate or as its own nearest miss.
        const bool star = (neighbour_reflection(s, i - 1, r) && r == mh) || (neighbour_reflection(s, i + 1, r) && r == mh);
        fortio::write(out,
                      star ? fmt::row_unindexed_star : fmt::row_unindexed,
                      static_cast<int>(mh.h), static_cast<int>(mh.k), static_cast<int>(mh.l), sc.d_obs(i), sc.tth_obs(i),
                      s.miss_d(i));
      }
      continue;
    }
    // Bragg's law: sin(theta) over half the wavelength is 1/d, so qo is 1/d squared, taken from
    // the observed angle as measured.
    const float so = std::sin(dr * sc.tth_obs(i) / 2.0f) / hl;
    const float qo = so * so;
    float best = 100.0f, best_dt = 0;
    bool first_cand = true;
    for (const hkl_t& c : li) {
      const float qc = qf(c.h, c.k, c.l);
      // The zero shift is taken off the calculated angle, not added to the observed one. dc and
      // qcp are then recomputed from the shifted angle, so the differences in d, Q and 2-theta
      // share one correction.
      const float tc = 2.0f * rd * std::asin(hl * std::sqrt(qc)) - s.zshift;
      const float dc = hl / std::sin(dr * tc / 2.0f);
      const float qcp = 1.0f / (dc * dc);
      const float dd = 1.0f / std::sqrt(qo) - dc;
      const float dt = sc.tth_obs(i) - tc;
      if (write) {
        const int h = c.h, k = c.k, l = c.l;
        if (!first_cand)
          fortio::write(out, fmt::row_further, h, k, l, dc, dd, tc, dt);
        else if (s.shared(i))
          fortio::write(out, fmt::row_shared, h, k, l, sc.d_obs(i), dc, dd, sc.tth_obs(i), tc, dt);
        else
          fortio::write(out, fmt::row_first, h, k, l, sc.d_obs(i), dc, dd, sc.tth_obs(i), tc, dt);
      }
      first_cand = false;
      // The candidate nearest in Q represents the line, and best_dt is taken from that same
      // candidate even if another is closer in angle. On a tie the earlier one stays.
      if (std::fabs(qo - qcp) < best) {
        best = std::fabs(qo - qcp);
        best_dt = dt;
      }
    }
    // A line adds one term to the sums however many candidates it lists, and an unindexed line
    // adds none because of the continue above.
    sum_dq += best;
    sum_abs += std::fabs(best_dt);
    sum_d += best_dt;
    ++met;
    // met counts indexed lines in listing order, so these partial sums cover the first twenty rows
    // that have a candidate. They are needed only when more than twenty lines are indexed.
    if (m.n_ind > 20 && met <= 20) {
      sum20_dq += best;
      sum20_abs += std::fabs(best_dt);
    }
  }
  const float n_ind = static_cast<float>(m.n_ind);
  m.mean_dq = sum_dq / n_ind;
  m.mean_abs_dtth = sum_abs / n_ind;
  m.mean_dtth = sum_d / n_ind;
  // With Q of L_N = 0.2, 25 calculated lines and a mean discrepancy of 0.0001, M is 0.2 / (2 * 25
  // * 0.0001) = 40. With 20 indexed lines and a mean of 0.01 degrees, F is 20 / (0.01 * 25) = 80.
  m.m = sc.q_obs(ln) / (2.0f * static_cast<float>(m.n_calc) * m.mean_dq);
  m.f = n_ind / (m.mean_abs_dtth * static_cast<float>(m.n_calc));
  if (!write) return m;

  fortio::write_record(out, "");
  fortio::write(out, "(10x,'* NUMBER OF LINES')");
  fortio::write(out, "(15x,'.- LINES INPUT      =',i5)", s.n_play);
  fortio::write(out, "(15x,'.- LINES INDEXED    =',i5)", m.n_ind);
  fortio::write(out, "(15x,'.- LINES CALCULATED =',i5)", m.n_calc);
  if (s.review) fortio::write(out, "(10x,'* AVERAGE 2-Theta DIFFERENCE FOR INDEXED LINES =',f7.4)", m.mean_dtth);
  fortio::write(out, "(10x,'* MEAN ABSOLUTE DISCREPANCIES')");
  fortio::write(out, fmt::discrepancy_q, m.mean_dq);
  fortio::write(out, "(33x,'<DELTA(2-THETA)> =',e10.4)", m.mean_abs_dtth);
  fortio::write(out, "(15x,'MAX. ERROR ACCEPTED (DEG. 2-THETA) =',e10.4)", jcount.tth_tol);
  if (!s.review || m.n_ind <= 20) {
    fortio::write_record(out, "");
    fortio::write_record(out, "");
    fortio::write(out, "(10x,'* FIGURES OF MERIT')");
    fortio::write(out, fmt::merit_m, m.n_ind, m.m);
    fortio::write(out, fmt::merit_f, m.n_ind, m.f, m.mean_abs_dtth, m.n_calc);
    fortio::write_record(out, "");
  } else {
    // M(20) and F(20) over the first 20 indexed lines.
    int l20 = 0, seen = 0;
    for (int i = 1; i <= s.n_play && l20 == 0; ++i)
      if (has_candidate(i) && ++seen == 20) l20 = i;
    // Zero when no line is set aside, otherwise minus the number of lines moved behind n_search.
    const int shift = sc.n_search - n_fom;
    const int lq = l20 > n_fom ? l20 : l20 + shift;
    const int ncalc20 = count_calculated(s, hmax, kmax, lmax, sc.q_obs(lq) + sc.q_err(lq));
    const float m20 = sc.q_obs(l20 + shift) / (0.05f * sum20_dq * 2.0f * static_cast<float>(ncalc20));
    // The factor 0.05 is 1/20 and turns the sum over twenty lines into their mean.
    const float f20 = 20.0f / (0.05f * sum20_abs * static_cast<float>(ncalc20));
    fortio::write(out, "(10x,'* FIGURES OF MERIT')");
    fortio::write(out, "(17x,'1.- M(',i2,') =',f7.1)", 20, m20);
    fortio::write(out, "(17x,'2.- F(',i2,') =',f7.1,'(',f6.4,',',i5,')')", 20, f20, 0.05f * sum20_abs, ncalc20);
    fortio::write(out, "(17x,'3.- F(',i3,') =',f7.1,'(',f6.4,',',i4,')')", m.n_ind, m.f, m.mean_abs_dtth, m.n_calc);
    fortio::write_record(out, "");
  }
  if (!s.review) {
    const auto& p = s.p;
    float cell[6];
    // Expands the free parameters to a full set of three lengths and three angles, because the
    // summary row has the same six columns for every system. A cubic p(1) of 5 becomes 5, 5, 5,
    // 90, 90, 90; the hexagonal case alone fixes the last angle at 120.
    switch (s.system) {
      case cubic: cell[0] = cell[1] = cell[2] = p(1), cell[3] = cell[4] = cell[5] = 90; break;
      case tetragonal: cell[0] = cell[1] = p(1), cell[2] = p(2), cell[3] = cell[4] = cell[5] = 90; break;
      case hexagonal: cell[0] = cell[1] = p(1), cell[2] = p(2), cell[3] = cell[4] = 90, cell[5] = 120; break;
      case orthorhombic: cell[0] = p(1), cell[1] = p(2), cell[2] = p(3), cell[3] = cell[4] = cell[5] = 90; break;
      case monoclinic: cell[0] = p(1), cell[1] = p(2), cell[2] = p(3), cell[3] = 90, cell[4] = p(4), cell[5] = 90; break;
      default:
        for (int k = 0; k < 6; ++k) cell[k] = p(k + 1);
        break;
    }
    fortio::write(22, fmt::summary_row, cell[0], cell[1], cell[2], cell[3], cell[4], cell[5],
                  std::string_view(system_name(s.system)), v_row, s.zshift, m.m, m.f, m.n_ind, sc.n_search - m.n_ind);
    // Each solution reaches the files as it is found: a run stopped later keeps it.
    fortio::flush(22);
    fortio::flush(out);
    windows_module::write_cell_volume(v_row, m.n_ind, m.m, 0.0f, m.f, m.mean_abs_dtth, m.n_calc);
  }
  return m;
}

void write_separator() {
  const int out = search_common.unit_out;
  fortio::write_record(out, " " + std::string(35, ' ') + "---------");
  fortio::write_record(out, "");
}

void write_level_counters(const std::array<int, 7>& counts) {
  const int out = search_common.unit_out;
  fortio::write(out, "(16x,'ITERATION NUMBER AT EACH DICHOTOMY LEVEL :')");
  fortio::write(out, "(12x,7i8)", counts);
  windows_module::write_texte_format_10(counts, 1, 7);
}

// True means the search must not run, and the caller has to act on it. A list is refused when
// n_fom is below the number needed, for example 15 against 20, or when fewer lines exist than
// n_fom asks for. The reason goes to both the listing and the window.
bool refuse_short_list(std::string_view search, int needed) {
  if (jcount.n_fom >= needed && search_common.n_lines >= jcount.n_fom) return false;
  const std::string line =
      fortio::write_str("(' => ',a,': at least',i2,' lines are needed, the run has',i3,'. The search is not run.')",
                        std::string(search), needed, jcount.n_fom);
  fortio::write_record(search_common.unit_out, line);
  windows_module::mess(line);
  return true;
}

}  // namespace dikhot::detail
