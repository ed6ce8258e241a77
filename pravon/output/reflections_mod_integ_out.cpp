// reflections_mod: the agreement factors and listings of integrated data
// (integ_output) and the merging of equivalent reflections of a Fourier file
// (merge_reflections).
#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;
namespace ps = pp::prof_slot;

namespace {

// Unit 8 takes the summary copy of report lines, and unit 9 is the Fourier file that integ_output
// fills and hands to merge_reflections, so both functions must agree on its number and record
// layout.
constexpr int sum_unit = 8;
constexpr int fourier_unit = 9;
constexpr int prf_unit = 17;
// The numbers 77 and 201 are also spelled out in the texts of the error messages for these two
// files, so a change here has to be made there too.
constexpr int bad_unit = 77;
constexpr int merge_unit = 201;
constexpr float rad_to_deg = 57.29578f;

// The running maximum of |delta/sigma| of every phase (mode 0), read by the
// bad-reflection list of mode 1.
fortio::one_based<float, pp::NPHT> max_delta_sigma{};
// Friedel pairs stay separate in every later merge once an X-ray first
// pattern has switched them off.
bool friedel_merge = true;

// The refined parameters of a phase in a pattern: the distinct numbers of
// its profile slots, its atoms and its propagation vectors.
int refined_of_phase(int ph, int p) {
  // Kept from call to call: the agreement factors of a cycle allocate nothing.
  static std::vector<int> numbers;
  numbers.clear();
  // A number of zero or below is left out, so only coded parameters with a positive number enter
  // the count.
  for (const pp::coded_value& c : phase_pattern_of(ph, p).prof_param)
    if (c.number > 0) numbers.push_back(c.number);
  // Atoms are stored phase after phase in one list counted from 1: with 4 atoms in phase 1 and 6
  // in phase 2, phase 2 covers atoms 5 to 10. The loop also stops at NATS so that it stays inside
  // the table.
  int first = 1;
  for (int j = 1; j < ph; ++j) first += phase_of(j).Nat;
  for (int a = first; a < first + phase_of(ph).Nat && a <= pp::NATS; ++a)
    for (const pp::coded_value& c : state().atom(a).atom_param)
      if (c.number > 0) numbers.push_back(c.number);
  for (const auto& v : phase_of(ph).phase_kvectors)
    for (const pp::coded_value& c : v)
      if (c.number > 0) numbers.push_back(c.number);
  // Parameters that share a number are one refined parameter. Sorting first is required because
  // std::unique drops only adjacent repeats: 3, 5, 3, 7 becomes 3, 3, 5, 7 and counts as 3.
  std::sort(numbers.begin(), numbers.end());
  return static_cast<int>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
}

// Sums of the agreement factors of one group of reflections.
struct agreement {
  // sF collects the differences of F, s2 the absolute differences of the observed quantity itself,
  // and sw their squares divided by the variance. They are doubles, while the sums they are later
  // divided by are passed as floats.
  double sF = 0, s2 = 0, sw = 0;
  void add(double f, double d2, double w) {
    sF += f;
    s2 += d2;
    sw += w;
  }
};
// The three factors of a group: 0 when its sum of F is not above 1 (every
// empty sum gives 0, and so does a chi-squared without degrees of freedom).
struct factors {
  float rf = 0, rf2 = 0, rf2w = 0;
};
// Divides the collected differences by the sums of the observations, in percent. With sF = 5 and
// sum_f = 200, rf is 2.5; with sw = 4 and sum_f2w = 400, rf2w is 100 * sqrt(0.01) = 10. The limit
// of 1 on sum_f applies to grouped calls only, which are those for fundamentals and satellites;
// otherwise each factor needs just its own divisor above 0.
factors factors_of(const agreement& a, float sum_f, float sum_f2, float sum_f2w, bool grouped) {
  factors f;
  if (grouped && !(sum_f > 1.0f)) return f;
  if (sum_f > 0.0f) f.rf = static_cast<float>(100.0 * a.sF / sum_f);
  if (sum_f2 > 0.0f) f.rf2 = static_cast<float>(100.0 * a.s2 / sum_f2);
  if (sum_f2w > 0.0f) f.rf2w = static_cast<float>(100.0 * std::sqrt(a.sw / sum_f2w));
  return f;
}

void both(std::string_view text, bool to_sum) {
  fortio::write_record(listing_unit, text);
  if (to_sum) fortio::write_record(sum_unit, text);
}
// A report line of a text and one value by the format fmt, built in a text
// kept from call to call (valid until the next line is built).
template <class T>
std::string_view value_line(std::string_view fmt, std::string_view head, T v) {
  // Each value type has its own kept text, so an int line and a float line do not overwrite each
  // other, but two float lines do.
  static std::string text;
  const auto it = fortio::out_items(head, v);
  fortio::join_items(text, fmt, std::span<const fortio::out_item>(it.data(), it.size()));
  return text;
}

// One line of the Fourier file.
void fourier_line(int fou, const std::array<int, 3>& h, float fc, float phi, float fo, float sf, float a, float b,
                  float s) {
  // The sign of the code does not matter for the layout, and a code outside 1 to 5 writes nothing.
  // Each layout selects and orders the values differently.
  switch (std::abs(fou)) {
    case 1:
      fortio::write(fourier_unit, "(3i5,4f10.4)", h, fc, phi, fo, sf);
      break;
    case 2:
      fortio::write(fourier_unit, "(3i4,2f8.2)", h, fo, sf);
      break;
    case 3:
      fortio::write(fourier_unit, "(3i4,3f10.4,f8.5)", h, a, b, fo, s);
      break;
    case 4:
      fortio::write(fourier_unit, "(3i4,3f12.4)", h, fo, fc, phi);
      break;
    case 5:
      // merge_reflections reads this layout back with the same format and the same order of
      // values, so the two formats must be changed together.
      fortio::write(fourier_unit, "(3i4,5f14.6)", h, fc, phi, fo, sf, s);
      break;
    default:
      break;
  }
}

std::array<int, 3> indices_of(int r, int p) {
  const reflection_code c = unpack_code(pp::IREFS(r, p));
  return {c.h, c.k, c.l};
}

}  // namespace

// Puts the state that outlives a single call back to its start: the maxima per phase, the Friedel
// switch that merge_reflections may have turned off, and the half-wavelength work data.
void reset_integrated_work() {
  max_delta_sigma.fill(0.0f);
  friedel_merge = true;
  reset_half_lambda();
}

// Walks once through the reflections of phase ph in pattern p, sums calculated contributions until
// an observation closes them, and turns the differences into agreement factors. Mode 0 renews the
// maximum of |delta/sigma| and reports to the console; mode 1 writes the listings and auxiliary
// files and relies on the maximum left by the last mode 0 call. The return value is 0 in every
// case; a file that cannot be opened goes through stop.
int integ_output(int p, int ph, int mode) {
  const pp::refinement_state_type& rs = state();
  pp::phase_state& phase = phase_of(ph);
  pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
  const pp::pattern_state& pat = pattern_of(p);
  const auto& prm = pps.prof_param;
  const bool flipping = phase.int_data_kind == 2;
  const int sub = phase.int_data_subkind;
  const bool clusters = std::abs(sub) >= 2;
  const bool nuclear_flipping = flipping && std::abs(phase.Jbt) == 10;
  const bool has_k = phase.Nvk != 0;
  const bool listing_mode = mode == 1;
  // The reflections of the phases are packed downwards from MaxREFLT, each phase below the one
  // before. With MaxREFLT = 1000, 300 reflections in phase 1 and 200 in phase 2, phase 2 runs from
  // 700 down to 501. Descending r is therefore the order of the file.
  int before = 0;
  for (int j = 1; j < ph; ++j) before += phase_of(j).n_int_refl;
  const int top = rs.MaxREFLT - before;
  const int bottom = std::max(1, top - phase.n_int_refl + 1);

  // 1. Headers.
  if (listing_mode) {
    if (pat.Prf != 0) {
      pravon_inout::openfile(11, p, -ph);
      if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);
      // A title that begins with COMM loses those four characters before it becomes the first line
      // of the file.
      const std::string title = fortio::fixlen(rs.title, 80);
      fortio::write_record(prf_unit, fortio::trim(title.substr(0, 4) == "COMM" ? title.substr(4) : title));
      fortio::write_record(prf_unit, " Sinthet/lamb       Gobs        Gcal    DIF/Sigma       DIF    h   k   l");
    }
    if (std::abs(pat.Fou) == 1 || std::abs(pat.Fou) == 2)
      fortio::write(fourier_unit, "(a,i3,t30,a)", " Phase no.: ", ph, fortio::fixlen(phase.phase_name, 164));
    if (clusters && sub == 2) {
      both(" => Ical= scale*j*LP*Corr*F2  (C.W.)", false);
      both("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)", false);
      both("      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb", false);
    } else if (clusters) {
      both(" => Ical=  j*F2  (T.O.F.)", false);
      both("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)", false);
      both("      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb", false);
    } else if (flipping) {
      both(" => Flipping Ratios (I+/I-):", false);
      both("   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)", false);
      both("      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)", false);
    } else {
      both(" => F2cal= scale*Corr*F2", false);
      both("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)", false);
      both("     Dif/sig   Extinction(y)      Sinthet/lamb", false);
    }
    // The list of bad reflections exists only when there are observations to compare with; the
    // writes to it and its closing below are tied to the same condition on Cry.
    if (rs.Cry != 4) {
      const std::string job = fortio::trim(pravon_inout::job_code);
      if (!fortio::open(bad_unit, job + "_bad_refl.hkl", fortio::file_status::replace).ok())
        stop(" => Error opening file: " + job + "_bad_refl.hkl Unit:77");
      fortio::write_record(bad_unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      fortio::write_record(bad_unit, "  " + std::string(60, '-'));
      fortio::write_record(bad_unit, "  => PCR-file:" + job + ".pcr");
      fortio::write_record(bad_unit, "  => F2cal= scale*Corr*F2");
      fortio::write_record(bad_unit, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
    }
  }

  // 2. The reflections in file order.
  agreement all, fund, sat;
  // These three divisors are rebuilt in each call because they contain the weights, which can
  // change with the calculated values and with the last chi-squared. The unweighted divisors are
  // taken from the phase as they are.
  phase.int_sum_f2w = phase.int_sum_f2w_fund = phase.int_sum_f2w_sat = 0.0f;
  if (mode == 0) max_delta_sigma(ph) = 0.0f;
  // Read before the loop as the reference of the bad-reflection test. In mode 1 it still holds the
  // maximum found by mode 0, since only mode 0 clears and updates it.
  const float last_max = max_delta_sigma(ph);
  const float half = prm[ps::x_Lambda_2].value;
  // gcal and first_member live across iterations: they gather the members of a cluster until its
  // observation arrives, and are reset only at the end of a completed reflection.
  double gcal = 0.0;
  int first_member = 0;
  for (int r = top; r >= bottom; --r) {
    const std::array<int, 3> h = indices_of(r, p);
    const int ivk = pp::IHKL(r, p);
    const int d = pp::ICOD(r, p);
    float ical = 0.0f, ical_mag = 0.0f;
    std::string mark = " Excl";
    // A reflection with code 0 keeps a calculated value of zero and the mark Excl, so it adds
    // nothing to the sum of its cluster.
    if (d != 0) {
      // A nuclear and magnetic flipping ratio carries its scales inside.
      const float c = nuclear_flipping ? 1.0f : prm[static_cast<std::size_t>(ps::scale_slot(d))].value;
      // The half-wavelength part is added with the square of its coefficient, using its own
      // structure factor and correction but the same scale as the main part.
      ical = c * (pp::FF(r, p) * pp::CORR(r, p) + half * half_lambda_ff(r, p) * half_lambda_corr(r, p));
      ical_mag = c * pp::CORR(r, p) * pp::magnetic_part(r, p);
      // Without observations the calculated value is stored as the observed one. This has to
      // happen before fobs is read from the same array below.
      if (rs.Cry == 4) pp::FOBS(r, p) = ical;
      mark = "     ";
    }
    gcal += ical;
    const float fobs = pp::FOBS(r, p), sig = pp::SIGM(r, p);
    const float s = pp::refs(r, 4, p);
    const float corr = pp::CORR(r, p);
    // Prints one contributing reflection without an observed value. The layout for sub 2 shows the
    // multiplicity and FF, the other one the code and the exclusion mark.
    auto member_line = [&](float ic, float im) {
      if (sub == 2)
        fortio::write(listing_unit, "(4i4,i7,13x,f13.4,f14.4,20x,2f14.4,f14.5)", h, ivk, pp::MLT(r, p), ic, im,
                      pp::FF(r, p), corr, s);
      else
        fortio::write(listing_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a5,f14.5)", h, ivk, d, ic, im, corr, mark, s);
    };
    // When sub is not 0, a negative observed value means that the intensity is shared with later
    // lines. Observations of -1, -1 and 250 with calculated 80, 70 and 95 give one comparison, 250
    // against 245. The continue skips the reset at the end of the loop, which keeps the partial
    // sum. With sub 0 a negative value is an ordinary observation.
    if (fobs < 0.0f && sub != 0) {
      // A member of a cluster whose value comes on a later line.
      if (first_member == 0) first_member = r;
      if (listing_mode) member_line(ical, ical_mag);
      continue;
    }
    const double delta = fobs - gcal;
    mark = " Excl";
    // This huge variance stays in force for a reflection below the Rmub * sigma threshold. Its
    // delta/sigma then becomes practically zero, so it cannot set the maximum, and it enters none
    // of the agreement sums.
    double v = 1.0e20;
    if (fobs >= pps.Rmub * sig) {
      // Compares the quantities on the scale of F. A negative observation counts as 0 and the
      // absolute value keeps the second root defined.
      const double sf = std::abs(std::sqrt(std::max(fobs, 0.0f)) - std::sqrt(std::abs(gcal)));
      // Iwg selects the variance. With sigma = 3 and gcal = 400, Iwg 0 gives 9 and Iwg 2 gives 9 +
      // 4 = 13, while Iwg 1 uses one mean variance for the whole phase. Any other value makes the
      // weight negligible, though the reflection still counts in the unweighted sums.
      v = pat.Iwg == 0   ? static_cast<double>(sig) * sig
          : pat.Iwg == 1 ? phase.int_mean_variance
          : pat.Iwg == 2 ? static_cast<double>(sig) * sig + 0.01 * gcal
                         : 1.0e20;
      // The chi-squared used here is the one stored before this call, because int_chi2 is replaced
      // only after the loop. A value of 0.1 or less, such as the 0 stored without degrees of
      // freedom, leaves the variance unscaled.
      if (pps.Rmuc > 0.9f && phase.int_chi2 > 0.1f) v *= phase.int_chi2;
      // Keeps the divisions and the square root below defined when sigma is zero or a negative
      // gcal pulls the variance of Iwg 2 down to zero or less.
      if (!(v > 0.0)) v = 1.0e-10;
      const double w = delta * delta / v;
      // A flipping ratio is measured by its distance from 1, the value for equal intensities in
      // both states: an observed 1.2 contributes 0.04 / v.
      const double o2 = flipping ? (fobs - 1.0) * (fobs - 1.0) / v : static_cast<double>(fobs) * fobs / v;
      all.add(sf, std::abs(delta), w);
      phase.int_sum_f2w += static_cast<float>(o2);
      // With propagation vectors the same terms are also booked separately, ivk 0 as fundamental
      // and any other ivk as satellite. For a cluster, the ivk of its last line decides.
      if (has_k) {
        (ivk == 0 ? fund : sat).add(sf, std::abs(delta), w);
        (ivk == 0 ? phase.int_sum_f2w_fund : phase.int_sum_f2w_sat) += static_cast<float>(o2);
      }
      // The mark is cleared only for a reflection that passed the threshold and has a nonzero
      // code. The profile file below tests this text, so both conditions hold there as well.
      if (d != 0) mark = "     ";
    }
    const double ds = delta / std::sqrt(v);
    if (mode == 0)
      max_delta_sigma(ph) = std::max(max_delta_sigma(ph),
                                                               static_cast<float>(std::abs(ds)));
    if (listing_mode) {
      // 6. The lines of the reflection.
      if (flipping && !clusters) {
        fortio::write(listing_unit, "(4i4,i6,8f12.4,a5,2f14.5)", h, ivk, d, fobs, pp::FF(r, p),
                      (fobs - pp::FF(r, p)) / sig, pp::GGI(r, p), pp::CCI(r, p), pp::ASFA(r, p), pp::BSFA(r, p), corr,
                      mark, s, pp::GAM(r, p));
      } else if (sub == 0) {
        fortio::write(listing_unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a5,f14.5)", h, ivk, d, fobs, ical, ical_mag, ds,
                      corr, mark, s);
        // With a maximum of 5 from mode 0, a reflection is listed as bad when its |delta/sigma| is
        // above 3.
        if (rs.Cry != 4 && std::abs(ds) > 0.6 * last_max)
          fortio::write(bad_unit, "(4i4,i6,2f13.4,f14.4)", h, ivk, d, fobs, ical, ds);
      } else if (!clusters) {
        // The contribution of the last member comes first, then a line with the observed value
        // against the complete sum.
        member_line(ical, ical_mag);
        fortio::write(listing_unit, "(22x,2f13.4,14x,f14.4)", fobs, gcal, ds);
      } else {
        fortio::write(listing_unit, "(4i4,i7,13x,f13.4,f14.4,20x,2f14.4,f14.5)", h, ivk, pp::MLT(r, p), ical,
                      ical_mag, pp::FF(r, p), corr, s);
        fortio::write(listing_unit, "(22x,2f13.4,14x,f14.4,a5)", fobs, gcal, ds, mark);
      }
      if (pat.Prf != 0 && mark == "     ") {
        if (flipping)
          fortio::write(prf_unit, "(f12.5,4f12.6,3i4)", s, fobs, pp::FF(r, p), ds, fobs - pp::FF(r, p), h);
        else
          fortio::write(prf_unit, "(f12.5,4f12.2,3i4)", s, fobs, gcal, ds, delta, h);
      }
      // 7. The Fourier lines.
      if (pat.Fou != 0 && rs.Cry != 0) {
        if (flipping) {
          // The amplitude comes from the parts A and B. It is written as both the observed and the
          // calculated value, as the ratio alone is not split into an observed amplitude here.
          const float f = std::sqrt(pp::ASFA(r, p) * pp::ASFA(r, p) + pp::BSFA(r, p) * pp::BSFA(r, p));
          const float phi = rad_to_deg * pp::PHASEN(r, p);
          if (std::abs(pat.Fou) == 5)
            fourier_line(pat.Fou, h, f, phi, f, 1.0e-6f, pp::ASFA(r, p), pp::BSFA(r, p), s);
          else
            fourier_line(pat.Fou, h, f, phi, f, 0.0f, pp::ASFA(r, p), pp::BSFA(r, p), s);
        } else {
          // The observed total is shared among the members in proportion to their calculated
          // parts. With fobs = 144 and gcal = 100, t is 1.2, so a member with FF = 25 gets fc = 5
          // and fo = 6. If the calculated sum is not positive, t is 1 and fo equals fc.
          const float t = gcal > 0.0 ? static_cast<float>(std::sqrt(fobs / gcal)) : 1.0f;
          // Goes through the whole cluster in file order, from its first member down to the
          // current line; a reflection outside a cluster is handled alone. Members with code 0 are
          // passed over, as they have no scale slot to look up.
          for (int m = first_member != 0 ? first_member : r; m >= r; --m) {
            const int dm = pp::ICOD(m, p);
            if (dm == 0) continue;
            const float fc = std::sqrt(std::max(pp::FF(m, p), 0.0f)), fo = t * fc;
            const float scale = prm[static_cast<std::size_t>(ps::scale_slot(dm))].value;
            // The error of the observed total is carried over to this member. A zero observation,
            // scale or correction would divide by zero and gives 0 instead; the next step then
            // raises the result to at least 0.1 percent of fo.
            float sf = fobs != 0.0f && scale != 0.0f && pp::CORR(m, p) != 0.0f
                           ? (sig / (2.0f * fobs)) * t / scale / pp::CORR(m, p)
                           : 0.0f;
            sf = std::max(sf, 0.001f * fo);
            fourier_line(pat.Fou, indices_of(m, p), fc, rad_to_deg * pp::PHASEN(m, p), fo, sf, pp::ASFA(m, p),
                         pp::BSFA(m, p), pp::refs(m, 4, p));
          }
        }
      }
    }
    // An observation has closed the cluster, so the next line starts a new sum. This must come
    // after the Fourier lines, which still need both values.
    first_member = 0;
    gcal = 0.0;
  }

  // 3. After the loop.
  if (listing_mode) {
    // Merging waits for the last phase, when the reflections of all phases have been written. The
    // group symmetry and the cell are then those of phase 1.
    if (pat.Fou == 5 && rs.Cry != 0 && ph == rs.Nph) {
      fortio::rewind(fourier_unit);
      merge_reflections(fourier_unit, 1);
    }
    if (rs.Cry != 4) fortio::close(bad_unit);
    if (pat.Prf != 0) fortio::close(prf_unit);
  }

  // 4. Agreement factors.
  const int P = refined_of_phase(ph, p);
  // sum_f and sum_f2 come from the phase, whereas the weighted divisor was built in the loop
  // above, so this must follow it.
  const factors f = factors_of(all, phase.int_sum_f, phase.int_sum_f2, phase.int_sum_f2w, false);
  pps.RF2 = f.rf2;
  // With 120 observations, 20 distinct parameters and a weighted sum of 150, chi-squared is 1.5.
  // If the parameters are as many as the observations or more, it is 0, which also switches off
  // the variance scaling of the next call.
  const int dof = phase.int_nobs - P;
  phase.int_chi2 = dof > 0 ? static_cast<float>(all.sw / dof) : 0.0f;
  // Both stay at zero for a phase without propagation vectors, and their lines are then not
  // reported.
  factors ff{}, fs{};
  if (has_k) {
    ff = factors_of(fund, phase.int_sum_f_fund, phase.int_sum_f2_fund, phase.int_sum_f2w_fund, true);
    fs = factors_of(sat, phase.int_sum_f_sat, phase.int_sum_f2_sat, phase.int_sum_f2w_sat, true);
  }

  // 5. Reporting.
  if (flipping && !clusters) {
    if (mode == 0) {
      pravon_inout::mess_cons(value_line("(a,i3)", " => Phase:", ph));
      pravon_inout::mess_cons(value_line("(a,f9.3)", " =>    RFlip -factor : ", f.rf2));
      pravon_inout::mess_cons(value_line("(a,f9.3)", " =>    RFlipW-factor : ", f.rf2w));
      pravon_inout::mess_cons(value_line("(a,f9.3)", " =>    Chi2(I+/I-)   : ", phase.int_chi2));
    }
    both(value_line("(a,i3)", " => Phase:", ph), listing_mode);
    both(value_line("(a,f9.3)",
                    " =>    RFlip-factor  = 100 x      Sum{|Flipobs-Flipcalc|}   /Sum{|1.0-Flipobs|} = ", f.rf2),
         listing_mode);
    both(value_line("(a,f9.3)",
                    " =>    RFlipW-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2}/Sum{w|Flipobs|^2}) = ", f.rf2w),
         listing_mode);
    both(value_line("(a,f9.3)",
                    " =>    Chi2(I+/I-)   =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)             = ",
                    phase.int_chi2),
         listing_mode);
  } else {
    // Single reflections add RF (and the satellite lines); cluster factors
    // always go to the summary too.
    const bool single = !clusters, to_sum = clusters || listing_mode;
    // Each call overwrites the text of the previous one, so a line has to be written out before
    // the next is built.
    const auto line = [&](const char* head, float v) { return value_line("(a,f9.3)", head, v); };
    if (mode == 0) {
      pravon_inout::mess_cons(value_line("(a,i3)", " => Phase:", ph));
      pravon_inout::mess_cons(line(" =>    RF2 -factor : ", f.rf2));
      pravon_inout::mess_cons(line(" =>    RF2w-factor : ", f.rf2w));
      if (single) pravon_inout::mess_cons(line(" =>    RF  -factor : ", f.rf));
      pravon_inout::mess_cons(line(" =>    Chi2(Intens): ", phase.int_chi2));
      if (single && has_k) {
        pravon_inout::mess_cons(line(" => RF2-satellites : ", fs.rf2));
        pravon_inout::mess_cons(line(" => RF -satellites : ", fs.rf));
      }
    }
    both(value_line("(a,i3)", " => Phase:", ph), to_sum);
    both(line(" =>    RF2 -factor : ", f.rf2), to_sum);
    both(line(" =>    RF2w-factor : ", f.rf2w), to_sum);
    if (single) both(line(" =>    RF  -factor : ", f.rf), to_sum);
    both(line(" =>    Chi2(Intens): ", phase.int_chi2), to_sum);
    if (single && listing_mode && has_k) {
      both(line(" =>    RF2 - fundamental reflections: ", ff.rf2), true);
      both(line(" =>    RF  - fundamental reflections: ", ff.rf), true);
      both(line(" =>    RF2w- fundamental reflections: ", ff.rf2w), true);
      both(line(" =>    RF2 - satellite   reflections: ", fs.rf2), true);
      both(line(" =>    RF  - satellite   reflections: ", fs.rf), true);
      both(line(" =>    RF2w- satellite   reflections: ", fs.rf2w), true);
    }
  }
  // 8. The simulated intensities of a calculation without observations.
  if (rs.Cry == 4) write_hkl_sx(ph, p);
  return 0;
}

// =====================================================================
void merge_reflections(int unit, int ph) {
  // One line of the Fourier file in layout 5, with the members in the order in which they are
  // read.
  struct record {
    std::array<int, 3> h{};
    float fc = 0, phi = 0, fo = 0, sig = 0, s = 0;
  };
  // 1. The records of the file.
  fortio::rewind(unit);
  std::vector<record> recs;
  for (std::string line; fortio::read_record(unit, line).ok();) {
    record r;
    // A line that does not fit the format is skipped and does not end the reading.
    if (!fortio::read_str(line, "(3i4,5f14.6)", r.h, r.fc, r.phi, r.fo, r.sig, r.s).ok()) continue;
    // The weights below are 1 / sig squared, so a zero sigma, as layout 5 can hold after rounding
    // to six decimals, needs this lower limit.
    r.sig = std::max(r.sig, 1.0e-6f);
    recs.push_back(r);
  }
  const int n = static_cast<int>(recs.size());
  // 2. Ordered by sin(theta)/lambda.
  std::vector<float> svals(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) svals[static_cast<std::size_t>(i)] = recs[static_cast<std::size_t>(i)].s;
  std::vector<int> order(static_cast<std::size_t>(n));
  if (n > 0)
    math_gen::sort_r(math_gen::vec_view<const float>(svals.data(), n), n, math_gen::vec_view<int>(order.data(), n));
  std::vector<record> sorted;
  // The order from sort_r counts from 1, hence the subtraction.
  for (int i = 0; i < n; ++i) sorted.push_back(recs[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)]);
  // 3. The listing.
  const pp::phase_state& phase = phase_of(ph);
  const std::string job = fortio::trim(pravon_inout::job_code);
  if (!fortio::open(merge_unit, job + ".mrg", fortio::file_status::replace).ok())
    stop(" => Error opening file: " + job + ".mrg Unit:201");
  fortio::write_record(merge_unit, " DATA REDUCTION FILE ");
  crystallographic_symmetry::write_spacegroup(phase.phase_spacegroup, merge_unit);
  crystal_types::write_crystal_cell(phase.phase_cell, merge_unit);
  fortio::write_record(merge_unit, "    DETAILED TREATMENT OF REFLECTIONS");
  fortio::write_record(merge_unit, "    " + std::string(34, '='));
  fortio::write_record(merge_unit,
                       "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  // 4. Friedel's law: not for X-ray data, then never again in the run.
  if (pattern_of(1).Job == 0) friedel_merge = false;
  // 5. Grouping.
  struct unique {
    // first and last are positions in the sorted list counted from 1, as printed in the Ini and
    // Fin columns. The sums below them feed the overall statistics.
    int first = 0, last = 0, n = 0;
    float fo = 0, sig = 0;
    double dev = 0, sum_fo = 0, wdev = 0, wsum = 0;
  };
  std::vector<unique> uniques;
  // Equivalents need not be neighbours in the sorted list, since other reflections can have nearly
  // the same s. The flags keep one that has already joined a group from opening or joining
  // another.
  std::vector<bool> used(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    if (used[static_cast<std::size_t>(i)]) continue;
    std::vector<int> members{i};
    used[static_cast<std::size_t>(i)] = true;
    const record& open = sorted[static_cast<std::size_t>(i)];
    // Equivalent reflections have the same s, so only candidates within 1e-5 of the opening one
    // are tested. The list is sorted, so the first one beyond the window ends the search: from
    // 0.25000 it goes up to about 0.25001.
    for (int j = i + 1; j < n && sorted[static_cast<std::size_t>(j)].s - open.s <= 1.0e-5f; ++j) {
      if (used[static_cast<std::size_t>(j)]) continue;
      if (!reflections_utilities::hkl_equivi(open.h, sorted[static_cast<std::size_t>(j)].h, phase.phase_spacegroup,
                                             friedel_merge))
        continue;
      used[static_cast<std::size_t>(j)] = true;
      members.push_back(j);
    }
    double wsum = 0.0;
    // The total weight must be known before the mean is formed. Values 10 and 12 with sigmas 1 and
    // 2 have weights 1 and 0.25, total 1.25, and so a mean of 0.8 * 10 + 0.2 * 12 = 10.4.
    for (int m : members) wsum += 1.0 / (sorted[static_cast<std::size_t>(m)].sig * sorted[static_cast<std::size_t>(m)].sig);
    double mean = 0.0;
    for (int m : members) {
      const record& rc = sorted[static_cast<std::size_t>(m)];
      mean += (1.0 / (rc.sig * rc.sig)) / wsum * rc.fo;
    }
    double spread = 0.0, sig_sum = 0.0;
    for (int m : members) {
      const record& rc = sorted[static_cast<std::size_t>(m)];
      // Weighted mean square deviation from the mean; for the pair 10 and 12 above it is 0.8 *
      // 0.16 + 0.2 * 2.56 = 0.64.
      spread += (1.0 / (rc.sig * rc.sig)) / wsum * (mean - rc.fo) * (mean - rc.fo);
    }
    const int first = members.front(), last = members.back();
    for (int k = first; k <= last; ++k) sig_sum += sorted[static_cast<std::size_t>(k)].sig;
    unique u;
    u.first = first + 1;
    u.last = last + 1;
    u.n = static_cast<int>(members.size());
    u.fo = static_cast<float>(mean);
    // For a reflection measured once the divisor is held at 1 and the spread is 0, so it keeps its
    // own sigma.
    u.sig = static_cast<float>(std::max(sig_sum / std::max(1, last - first), std::sqrt(spread)));
    // Normalises the weights of each group to a total of 1, so that a group with small sigmas does
    // not dominate the overall weighted factor.
    const double W = 1.0 / wsum;
    for (int m : members) {
      const record& rc = sorted[static_cast<std::size_t>(m)];
      fortio::write(merge_unit, "(i6,3i4,18x,2f12.4,f16.6)", m + 1, rc.h, rc.fo, rc.sig, rc.s);
      u.dev += std::abs(mean - rc.fo);
      u.sum_fo += rc.fo;
      u.wdev += W * (mean - rc.fo) * (mean - rc.fo) / (rc.sig * rc.sig);
      u.wsum += W * (rc.fo / rc.sig) * (rc.fo / rc.sig);
    }
    fortio::write(merge_unit, "(a5,1x,3i4,3i6,2f12.4)", "   =>", open.h, u.n, u.first, u.last, u.fo, u.sig);
    uniques.push_back(u);
  }
  // 6. Statistics over the reflections measured more than once.
  double dev = 0, sum_fo = 0, wdev = 0, wsum = 0, sig_sum = 0;
  int equivalent = 0;
  for (const unique& u : uniques) {
    // Every unique reflection enters the average sigma, so this comes before the single
    // measurements are skipped; those have no deviation to contribute to the R factors.
    sig_sum += u.sig;
    if (u.n <= 1) continue;
    equivalent += u.n;
    dev += u.dev;
    sum_fo += u.sum_fo;
    wdev += u.wdev;
    wsum += u.wsum;
  }
  // For one pair of 10 and 12 with mean 10.4, dev is 0.4 + 1.6 = 2 and sum_fo is 22, which gives
  // 9.09 percent. The lower limit of 1 on the divisor makes the result 0 when nothing was measured
  // twice.
  const double r_int = 100.0 * dev / std::max(1.0, sum_fo);
  const double r_w = 100.0 * std::sqrt(wdev / std::max(1.0, wsum));
  const double avg = uniques.empty() ? 0.0 : sig_sum / static_cast<double>(uniques.size());
  // 7. The final list, and the Fourier file rewritten with the unique reflections.
  fortio::write_record(merge_unit, "  FINAL LIST OF UNIQUE REFLECTIONS");
  fortio::write_record(merge_unit, "  " + std::string(32, '='));
  fortio::write_record(merge_unit,
                       "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  // The records are already in memory, so the file can be replaced under its own name. If the unit
  // has no file name, the unique reflections go to the merge listing only.
  const std::string fourier_name = fortio::unit_file_name(unit);
  if (!fourier_name.empty()) fortio::open(unit, fourier_name, fortio::file_status::replace);
  for (const unique& u : uniques) {
    // The first member of the group supplies the indices, calculated value, phase and s; only fo
    // and sigma are merged values.
    const record& f = sorted[static_cast<std::size_t>(u.first - 1)];
    // The rewritten file holds fo, fc and phase without sigma and s, so it no longer has the
    // layout that this function reads.
    if (!fourier_name.empty()) fortio::write(unit, "(3i4,2f14.8,f12.4)", f.h, u.fo, f.fc, f.phi);
    fortio::write(merge_unit, "(3i4,5f14.8)", f.h, u.fo, u.sig, f.fc, f.phi, f.s);
  }
  fortio::write(merge_unit, "(a,i6)", " => Number of reflections read               : ", n);
  fortio::write(merge_unit, "(a,i6)", " => Number of valid independent   reflections: ", static_cast<int>(uniques.size()));
  // Counts all measurements in groups of two or more, not the groups: sizes 3, 1 and 2 give 5.
  fortio::write(merge_unit, "(a,i6)", " => Number of equivalent          reflections: ", equivalent);
  fortio::write(merge_unit, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", static_cast<float>(r_int));
  fortio::write(merge_unit, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", static_cast<float>(r_w));
  fortio::write(merge_unit, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ", static_cast<float>(avg));
  fortio::close(merge_unit);
}

}  // namespace reflections_mod
