// mag_write: the shifts of the magnetic slots (6-15) of every atom of one
// magnetic phase after a cycle, with the angle reductions and floors, the
// imaginary moment kept perpendicular to the real one where the phase asks
// for it, the moment's size or crystal-axis components with propagated
// standard deviations, and the phase's magnetic blocks of the cycle report.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "fxtal.h"
#include "fxtal_detail.h"
#include "pn_mag_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

// How a phase's magnetic slots are to be read. The choice steers the headings, the number of slots
// shifted (up to 15 for user and basis, up to 12 for the others) and the layout of each atom's
// lines.
enum class description { user, basis, axes, helix, spherical };

// The order of the tests matters: Jbt = 5 and Jbt = -5 both give user before the sign is looked
// at. After that Isy counts only for Jbt >= 0 and Hel only for Jbt < 0, so Jbt = 1 with Hel = 2 is
// still axes.
description description_of(const pp::phase_state& ph) {
  if (std::abs(ph.Jbt) == 5) return description::user;
  if (ph.Jbt >= 0) return ph.Isy == -2 ? description::basis : description::axes;
  return ph.Hel == 2 ? description::helix : description::spherical;
}

// Heading lines of the user-defined and basis-function descriptions: the
// labels of the slots, value/shift/deviation per slot in the listing.
// The lines are built in a text kept from call to call, and the labels
// (such as "sP12") are short enough to be made in place: a cycle allocates
// nothing for them.
void put_right10(std::string& s, std::string_view l) {
  // The min keeps the unsigned subtraction from wrapping when a label is longer than 10
  // characters; such a label is appended whole and pushes the later columns to the right.
  s.append(10 - std::min<std::size_t>(10, l.size()), ' ');
  s.append(l);
}
// The labels stem+first .. stem+last, each with its shift and deviation.
const std::string& triple_labels(const char* lead, const char* stem, int first, int last) {
  // The result refers to this one kept text, so it holds only until the next call; headings writes
  // each line before it asks for the next. Every slot takes 30 characters: stem P with k = 6 gives
  // P6, dP6 and sP6, each right-aligned in 10.
  static std::string s;
  s.assign(lead);
  for (int k = first; k <= last; ++k) {
    const std::string n = stem + std::to_string(k);
    put_right10(s, n);
    put_right10(s, "d" + n);
    put_right10(s, "s" + n);
  }
  return s;
}
const std::string& value_labels(const char* lead, const char* stem, int first, int last) {
  // This text is separate from the one in triple_labels, so a call to either function leaves the
  // other's last line intact.
  static std::string s;
  s.assign(lead);
  for (int k = first; k <= last; ++k) put_right10(s, stem + std::to_string(k));
  return s;
}

// Writes the column titles once per call, ahead of the atom loop. The titles must follow the slot
// order and line breaks of the formats in mag_write: a slot added or moved there needs the same
// change here. Listing lines depend on full, summary lines on final.
void headings(const pp::phase_state& ph, bool full, bool final) {
  auto out = [&](std::string_view l) {
    if (full) fortio::write_record(lsd::listing_unit, l);
  };
  auto sum = [&](std::string_view l) {
    if (final) fortio::write_record(lsd::summary_unit, l);
  };
  switch (description_of(ph)) {
    case description::user:
      out(" =>   User-defined Magnetic Parameters :");
      out(triple_labels(" Atom", "P", 6, 8));
      out(triple_labels("     ", "P", 9, 11));
      out(triple_labels("     ", "P", 12, 14));
      out(triple_labels("     ", "P", 15, 15));
      sum(" ==>  USER-DEFINED MAGNETIC PARAMETERS");
      sum(value_labels(" Name", "P", 6, 11));
      sum(value_labels("     ", "sP", 6, 11));
      sum(value_labels("     ", "P", 12, 15));
      sum(value_labels("     ", "sP", 12, 15));
      break;
    case description::basis: {
      out(" =>   Coefficients of basis vectors, shifts, and standard deviations:");
      out(triple_labels(" Atom", "C", 1, 3));
      out(triple_labels("     ", "C", 4, 6));
      out(triple_labels("     ", "C", 7, 9));
      out("        MPhas     dMPhas   sMPhas");
      sum("");
      sum("");
      sum(" ==>  COEFFICIENTS OF BASIS VECTORS: ");
      sum("");
      sum("  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
      if (final) {
        std::string l(6, ' ');
        // The upper bound is cut to NBASIS, so a larger N_Bas does not read flags beyond that
        // count.
        for (int i = 1; i <= std::min(ph.N_Bas, pp::NBASIS); ++i)
          l += fortio::write_str("(a,i1,a,i1,a)", "  C", i, ":", ph.coef_im_flag(i), "  ");
        sum(l);
      }
      sum(" ");
      break;
    }
    case description::axes:
      out("");
      out("");
      out(" => Magnetic moment parameters, shifts, and standard deviations");
      out("");
      out(" Atom    Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM    MPhas  dMPhas sMPhas ");
      sum("");
      sum(" ==> MAGNETIC MOMENT PARAMETERS:");
      sum("");
      sum("  Name   Mx    sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
      sum("");
      break;
    case description::helix:
      out("");
      out("");
      out(" => Magnetic moment parameters, shifts, and standard deviations");
      out("  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi");
      out("          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas");
      sum(" => Magnetic moment parameters and standard deviations");
      sum(" Atom       Mr        sMr       Mi       sMi       Chi       sChi");
      sum("           Phi       sPhi     Theta    sTheta     Phas      sPhas");
      break;
    case description::spherical:
      out("");
      out("");
      out(" => Magnetic moment parameters, shifts, and standard deviations");
      out("");
      out(" Atom     Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe    MPhas  dMPhas sMPhas ");
      sum("");
      sum(" ==> MAGNETIC MOMENT PARAMETERS:");
      sum("");
      sum("  Name    Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas");
      sum("          Mx      sMx      My      sMy      Mz      sMz");
      sum("");
      break;
  }
}

// The current atom.
struct atom_work {
  // Points into the program's own atom table, so a write through value_ref changes the refined
  // model itself and not a copy made for the report.
  pp::atom_state* at = nullptr;
  std::string label;                 // 4 characters
  // Indexed directly by slot number, so elements 0 to 5 stay unused. Each atom starts with zeros,
  // and a slot that is not refined keeps shift 0 and deviation 0 in the report.
  std::array<float, 16> shift{}, sigma{};  // slots 6..15
  float value(int k) const { return at->atom_param(k).value; }
  float& value_ref(int k) { return at->atom_param(k).value; }
  // Value, shift and deviation of the slots, in the report list `into`.
  const std::vector<float>& triples(std::span<const int> slots, std::size_t into = 0) const {
    // The result is a reference to a vector held by lsd::list, not a copy. A write that needs two
    // lists at once therefore asks for different numbers, as the axes line does with slots 6 to 8
    // in list 0 and slot 12 in list 1.
    std::vector<float>& v = lsd::list(into);
    for (int k : slots) v.insert(v.end(), {value(k), shift[static_cast<std::size_t>(k)], sigma[static_cast<std::size_t>(k)]});
    return v;
  }
  const std::vector<float>& triples(std::initializer_list<int> slots, std::size_t into = 0) const {
    return triples(std::span<const int>(slots.begin(), slots.size()), into);
  }
  // The 3 x 3 covariance block of three slots (0 where a slot is not refined).
  std::array<std::array<double, 3>, 3> covariance(int first) const {
    // By the time outptr runs, iter has left the inverse matrix, scaled by max(1, Chi2), in RJAC;
    // the multipliers turn parameter covariances into slot covariances. Two slots may share a
    // parameter: with RJAC = 0.04 and multipliers 1 and 0.5 the variances are 0.04 and 0.01 and
    // the covariance is 0.02, so their full correlation is kept.
    std::array<std::array<double, 3>, 3> c{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        const pp::coded_value& a = at->atom_param[static_cast<std::size_t>(first) + i];
        const pp::coded_value& b = at->atom_param[static_cast<std::size_t>(first) + j];
        if (a.number != 0 && b.number != 0) c[i][j] = a.multiplier * static_cast<double>(pp::RJAC(a.number, b.number)) * b.multiplier;
      }
    return c;
  }
};

using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;

vec3 times(const mat3& m, const vec3& v) {
  vec3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
  return r;
}
// With a and b both the gradient of a derived quantity and c the covariance block, this is the
// propagated variance, cross terms between the slots included.
double quad(const vec3& a, const mat3& c, const vec3& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) s += a[i] * c[i][j] * b[j];
  return s;
}

// The crystal-axis components of a spherical moment (slots first .. first+2:
// M, phi, theta) and their deviations: components along the unit cell
// vectors, as the structure factors take the moment.
struct components {
  vec3 m{}, sigma{};
};
// The deviations come from linear propagation: each component's gradient with respect to M, phi
// and theta is combined with the covariance block of the three slots. The cell is taken as exact,
// so its own uncertainty does not enter.
components crystal_components(const atom_work& w, int first, const crystal_types::crystal_cell_type& cell) {
  namespace md = magnetic_detail;
  const md::dvec3 len = {cell.cell[0], cell.cell[1], cell.cell[2]};
  const double M = w.value(first), phi = w.value(first + 1), theta = w.value(first + 2);
  auto along_axes = [&](const md::dvec3& v) {
    const md::rvec3 u = md::crystal_components(len, cell.Orth_Cr_cel, v);
    return vec3{u[0], u[1], u[2]};
  };
  components r;
  r.m = along_axes(md::spherical_vector(M, phi, theta));
  std::array<vec3, 3> d{};  // d[slot][component], per unit of M and per degree
  // The vector is linear in M, so its derivative with respect to M is the same direction with
  // length 1. Using M itself here would scale the deviation wrongly.
  d[0] = along_axes(md::spherical_vector(1.0, phi, theta));
  d[1] = along_axes(md::spherical_dphi(M, phi, theta));
  d[2] = along_axes(md::spherical_dtheta(M, phi, theta));
  const mat3 C = w.covariance(first);
  for (std::size_t k = 0; k < 3; ++k) {
    const vec3 g = {d[0][k], d[1][k], d[2][k]};
    // The absolute value keeps a variance that comes out slightly negative through rounding from
    // turning the square root into NaN.
    r.sigma[k] = std::sqrt(std::fabs(quad(g, C, g)));
  }
  return r;
}

// |m| in the metric with unit diagonal, and its deviation; the warning when
// the moment or its variance comes out negative.
struct magnitude {
  double value = 0.0, sigma = 0.0;
};
// M squared is m.G.m, and the gradient of M is Gm/M, hence the division by m2 at the end. For a
// gamma of 120 degrees and m = (2, 2, 0), Gm = (1, 1, 0) and M = 2, not 2.83. With G the unit
// matrix, m = (3, 0, 4) and uncorrelated variances 0.01 and 0.04 for the first and third
// components, M = 5, s = 0.73 and the deviation is about 0.171.
magnitude moment_size(const atom_work& w, int first, const mat3& G, bool& warned) {
  const vec3 m = {w.value(first), w.value(first + 1), w.value(first + 2)};
  const vec3 gm = times(G, m);
  double m2 = m[0] * gm[0] + m[1] * gm[1] + m[2] * gm[2];
  double s = quad(gm, w.covariance(first), gm);
  if (s < 0.0 || m2 <= 0.0) {
    if (!warned) pravon_inout::mess_cons(" Something is going wrong in magnetic moment!");
    warned = true;
    s = std::fabs(s);
    // The floor keeps the division by m2 finite: a moment of exactly zero is reported as 0.00001
    // with deviation 0.
    m2 = std::max(std::fabs(m2), 1.0e-10);
  }
  return {std::sqrt(m2), std::sqrt(s / m2)};
}

// The imaginary part kept perpendicular to the real one (Hel = 1); false
// when the rule has no solution for the current values (the slot is kept).
bool perpendicular(atom_work& w, const pp::phase_state& ph, const std::array<float, 3>& angles) {
  if (ph.Jbt == 1 && w.at->atom_param[8].number != 0) {
    const double ca = math_gen::cosd_dp(angles[0]), cb = math_gen::cosd_dp(angles[1]), cg = math_gen::cosd_dp(angles[2]);
    const double R1 = w.value(6), R2 = w.value(7), R3 = w.value(8), I1 = w.value(9), I2 = w.value(10);
    // The condition R.G.I = 0 is solved for the third imaginary component, and den is the factor
    // that multiplies it: the projection of the real moment on the third axis. When it vanishes,
    // no value of slot 11 can restore the right angle. With 90 degree cell angles, R = (1, 2, 4),
    // I1 = 2 and I2 = 3, slot 11 becomes -(2 + 6)/4 = -2.
    const double den = R3 + R1 * cb + R2 * ca;
    if (std::fabs(den) < 1.0e-12) return false;
    w.value_ref(11) = static_cast<float>(-(R1 * I1 + R2 * I2 + (R1 * I2 + R2 * I1) * cg + R3 * I1 * cb + R3 * I2 * ca) / den);
  } else if (ph.Jbt == -1 && w.at->atom_param[7].number != 0) {
    const double theta = w.value(8), theta_i = w.value(11), phi = w.value(7);
    if (std::fabs(theta - theta_i) <= 90.0) {
      const double st = math_gen::sind_dp(theta), sti = math_gen::sind_dp(theta_i);
      if (st == 0.0 || sti == 0.0) return false;
      // Two directions are perpendicular when cos(phi_i - phi) = -cot(theta_i) cot(theta). For
      // theta = 60 and theta_i = 45 this is -0.577, so slot 10 becomes phi + 125.26 degrees. For
      // theta = 30 and theta_i = 45 it is -1.73, and no azimuth fits.
      const double arg = -(math_gen::cosd_dp(theta_i) / sti) * (math_gen::cosd_dp(theta) / st);
      // Written as a negated range test so that a NaN is turned away as well as a value outside
      // the domain of the arc cosine.
      if (!(arg >= -1.0 && arg <= 1.0)) return false;
      w.value_ref(10) = static_cast<float>(phi + math_gen::acosd_dp(arg));
    } else {
      // With the polar angles more than 90 degrees apart, both are set from the real moment: the
      // same azimuth and a polar angle 90 degrees further on, which is perpendicular by
      // construction.
      w.value_ref(11) = static_cast<float>(theta + 90.0);
      w.value_ref(10) = static_cast<float>(phi);
    }
  }
  return true;
}

}  // namespace

// Each atom goes through the shifts first, then the floors and angle reductions, then the
// perpendicular rule, and only then the derived sizes and the output, so that what is printed is
// the updated model. The report flags steer output only: slots are updated even when both are 0.
// Always returns 0.
int mag_write(int nat, int phn, int offset, int& n_at_limit, int negative_magnetic, int full_report, int final_report,
              recorded_flags& shift_recorded) {
  pp::refinement_state_type& rs = lsd::rs();
  const pp::phase_state& ph = rs.phase(phn);
  const bool full = full_report != 0, final = final_report != 0, rpa = final && rs.Rpa > 0;
  const description kind = description_of(ph);
  headings(ph, full, final);
  // Slots 13 to 15 are shifted only for the two descriptions that print them.
  const int last = kind == description::user || kind == description::basis ? 15 : 12;
  const crystal_types::crystal_cell_type& cell = ph.phase_cell;
  // Cell angles of the phase in the first active pattern it contributes to.
  const int pat = lsd::first_pattern_of(phn);
  // The phase's own cell angles serve as the fallback when first_pattern_of returns 0; otherwise
  // cell parameters 4 to 6 of that pattern replace them.
  std::array<float, 3> angles{cell.ang[0], cell.ang[1], cell.ang[2]};
  if (pat != 0)
    for (std::size_t k = 0; k < 3; ++k)
      angles[k] = rs.phase_pattern(phn)(pat).cell_param[4 + k];
  const double ca = math_gen::cosd_dp(angles[0]), cb = math_gen::cosd_dp(angles[1]), cg = math_gen::cosd_dp(angles[2]);
  // The diagonal is 1 because the components are moments along unit vectors of the cell axes, so
  // only the angles enter and the cell lengths do not.
  const mat3 G = {{{1.0, cg, cb}, {cg, 1.0, ca}, {cb, ca, 1.0}}};
  // Each line straight to its file: a text, or a format and its values.
  auto sum = [&](std::string_view l) {
    if (final) fortio::write_record(lsd::summary_unit, l);
  };
  auto outf = [&](const char* fmt, const auto&... a) {
    if (full) fortio::write(lsd::listing_unit, fmt, a...);
  };
  auto sumf = [&](const char* fmt, const auto&... a) {
    if (final) fortio::write(lsd::summary_unit, fmt, a...);
  };
  auto recf = [&](const char* fmt, const auto&... a) {
    if (rpa) fortio::write(lsd::rpa_unit, fmt, a...);
  };
  for (int i = 1; i <= nat; ++i) {
    atom_work w;
    w.at = &rs.atom(offset + i);
    // These atoms are passed over before any shift, so their slots are neither changed nor printed
    // here.
    if (w.at->N_t == 0 || w.at->N_t == 2) continue;
    w.label = fortio::fixlen(w.at->label, 4);
    // 1. Is the imaginary part shown?
    int k = w.at->Vek[0];
    // A negative number is turned into a position in the vector table. With Vek = -1 and Nvk = 4
    // the position is 3 when nvk_negative is 'Y', and 2 otherwise.
    if (k < 0) k = ph.nvk_negative == 'Y' ? ph.Nvk / 2 + std::abs(k) : std::abs(k) + 1;
    // The range test must stay first, since it guards the table lookup. A position of 0 or beyond
    // N_EQ counts as shown; the imaginary part is hidden only where the table marks k as
    // equivalent to -k.
    const bool imaginary_shown = !(k > 0 && k <= pp::N_EQ && ph.k_equiv_minus_k(k) == 1);
    // 2. The slots.
    for (int s = 6; s <= last; ++s) {
      pp::coded_value& c = w.at->atom_param(s);
      // A slot without a parameter number skips everything below, so a fixed value is not reduced
      // just because it is out of range.
      if (c.number == 0) continue;
      float shift = 0.0f, sigma = 0.0f;
      apply_shift(c, rs.R_at, shift, sigma, shift_recorded, n_at_limit);
      w.shift[static_cast<std::size_t>(s)] = shift;
      w.sigma[static_cast<std::size_t>(s)] = sigma;
      if (ph.Hel == 2) {
        // The floors are tested on the absolute value but set a positive number, so -0.00005
        // becomes +0.0001. They are applied at every refined slot, whichever slot it is.
        if (std::fabs(w.value(6)) < 0.0001f) w.value_ref(6) = 0.0001f;
        if (std::fabs(w.value(7)) < 0.0001f) w.value_ref(7) = 0.0001f;
        if (s >= 8 && s <= 10) w.value_ref(s) = lsd::reduce_360(w.value(s));
      } else {
        // This leaves slots 6 and 9, the two moduli, and the phase in slot 12 alone and reduces
        // the angles, 7, 8, 10 and 11 in the spherical description.
        if (s > 6 && s != 9 && s != 12 && negative_magnetic != 0) w.value_ref(s) = lsd::reduce_360(w.value(s));
        if (ph.Jbt < 0 && std::fabs(w.value(6)) < 0.001f) w.value_ref(6) = 0.001f;
        if (ph.Jbt == 5 && (s == 7 || s > 8)) w.value_ref(s) = lsd::reduce_360(w.value(s));
        // The phase is a fraction of a full turn, so whole turns are dropped and the sign is kept:
        // 1.25 becomes 0.25 and -1.25 becomes -0.25.
        if (ph.Jbt != 5 && s == 12) w.value_ref(12) = w.value(12) - std::trunc(w.value(12));
      }
    }
    // 3. The user-defined, helix and basis-function descriptions.
    if (kind == description::user || kind == description::helix || kind == description::basis) {
      // The order here is the print order and must match the headings. Slot 12 comes last for the
      // basis functions because their coefficients C1 to C9 occupy slots 6 to 11 and 13 to 15,
      // with the phase in between; the helix leaves slot 11 out.
      static constexpr int user_slots[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, helix_slots[] = {6, 7, 8, 9, 10, 12},
                           basis_slots[] = {6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
      const std::span<const int> slots = kind == description::user    ? std::span<const int>(user_slots)
                                         : kind == description::helix ? std::span<const int>(helix_slots)
                                                                      : std::span<const int>(basis_slots);
      if (full) fortio::write(lsd::listing_unit, "(1x,a,9f10.6/(5x,9f10.6))", w.label, w.triples(slots));
      if (kind == description::user && final) {
        std::vector<float> v;
        for (int s = 6; s <= 11; ++s) v.push_back(w.value(s));
        for (int s = 6; s <= 11; ++s) v.push_back(w.sigma[static_cast<std::size_t>(s)]);
        for (int s = 12; s <= 15; ++s) v.push_back(w.value(s));
        for (int s = 12; s <= 15; ++s) v.push_back(w.sigma[static_cast<std::size_t>(s)]);
        // The 20 numbers fall into lines of 6, 6, 4 and 4, so the order in which v is filled above
        // has to follow the four title lines.
        fortio::write(lsd::summary_unit, "(1x,a,6(1x,f9.4)/5x,6(1x,f9.4)/5x,4(1x,f9.4)/5x,4(1x,f9.4))", w.label, v);
      }
      if (kind == description::helix && final) {
        std::vector<float> v;
        for (int s = 6; s <= 10; ++s) v.push_back(w.value(s));
        for (int s = 6; s <= 10; ++s) v.push_back(w.sigma[static_cast<std::size_t>(s)]);
        v.insert(v.end(), {w.value(12), w.sigma[12]});
        fortio::write(lsd::summary_unit, "(1x,a,5(1x,f9.4)/5x,5(1x,f9.4)/5x,2(1x,f9.4))", w.label, v);
      }
      if (kind == description::basis && final) {
        std::string l = " " + w.label;
        const std::array<int, 9> cs = {6, 7, 8, 9, 10, 11, 13, 14, 15};
        for (int c = 1; c <= 9; ++c) {
          const int s = cs[static_cast<std::size_t>(c - 1)];
          // The deviation is given in units of the last printed decimal: 0.0123 appears as 123
          // behind a value with four decimals. It is rounded here, whereas the d3 and d4 fields
          // further down are truncated.
          l += fortio::write_str("(1x,a,i1,a,f9.4,a,i4,a)", "C", c, "=", w.value(s), "(",
                                 static_cast<int>(std::lround(10000.0f * w.sigma[static_cast<std::size_t>(s)])), ")");
          if (c % 3 == 0) {
            sum(l);
            l = "     ";
          }
        }
        sumf("(6x,a,f9.4,a,i4,a)", "Phase/2pi=", w.value(12), "(",
             static_cast<int>(std::lround(10000.0f * w.sigma[12])), ")");
      }
      // These descriptions end here, so the perpendicular rule, the moment size and the separate
      // imaginary lines below concern axes and spherical phases only.
      continue;
    }
    // 4. Moment descriptions.
    if (ph.Hel == 1 && ph.Isy != -2 && !perpendicular(w, ph, angles))
      pravon_inout::mess_cons(" => Imaginary moment of atom " + fortio::trim(w.label) +
                              " kept as it is: no perpendicular solution in this cycle");
    // Shared by the real and the imaginary part, so an atom gives the moment message at most once
    // per call.
    bool warned = false;
    const auto sg = [&](int s) { return w.sigma[static_cast<std::size_t>(s)]; };
    // The integer deviation fields, tr(1000 sigma) and tr(10000 sigma).
    const auto d3 = [](double s) { return lsd::trunc_field("(i3)", 1000.0f, static_cast<float>(s)); };
    const auto d4 = [](double s) { return lsd::trunc_field("(i4)", 10000.0f, static_cast<float>(s)); };
    if (negative_magnetic != 0) {
      outf("(1x,a,2x,3(3f8.3,1x),3f7.4)", w.label, w.triples({6, 7, 8, 12}));
      sumf("(1x,a,1x,3(f8.3,a,f6.3,a,1x),2x,f7.4,a,a4,a)", w.label, w.value(6), "(", sg(6), ")", w.value(7), "(", sg(7),
           ")", w.value(8), "(", sg(8), ")", w.value(12), "(", d4(sg(12)), ")");
      recf("(a,a,4f10.5)", "SPHR ", w.label, w.value(6), w.value(7), w.value(8), w.value(12));
      recf("(a,4f10.5)", "SIGM     ", sg(6), sg(7), sg(8), sg(12));
      // The crystal-axis components go to the summary alone, so they are computed only for the
      // final report.
      if (final) {
        const components c = crystal_components(w, 6, cell);
        sumf("(1x,4x,1x,3(f8.3,a,f6.3,a,1x))", c.m[0], "(", c.sigma[0], ")", c.m[1], "(", c.sigma[1], ")", c.m[2], "(",
             c.sigma[2], ")");
      }
    } else {
      const magnitude M = moment_size(w, 6, G, warned);
      sumf("(1x,a,1x,3(f7.3,a,a3,a,1x),2x,f7.4,a,a4,a,3x,f7.4,a,a4,a)", w.label, w.value(6), "(", d3(sg(6)), ")",
           w.value(7), "(", d3(sg(7)), ")", w.value(8), "(", d3(sg(8)), ")", static_cast<float>(M.value), "(",
           d4(M.sigma), ")", w.value(12), "(", d4(sg(12)), ")");
      recf("(a,a,5f10.5)", "MOMR ", w.label, w.value(6), w.value(7), w.value(8), static_cast<float>(M.value),
           w.value(12));
      recf("(a,5f10.5)", "SIGM     ", sg(6), sg(7), sg(8), static_cast<float>(M.sigma), sg(12));
      outf("(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)", w.label, w.triples({6, 7, 8}), static_cast<float>(M.value),
           static_cast<float>(M.sigma), w.triples({12}, 1));
    }
    // 5. The imaginary part.
    if (!imaginary_shown || ph.atom_block_kind != 2) continue;
    if (negative_magnetic != 0) {
      outf("(7x,3(3f8.3,1x))", w.triples({9, 10, 11}));
      sumf("(6x,3(f8.3,a,f6.3,a,1x),a)", w.value(9), "(", sg(9), ")", w.value(10), "(", sg(10), ")", w.value(11), "(",
           sg(11), ")", "-> Imag. components");
      recf("(a,a,3f10.5)", "SPHI ", w.label, w.value(9), w.value(10), w.value(11));
      recf("(a,3f10.5)", "SIGM     ", sg(9), sg(10), sg(11));
      if (final) {
        const components c = crystal_components(w, 9, cell);
        sumf("(6x,3(f8.3,a,f6.3,a,1x),a)", c.m[0], "(", c.sigma[0], ")", c.m[1], "(", c.sigma[1], ")", c.m[2], "(",
             c.sigma[2], ")", "-> Imag. components");
        sum("");
      }
    } else {
      const vec3 im = {w.value(9), w.value(10), w.value(11)};
      const vec3 gi = times(G, im);
      magnitude I;
      // An imaginary part that is practically zero is an ordinary case: it keeps the size 0 and
      // deviation 0 set by default, instead of raising the message and receiving the floor value
      // of moment_size.
      if (im[0] * gi[0] + im[1] * gi[1] + im[2] * gi[2] >= 1.0e-12) I = moment_size(w, 9, G, warned);
      sumf("(6x,3(f7.3,a,a3,a,1x),2x,f7.4,a,a4,a,a)", w.value(9), "(", d3(sg(9)), ")", w.value(10), "(", d3(sg(10)),
           ")", w.value(11), "(", d3(sg(11)), ")", static_cast<float>(I.value), "(", d4(I.sigma), ")",
           "-> Imag. components");
      recf("(a,a,4f10.5)", "MOMI ", w.label, w.value(9), w.value(10), w.value(11), static_cast<float>(I.value));
      recf("(a,4f10.5)", "SIGM     ", sg(9), sg(10), sg(11), static_cast<float>(I.sigma));
      outf("(7x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)", w.triples({9, 10, 11}), static_cast<float>(I.value),
           static_cast<float>(I.sigma), w.triples({12}, 1), "-> Imag. components");
    }
  }
  // Runs once after the atom loop, so the restraint block follows the last atom's lines; a phase
  // without moment restraints gets no block.
  if (!ph.moment_constraints.empty())
    write_restraint_statistics({" => Slack Constraints(mag):", "         Sum{W(Mobs-Mcal)**2}/",
                                "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", "    S2=     Sum{w(yobs-ycal)**2} =",
                                "   Rms=Sqrt{Sum[Mobs-Mcal]**2/"},
                               ph.restraint_stats[pp::moment_restraints], 2, full_report, final_report);
  return 0;
}
