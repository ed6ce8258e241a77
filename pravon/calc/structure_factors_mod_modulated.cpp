// structure_factors_mod: modulated phases as commensurate supercells.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "TSLB_math_gen.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "structure_factors_mod.h"
#include "structure_factors_mod_detail.h"

namespace structure_factors_mod {

// Computes the structure factor of a modulated phase by replacing its propagation vectors with
// fractions and summing the atoms over the basic cells of the resulting supercell. mod_stfac
// drives the work: it calls determ_multiple_cell when a vector has changed, prepares the index
// products that the atoms share, accumulates sums and derivative rows per atom, and passes them to
// detail::finish_reflection. The supercell of each phase is kept between calls until
// detail::reset_modulated drops it. This table holds the denominator found for each vector and
// axis.
fortio::one_based<std::array<int, 3>, pravon_params::N_EQ> cell_multiple{};

namespace {

namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;
using detail::atom_sums;
using imat3 = crystallographic_symmetry::imat3;

constexpr double twopi = 6.283185307179586;

// Per phase: the run's first call was made (refined magnetic phases reduced,
// supercell listed), and the supercell of the vector components last seen.
struct modulated_phase {
  int ready = 0;
  // Set once n belongs to the stored k and magnetic values; these are the key that mod_stfac
  // compares on later calls. It is separate from ready, since a changed vector needs a new
  // supercell but not a second listing.
  int valid = 0;
  int nk = 0;
  fortio::one_based<std::array<float, 3>, pp::N_EQ> k{};
  // Part of the key, because a flagged vector does not enlarge the supercell.
  fortio::one_based<int, pp::N_EQ> magnetic{};
  std::array<int, 3> n{1, 1, 1};
};
fortio::one_based<modulated_phase, pp::NPHT> modulated{};

// The matrix (as floats) and phase of displacement set j under operator s.
void displacement_matrix(const pp::phase_state& ph, int s, int j, std::array<std::array<float, 3>, 3>& m,
                         float& phase) {
  m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  phase = 0.0f;
  // Set 0, or any index out of range, keeps the identity and a zero phase set above. mod_stfac
  // relies on this for waves without a displacement set.
  if (j < 1 || j > pp::NMAGM || s < 1 || s > pp::N_EQ) return;
  const pp::sym_matrix_type& dm = ph.dep_matrix(s)(j);
  phase = dm.Ph;
  // A nonzero number up to 36 in size names a tabulated rotation, with its sign; otherwise the
  // matrix stored in the set is used.
  const imat3 r = (dm.num != 0 && std::abs(dm.num) <= 36) ? detail::signed_rotation(dm.num) : dm.m;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) m[a][b] = static_cast<float>(r[a][b]);
}

// The propagation vector of a wave (its signed number Dvek; 0: none).
rvec3 wave_vector(const pp::phase_state& ph, int dvek) {
  // -2 means minus vector 2. The zero vector returned for 0 gives a wave with the same
  // displacement in every basic cell.
  const int v = std::abs(dvek);
  if (v < 1 || v > pp::N_EQ) return {0, 0, 0};
  const float sg = dvek < 0 ? -1.0f : 1.0f;
  const auto& kv = ph.phase_kvectors(v);
  return {sg * kv[1].value, sg * kv[2].value, sg * kv[3].value};
}

// The denominator of one component, 0 when no fraction fits.
int denominator(float k) {
  const float ak = std::fabs(k);
  // Components within 0.001 of an integer, 0 included, do not enlarge the cell along that axis.
  if (std::fabs(ak - std::nearbyint(ak)) < 0.001f) return 1;
  // The smallest numerator that fits wins: 0.333 gives 1/3 and returns 3, while 0.4 fails for p =
  // 1 and returns 5 from 2/5. The sign plays no part, as k and -k have the same denominator.
  for (int p = 1; p <= 500; ++p)
    for (int q = 2; q <= 1000; ++q)
      if (std::fabs(static_cast<float>(p) / static_cast<float>(q) - ak) < 0.001f) return q;
  return 0;
}

std::int64_t lcm64(std::int64_t a, std::int64_t b) {
  std::int64_t x = a, y = b;
  while (y != 0) {
    const std::int64_t t = x % y;
    x = y;
    y = t;
  }
  // x now holds the greatest common divisor. Dividing before multiplying keeps the intermediate
  // value small: for 4 and 6, 4 / 2 * 6 = 12. Both arguments must be at least 1.
  return a / x * b;
}

[[noreturn]] void supercell_stop(const std::string& line, std::string_view stop) {
  fortio::write(7, "(a)", line);
  pravon_inout::mess_cons(line);
  pravon_inout::stop_cond(stop, 1);
  throw pravon_inout::program_stop{1};
}

// Per-call work of the operators and cells.
struct modulated_work {
  std::array<rvec3, pp::N_EQ> hs{};
  std::array<float, pp::N_EQ> ht{};
  std::array<std::array<float, 6>, pp::N_EQ> H{};
  std::array<fortio::one_based<rvec3, pp::NMAGM>, pp::N_EQ> hm{};   // h M_sj, divided by a, b, c
  std::array<fortio::one_based<float, pp::NMAGM>, pp::N_EQ> dph{};  // dep_phase of set j under s
  std::vector<std::array<int, 3>> cells;
  std::vector<double> hl;                      // h . L per cell
  std::vector<float> cth, sth;                 // cos, sin of 2 pi k_w . L per wave and cell
};
// One set of buffers, overwritten by each mod_stfac call and kept to reuse its memory, so calls
// must follow one another and not overlap.
modulated_work mw;

}  // namespace

namespace detail {
void reset_modulated() {
  // After this the next mod_stfac call for a phase determines the supercell again, reduces the
  // refined phases and writes the listing.
  for (modulated_phase& m : modulated) m = modulated_phase{};
}
}  // namespace detail

// --------------------------------------------------------- supercell size
void determ_multiple_cell(int phase, int nk, std::array<int, 3>& n) {
  const pp::phase_state& ph = rs.phase[phase];
  nk = std::clamp(nk, 0, pp::N_EQ);
  std::array<std::int64_t, 3> big{1, 1, 1};
  for (int j = 1; j <= nk; ++j)
    for (int i = 1; i <= 3; ++i) {
      const float k = ph.phase_kvectors(j)[static_cast<std::size_t>(i)].value;
      int q = 1;
      // A flagged vector keeps denominator 1. The others combine by least common multiple per
      // axis: (0.5, 0, 0) and (0.333, 0, 0.25) have denominators 2, 1, 1 and 3, 1, 4, which give 6
      // x 1 x 4 = 24 basic cells.
      if (ph.magnetic_k_flag(j) == 0) q = denominator(k);
      if (q == 0)
        supercell_stop(" => No fraction p/q (p <= 500, q <= 1000) within 0.001 of component " + std::to_string(i) +
                           " of propagation vector " + std::to_string(j) + " of phase " + std::to_string(phase) +
                           ":" + fortio::edit("F12.5", k),
                       " Supercell of a modulated phase not determined");
      cell_multiple(j)[static_cast<std::size_t>(i - 1)] = q;
      big[static_cast<std::size_t>(i - 1)] = lcm64(big[static_cast<std::size_t>(i - 1)], q);
    }
  constexpr std::int64_t top = std::numeric_limits<int>::max();
  // The order of the tests matters. Once each factor is known to fit an int, a product of two fits
  // 64 bits, and the triple product is formed only after the first pair has passed. n is assigned
  // only on success.
  if (big[0] > top || big[1] > top || big[2] > top || big[0] * big[1] > top || big[0] * big[1] * big[2] > top)
    supercell_stop(" => The supercell of phase " + std::to_string(phase) + " would hold " + std::to_string(big[0]) +
                       " x " + std::to_string(big[1]) + " x " + std::to_string(big[2]) + " basic cells",
                   " Supercell of a modulated phase too large");
  n = {static_cast<int>(big[0]), static_cast<int>(big[1]), static_cast<int>(big[2])};
}

// Sums the displacement of atom ia in basic cell (t1, t2, t3) under operator isym, as cell
// fractions. It uses the same wave convention as mod_stfac, so a change of sign or phase has to be
// made in both.
void determ_displacement(rvec3& u, int ia, int iph, int isym, int t1, int t2, int t3) {
  const pp::phase_state& ph = rs.phase[iph];
  const pp::atom_state& at = rs.atom[ia];
  const auto& cell = rs.phase_pattern[iph][1].cell_param;
  u = {0, 0, 0};
  const int nki = std::clamp(at.Nki, 0, pp::MAX_WAVES);
  for (int w = 1; w <= nki; ++w) {
    std::array<std::array<float, 3>, 3> m{};
    float dphase = 0;
    displacement_matrix(ph, isym, at.Mag(w), m, dphase);
    const rvec3 k = wave_vector(ph, at.Vek(w));
    // Each wave owns seven slots: three cosine amplitudes, three sine amplitudes and a phase in
    // cycles. Wave 2 starts at slot 26 and has its phase in slot 32.
    const int base = 19 + 7 * (w - 1);
    const double alpha =
        twopi * (k[0] * t1 + k[1] * t2 + k[2] * t3 + at.atom_param(base + 6).value + dphase);
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) {
        // Amplitudes are lengths along the cell axes; 0.2 on an edge of 10 becomes a fraction of
        // 0.02.
        const double re = at.atom_param(base + c).value / cell[static_cast<std::size_t>(c + 1)];
        const double im = at.atom_param(base + 3 + c).value / cell[static_cast<std::size_t>(c + 1)];
        u[i] += static_cast<float>(m[i][c] * (re * ca + im * sa));
      }
  }
}

// -------------------------------------------------------- structure factor
void mod_stfac(int p, int r, int iph, int nops, int nat, int offset, int cen, const rvec3& h, float s2, float& f2) {
  pp::phase_state& ph = rs.phase[iph];
  modulated_phase& mp = modulated(iph);
  // With the flag 'Y' only the first half of the vector list sizes the supercell. At least one
  // vector is read in any case.
  int nk = ph.nvk_negative == 'Y' ? ph.Nvk / 2 : ph.Nvk;
  if (ph.Nvk == 0) nk = 1;
  nk = std::clamp(nk, 1, pp::N_EQ);

  // The supercell, computed again only when a vector component changed.
  bool same = mp.valid && mp.nk == nk;
  // The comparison is exact, so any change of a component, however small, triggers a new search;
  // unchanged vectors skip the costly denominator loops.
  for (int j = 1; j <= nk && same; ++j) {
    same = mp.magnetic(j) == ph.magnetic_k_flag(j);
    for (int i = 1; i <= 3 && same; ++i)
      same = mp.k(j)[static_cast<std::size_t>(i - 1)] ==
             ph.phase_kvectors(j)[static_cast<std::size_t>(i)].value;
  }
  if (!same) {
    determ_multiple_cell(iph, nk, mp.n);
    mp.valid = 1;
    mp.nk = nk;
    for (int j = 1; j <= nk; ++j) {
      mp.magnetic(j) = ph.magnetic_k_flag(j);
      for (int i = 1; i <= 3; ++i)
        mp.k(j)[static_cast<std::size_t>(i - 1)] =
            ph.phase_kvectors(j)[static_cast<std::size_t>(i)].value;
    }
  }
  if (!mp.ready) {
    for (int a = offset + 1; a <= offset + nat; ++a) {
      pp::coded_value& mph = rs.atom[a].atom_param[12];
      // Takes off whole cycles and keeps the sign: 1.25 becomes 0.25 and -1.25 becomes -0.25.
      // Phases that are not refined are left as they are.
      if (mph.number != 0) mph.value -= std::trunc(mph.value);
    }
    fortio::write(7, "(a,i3,a,i6,a,i6,a,i6,a)", std::string(" => Supercell of the modulated phase"), iph,
                  std::string(":"), mp.n[0], std::string(" x"), mp.n[1], std::string(" x"), mp.n[2],
                  std::string(" basic cells"));
    mp.ready = 1;
  }
  const std::array<int, 3> N = mp.n;
  const int ncell = N[0] * N[1] * N[2];

  // Operators: h R, h t and h M_sj / (a, b, c); operator 1 is the identity.
  const auto& cell = rs.phase_pattern[iph][p].cell_param;
  const std::array<float, 3> abc = {cell[1], cell[2], cell[3]};
  const int ns = std::clamp(nops, 0, pp::N_EQ);
  const int ndep = std::clamp(ph.DepMat, 0, pp::NMAGM);
  detail::rotate_indices(ph, ns, h, mw.hs.data(), mw.ht.data(), mw.H.data());
  if (ns > 0) {  // operator 1 is taken as the identity
    mw.hs[0] = h;
    mw.ht[0] = 0.0f;
    mw.H[0] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
  }
  for (int s = 0; s < ns; ++s) {
    // Index 0 is the identity set, so a wave without a displacement set needs no special case in
    // the atom loop.
    for (int j = 0; j <= ndep; ++j) {
      std::array<std::array<float, 3>, 3> m{};
      float dphase = 0;
      displacement_matrix(ph, s + 1, j, m, dphase);
      rvec3 hm{};
      for (int c = 0; c < 3; ++c) {
        hm[c] = s == 0 ? h[c] : h[0] * m[0][c] + h[1] * m[1][c] + h[2] * m[2][c];
        // Dividing h by the edges here lets the amplitudes be used as lengths, with the product
        // coming out in cycles.
        hm[c] /= abc[static_cast<std::size_t>(c)];
      }
      mw.hm[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] = hm;
      mw.dph[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] = dphase;
    }
  }
  mw.cells.resize(static_cast<std::size_t>(ncell));
  mw.hl.resize(static_cast<std::size_t>(ncell));
  {
    int l = 0;
    // t3 runs fastest. The index l set here also addresses hl and the wave tables cth and sth, so
    // all of them must keep this order.
    for (int t1 = 0; t1 < N[0]; ++t1)
      for (int t2 = 0; t2 < N[1]; ++t2)
        for (int t3 = 0; t3 < N[2]; ++t3, ++l) {
          mw.cells[static_cast<std::size_t>(l)] = {t1, t2, t3};
          mw.hl[static_cast<std::size_t>(l)] = static_cast<double>(h[0]) * t1 + static_cast<double>(h[1]) * t2 +
                                               static_cast<double>(h[2]) * t3;
        }
  }

  const bool derivs = rs.n_refined != 0 && std::abs(rs.Cry) < 2;
  const bool partner = cen == 2;
  // Turns the sum over the supercell into a mean per basic cell. With cen = 2 each operator adds
  // two terms, the atom and its partner, hence the extra factor of 2.
  const double norm = 1.0 / (static_cast<double>(ncell) * (partner ? 2.0 : 1.0));
  std::vector<atom_sums>& work = detail::atom_work(nat);
  static slot_derivatives dgr, dgi;

  for (int i = 0; i < nat; ++i) {
    const int a = offset + i + 1;
    const pp::atom_state& at = rs.atom[a];
    const auto& prm = at.atom_param;
    atom_sums& as = work[static_cast<std::size_t>(i)];
    detail::start_atom(as, a, p, s2, true);
    const int species = at.ff_entry[p];
    const bool model = species < 0;
    const int nki = std::clamp(at.Nki, 0, pp::MAX_WAVES);
    // The waves fill slots 19 up to this one, 32 for two waves; refined model slots are looked for
    // after it.
    const int last_wave_slot = 18 + 7 * nki;

    // Waves: set, vector, amplitudes over the cell lengths, phase.
    fortio::one_based<int, pp::MAX_WAVES> dep{};
    fortio::one_based<float, pp::MAX_WAVES> ph_w{}, ksum{};
    mw.cth.resize(static_cast<std::size_t>(std::max(1, nki) * ncell));
    mw.sth.resize(mw.cth.size());
    for (int w = 1; w <= nki; ++w) {
      // hm and dph are filled only for sets 0 to ndep, so the set number is held to that range.
      dep(w) = std::clamp(at.Mag(w), 0, ndep);
      const rvec3 k = wave_vector(ph, at.Vek(w));
      ksum(w) = k[0] + k[1] + k[2];
      ph_w(w) = prm[static_cast<std::size_t>(19 + 7 * (w - 1) + 6)].value;
      for (int l = 0; l < ncell; ++l) {
        const auto& L = mw.cells[static_cast<std::size_t>(l)];
        const float th = detail::cycles_to_radians(static_cast<double>(k[0]) * L[0] + static_cast<double>(k[1]) * L[1] +
                                                   static_cast<double>(k[2]) * L[2]);
        mw.cth[static_cast<std::size_t>((w - 1) * ncell + l)] = std::cos(th);
        mw.sth[static_cast<std::size_t>((w - 1) * ncell + l)] = std::sin(th);
      }
    }

    const detail::displacement_factor adp(at);

    // Refined slots, in rows: coordinates, betas, wave slots, model slots.
    int nwave = 0;
    detail::structural_slots st;
    std::array<int, 7 * pp::MAX_WAVES> wave_k{};
    if (derivs) {
      st = detail::add_structural_slots(as);
      for (int k = 19; k <= last_wave_slot; ++k)
        if (prm[static_cast<std::size_t>(k)].number != 0) {
          wave_k[static_cast<std::size_t>(nwave++)] = k;
          as.add_slot(k);
        }
      if (model && at.N_t >= 2)
        for (int k = last_wave_slot + 1; k <= pp::NAT_P; ++k)
          if (prm[static_cast<std::size_t>(k)].number != 0) as.add_slot(k);
    }
    // Rows are filled in the order in which slots were added: coordinates, betas, waves, model.
    // Any rows beyond this count are model slots, and only then is form_factor asked for
    // derivatives.
    const int first_model_row = st.ncoord + st.nbeta + nwave;
    const bool model_derivs = as.nslots > first_model_row;
    const double x = prm[1].value, y = prm[2].value, z = prm[3].value;
    double c = 0, s = 0, cp = 0, sp = 0;

    // Per wave and operator: U, V (and the partner's E1, E2) in cycles.
    fortio::one_based<double, pp::MAX_WAVES> U{}, V{}, E1{}, E2{};
    fortio::one_based<std::array<double, 3>, pp::MAX_WAVES> hma{};
    fortio::one_based<double, pp::MAX_WAVES> cg{}, sg{}, cgp{}, sgp{};

    for (int o = 0; o < ns; ++o) {
      const rvec3& q = mw.hs[static_cast<std::size_t>(o)];
      const double phi0 = q[0] * x + q[1] * y + q[2] * z + mw.ht[static_cast<std::size_t>(o)];  // cycles
      const auto& Hk = mw.H[static_cast<std::size_t>(o)];
      const float T = adp.at(Hk);
      float gr = 1.0f, gi = 0.0f;
      if (model)
        form_factor(p, iph, species, a, s2, q, gr, gi, model_derivs ? &dgr : nullptr, model_derivs ? &dgi : nullptr);
      for (int w = 1; w <= nki; ++w) {
        const int j = dep(w);
        const rvec3& hm = mw.hm[static_cast<std::size_t>(o)][static_cast<std::size_t>(j)];
        const int base = 19 + 7 * (w - 1);
        const double g = twopi * (ph_w(w) + mw.dph[static_cast<std::size_t>(o)][static_cast<std::size_t>(j)]);
        // The partner's wave is taken at phase g - 2 pi (k1 + k2 + k3), which is the phase it has
        // one cell back along all three axes.
        const double gp = g - twopi * ksum(w);
        cg(w) = std::cos(g);
        sg(w) = std::sin(g);
        cgp(w) = std::cos(gp);
        sgp(w) = std::sin(gp);
        double u = 0, v = 0, e1 = 0, e2 = 0;
        for (int cc = 0; cc < 3; ++cc) {
          const double re = prm[static_cast<std::size_t>(base + cc)].value, im = prm[static_cast<std::size_t>(base + 3 + cc)].value;
          hma(w)[static_cast<std::size_t>(cc)] = hm[cc];
          // With theta = 2 pi k . L, re cos(theta + g) + im sin(theta + g) splits into U
          // cos(theta) + V sin(theta). U and V do not depend on the cell, so the cell loop needs
          // only the tabulated cosines and sines of theta.
          u += hm[cc] * (re * cg(w) + im * sg(w));
          v += hm[cc] * (im * cg(w) - re * sg(w));
          // The same split for the partner, with the opposite sign because its displacement is
          // inverted.
          e1 -= hm[cc] * (re * cgp(w) + im * sgp(w));
          e2 -= hm[cc] * (im * cgp(w) - re * sgp(w));
        }
        U(w) = u;
        V(w) = v;
        E1(w) = e1;
        E2(w) = e2;
      }

      const double P = T * norm;
      const double pgr = P * gr, pgi = P * gi;
      for (int l = 0; l < ncell; ++l) {
        double delta = 0, deltap = 0;
        for (int w = 1; w <= nki; ++w) {
          const std::size_t iw = static_cast<std::size_t>((w - 1) * ncell + l);
          delta += U(w) * mw.cth[iw] + V(w) * mw.sth[iw];
          deltap += E1(w) * mw.cth[iw] + E2(w) * mw.sth[iw];
        }
        const double hl = mw.hl[static_cast<std::size_t>(l)];
        const float ph1 = detail::cycles_to_radians(phi0 + hl + delta);
        const double c1 = std::cos(ph1), s1 = std::sin(ph1);
        double c2 = 0, s2p = 0;
        if (partner) {
          // The partner reverses the phase of the atom's position but lies in the same basic cell,
          // so hl keeps its sign.
          const float ph2 = detail::cycles_to_radians(-phi0 + hl + deltap);
          c2 = std::cos(ph2);
          s2p = std::sin(ph2);
        }
        const double cs = c1 + c2, sn = s1 + s2p;
        c += pgr * cs;
        s += pgr * sn;
        cp += pgi * cs;
        sp += pgi * sn;
        if (!derivs || as.nslots == 0) continue;

        // A slot moving phi by al and the partner's phase by alp.
        auto phase_row = [&](int row, double al, double alp) {
          // The four columns are the derivatives of c, s, cp and sp. Moving the phase by al
          // changes the cosine by -sin * al and the sine by cos * al, with al in radians per unit
          // of the parameter.
          auto& d = as.d[static_cast<std::size_t>(row)];
          const double sa = s1 * al + s2p * alp, ca = c1 * al + c2 * alp;
          d[0] -= pgr * sa;
          d[1] += pgr * ca;
          d[2] -= pgi * sa;
          d[3] += pgi * ca;
        };
        int row = 0;
        for (int n = 0; n < st.ncoord; ++n, ++row) {
          const double al = twopi * q[static_cast<std::size_t>(st.coord[static_cast<std::size_t>(n)] - 1)];
          phase_row(row, al, partner ? -al : 0.0);
        }
        for (int n = 0; n < st.nbeta; ++n, ++row) {
          const int k = st.beta[static_cast<std::size_t>(n)];
          // Beta slots 13 to 18 match the six index products in Hk. The mixed terms, from slot 16
          // on, count twice in the exponent: slot 16 uses 2 h k.
          const double fh = (k >= 16 ? 2.0 : 1.0) * Hk[static_cast<std::size_t>(k - 13)];
          auto& d = as.d[static_cast<std::size_t>(row)];
          d[0] -= pgr * fh * cs;
          d[1] -= pgr * fh * sn;
          d[2] -= pgi * fh * cs;
          d[3] -= pgi * fh * sn;
        }
        for (int n = 0; n < nwave; ++n, ++row) {
          const int k = wave_k[static_cast<std::size_t>(n)];
          // Slot 29 gives w = 10 / 7 + 1 = 2 and part = 3, the first sine amplitude of wave 2.
          const int w = (k - 19) / 7 + 1, part = (k - 19) % 7;
          const std::size_t iw = static_cast<std::size_t>((w - 1) * ncell + l);
          // Within this loop st is the sine of theta and hides the slot list of the same name used
          // by the two loops above.
          const double ct = mw.cth[iw], st = mw.sth[iw];
          const std::size_t ww = static_cast<std::size_t>(w);
          double al, alp = 0;
          if (part < 6) {
            const double hm = twopi * hma[ww][static_cast<std::size_t>(part % 3)];
            // cos(theta + gamma) for a real amplitude, sin(theta + gamma) for an imaginary one
            const double cb = ct * cg[ww] - st * sg[ww], sb = st * cg[ww] + ct * sg[ww];
            const double cbp = ct * cgp[ww] - st * sgp[ww], sbp = st * cgp[ww] + ct * sgp[ww];
            al = hm * (part < 3 ? cb : sb);
            if (partner) alp = -hm * (part < 3 ? cbp : sbp);
          } else {
            // Differentiating by the phase turns U into V and V into -U. One factor 2 pi converts
            // the wave phase from cycles, the other converts delta.
            al = twopi * twopi * (V[ww] * ct - U[ww] * st);
            if (partner) alp = twopi * twopi * (E2[ww] * ct - E1[ww] * st);
          }
          phase_row(row, al, alp);
        }
        // The remaining rows scale the form factor and not the phase, so they use dgr and dgi as
        // form_factor left them for the current operator.
        for (; row < as.nslots; ++row) {
          const std::size_t k = static_cast<std::size_t>(as.slot[static_cast<std::size_t>(row)]);
          auto& d = as.d[static_cast<std::size_t>(row)];
          d[0] += P * dgr[k] * cs;
          d[1] += P * dgr[k] * sn;
          d[2] += P * dgi[k] * cs;
          d[3] += P * dgi[k] * sn;
        }
      }
    }
    as.c = c;
    as.s = s;
    as.cp = cp;
    as.sp = sp;
  }

  detail::finish_options fo;
  fo.pattern = p;
  fo.reflection = r;
  fo.phase = iph;
  fo.stored_imag_in_b1 = false;
  fo.phase_angle = rs.pattern[p].Fou != 0;
  fo.q_sine = 1.0e-5;
  fo.q_angle = 1.0e-5;
  fo.scale = 1.0;
  // Must be the flag that governed the rows above, since they are filled only when it is true.
  fo.derivatives = derivs;
  fo.s2 = s2;
  // The span is limited to the nat entries that this call has filled.
  f2 = detail::finish_reflection(std::span<const atom_sums>(work.data(), static_cast<std::size_t>(nat)), fo);
}

}  // namespace structure_factors_mod
