// structure_factors_mod: the nuclear structure factor (stfac), its reduced
// form for the fast paths (stfac_a), and the finishing of a reflection that
// every structure-factor routine shares.
#include "structure_factors_mod.h"

#include <algorithm>
#include <cmath>

#include "fortio.h"

#include "look_scatt.h"
#include "structure_factors_mod_detail.h"

namespace structure_factors_mod {

namespace {

namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;
using detail::atom_sums;

constexpr double twopi = 6.283185307179586;

// Per-call tables of the operators.
struct operator_tables {
  std::array<rvec3, pp::N_EQ> hr{};               // h R
  std::array<float, pp::N_EQ> ht{};               // h t
  std::array<std::array<float, 6>, pp::N_EQ> H{};  // products of h R
};
// Shared by successive calls and overwritten from entry 0 up to nops - 1, so entries past the
// current nops still hold an earlier phase's values.
operator_tables ops_work;

bool derivatives_wanted_stfac() { return rs.n_refined != 0 && std::abs(rs.Cry) < 2; }

// The variant decides whether In/Fin ranges, model factors and tabulated curves are honoured, and
// sets the derivative condition, the target of the stored imaginary part and the vanishing limit
// of the phase angle.
enum class variant { full, reduced };

// The sums of every atom of the phase and the finished reflection.
void nuclear(variant kind, int p, int r, int ph, int nops, int nat, int offset, int cen, const rvec3& h, float s2,
             float& f2) {
  const pp::phase_state& phase = rs.phase[ph];
  // The operator tables hold N_EQ entries, so a larger count is cut to fit and a negative one
  // gives empty sums.
  nops = std::clamp(nops, 0, pp::N_EQ);
  detail::rotate_indices(phase, nops, h, ops_work.hr.data(), ops_work.ht.data(), ops_work.H.data());
  const bool derivs = kind == variant::full ? derivatives_wanted_stfac()
                                             : (rs.n_refined != 0 && std::abs(rs.Cry) != 2);
  const bool acentric = cen == 1;
  const int top_slot = kind == variant::full ? pp::NAT_P : 18;
  std::vector<atom_sums>& work = detail::atom_work(nat);
  // Filled by the model calls and read just for rows of slots 19 and up; such rows exist only when
  // model_derivs made the calls receive these arrays.
  static slot_derivatives dgr, dgi;

  for (int i = 0; i < nat; ++i) {
    const int a = offset + i + 1;
    const pp::atom_state& at = rs.atom[a];
    const auto& prm = at.atom_param;
    atom_sums& as = work[static_cast<std::size_t>(i)];
    // This must come before the range test below: the work entry still holds an earlier
    // reflection, and an atom skipped there has to enter the final sums as zero.
    detail::start_atom(as, a, p, s2, kind == variant::full);
    const int species = at.ff_entry[p];

    // Operator range.
    int first = 1, last = nops;
    bool identity_first = false;
    // An atom with both In and Fin set is summed over that part of the operator table alone, plus
    // the table's first operator when the range starts later. With In = 5, Fin = 8 and nops = 24,
    // op_list becomes 0, 4, 5, 6, 7.
    if (kind == variant::full && at.In != 0 && at.Fin != 0) {
      first = at.In;
      last = std::min(at.Fin, nops);
      identity_first = first > 1 && first <= last;
      if (first > last) continue;
    }

    const detail::displacement_factor adp(at);
    const bool model = kind == variant::full && species < 0;
    const bool sash = model && fortio::fixlen(at.Typ, 4) == "SASH";

    // Refined slots: coordinates (rows 0..), betas and model slots.
    int nmodel = 0;
    // The rows of as.d are laid out here as coordinates, then betas, then model slots. The
    // operator loop walks them with a running row counter, so both places must keep the same
    // order.
    detail::structural_slots st;
    if (derivs) {
      st = detail::add_structural_slots(as);
      if (model && at.N_t >= 2)
        for (int k = 19; k <= top_slot; ++k)
          if (prm[static_cast<std::size_t>(k)].number != 0) {
            ++nmodel;
            as.add_slot(k);
          }
    }
    const bool model_derivs = nmodel > 0;
    const double x = prm[1].value, y = prm[2].value, z = prm[3].value;
    double c = 0, s = 0, cp = 0, sp = 0;

    // The operators summed for the atom.
    fortio::one_based<int, pp::N_EQ> op_list{};
    int n_ops = 0;
    // The list cannot overflow: the extra entry is added only when first > 1, which leaves at most
    // nops - 1 operators in the range.
    if (identity_first) op_list(n_ops++) = 0;
    for (int o = first; o <= last; ++o) op_list(n_ops++) = o - 1;

    for (int io = 0; io < n_ops; ++io) {
      const int o = op_list(io);
      const rvec3& q = ops_work.hr[static_cast<std::size_t>(o)];
      // The phase is summed in cycles in double precision and loses its whole turns before it is
      // rounded to a float angle, which keeps precision for large indices.
      const float phi = detail::cycles_to_radians(q[0] * x + q[1] * y + q[2] * z + ops_work.ht[static_cast<std::size_t>(o)]);
      const auto& Hk = ops_work.H[static_cast<std::size_t>(o)];
      const float T = adp.at(Hk);
      float gr = 1.0f, gi = 0.0f;
      if (model) {
        slot_derivatives* d1 = model_derivs ? &dgr : nullptr;
        slot_derivatives* d2 = model_derivs ? &dgi : nullptr;
        if (sash)
          spher_ffactor(p, ph, species, a, s2, q, gr, gi, d1, d2);
        else
          form_factor(p, ph, species, a, s2, q, gr, gi, d1, d2);
      }
      float sn, cs;
      ::sincosf(phi, &sn, &cs);
      const double tc = T * cs, ts = T * sn;
      c += tc * gr;
      cp += tc * gi;
      // With the inversion at the origin the sine terms of each operator pair cancel, so s and sp
      // stay 0. The doubled cosine terms are not added here; they are part of m, applied through
      // the scale.
      if (acentric) {
        s += ts * gr;
        sp += ts * gi;
      }
      if (!derivs || as.nslots == 0) continue;
      int row = 0;
      for (int n = 0; n < st.ncoord; ++n, ++row) {
        // phi contains 2 pi q_j x_j, so d cos(phi)/dx_j = -2 pi q_j sin(phi) and d sin(phi)/dx_j =
        // 2 pi q_j cos(phi). st.coord holds slots 1 to 3, hence the - 1.
        const double al = twopi * q[static_cast<std::size_t>(st.coord[static_cast<std::size_t>(n)] - 1)];
        auto& d = as.d[static_cast<std::size_t>(row)];
        d[0] -= ts * gr * al;
        d[2] -= ts * gi * al;
        if (acentric) {
          d[1] += tc * gr * al;
          d[3] += tc * gi * al;
        }
      }
      for (int n = 0; n < st.nbeta; ++n, ++row) {
        const int k = st.beta[static_cast<std::size_t>(n)];
        // T = exp(-sum) gives dT/dbeta = -T fh, where the mixed betas count twice. Slot 17
        // (beta13), for example, takes 2 Hk[4] = 2 q0 q2, while slot 14 takes Hk[1] = q1 q1.
        const double fh = (k >= 16 ? 2.0 : 1.0) * Hk[static_cast<std::size_t>(k - 13)];
        auto& d = as.d[static_cast<std::size_t>(row)];
        d[0] -= tc * gr * fh;
        d[2] -= tc * gi * fh;
        if (acentric) {
          d[1] -= ts * gr * fh;
          d[3] -= ts * gi * fh;
        }
      }
      // The remaining rows are model slots, which act through gr and gi alone; T and phi do not
      // depend on them.
      for (; row < as.nslots; ++row) {
        const std::size_t k = static_cast<std::size_t>(as.slot[static_cast<std::size_t>(row)]);
        auto& d = as.d[static_cast<std::size_t>(row)];
        d[0] += tc * dgr[k];
        d[2] += tc * dgi[k];
        if (acentric) {
          d[1] += ts * dgr[k];
          d[3] += ts * dgi[k];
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
  fo.phase = ph;
  // Together with the angle limit below, this is where the two variants differ in finishing;
  // q_sine keeps its default for both.
  fo.stored_imag_in_b1 = kind == variant::full;
  fo.phase_angle = rs.pattern[p].Fou != 0 || (kind == variant::full && rs.Rpa == -1);
  fo.q_angle = kind == variant::full ? 1.0e-6 : 1.0e-7;
  fo.scale = static_cast<double>(phase.sym_factor2);
  fo.derivatives = derivs;
  fo.s2 = s2;
  // The work vector may be longer than this phase needs, so the span stops at nat to keep out
  // atoms left from a larger phase.
  f2 = detail::finish_reflection(std::span<const atom_sums>(work.data(), static_cast<std::size_t>(nat)), fo);
}

}  // namespace

// ------------------------------------------------------------------ detail
namespace detail {

// A later call with a larger nat may reallocate the vector, so references to its elements must not
// be held across such a call. Entries are not cleared here; start_atom does that.
std::vector<atom_sums>& atom_work(int nat) {
  static std::vector<atom_sums> work;
  if (static_cast<int>(work.size()) < nat) work.resize(static_cast<std::size_t>(nat));
  return work;
}

crystallographic_symmetry::imat3 signed_rotation(int num) {
  crystallographic_symmetry::imat3 m{};
  const int k = std::abs(num);
  if (k < 1 || k > 36) return m;
  const int sign = num < 0 ? -1 : 1;
  const auto& r = standard_rotations[static_cast<std::size_t>(k - 1)];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = sign * r[i][j];
  return m;
}

table_operator phase_operator(const pp::phase_state& phase, int s) {
  // A number outside the table takes the nearest end, so s = 0 reads operator 1.
  const pp::phase_symop_type& t = phase.phase_symop(std::clamp(s, 1, pp::N_EQ));
  return {signed_rotation(t.num), t.tr};
}

void atom_weights(atom_sums& as, int p, float s2, bool tabulated_allowed) {
  const auto& prm = rs.atom[as.atom].atom_param;
  const float tiso = std::exp(-prm[4].value * s2);
  float f = 1.0f, fpp = 0.0f;
  scatterer(p, rs.atom[as.atom].ff_entry[p], s2, tabulated_allowed, f, fpp);
  // w0 and v0 are kept beside w and v because they are the derivatives with respect to Occ;
  // dividing w by Occ would fail at Occ = 0. With Biso = 1, s2 = 0.25, f = 10 and Occ = 0.5, tiso
  // is 0.7788, w0 = 7.788 and w = 3.894.
  as.w0 = tiso * f;
  as.v0 = tiso * fpp;
  as.w = as.w0 * prm[5].value;
  as.v = as.v0 * prm[5].value;
}

displacement_factor::displacement_factor(const pp::atom_state& at) {
  for (int k = 0; k < 6; ++k) {
    beta[static_cast<std::size_t>(k)] = at.atom_param(13 + k).value;
    // One nonzero beta switches the exponential on. Refined betas that all start at 0 still get
    // derivatives, since those use T = 1 and the index products, not this flag.
    aniso = aniso || beta[static_cast<std::size_t>(k)] != 0.0f;
  }
}

structural_slots add_structural_slots(atom_sums& as) {
  const pp::atom_state& at = rs.atom[as.atom];
  structural_slots st;
  for (int j = 1; j <= 3; ++j)
    if (at.atom_param(j).number != 0) {
      // The slot is recorded twice, in st for the loops that need its kind and in as.slot for
      // finish_reflection, which finds the refined parameter through it.
      st.coord[static_cast<std::size_t>(st.ncoord++)] = j;
      as.add_slot(j);
    }
  if (at.N_t >= 2)
    for (int k = 13; k <= 18; ++k)
      if (at.atom_param(k).number != 0) {
        st.beta[static_cast<std::size_t>(st.nbeta++)] = k;
        as.add_slot(k);
      }
  return st;
}

void rotate_indices(const pp::phase_state& phase, int nops, const rvec3& h, rvec3* hr, float* ht,
                    std::array<float, 6>* H) {
  for (int o = 0; o < nops; ++o) {
    const table_operator op = phase_operator(phase, o + 1);
    rvec3& q = hr[o];
    // h multiplies the matrix from the left, because h.(R x + t) = (h R).x + h.t. For rows
    // (0,-1,0), (1,0,0), (0,0,1) and h = (1,2,3) this gives q = (2,-1,3).
    for (int j = 0; j < 3; ++j) q[j] = h[0] * op.rot[0][j] + h[1] * op.rot[1][j] + h[2] * op.rot[2][j];
    ht[o] = h[0] * op.tr[0] + h[1] * op.tr[1] + h[2] * op.tr[2];
    // The order 11, 22, 33, 12, 13, 23 has to match beta slots 13 to 18, which index these
    // products as k - 13.
    H[o] = {q[0] * q[0], q[1] * q[1], q[2] * q[2], q[0] * q[1], q[0] * q[2], q[1] * q[2]};
  }
}

bool tabulated(int p, int species) {
  const pp::pattern_state& pat = rs.pattern[p];
  // A negative Nsc marks species 1 to -Nsc as candidates for a curve, and each also needs points
  // of its own. With Nsc = -3, species 4 is never tabulated. Both callers exclude species <= 0
  // beforehand, so the lookup starts at 1.
  return pat.Nsc < 0 && species <= -pat.Nsc && pat.species(species).sc_npoints > 0;
}

void scatterer(int p, int species, float s2, bool tabulated_allowed, float& f, float& fpp) {
  // Model atoms (species < 0) also end here with f = 1, as their scattering enters through gr and
  // gi in the operator sums.
  if (species <= 0 || species > pp::N_SPE) {
    f = 1.0f;
    fpp = 0.0f;
    return;
  }
  const pp::species_entry& sp = rs.pattern[p].species(species);
  if (tabulated_allowed && tabulated(p, species)) {
    float v = 0.0f;
    look_scatt::sfint(p, species, 2000.0f * std::sqrt(s2), v);
    // Dfp is added here because the curve lacks it; chemical_factor adds it itself, so each branch
    // counts it once.
    f = v + sp.Dfp;
  } else {
    f = chemical_factor(p, species, s2);
  }
  fpp = sp.Dfpp;
}

float chemical_factor(int p, int species, float s2) {
  // The sign is dropped because model atoms carry their species negated. At s2 = 0 the result is
  // k1 + k3 + k5 + k7 + k9 + Dfp.
  const int s = std::abs(species);
  if (s < 1 || s > pp::N_SPE) return 1.0f;
  const pp::species_entry& sp = rs.pattern[p].species(s);
  const auto& k = sp.species_coef;
  return k[1] * std::exp(-k[2] * s2) + k[3] * std::exp(-k[4] * s2) + k[5] * std::exp(-k[6] * s2) +
         k[7] * std::exp(-k[8] * s2) + k[9] + sp.Dfp;
}

float finish_reflection(std::span<const atom_sums> atoms, const finish_options& o) {
  const pp::phase_state& phase = rs.phase[o.phase];
  const pp::phase_pattern_state& pps = rs.phase_pattern[o.phase][o.pattern];
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  for (const atom_sums& as : atoms) {
    a1 += as.w * as.c - as.v * as.cp;
    a2 += as.w * as.sp + as.v * as.s;
    b1 += as.w * as.cp + as.v * as.c;
    b2 += as.w * as.s - as.v * as.sp;
  }
  const double m = phase.sym_factor;
  float& asfa = pp::ASFA(o.reflection, o.pattern);
  float& bsfa = pp::BSFA(o.reflection, o.pattern);
  // For these Irf values ASFA and BSFA are input and are left unchanged below; otherwise they are
  // output. The stored values carry the factor m, which is divided out because the scale brings it
  // back at the end.
  if (pps.Irf == 3 || pps.Irf == -4) {
    if (m != 0) {
      a1 += asfa / m;
      (o.stored_imag_in_b1 ? b1 : b2) += bsfa / m;
    }
  }
  // Taken after the stored contribution is added, so that the phase angle, F^2 and the derivative
  // coefficients all include it.
  const double A = a1 - a2, B = b1 + b2;
  if (!(pps.Irf == 3 || pps.Irf == -4)) {
    asfa = static_cast<float>(m * A);
    bsfa = static_cast<float>(m * B);
  }
  if (o.phase_angle) {
    const double q = A * A + B * B;
    // q is the squared modulus. Below q_sine the sine is taken as 0, so a weak reflection gets
    // phase 0, or pi when A is negative.
    double u = std::fabs(q) >= o.q_sine ? B / std::sqrt(q) : 0.0;
    // Rounding can push the ratio just past 1, where asin would return NaN.
    if (std::fabs(u) > 1.0) u = u > 0 ? 1.0 : -1.0;
    double phi = std::fabs(q) < o.q_angle ? 0.0 : std::asin(u);
    // asin covers -pi/2 to pi/2, so a negative A needs the mirrored angle. A = B = -1 gives -pi/4,
    // then 5 pi/4; A = 1, B = -1 gives -pi/4, then 7 pi/4.
    if (A < 0) phi = M_PI - phi;
    if (phi < 0) phi += twopi;
    float stored_phi = static_cast<float>(phi);
    if (stored_phi >= static_cast<float>(twopi)) stored_phi = 0.0f;  // a phase just below 0 rounded up
    pp::PHASEN(o.reflection, o.pattern) = stored_phi;
  }
  const bool single = std::abs(pps.Irf) == 4 && std::abs(phase.int_data_kind) < 2;
  // The two forms differ by the cross terms 2(b1 b2 - a1 a2), which cancel in the mean over h and
  // -h.
  const double f2 = single ? A * A + B * B : a1 * a1 + a2 * a2 + b1 * b1 + b2 * b2;

  if (o.derivatives) {
    for (const atom_sums& as : atoms) {
      const auto& prm = rs.atom[as.atom].atom_param;
      const bool biso = prm[4].number != 0, occ = prm[5].number != 0;
      if (as.nslots == 0 && !biso && !occ) continue;
      const double w = as.w, v = as.v, c = as.c, s = as.s, cp = as.cp, sp = as.sp;
      double kc, ks, kcp, ksp, kw, kv;
      if (single) {
        // These are the partial derivatives of A^2 + B^2 for one atom. A contains w c - v s and B
        // contains w s + v c, so dF^2/dc = 2(A w + B v). They must stay in step with the sums at
        // the top and with the choice of f2.
        kc = 2 * (A * w + B * v);
        ks = 2 * (B * w - A * v);
        kcp = ks;
        ksp = -2 * (A * w + B * v);
        kw = 2 * (A * (c - sp) + B * (cp + s));
        kv = 2 * (-A * (cp + s) + B * (c - sp));
      } else {
        kc = 2 * (a1 * w + b1 * v);
        ks = 2 * (a2 * v + b2 * w);
        kcp = 2 * (b1 * w - a1 * v);
        ksp = 2 * (a2 * w - b2 * v);
        kw = 2 * (a1 * c + a2 * sp + b1 * cp + b2 * s);
        kv = 2 * (-a1 * cp + a2 * s + b1 * c - b2 * sp);
      }
      auto add = [&](const pp::coded_value& slot, double dfdq) {
        // Slots that share a number add into the same DERIV entry, which is how tied parameters
        // collect their total. Callers pass only slots with a nonzero number.
        pp::DERIV(slot.number) += static_cast<float>(slot.multiplier * o.scale * dfdq);
      };
      // Biso and Occ have no rows, because they act on the weights alone: dw/dBiso = -s2 w and
      // dw/dOcc = w0, and likewise for v.
      if (biso) add(prm[4], -o.s2 * (kw * w + kv * v));
      if (occ) add(prm[5], kw * as.w0 + kv * as.v0);
      for (int n = 0; n < as.nslots; ++n) {
        const auto& d = as.d[static_cast<std::size_t>(n)];
        add(prm[static_cast<std::size_t>(as.slot[static_cast<std::size_t>(n)])],
            kc * d[0] + ks * d[1] + kcp * d[2] + ksp * d[3]);
      }
    }
  }
  return static_cast<float>(f2 * o.scale);
}

}  // namespace detail

void reset_work() {
  reset_form_objects();
  detail::reset_modulated();
}

// ----------------------------------------------------------------- routines
void stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
           float s2, float& f2) {
  nuclear(variant::full, pattern, reflection, phase, nops, nat, offset, cen, h, s2, f2);
}

void stfac_a(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
             float s2, float& f2) {
  for (int i = 1; i <= nat; ++i) {
    const int s = rs.atom[offset + i].ff_entry[pattern];
    // A single such atom sends the whole phase to stfac, since the reduced form evaluates neither
    // models nor curves. The phase then also follows stfac's rules for derivatives, phase angle
    // and stored part.
    if (s <= 0 || detail::tabulated(pattern, s)) {
      stfac(pattern, reflection, phase, nops, nat, offset, cen, h, s2, f2);
      return;
    }
  }
  nuclear(variant::reduced, pattern, reflection, phase, nops, nat, offset, cen, h, s2, f2);
}

}  // namespace structure_factors_mod
