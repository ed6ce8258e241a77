// fout2: the conical magnetic structure factor (magmod).
#include "fout2.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fortio.h"
#include "pn_mag_detail.h"

namespace {

namespace pp = pravon_params;
namespace md = magnetic_detail;
// Computes the intensity of one reflection from a conical magnetic structure, and its parameter
// derivatives. magmod runs cone_setup when the phase's flag is zero, which stores the cone axis
// and its angular derivatives in cone_work. One atom loop then sums Fr and Fi and keeps each
// atom's factors; a second loop, run only when derivatives are wanted, needs the finished sums and
// adds to the shared DERIV. The static work buffer makes magmod unfit for concurrent calls.
pp::refinement_state_type& rs = pp::refinement_state;

constexpr int listing = 7;

md::rvec3 times(const md::rmat3& O, const md::dvec3& v) {
  md::rvec3 u{};
  for (int i = 0; i < 3; ++i)
    u[static_cast<std::size_t>(i)] = static_cast<float>(O[static_cast<std::size_t>(i)][0] * v[0] +
                                                        O[static_cast<std::size_t>(i)][1] * v[1] +
                                                        O[static_cast<std::size_t>(i)][2] * v[2]);
  return u;
}

void cone_setup(int ph, int nat, int offset, int nsym, int cen) {
  pp::phase_state& phase = rs.phase[ph];
  if (cen != 1) fortio::write(listing, "(a)", " Warning! ICENT should be equal to 1");
  if (nsym != 0) fortio::write(listing, "(a)", " Warning! NSYM should be equal to 0");
  pp::cone_work_type& cw = phase.cone_work;
  // Clearing first leaves a zero axis, hence xi = 0, for a phase without atoms.
  cw = pp::cone_work_type{};
  if (nat >= 1) {
    const auto& first = rs.atom[offset + 1].atom_param;
    const double phi = first[9].value, theta = first[10].value;
    const auto& O = phase.phase_cell.Orth_Cr_cel;
    cw.phi = static_cast<float>(md::to_radians * phi);
    cw.theta = static_cast<float>(md::to_radians * theta);
    cw.u = times(O, md::spherical_vector(1.0, phi, theta));
    cw.du_dphi = times(O, md::spherical_dphi(1.0, phi, theta));
    cw.du_dtheta = times(O, md::spherical_dtheta(1.0, phi, theta));
  }
  // Dropping whole cycles leaves the structure factor unchanged, since Phase enters only through a
  // periodic angle.
  for (int i = 1; i <= nat; ++i) md::reduce_refined_phase(rs.atom[offset + i].atom_param[8]);
  phase.phase_cycle_flags = 1;
}

// Per-atom values of one call, held for the derivatives.
struct cone_atom {
  // w0 leaves out the occupancy, so the occupancy derivative needs no division by a value that may
  // be zero; w includes it. g is the sine or cosine of the half-angle, and a, b are the atom's
  // shares of Fr and Fi.
  double cs = 0, sn = 0, w0 = 0, w = 0, a = 0, b = 0, g = 0;
};

}  // namespace

void magmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<int, 3>& hkl, const std::array<float, 3>& h, float s2, float& value) {
  pp::phase_state& ph = rs.phase[phase];
  if (ph.phase_cycle_flags == 0) cone_setup(phase, nat, offset, nops, cen);
  const int ihkl = pp::IHKL(reflection, pattern);
  const bool satellite = ihkl != 0;
  // Sign of the Phase term, reversed for the upper half of the vectors when nvk_negative is 'Y':
  // with Nvk = 2, index 1 gives -1 and index 2 gives +1.
  const double s = (ihkl > ph.Nvk / 2 && ph.nvk_negative == 'Y') ? 1.0 : -1.0;
  const float x_table = rs.pattern[pattern].Nsc < 0 ? 2000.0f * std::sqrt(std::max(s2, 0.0f)) : 0.0f;

  // Interaction factor Q of the cone axis.
  const pp::cone_work_type& cw = ph.cone_work;
  // |H| = 2 sin(theta)/lambda; clamping keeps a slightly negative s2 out of the square root.
  const double modh = 2.0 * std::sqrt(std::max(s2, 0.0f));
  auto cosine = [&](const md::rvec3& u) {
    // h is in reciprocal and u in direct components, so the plain sum is their scalar product; H =
    // 0 yields 0 instead of a division by zero.
    return modh > 0.0 ? (h[0] * u[0] + h[1] * u[1] + h[2] * u[2]) / modh : 0.0;
  };
  const double xi = cosine(cw.u);
  // fabs keeps Q from turning negative when rounding puts xi just above 1. An axis along H gives 0
  // for a fundamental and 0.5 for a satellite.
  const double Q = satellite ? (1.0 + xi * xi) * 0.25 : std::fabs(1.0 - xi * xi);

  static std::vector<cone_atom> work;
  if (static_cast<int>(work.size()) < nat) work.resize(static_cast<std::size_t>(nat));
  double Fr = 0, Fi = 0;
  for (int i = 1; i <= nat; ++i) {
    const auto& prm = rs.atom[offset + i].atom_param;
    cone_atom& c = work[static_cast<std::size_t>(i - 1)];
    const double phic = md::to_radians * prm[7].value;
    c.g = satellite ? std::sin(phic) : std::cos(phic);
    const double t = satellite ? s * prm[8].value : 0.0;
    // The integer hkl enters here, not h, so the propagation vector adds no k.x term to the phase.
    const double phi = md::cycles_to_angle(t + hkl[0] * static_cast<double>(prm[1].value) +
                                           hkl[1] * static_cast<double>(prm[2].value) +
                                           hkl[2] * static_cast<double>(prm[3].value));
    ::sincos(phi, &c.sn, &c.cs);
    const float f = md::magnetic_form_factor(pattern, rs.atom[offset + i].mag_ff_entry[pattern], s2, x_table);
    c.w0 = md::bohr_length * f * std::exp(-prm[4].value * s2);
    c.w = c.w0 * prm[5].value;
    const double amp = c.w * prm[6].value * c.g;
    c.a = amp * c.cs;
    c.b = amp * c.sn;
    Fr += c.a;
    Fi += c.b;
  }
  const double F2 = Fr * Fr + Fi * Fi;
  value = static_cast<float>(Q * F2);
  if (!md::derivatives_wanted()) return;

  for (int i = 1; i <= nat; ++i) {
    const auto& prm = rs.atom[offset + i].atom_param;
    const cone_atom& c = work[static_cast<std::size_t>(i - 1)];
    const double mom = prm[6].value;
    auto add = [&](int col, double d) {
      const pp::coded_value& slot = prm[static_cast<std::size_t>(col)];
      // Adding rather than assigning lets several columns share one parameter number; number 0
      // marks a column that is not refined.
      if (slot.number != 0) pp::DERIV(slot.number) += static_cast<float>(d * slot.multiplier);
    };
    const double turn = Fi * c.a - Fr * c.b;  // d(F^2)/d(phase angle) / 2
    for (int n = 1; n <= 3; ++n) add(n, 2.0 * Q * md::twopi * hkl[static_cast<std::size_t>(n - 1)] * turn);
    add(4, -2.0 * Q * s2 * (Fr * c.a + Fi * c.b));
    add(5, 2.0 * Q * c.w0 * mom * c.g * (Fr * c.cs + Fi * c.sn));
    add(6, 2.0 * Q * c.w * c.g * (Fr * c.cs + Fi * c.sn));
    const double phic = md::to_radians * prm[7].value;
    // Phic is in degrees, hence the factor to_radians in its derivative.
    const double dg = md::to_radians * (satellite ? std::cos(phic) : -std::sin(phic));
    add(7, 2.0 * Q * c.w * mom * dg * (Fr * c.cs + Fi * c.sn));
    if (satellite) add(8, 2.0 * Q * md::twopi * s * turn);
    if (i == 1) {
      // dQ/dxi of the two forms of Q: at xi = 0.5 it is 0.25 for a satellite and -1 for a
      // fundamental.
      const double dq = satellite ? 0.5 * xi : -2.0 * xi;
      add(9, F2 * dq * cosine(cw.du_dphi));
      add(10, F2 * dq * cosine(cw.du_dtheta));
    }
  }
}
