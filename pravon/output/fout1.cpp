// The summary analysis of a pattern.
#include "fout1.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_random.h"
#include "fortio.h"
#include "fxtal_detail.h"
#include "pnutil.h"
#include "reflections_mod.h"

namespace summary_analysis {

// Judges the quality of a refinement for one pattern. analyse gathers the indicators into a
// pattern_summary and passes the main ones to verdict, which turns thresholds into advice lines;
// write_summary prints the result on unit 8, with short keyword records on unit 2 when Rpa is set,
// and summarize joins the two. Phases, parameters and reflections are numbered from 1, so element
// 0 of the vectors stays unused. Two effects outlast the call: sum_iobs comes back as fractions,
// and the random generator has been started anew.
verdict_type verdict(float chi2, float rb, int warnings, bool po_question, float eclectic) {
  verdict_type v;
  // The count starts from the warnings the caller found and grows with the tests below; it decides
  // at the end which closing lines appear.
  v.warnings = warnings;
  const auto add = [&](std::initializer_list<const char*> t) {
    for (const char* l : t) v.lines.emplace_back(l);
  };
  if (chi2 < 0.9f) {
    add({" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
         "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
    ++v.warnings;
  }
  if (po_question) {
    add({" => WARNING!:", "  Are you really dealing with a preferred orientation problem?"});
    ++v.warnings;
  }
  // This case adds lines but leaves the count as it is. The closing remarks on quality do not
  // appear either, because they need a Chi-square of 10 or less.
  if (chi2 > 10.0f && rb < 8.0f) {
    add({" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
         "  the residuals are dominated by systematic errors in profile."});
    if (rb > 5.0f) add({"  Try to improve the peak shape model!"});
  }
  if (chi2 > 10.0f && rb >= 8.0f) {
    add({" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH", "  the model should be improved  "});
    ++v.warnings;
  }
  if (eclectic < 4.0f) {
    add({" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
         "  your intensity-dependent parameters could be rather inaccurate !"});
    ++v.warnings;
  }
  // u grades a good R-Bragg (below 8) and t a poor one; both stay 0 when Chi-square is above 10.
  // Chi-square 2 with R-Bragg 4 gives u = 10, 5 with 4 gives u = 5, 5 with 6 gives u = 1, and 2
  // with 10 gives t = 5.
  int u = 0, t = 0;
  if (chi2 <= 10.0f) {
    if (rb < 8.0f) {
      u = 1;
      if (rb < 5.0f) {
        if (chi2 > 3.0f) u = 5;
        if (chi2 < 3.0f) u = 10;
      }
    } else {
      t = 1;
      if (rb < 15.0f && chi2 < 3.0f) t = 5;
    }
  }
  // One parameter shared between different classes already brings 4 warnings, enough for the line
  // that asks for care and too many for the remarks on quality. The best remark needs a count of
  // 0.
  const int c = v.warnings;
  if (c >= 4) add({" => Please, check carefully what are you doing!"});
  if (c < 2 && u == 1) add({" => Your refinement could still be improved!"});
  if (c < 2 && u == 5) add({" => Your refinement seems to be rather good!"});
  if (c < 1 && u == 10) add({" => Your refinement seems to be very good!"});
  if (c < 2 && t == 1)
    add({" => Your Chi-square is NOT HIGH but the model could be improved", "    if the statistic is good enough!"});
  if (c < 2 && t == 5)
    add({" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
         "    a bad structural model and/or a rather poor statistic"});
  return v;
}

}  // namespace summary_analysis

namespace {

namespace pp = pravon_params;
namespace ps = pravon_params::prof_slot;
// Fixed units of the summary and of the .rpa records; both are written here without being opened.
constexpr int sum_unit = 8, rpa_unit = 2;

const pp::refinement_state_type& rs() { return pp::refinement_state; }

// Classes of the refined parameters.
enum { cls_global = 1, cls_profile = 2, cls_kvector = 3, cls_intensity = 4 };

void out(const std::string& t) { fortio::write(sum_unit, "(a)", t); }

}  // namespace

namespace summary_analysis {

// The steps build on each other: the fractions of step 1 weight the reflections in step 4, the
// parameter counts of step 5 are needed for the degrees of freedom, and the verdict uses values
// from several steps. sum_iobs enters as summed intensities and leaves as fractions, so a caller
// who still needs the sums must keep a copy.
pattern_summary analyse(int k, int nph, int n_refined, const phase_values& chi2_int, const phase_values& rbragg,
                        const phase_values& rf, phase_values& sum_iobs) {
  const pp::refinement_state_type& s = rs();
  const pp::pattern_state& pat = s.pattern(k);
  const pp::agreement_family& ag = pat.pattern_statistics.all;
  const int n = pat.NPTS;
  pattern_summary a;
  a.pattern = k;
  a.phase.resize(static_cast<std::size_t>(nph + 1));
  // A phase counts when it is active, contributes to this pattern and its |Irf| is not 4. The same
  // test filters averages and reflections, so the fractions used for overlap add up to 1 when
  // there is intensity.
  const auto takes_part = [&](int ph) {
    return s.phase(ph).phase_inactive == 0 &&
           s.phase_pattern(ph)(k).contrib != 0 &&
           std::abs(s.phase_pattern(ph)(k).Irf) != 4;
  };
  for (int ph = 1; ph <= nph; ++ph) a.phase[static_cast<std::size_t>(ph)].takes_part = takes_part(ph);

  // 1. Weighted averages. Phases without intensity give averages of 0.
  float total = 0.0f;
  for (int ph = 1; ph <= nph; ++ph)
    if (takes_part(ph)) total += sum_iobs(ph);
  for (int ph = 1; ph <= nph; ++ph) {
    float& f = sum_iobs(ph);
    // Sums of 300 and 100 become 0.75 and 0.25; with R-Bragg 4 and 8 the average is 3 + 2 = 5.
    // Phases that do not take part get 0 and so drop out of the averages.
    f = takes_part(ph) && total > 0.0f ? f / total : 0.0f;
    a.phase[static_cast<std::size_t>(ph)].fraction = f;
    a.rb_avg += f * rbragg(ph);
    a.rf_avg += f * rf(ph);
  }

  // The points that count: their KR flag set and outside the excluded regions.
  const auto counted = [&](int i) {
    // The same value also holds the packed range of reflections at the point, unpacked in step 4.
    if (pp::KR(i, k) == 0) return false;
    const float x = pp::TXV(i, k);
    // Both limits of an excluded region belong to it.
    for (int e = 1; e <= pat.Nex && e <= pp::IEXCL; ++e)
      if (x >= pat.LowT(e) && x <= pat.HighT(e)) return false;
    return true;
  };
  // 2. Residuals by quarter.
  const int q = n / 4;
  for (int i = 1; i <= n; ++i) {
    if (!counted(i)) continue;
    const int part = i <= q ? 0 : i <= 2 * q ? 1 : i <= 3 * q ? 2 : 3;
    a.quarter[static_cast<std::size_t>(part)] += pp::Y(i, k) - pp::YC(i, k);
  }
  a.quarter_total = a.quarter[0] + a.quarter[1] + a.quarter[2] + a.quarter[3];
  // 3. Expected Rp by simulation (the run's generator, its own seeding).
  pravon_util::init_ran(0);
  float nsum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (!counted(i)) continue;
    const float y = pp::Y(i, k), var = pp::VAR(i, k);
    // c scales the intensity to counts with the same relative error: y = 100 with variance 25
    // gives c = 4, a Poisson mean of 400 with spread 20, and after division by c a spread of 5,
    // the square root of the variance.
    float c = var != 0.0f ? y / var : 0.0f;
    // A zero variance or a vanishing ratio falls back to c = 1, which also keeps the division by c
    // below from failing.
    if (c < 1.0e-4f) c = 1.0f;
    int32_t p = 0;
    random_gener::random_poisson(c * y, p);
    nsum += std::fabs(y - static_cast<float>(p) / c);
  }
  a.rp = ag.rp;
  a.rp_net = ag.rp_net;
  // The simulated deviations take the place of observed minus calculated in Rp, so this is the
  // value that counting noise alone would give.
  a.exp_rp = ag.sum_yobs != 0.0f ? 100.0f * nsum / ag.sum_yobs : 0.0f;
  a.exp_crp = ag.sum_ynet != 0.0f ? 100.0f * nsum / ag.sum_ynet : 0.0f;
  a.ratio = a.exp_rp != 0.0f ? ag.rp / a.exp_rp : 0.0f;
  a.chi2 = ag.chi2;

  // 4. Effective number of reflections.
  int nref_total = 0;
  // Phases that do not take part are included, because the reflections of all phases share one
  // list; the loop filters them by their code.
  for (int ph = 1; ph <= nph; ++ph) nref_total += s.phase_pattern(ph)(k).n_refl;
  double fwhm_all = 0.0;
  int fwhm_count = 0;
  const long long maxr = s.MaxREFLT;
  int first_r = 0, last_r = 0;
  for (int r = 1; r <= nref_total; ++r) {
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, k));
    if (c.w != 1 || c.phase < 1 || c.phase > nph || !takes_part(c.phase)) continue;
    if (first_r == 0) first_r = r;
    last_r = r;
    phase_indicators& pw = a.phase[static_cast<std::size_t>(c.phase)];
    const float x = sum_iobs(c.phase);
    const float pos = pp::refs(r, 2, k), H = pp::refs(r, 1, k);
    // The upper bound is at least 1, since clamp needs ordered limits even for an empty pattern.
    int ip = std::clamp(least_squares_detail::point_index(k, pos), 1, std::max(n, 1));
    // With a variable step the next point is taken when it lies closer to the reflection.
    if (pat.const_step != 1 && ip < n && std::fabs(pp::TXV(ip + 1, k) - pos) < std::fabs(pp::TXV(ip, k) - pos)) ++ip;
    const std::int64_t kr = pp::KR(ip, k);
    // The two ends of the range are packed as first + last * maxr. With maxr = 1000, 15012 means
    // reflections 12 to 15.
    const int first = static_cast<int>(kr % maxr), last = static_cast<int>(kr / maxr);
    for (int p = 0; p < 3; ++p) {
      // The window is the full width, a half and a quarter of it for p = 0, 1 and 2, the levels
      // printed as 1.00, 0.50 and 0.25.
      const float half = H / static_cast<float>(1 << p);
      float W = 0.0f;
      bool self = false;
      for (int j = std::max(first, 1); j <= std::min(last, nref_total); ++j) {
        const reflections_mod::reflection_code cj = reflections_mod::unpack_code(pp::IREFS(j, k));
        if (cj.w != 1 || cj.phase < 1 || cj.phase > nph || !takes_part(cj.phase)) continue;
        if (std::fabs(pp::refs(j, 2, k) - pos) <= half) {
          // Each neighbour weighs as much as its phase. Two reflections of one phase that overlap
          // count 0.5 each, so together they are worth one; an isolated reflection counts 1.
          W += sum_iobs(cj.phase);
          self = self || j == r;
        }
      }
      // The range at the nearest point may be empty or leave r out; without this its own share
      // would be missing and the ratio could exceed 1.
      if (!self) W += x;  // r itself always counts
      if (W > 0.0f) {
        a.enref[static_cast<std::size_t>(p)] += x / W;
        pw.enref[static_cast<std::size_t>(p)] += x / W;
      }
    }
    ++a.independent;
    ++pw.nref;
    // Keeps the narrowest reflection of the phase with its position and d, from which Q and the
    // relative width are derived later.
    if (H < pw.sharpest) {
      pw.sharpest = H;
      pw.sharp_pos = pos;
      pw.sharp_d = pp::refs(r, 4, k);
    }
    fwhm_all += H;
    ++fwhm_count;
  }
  a.fwhm_av = fwhm_count > 0 ? static_cast<float>(fwhm_all / fwhm_count) : 0.0f;
  float step = pat.Step;
  // For a variable step the mean step is used: 1001 points from 10 to 110 give 0.1.
  if (pat.const_step != 1 && n > 1 && pp::TXV(n, k) != pp::TXV(1, k))
    step = 1.0f / (static_cast<float>(n - 1) / (pp::TXV(n, k) - pp::TXV(1, k)));
  a.fwhm_ratio = step != 0.0f ? a.fwhm_av / step : 0.0f;
  // First and last follow the order of the reflection list, and are 0 when no reflection was
  // accepted.
  a.first_pos = first_r > 0 ? pp::refs(first_r, 2, k) : 0.0f;
  a.last_pos = last_r > 0 ? pp::refs(last_r, 2, k) : 0.0f;
  a.first_d = first_r > 0 ? pp::refs(first_r, 4, k) : 0.0f;
  a.last_d = last_r > 0 ? pp::refs(last_r, 4, k) : 0.0f;

  // 5. Classes of the refined parameters and their occurrences.
  std::vector<int> cls(static_cast<std::size_t>(n_refined + 1), 0);
  a.times.assign(static_cast<std::size_t>(n_refined + 1), 0);
  std::vector<unsigned> kinds(static_cast<std::size_t>(n_refined + 1), 0);
  // Records one use of refined parameter num. Number 0 means not refined and is passed over, as is
  // a number above n_refined. A ph of 0 marks a parameter of the pattern, which is charged to no
  // phase.
  const auto mark = [&](int num, int c, int ph) {
    if (num < 1 || num > n_refined) return;
    ++a.times[static_cast<std::size_t>(num)];
    kinds[static_cast<std::size_t>(num)] |= 1u << c;
    int& cur = cls[static_cast<std::size_t>(num)];
    // One number may serve several classes: global wins over the rest, intensity over profile and
    // propagation vector, and otherwise the first class stays. A number shared by a profile
    // parameter and an atom ends as intensity, while kinds remembers both.
    if (cur == 0 || c == cls_global || (c == cls_intensity && cur != cls_global)) cur = c;
    if (ph > 0) {
      phase_indicators& pw = a.phase[static_cast<std::size_t>(ph)];
      // The phase counters grow with each use, so a number shared by three atoms of a phase counts
      // three times here but once in the totals of the pattern.
      if (c == cls_intensity) ++pw.n_int;
      else if (c != cls_global) ++pw.n_prof;
    }
  };
  for (int j = 1; j <= pp::NGL; ++j) mark(pat.pattern_params(j).number, cls_global, 0);
  bool po_refined = false;
  for (int ph = 1; ph <= nph; ++ph) {
    const pp::phase_pattern_state& pq = s.phase_pattern(ph)(k);
    for (int j = 1; j <= pp::MPAR; ++j) {
      const int num = pq.prof_param(j).number;
      // The two preferred-orientation parameters sit among the profile parameters but change
      // intensities, so they are counted in that class.
      const bool po = j == ps::Pref1 || j == ps::Pref2;
      if (po && num > 0) po_refined = true;
      mark(num, po ? cls_intensity : cls_profile, ph);
    }
    const pp::phase_state& phase = s.phase(ph);
    for (int v = 1; v <= phase.Nvk && v <= pp::N_EQ; ++v)
      for (int c = 1; c <= 3; ++c) mark(phase.phase_kvectors(v)[static_cast<std::size_t>(c)].number, cls_kvector, ph);
    const int off = pp::atom_offset(ph);
    for (int a_ = 1; a_ <= phase.Nat; ++a_)
      for (int c = 1; c <= pp::ATOM_COLUMNS; ++c)
        mark(s.atom(off + a_).atom_param(c).number, cls_intensity, ph);
  }
  // Every number is counted once, by its final class; propagation vectors go with the profile
  // parameters. A number that was never marked enters no total.
  for (int j = 1; j <= n_refined; ++j) {
    const int c = cls[static_cast<std::size_t>(j)];
    if (c == cls_global) ++a.n_glob;
    else if (c == cls_profile || c == cls_kvector) ++a.n_prof;
    else if (c == cls_intensity) ++a.n_int;
  }
  // Without intensity parameters the ratio becomes the effective number itself.
  const float n_int_div = a.n_int > 0 ? static_cast<float>(a.n_int) : 1.0f;
  a.view = {a.enref[0] / n_int_div, a.enref[1] / n_int_div, a.enref[2] / n_int_div};

  // Per phase: the sharpest reflection in Q and the standard deviations.
  const float chi2nu = a.chi2 != 0.0f ? a.chi2 : 1.0f;
  for (int ph = 1; ph <= nph; ++ph) {
    if (!takes_part(ph)) continue;
    phase_indicators& pw = a.phase[static_cast<std::size_t>(ph)];
    const float d = pw.sharp_d;
    pw.Q = d != 0.0f ? 6.2831853f / d : 0.0f;
    // Dd/d of the peak width: FWHM / (2 tan(theta)) in 2theta (radians),
    // FWHM / X for time of flight and energy (X proportional to d or 1/d).
    if (pat.Uni == 0) {
      const float th = 0.5f * pw.sharp_pos * 0.01745329f;
      // At 2theta = 90 degrees the tangent is 1, so a width of 0.2 degrees (0.00349 radians) gives
      // 0.00175, printed later as 0.175 per cent.
      pw.ddd = std::tan(th) != 0.0f ? pw.sharpest * 0.01745329f / (2.0f * std::tan(th)) : 0.0f;
    } else if (pw.sharp_pos != 0.0f) {
      pw.ddd = pw.sharpest / pw.sharp_pos;
    }
    // Delta: the mean distance in Q between consecutive reciprocal-lattice
    // points at Q, 1/(dN/dQ) with N(Q) = (4 pi/3) (Q/2 pi)^3 V the number of
    // points within Q: Delta = 2 pi^2 / (V Q^2).
    const float vol = s.phase_pattern(ph)(k).phase_volume_terms[1];
    // A cell volume of 100 and Q = 2 give 19.739 / 400 = 0.049.
    pw.delta = vol > 0.0f && pw.Q > 0.0f ? 19.739209f / (vol * pw.Q * pw.Q) : 0.0f;
    // 6. Standard deviations.
    for (int p = 0; p < 3; ++p) {
      // The lower limit of 1 keeps the division below defined when a phase has as many intensity
      // parameters as effective reflections, or more.
      pw.dof[static_cast<std::size_t>(p)] = std::max(pw.enref[static_cast<std::size_t>(p)] - static_cast<float>(pw.n_int), 1.0f);
      pw.chi2_int[static_cast<std::size_t>(p)] = chi2_int(ph) / pw.dof[static_cast<std::size_t>(p)];
      pw.scor[static_cast<std::size_t>(p)] = std::sqrt(std::fabs(pw.chi2_int[static_cast<std::size_t>(p)] / chi2nu));
    }
  }
  a.scor_berar = pat.pattern_statistics.scor;
  a.scor_pawley = std::sqrt(std::fabs(a.fwhm_ratio));
  // L = nint(R_w + n_glob + n_prof - c), c the points the pattern
  // calculation counted outside the excluded regions.
  const float L = std::round(ag.sum_w_diff2 + static_cast<float>(a.n_glob + a.n_prof) - static_cast<float>(pat.points_in_range));
  for (int p = 0; p < 3; ++p) {
    // Unlike the values per phase, this difference has no lower limit: only zero is caught, and a
    // negative one is covered by the absolute value.
    const float den = a.enref[static_cast<std::size_t>(p)] - static_cast<float>(a.n_int);
    const float si = den != 0.0f ? std::fabs(L / den + 1.0f) : 0.0f;
    a.scor_scott[static_cast<std::size_t>(p)] = std::sqrt(si / chi2nu);
  }

  // 7. Correlated parameters.
  int warnings = 0;
  for (int j = 1; j <= n_refined; ++j) {
    // A parameter used more than once counts as correlated, even if the uses belong to the same
    // class.
    if (a.times[static_cast<std::size_t>(j)] <= 1) continue;
    ++a.correlated;
    const unsigned kset = kinds[static_cast<std::size_t>(j)];
    // Clearing the lowest bit leaves something only if more than one class was recorded: profile
    // and intensity give 4 + 16 = 20, and 20 & 19 = 16, while intensity alone gives 16 & 15 = 0.
    if ((kset & (kset - 1)) != 0) {
      a.distinct_kind.push_back(j);
      warnings += 4;
    }
  }
  // 8. Verdict.
  a.verdict = verdict(a.chi2, a.rb_avg, warnings, po_refined && std::abs(pat.Job) == 1, a.view[1]);
  return a;
}

// Prints what analyse stored and recomputes little beyond conversions of units. The number of
// phases follows from the vector, which has one unused element in front.
void write_summary(const pattern_summary& a) {
  const pp::refinement_state_type& s = rs();
  const int k = a.pattern, nph = static_cast<int>(a.phase.size()) - 1;
  // Gives a null pointer for a phase that takes no part, so the tables below skip its row.
  const auto part = [&](int ph) -> const phase_indicators* {
    const phase_indicators& pw = a.phase[static_cast<std::size_t>(ph)];
    return pw.takes_part ? &pw : nullptr;
  };
  const std::string dash = "       " + std::string(52, '-');
  fortio::write(sum_unit, "(//a)", dash);
  fortio::write(sum_unit, "(a,i2,a)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", k, "   -");
  fortio::write(sum_unit, "(a//)", dash);
  fortio::write(sum_unit, "(a/)", " => GLOBAL INDICATORS:");
  // s is 1/d, and the lines below derive the other scales from it: d = 2 gives s = 0.5,
  // sin(theta)/lambda = 0.25 and Q = 3.1416. Without reflections d is 0 and s stays 0.
  const float s1 = a.first_d != 0.0f ? 1.0f / a.first_d : 0.0f, s2 = a.last_d != 0.0f ? 1.0f / a.last_d : 0.0f;
  out("    The first and last reflections appears at:");
  fortio::write(sum_unit, "(a,2f14.3)", "  2theta(degrees)/T.O.F(microsecs) => ", a.first_pos, a.last_pos);
  fortio::write(sum_unit, "(a,2f10.4)", "    s (angstroms-1) => ", s1, s2);
  fortio::write(sum_unit, "(a,2f10.4)", "    D (angstroms  ) => ", a.first_d, a.last_d);
  fortio::write(sum_unit, "(a,2f10.4)", "    sin(theta/lamb) => ", 0.5f * s1, 0.5f * s2);
  fortio::write(sum_unit, "(a,2f10.4/)", "    Q (angstroms-1) => ", 6.2831853f * s1, 6.2831853f * s2);
  fortio::write(sum_unit, "(2(a,f8.4))", "    The average FWHM is: ", a.fwhm_av, "  Fwhm(av)/step = ", a.fwhm_ratio);
  fortio::write(sum_unit, "(/a,4f11.2,a/a,f11.2/)", " => Sum(Yiobs-Yical): ", a.quarter[0], a.quarter[1], a.quarter[2],
                a.quarter[3], " <- Four regions", "            Total ->  ", a.quarter_total);
  fortio::write(sum_unit, "(a,f8.2,a,f8.2)", "  Expected Rp (background uncorrected): ", a.exp_rp, " Observed-> ", a.rp);
  fortio::write(sum_unit, "(a,f8.2,a,f8.2)", "  Expected cRp(background   corrected): ", a.exp_crp, " Observed-> ", a.rp_net);
  fortio::write(sum_unit, "(a,f8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", a.ratio);
  fortio::write(sum_unit, "(a,f8.2)", "  Weighted Average Bragg R-factor: ", a.rb_avg);
  fortio::write(sum_unit, "(a,f8.2)", "  Weighted Average      RF-factor: ", a.rf_avg);
  fortio::write(sum_unit, "(a,f8.2/)", "  Reduced Chi-square : ", a.chi2);
  fortio::write(sum_unit, "(a,i6)", " => Total number of \"independent\" reflections: ", a.independent);
  fortio::write(sum_unit, "(a/3(a,f6.1/))", "    Effective number (account for resolution) of reflections: ",
                fortio::fixlen("                         at level p=1.00  :", 40), a.enref[0],
                fortio::fixlen("                                  p=0.50  :", 40), a.enref[1],
                fortio::fixlen("                                  p=0.25  :", 40), a.enref[2]);
  fortio::write(sum_unit, "(a/a/a//a//a/)", "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                "    is the intensity fraction of its phase and \"nearest\" the sum of the fractions",
                "    of the reflections whose positions lie within p*FWHM of it",
                "    p=1.00: pessimistic view, p=0.50: eclectic view, p=0.25: optimistic view",
                "    (the effective number is compared with the intensity-dependent parameters)");
  fortio::write(sum_unit, "(3(a,i6/),a)", " =>             Number of global  refined parameters: ", a.n_glob,
                "                Number of profile refined parameters: ", a.n_prof,
                "    Number of intensity-dependent refined parameters: ", a.n_int,
                "      (Preferred orientation belongs to this class)   ");
  fortio::write(sum_unit, "(/a,3(/a,f6.1))",
                " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
                "    Optimistic  view (p=0.25) refni = ", a.view[2], "    Pessimistic view (p=1.00) refni = ", a.view[0],
                "    Eclectic    view (p=0.50) refni = ", a.view[1]);
  // The keyword records repeat the main numbers for the .rpa file, in the order p = 1, 1/2, 1/4,
  // whereas the text above starts with the optimistic view.
  if (s.Rpa >= 1) {
    fortio::write(rpa_unit, "(a,2f8.3)", "EXRP ", a.exp_rp, a.exp_crp);
    fortio::write(rpa_unit, "(a,i5,3f8.2)", "REFL ", a.independent, a.enref[0], a.enref[1], a.enref[2]);
    fortio::write(rpa_unit, "(a,3i5)", "REFP ", a.n_glob, a.n_prof, a.n_int);
    fortio::write(rpa_unit, "(a,3f8.2)", "SOLV ", a.view[0], a.view[1], a.view[2]);
  }

  fortio::write(sum_unit, "(/a/)", " => PHASE DEPENDENT INDICATORS:");
  out(" => Positions and FWHM of the sharpest reflection");
  fortio::write(sum_unit, "(/a/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  for (int ph = 1; ph <= nph; ++ph)
    if (const phase_indicators* pw = part(ph))
      fortio::write(sum_unit, "(i8,2x,f9.2,f9.4,f9.4,2f9.5,f7.3)", ph, pw->sharp_pos, pw->sharpest, pw->Q, pw->Q * pw->ddd,
                    pw->delta, 100.0f * pw->ddd);
  fortio::write(sum_unit, "(/a/a/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                " Delta is the expected step between consecutive reflections at Q");
  out(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  out("                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int ph = 1; ph <= nph; ++ph) {
    const phase_indicators* pw = part(ph);
    if (!pw) continue;
    // Guards the ratios in the second row against a phase without intensity parameters.
    const float ni = pw->n_int < 1 ? 1.0f : static_cast<float>(pw->n_int);
    fortio::write(sum_unit, "(1x,i5,f8.2,3i8,3f8.2)", ph, 100.0f * pw->fraction, pw->n_int, pw->n_prof, pw->nref,
                  pw->enref[0], pw->enref[1], pw->enref[2]);
    // The 38 blanks equal the width of the columns before Enref (1 + 5 + 8 + 3 times 8), so each
    // ratio stands under its effective number.
    fortio::write(sum_unit, "(38x,3f8.2)", pw->enref[0] / ni, pw->enref[1] / ni, pw->enref[2] / ni);
  }
  fortio::write(sum_unit, "(7(a/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                " Nintdp: Number of intensity-dependent refined parameters", " Nprofp: Number of profile refined parameters",
                "   Nref: Number \"independent\" contributing reflections",
                "  Enref: Effective Number of reflections for each p-value", "R:p=1/n: Ratio Enref(Effective)/Nintdp");

  fortio::write(sum_unit, "(/a/)", " => ANALYSIS OF STANDARD DEVIATIONS");
  for (int ph = 1; ph <= nph; ++ph) {
    const phase_indicators* pw = part(ph);
    if (!pw) continue;
    fortio::write(sum_unit, "(a,i2,a,3f8.2)", "    Phase: ", ph, " Degrees of freedom for p=1, 1/2, 1/4: ", pw->dof[0],
                  pw->dof[1], pw->dof[2]);
    fortio::write(sum_unit, "(a,a,3f8.2)", "             ", " Chi2 based on integrated intensities: ", pw->chi2_int[0],
                  pw->chi2_int[1], pw->chi2_int[2]);
    fortio::write(sum_unit, "(a,a,3f8.2)", "             ", " Calculated with Scott'S FORMULA     : ", pw->scor[0],
                  pw->scor[1], pw->scor[2]);
  }
  fortio::write(sum_unit, "(/a/a/a/a)", " => Standard deviations concern the PRECISION of parameters and",
                "    represent ACCURACY only if there is no systematic errors",
                "    A better estimate of the accuracy of structural parameters",
                "    is obtained multiplying sigmas by the parameter SCOR");
  fortio::write(sum_unit, "(a,f8.4,a)", " -> SCOR = ", a.scor_berar, " { Berar'S FORMULA}");
  fortio::write(sum_unit, "(a,f8.4,a)", " -> SCOR = ", a.scor_pawley, " {Pawley'S FORMULA}");
  if (s.Rpa >= 1) fortio::write(rpa_unit, "(a,f10.4)", "SCOR ", a.scor_berar);
  out(" -> Application of modified Scott'S FORMULA");
  for (int ph = 1; ph <= nph; ++ph) {
    const phase_indicators* pw = part(ph);
    if (!pw) continue;
    fortio::write(sum_unit, "(a,3f8.4)", "    SCOR(p=1,1/2,1/4) = ", pw->scor[0], pw->scor[1], pw->scor[2]);
    if (s.Rpa >= 1) fortio::write(rpa_unit, "(a,i1,2x,3f8.2)", "SCOR", ph % 10, pw->scor[0], pw->scor[1], pw->scor[2]);
  }
  fortio::write(sum_unit, "(a,3f8.4)", "    SCOR(expected Si) = ", a.scor_scott[0], a.scor_scott[1], a.scor_scott[2]);
  fortio::write(sum_unit, "(a/a)", "   Warning! Do not take into account Scott'S SCOR", "            These indicators are under test....");

  fortio::write(sum_unit, "(/a/)", " => ANALYSIS OF CORRELATED PARAMETERS ");
  // times has one element per refined parameter after the unused element 0, so j is the parameter
  // number itself.
  for (int j = 1; j < static_cast<int>(a.times.size()); ++j)
    if (a.times[static_cast<std::size_t>(j)] > 1)
      fortio::write(sum_unit, "(a,i4,a,i4,a)", " -> The parameter: ", j, " appears", a.times[static_cast<std::size_t>(j)],
                    " times");
  fortio::write(sum_unit, "(a,i4/)", "  -> The number of correlated parameters is :", a.correlated);
  for (int j : a.distinct_kind)
    fortio::write(sum_unit, "(a,i4,a)", " => WARNING!!!  Parameter: ", j, " -> correlation of distinct kind");
  for (const std::string& l : a.verdict.lines) out(l);
}

}  // namespace summary_analysis

// After the call sum_iobs holds the phase fractions in place of the sums, because analyse
// normalises it in place.
void summarize(int k, int nph, int n_refined, const phase_values& chi2_int, const phase_values& rbragg,
               const phase_values& rf, phase_values& sum_iobs) {
  summary_analysis::write_summary(summary_analysis::analyse(k, nph, n_refined, chi2_int, rbragg, rf, sum_iobs));
}
