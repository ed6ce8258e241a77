// The shift rule of every refined slot, the limits of the control file, and
// what the least-squares sources share.
#include <cmath>
#include <vector>

#include "TSLB_math_gen.h"
#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace least_squares_detail {

int point_index(int p, float x) {
  const pp::pattern_state& pat = rs().pattern(p);
  if (pat.const_step == 1 && pat.Step != 0.0f)
    return static_cast<int>((static_cast<double>(x) - pat.Thmin) / pat.Step + 1.5);
  if (pat.NPTS < 1) return 0;
  return math_gen::locate_r(math_gen::vec_view<const float>(&pp::TXV(1, p), pat.NPTS, pp::TXV.cols()), pat.NPTS, x);
}

point_range excluded_points(int p, int k) {
  const pp::pattern_state& pat = rs().pattern(p);
  return {point_index(p, pat.LowT(k)), point_index(p, pat.HighT(k))};
}

int first_pattern_of(int ph) {
  for (int p = 1; p <= rs().NPATT; ++p)
    if (rs().pattern(p).Pat_Use != 0 &&
        rs().phase_pattern(ph)(p).contrib != 0)
      return p;
  return 0;
}

}  // namespace least_squares_detail

namespace {

// The multiplier of the first slot of each parameter applied within limits in
// this cycle (IANA(n) = 1), for the later slots of the same parameter.
std::vector<float> first_multiplier;

}  // namespace

void record_parameter(int n, float m, float value, float sigma, float shift, recorded_flags& shift_recorded) {
  if (n < 1 || static_cast<std::size_t>(n) >= shift_recorded.size() || n > pp::refinement_state.MaxPARAM) return;
  int& flag = shift_recorded[static_cast<std::size_t>(n)];
  // A positive multiplier gives the recorded values (the first such slot);
  // a parameter whose slots all carry negative multipliers takes them from
  // its first slot.
  if (m > 0.0f ? flag == 1 : flag != 0) return;
  pp::VALX[static_cast<std::size_t>(n)] = value;
  pp::SVALX[static_cast<std::size_t>(n)] = sigma;
  pp::DVX(n) = shift;
  flag = m > 0.0f ? 1 : 2;
}

void apply_shift(pp::coded_value& slot, float relaxation, float& shift, float& sigma, recorded_flags& shift_recorded,
                 int& n_at_limit, bool capped) {
  const int n = slot.number;
  if (n == 0) {
    shift = sigma = 0.0f;
    return;
  }
  const float m = slot.multiplier;
  const pp::refinement_state_type& rs = pp::refinement_state;
  sigma = lsd::sigma_of(n, m);
  shift = m * pp::VX(n) * relaxation;
  if (rs.Nre == 0 || n > rs.n_refined)
    slot.value += shift;
  else
    limite(slot.value, shift, m, n, n_at_limit);
  record_parameter(n, m, slot.value, sigma, shift, shift_recorded);
  if (capped && sigma >= 1.0f) sigma = 0.99999899f;
}

int limite(float& value, float shift, float multiplier, int n, int& count) {
  if (pp::NUMPAR(n) == 0) {
    value += shift;
    return 0;
  }
  if (first_multiplier.size() <= static_cast<std::size_t>(n)) first_multiplier.resize(static_cast<std::size_t>(n) + 1, 0.0f);
  if (pp::IANA(n) == 1) {
    // A later slot of a parameter already applied in this cycle moves by its
    // share of the first slot's applied step.
    const float first = first_multiplier[static_cast<std::size_t>(n)];
    value += first != 0.0f ? multiplier / first * pp::SHF(n) : shift;
    return 0;
  }
  pp::IANA(n) = 1;
  first_multiplier[static_cast<std::size_t>(n)] = multiplier;
  const float t = value + shift;
  if (t < pp::VLIM1(n)) {
    pp::JPOUT(++count) = -n;
    pp::SHF(n) = pp::VLIM1(n) - value;
    value = pp::VLIM1(n);
  } else if (t > pp::VLIM2(n)) {
    pp::JPOUT(++count) = n;
    pp::SHF(n) = pp::VLIM2(n) - value;
    value = pp::VLIM2(n);
  } else {
    value = t;
    pp::SHF(n) = shift;
  }
  return 0;
}

int plimite(int final, int count, int /*n_refined*/) {
  const char* heading = " => WARNING!! the following parameters have gone out of limits!";
  // Each line straight to its files: a cycle allocates nothing for them.
  auto both = [&](const char* fmt, const auto&... a) {
    if (final != 0) fortio::write(lsd::summary_unit, fmt, a...);
    fortio::write(lsd::listing_unit, fmt, a...);
  };
  both("(a)", "");
  both("(a)", heading);
  both("(a)", "");
  for (int i = 1; i <= count; ++i) {
    const int e = pp::JPOUT(i), n = std::abs(e);
    const float limit = e < 0 ? pp::VLIM1(n) : pp::VLIM2(n);
    both("(a,i3,a,f10.4)", "  -> Parameter no.: ", n, " Fixed to: ", limit);
  }
  both("(a)", " ");
  return 0;
}

void write_restraint_statistics(const restraint_block_texts& t, const pp::restraint_statistics& st, int count_width,
                                int full_report, int final_report) {
  const pp::refinement_state_type& rs = pp::refinement_state;
  const float s2 = rs.chi2_weighted_sum;
  const float sm = rs.chi2_current * st.mean_weighted * static_cast<float>(st.count);
  const float ratio = s2 != 0.0f ? sm / s2 : 0.0f;
  // Each line straight to its files: a cycle allocates nothing for them.
  const auto each = [&](const char* fmt, const auto&... a) {
    if (full_report != 0) fortio::write(lsd::listing_unit, fmt, a...);
    if (final_report != 0) fortio::write(lsd::summary_unit, fmt, a...);
  };
  const bool wide = count_width != 2;
  each("(a)", "");
  each("(a)", t.heading);
  each(wide ? "(a,i3,a,g12.3,4x,a,f12.5)" : "(a,i2,a,g12.3,4x,a,f12.5)", t.mean, st.count, " =", st.mean_weighted,
       " SM/S2 =", ratio);
  each("(a,g12.3)", t.sm, sm);
  each("(a,g12.3)", t.s2, s2);
  each(wide ? "(a,i3,a,f10.4)" : "(a,i2,a,f10.4)", t.rms, st.count, "}=", st.rms);
}
