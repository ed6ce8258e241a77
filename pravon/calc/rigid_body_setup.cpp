// rigid_body: the set-up of a rigid-body phase (group table, positions, TLS
// tensors, Z-matrix molecules) and its listing.
#include <algorithm>
#include <cmath>

#include "TSLB_geom_calc.h"
#include "TSLB_math_3D.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "rigid_body.h"
#include "rigid_body_detail.h"

namespace rigid_body {

namespace {
namespace pp = pravon_params;
// The module's view of the shared refinement state: the set-up reads the slots, labels, cells and
// phase parameters through it, and commit, derive_kind3, first and init_rgb write slots back
// through it.
pp::refinement_state_type& rs = pp::refinement_state;
using namespace detail;

// Output unit numbers: 7 takes the listing, 8 the summary that diag_tl adds to on the last cycle.
constexpr int lst = 7, summary = 8;
constexpr double twopi2 = 19.739208802178716;  // 2 pi^2

int nint(double x) { return static_cast<int>(std::lround(x)); }

// The kind (integer part) and option (rounded hundredths) of a group code.
void decode_code(double p6, int& kind, int& option) {
  // Truncation keeps the sign, so -2.03 gives kind -2 and option 3. The hundredths are rounded
  // because a slot is a float: 2.03 is held as slightly less, and cutting 2.999997 would give
  // option 2.
  kind = static_cast<int>(std::trunc(p6));
  option = std::abs(nint((p6 - kind) * 100.0));
}
// Reference atoms 1 (integer part) and 2 (rounded hundredths) of slot 16.
void decode_refs(double v, int& r1, int& r2) {
  // 12.05 gives atoms 12 and 5, while 12.5 gives 12 and 50. Two decimals leave room for a second
  // reference atom numbered up to 99, and 0 means there is none.
  r1 = static_cast<int>(std::trunc(v));
  r2 = std::abs(nint((v - r1) * 100.0));
}

// Rz(ph) Ry(th): the third column is where the local z axis goes, the direction with polar angle
// th and azimuth ph. For th = 90 degrees and ph = 0, local z lands on Cartesian +x.
dmat3 rot_theta_phi(double th, double ph) {
  const double ct = std::cos(th), st = std::sin(th), cp = std::cos(ph), sp = std::sin(ph);
  // Columns (cp ct, sp ct, -st), (-sp, cp, 0), (cp st, sp st, ct).
  return {{{cp * ct, -sp, cp * st}, {sp * ct, cp, sp * st}, {-st, 0, ct}}};
}
dmat3 rot_z(double ch) {
  const double c = std::cos(ch), s = std::sin(ch);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// The Cartesian local position of a group atom from its internal coordinates
// by KIND, and the spherical triple.
void internal_position(int kind_coord, double q1, double q2, double q3, dvec3& p, double& r, double& th,
                       double& ph) {
  // All three kinds meet in Cartesian form first; a kind other than 1 and 2 is read as spherical.
  // The final step rebuilds p from the spherical triple, so the position used and the r, th, ph
  // that are listed describe the same point.
  dvec3 c{};
  if (kind_coord == 1) {
    c = {q1, q2, q3};
  } else if (kind_coord == 2) {
    math_3d::get_cart_from_cylin(q1, q2, q3, c);
  } else {
    math_3d::get_cart_from_spher(q1, q2, q3, c);
  }
  math_3d::get_spheric_coord(c, r, th, ph);
  math_3d::get_cart_from_spher(r, th, ph, p);
}

}  // namespace

namespace detail {

// Indexed by the phase number itself. commit fills the TLS betas and their flags, first fills the
// derivatives and first_nd empties them.
std::array<phase_work, 17> phase_data;

void reset_work() {
  for (auto& w : phase_data) w = phase_work{};
}

// Builds the model in one pass over the atoms in order, then places the Z-matrix molecules, then
// forms the TLS betas. The module's slots and tables are only read, so it can be called repeatedly
// with shifted slots. Group numbers continue from the counts of the earlier phases, which must
// have been committed before. On a fault it returns early with m incomplete, so callers must look
// at fault_stop before using m.
void evaluate_model(int phase, int nat, int offset, const model_options& opt, const slot_override& ov,
                    phase_model& m) {
  const pp::phase_state& ph = rs.phase[phase];
  const rmat3& N = ph.phase_cell.Orth_Cr_cel;
  const rmat3& C = ph.phase_cell.Cr_Orth_cel;
  // Slot values are read here and the override is added at the moment of reading, so whatever is
  // derived from the slot feels the change. The sum is formed in double: a step of 1e-5 on a value
  // near 100 would fall close to float resolution.
  auto val = [&](int a, int k) -> double {
    double v = rs.atom[a].atom_param(k).value;
    if (ov.atom == a && ov.slot == k) v += ov.delta;
    return v;
  };
  // Atom 0 marks a phase parameter. The default override has slot 0 and delta 0 and so changes
  // nothing.
  auto pval = [&](int k) -> double {
    double v = rs.phase_pattern[phase][opt.pattern].prof_param(k).value;
    if (ov.atom == 0 && ov.slot == k) v += ov.delta;
    return v;
  };
  // The lists keep their memory from one evaluation to the next, therefore each atom record must
  // be reset explicitly or it would carry old group numbers and betas.
  m.groups.clear();
  m.atoms.resize(static_cast<std::size_t>(std::max(nat, 0)));
  for (model_atom& ma : m.atoms) ma = model_atom{};
  // Groups are numbered over all phases: if phase 1 has 3 groups, the first group of phase 2 is
  // number 4 and sits at index 0 of m.groups.
  m.first_group = phase > 1 ? group_count_cum[static_cast<std::size_t>(phase - 1)] : 0;
  const int first_zmat = phase > 1 ? zmat_count_cum[static_cast<std::size_t>(phase - 1)] : 0;
  m.n_zmat = 0;
  m.fault_lines.clear();
  m.fault_stop.clear();
  // Keeps the first fault and ignores later ones.
  auto fault = [&](std::vector<std::string> lines, std::string stop) {
    if (m.fault_stop.empty()) {
      m.fault_lines = std::move(lines);
      m.fault_stop = std::move(stop);
    }
  };
  // Last phase slot taken so far. The first TLS group reads slots 98 to 118, the second 119 to
  // 139.
  int cursor = 97;
  model_group* cur = nullptr;
  // Takes a number counted over all phases and gives null when the group is not among those of
  // this phase met so far. A satellite can therefore not name a main group of another phase.
  auto group_of = [&](int number) -> model_group* {
    const int k = number - m.first_group;
    return k >= 1 && k <= static_cast<int>(m.groups.size()) ? &m.groups[static_cast<std::size_t>(k - 1)] : nullptr;
  };
  // Position of an atom of this phase met so far (else its slots).
  auto frac_of = [&](int a, int upto) -> dvec3 {
    // An earlier atom is taken from this evaluation and not from its slots, so a satellite follows
    // its reference atom when a slot of the main group is shifted. The slots still hold the
    // positions of the previous commit.
    const int j = a - offset;
    if (j >= 1 && j < upto) return m.atoms[static_cast<std::size_t>(j - 1)].frac;
    return {val(a, 1), val(a, 2), val(a, 3)};
  };
  // cur and the pointers from group_of point into this vector, so it must not reallocate while
  // atoms are added. The test against max_groups below keeps the size within the reservation.
  m.groups.reserve(max_groups);

  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    const pp::atom_state& at = rs.atom[a];
    model_atom& ma = m.atoms[static_cast<std::size_t>(j - 1)];
    get_info(at.label, ma.tag, ma.label_number);
    // A free atom keeps its slots as its position and closes the open group: a "C2" that follows
    // it, without a new "C1", ends in the label fault.
    if (ma.label_number == 0) {
      ma.frac = {val(a, 1), val(a, 2), val(a, 3)};
      ma.xc = mat_vec(C, ma.frac);
      cur = nullptr;
      continue;
    }
    // Number 1 opens a new group, even when its tag has been used before.
    if (ma.label_number == 1) {
      const int g = m.first_group + static_cast<int>(m.groups.size()) + 1;
      if (g > max_groups) {
        fault({fortio::write_str("(a,i3)", std::string("  Number of groups greater than maximum: "), max_groups)},
              fortio::write_str("(a,i3)", std::string("  Number of groups greater than maximum: "), max_groups));
        return;
      }
      m.groups.emplace_back();
      cur = &m.groups.back();
      group_type& gr = cur->g;
      gr.first_atom = a;
      gr.tag = ma.tag;
      double p6 = val(a, 6);
      // The negative sign asks for a listing; during global searches, |Cry| > 1, it is dropped and
      // the group stays silent.
      if (std::abs(rs.Cry) > 1) p6 = std::fabs(p6);
      decode_code(p6, gr.kind, gr.option);
      // A code without an integer part means a standard group: 0.01 is kind 1 with the centre of
      // mass asked for.
      if (gr.kind == 0) gr.kind = 1;
      const int kind = std::abs(gr.kind);
      double theta = val(a, 7), phi = val(a, 8), chi = 0;
      if (kind == 1 || kind == 5 || kind == 3) {
        chi = val(a, 15);
        // Without opt.tls the flag stays 0 and the 21 parameters are not read, which also leaves
        // the cursor where it is.
        if (kind == 5 && opt.tls) {
          gr.tls_flag = 1;
          // Must come before the reads below, which go up to slot cursor + 21.
          if (cursor + 21 > pp::MPAR) {
            fault({"==> Dimension of MPAR = " + std::to_string(pp::MPAR) + " too low ! Dimension required : " +
                   std::to_string(cursor + 21)},
                  "Dimension out of range with TLS option");
            return;
          }
          gr.tls_first_slot = cursor + 1;
          for (int k = 0; k < 21; ++k) cur->tls[static_cast<std::size_t>(k)] = pval(cursor + 1 + k);
          // Elements 12, 13 and 14 are S11, S22 and S33. With S11 = 0.02 and S33 = 0.01, S22
          // becomes -0.03 whatever its slot holds; commit later writes this value into the slot.
          cur->tls[13] = -cur->tls[12] - cur->tls[14];  // S22: the trace of S is zero
          for (int k = 0; k < 6; ++k) {
            gr.tls_T[static_cast<std::size_t>(k)] = static_cast<float>(cur->tls[static_cast<std::size_t>(k)]);
            gr.tls_L[static_cast<std::size_t>(k)] = static_cast<float>(cur->tls[static_cast<std::size_t>(6 + k)]);
          }
          for (int k = 0; k < 9; ++k)
            gr.tls_S[static_cast<std::size_t>(k)] = static_cast<float>(cur->tls[static_cast<std::size_t>(12 + k)]);
          cursor += 21;
        }
      } else if (kind == 4) {
        cur->zmat = first_zmat + (++m.n_zmat);
        chi = val(a, 15);
      } else if (kind == 2) {
        gr.option = std::abs(nint((p6 - gr.kind) * 100.0));
        decode_refs(val(a, 16), gr.ref_atom1, gr.ref_atom2);
        cur->main = gr.option;
        const model_group* mg = group_of(gr.option);
        // Reference atom 1 has to lie in this phase, come before the satellite and belong to the
        // named main group, because its position and its offset from the main origin are both used
        // later. The tests before the index keep it within m.atoms.
        const bool ref_ok = mg != nullptr && gr.ref_atom1 > offset && gr.ref_atom1 < a &&
                            m.atoms[static_cast<std::size_t>(gr.ref_atom1 - offset - 1)].group == gr.option;
        // Tested ahead of ref_ok so that a main group placed after its satellite, or a satellite
        // naming itself, gets the specific message.
        if (gr.option >= g) {
          fault({}, "Put Main Group before its satellites");
          return;
        }
        if (!ref_ok) {
          fault({fortio::write_str("(a,i2,a)", std::string(" => The satellite group No"), g,
                                   std::string(" has not a reference group")),
                 "   or the reference group is not correct"},
                "Satellite group without ref. group");
          return;
        }
        gr.ref_point1 = to_f(frac_of(gr.ref_atom1, j));
        // With one reference atom the satellite takes over theta and phi of the main group. With
        // two, its local z axis points from reference atom 2 to reference atom 1, and chi then
        // turns the satellite about that line. Slots 7 and 8 are not used as input in either case.
        if (gr.ref_atom2 == 0) {
          theta = mg->g.theta;
          phi = mg->g.phi;
        } else {
          gr.ref_point2 = to_f(frac_of(gr.ref_atom2, j));
          const dvec3 d = mat_vec(C, sub(frac_of(gr.ref_atom1, j), frac_of(gr.ref_atom2, j)));
          double r = 0;
          math_3d::get_spheric_coord(d, r, theta, phi);
        }
        chi = val(a, 15);
      } else {
        fault({fortio::write_str("(a,i2,a)", std::string(" => Group No"), g, std::string(" unknown option"))},
              "abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
        return;
      }
      gr.theta = static_cast<float>(theta);
      gr.phi = static_cast<float>(phi);
      gr.chi = static_cast<float>(chi);
      // chi acts first, about the local z axis, and R then tips that axis into the direction
      // theta, phi. Swapping the factors would turn the group about the crystal's z axis instead.
      cur->R = rot_theta_phi(theta, phi);
      cur->Rchi = rot_z(chi);
      cur->full = mat_mul(cur->R, cur->Rchi);
      gr.rot_matrix = to_f(cur->R);
      gr.chi_matrix = to_f(cur->Rchi);
      gr.full_rotation = to_f(cur->full);
      // Exact derivatives of full_rotation.
      {
        // Each matrix differentiates one factor of R Rchi and keeps the other: theta and phi
        // change R, chi changes Rchi. The zero column in dRt and the zero row in dRp are the parts
        // of R without theta or without phi.
        const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
        const dmat3 dRt = {{{-cp * st, 0, cp * ct}, {-sp * st, 0, sp * ct}, {-ct, 0, -st}}};
        const dmat3 dRp = {{{-sp * ct, -cp, -sp * st}, {cp * ct, -sp, cp * st}, {0, 0, 0}}};
        const double cc = std::cos(chi), sc = std::sin(chi);
        const dmat3 dZ = {{{-sc, -cc, 0}, {cc, -sc, 0}, {0, 0, 0}}};
        gr.drot_dtheta = to_f(mat_mul(dRt, cur->Rchi));
        gr.drot_dphi = to_f(mat_mul(dRp, cur->Rchi));
        gr.drot_dchi = to_f(mat_mul(cur->R, dZ));
      }
      // A satellite sits on its reference atom 1, so slots 12-14 of its first atom are not read;
      // commit overwrites them with that position.
      cur->origin = kind == 2 ? frac_of(gr.ref_atom1, j) : dvec3{val(a, 12), val(a, 13), val(a, 14)};
      gr.origin = to_f(cur->origin);
    }
    // Every group atom.
    if (cur == nullptr || ma.tag != cur->g.tag) {
      fault({" =>PB : Atoms in a group must have the same label i.e \"" + ma.tag + "\""},
            "Atoms in a group must have the same label");
      return;
    }
    const int gnum = m.first_group + static_cast<int>(m.groups.size());
    ma.group = gnum;
    const int kind = std::abs(cur->g.kind);
    // Members of a Z-matrix group build on one another, so they are placed after the loop, once
    // the whole list is known. Until then they hold their slot positions.
    if (kind == 4) {
      ma.frac = {val(a, 1), val(a, 2), val(a, 3)};
      continue;
    }
    // A kind-3 group that has not been derived has no internal coordinates yet: it stays at the
    // fractional coordinates given, with a zero local position.
    if (kind == 3 && !opt.derive3) {
      ma.frac = {val(a, 1), val(a, 2), val(a, 3)};
      continue;
    }
    // Internal coordinates become a local position, the full rotation turns it into the crystal's
    // Cartesian frame, and N brings it to fractions of the cell, added to the origin. In a cubic
    // cell of edge 10, a Cartesian offset of 1.5 along x adds 0.15 to the fractional x.
    dvec3 p{};
    internal_position(at.Mag[0], val(a, 9), val(a, 10), val(a, 11), p, ma.r, ma.theta, ma.phi);
    ma.xc = mat_vec(cur->full, p);
    ma.frac = add(cur->origin, mat_vec(N, ma.xc));
    // Centre of mass: the group's own, or the main group's for a satellite.
    model_group* owner = kind == 2 ? group_of(cur->main) : cur;
    if (opt.tls && owner != nullptr && owner->g.option == 1 && std::abs(owner->g.kind) != 2) {
      // A copy, since get_atomic_mass upper-cases its argument in place and the atom's type must
      // stay as it is.
      std::string sym = fortio::fixlen(at.Typ, 2);
      float mass = 0;
      int ier = 0;
      get_atomic_mass(sym, mass, ier);
      if (ier != 0) {
        fault({" => Undefined atom : " + fortio::fixlen(at.Typ, 4) + " in centre of mass calculations"},
              "Problem with IPG=1 option");
        return;
      }
      // Running weighted mean, so no second pass is needed: mass 12 at 0 followed by mass 16 at
      // 1.2 gives 19.2 / 28 = 0.686. The old mass enters the formula, so it may be updated only
      // afterwards.
      const double mt = owner->mass + mass;
      for (int k = 0; k < 3; ++k) owner->com[k] = (owner->com[k] * owner->mass + mass * ma.xc[k]) / mt;
      owner->mass = mt;
    }
  }

  // Z-matrix molecules of the phase.
  for (model_group& mg : m.groups) {
    if (mg.zmat == 0) continue;
    const int a0 = mg.g.first_atom;
    // Work lists kept between evaluations (no allocation once grown).
    static std::vector<int> members;
    static std::vector<dvec3> z, x;
    static std::vector<std::array<int, 3>> conn;
    members.clear();
    z.clear();
    conn.clear();
    // Starts at the group's first atom and picks members by group number, which is the index of mg
    // plus the offset of this phase plus 1.
    for (int j = a0 - offset; j <= nat; ++j)
      if (m.atoms[static_cast<std::size_t>(j - 1)].group == m.first_group + int(&mg - m.groups.data()) + 1)
        members.push_back(offset + j);
    constexpr double r2d = 57.29577951;
    for (int a : members) {
      // The slots hold radians, while zmatrix_positions expects degrees. The reference numbers are
      // stored as floats, hence the rounding; they count within the molecule, not over the phase.
      z.push_back({val(a, 9), val(a, 10) * r2d, val(a, 11) * r2d});
      conn.push_back({nint(val(a, 6)), nint(val(a, 7)), nint(val(a, 8))});
    }
    // Slots 6-8 of the first atom hold the group code and the angles theta and phi, not
    // references.
    if (!conn.empty()) conn[0] = {0, 0, 0};
    zmatrix_positions<double>(z, conn, x);
    const double phi = val(a0, 8), theta = val(a0, 7), chi = val(a0, 15);
    // Rz(phi) Ry(theta) Rz(chi), the same rotation that the other kinds form as R times Rchi.
    const dmat3 E = mat_mul(mat_mul(rot_z(phi), [&] {
                              const double c = std::cos(theta), s = std::sin(theta);
                              return dmat3{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
                            }()),
                            rot_z(chi));
    const dvec3 centre = {val(a0, 12), val(a0, 13), val(a0, 14)};
    mg.origin = centre;
    for (std::size_t i = 0; i < members.size(); ++i) {
      model_atom& ma = m.atoms[static_cast<std::size_t>(members[i] - offset - 1)];
      // xc is turned into the crystal's Cartesian frame, whereas r, theta and phi describe the
      // atom in the molecule's own frame, before the rotation.
      ma.xc = mat_vec(E, x[i]);
      math_3d::get_spheric_coord(x[i], ma.r, ma.theta, ma.phi);
      ma.frac = add(mat_vec(N, ma.xc), centre);
    }
  }

  // Masses and centres go into the group record only here, because a later satellite may still add
  // to its main group during the atom loop.
  for (model_group& mg : m.groups) {
    mg.g.mass = static_cast<float>(mg.mass);
    mg.g.centre_of_mass = to_f(mg.com);
  }
  // TLS betas: the group's tensors at the atom's place relative to the TLS
  // centre (satellites: their main group's, from their reference atom 1).
  if (!opt.tls) return;
  const dmat3 Nd = to_d(N);
  for (int j = 1; j <= nat; ++j) {
    model_atom& ma = m.atoms[static_cast<std::size_t>(j - 1)];
    if (ma.group == 0) continue;
    const model_group* g = group_of(ma.group);
    dvec3 r = ma.xc;
    // A satellite atom moves with the tensors of its main group. Its place is the offset of
    // reference atom 1 from the main origin plus its own offset from that atom, which is the
    // satellite's origin. Satellites of a group without TLS are left out.
    if (std::abs(g->g.kind) == 2) {
      const model_group* mg = group_of(g->main);
      if (mg == nullptr || mg->g.tls_flag != 1) continue;
      const int r1 = g->g.ref_atom1 - offset;
      r = add(r, m.atoms[static_cast<std::size_t>(r1 - 1)].xc);
      g = mg;
    }
    if (g->g.tls_flag != 1) continue;
    ma.tls = true;
    // com is zero unless option 1 asked for the centre of mass, so the tensors then refer to the
    // group's origin.
    const std::array<double, 6> u = tls_u_d(g->tls, sub(r, g->com));
    const double U11 = u[0], U22 = u[1], U33 = u[2], U12 = u[3], U13 = u[4], U23 = u[5];
    const dmat3 U = {{{U11, U12, U13}, {U12, U22, U23}, {U13, U23, U33}}};
    dmat3 W{};
    // W = N U N^T. In a cubic cell of edge 10, N11 is 0.1, and U11 = 0.01 gives beta11 = 19.739 x
    // 0.1 x 0.01 x 0.1 = 0.00197.
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        double s = 0;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) s += Nd[i][p] * U[p][q] * Nd[k][q];
        W[i][k] = s;
      }
    ma.beta = {twopi2 * W[0][0], twopi2 * W[1][1], twopi2 * W[2][2],
               twopi2 * W[0][1], twopi2 * W[0][2], twopi2 * W[1][2]};
  }
}

// Central differences: each refined slot costs two full evaluations, one step up and one down.
// Satellites, centres of mass and TLS betas are thereby covered without formulas of their own.
// base supplies which atoms belong to groups and which groups have TLS; the slot values are read
// afresh from the shared state.
void model_jacobian(int phase, int nat, int offset, const model_options& opt, const phase_model& base,
                    std::vector<jacobian_entry>& jac) {
  jac.clear();
  // Static to reuse their memory between slots and cycles.
  static phase_model up, down;
  auto difference = [&](const slot_override& ov, const pp::coded_value& slot) {
    // The step grows with the value: 1e-5 for a slot at 0.25, 3.2e-5 for one at 3.2. It is
    // absolute below 1, so a slot at zero still gets a usable step.
    const double step = 1.0e-5 * std::max(1.0, std::fabs(static_cast<double>(slot.value)));
    slot_override o = ov;
    o.delta = step;
    evaluate_model(phase, nat, offset, opt, o, up);
    o.delta = -step;
    evaluate_model(phase, nat, offset, opt, o, down);
    // If either step meets a fault, the slot gets no entries.
    if (!up.fault_stop.empty() || !down.fault_stop.empty()) return;
    for (int j = 0; j < nat; ++j) {
      const model_atom& u = up.atoms[static_cast<std::size_t>(j)];
      const model_atom& d = down.atoms[static_cast<std::size_t>(j)];
      // Free atoms do not depend on any group slot.
      if (base.atoms[static_cast<std::size_t>(j)].group == 0) continue;
      jacobian_entry e;
      e.number = slot.number;
      e.multiplier = slot.multiplier;
      e.atom = j;
      double size = 0;
      // Entries 0-2 are the changes of x, y, z, entries 3-8 those of the six betas.
      for (int k = 0; k < 3; ++k) e.d[static_cast<std::size_t>(k)] = (u.frac[k] - d.frac[k]) / (2 * step);
      for (int k = 0; k < 6; ++k)
        e.d[static_cast<std::size_t>(3 + k)] =
            (u.beta[static_cast<std::size_t>(k)] - d.beta[static_cast<std::size_t>(k)]) / (2 * step);
      // Atoms the slot does not move are dropped: an angle of one group leaves nine zeros for the
      // atoms of an unrelated group. This keeps the list short for the sums over reflections.
      for (double v : e.d) size += std::fabs(v);
      if (size > 1.0e-12) jac.push_back(e);
    }
  };
  for (int j = 1; j <= nat; ++j) {
    if (base.atoms[static_cast<std::size_t>(j - 1)].group == 0) continue;
    const int a = offset + j;
    // Slots 7-15 cover the angles, the internal coordinates and the origin. Slots 1-3 are results
    // of the model, and slots 4 and 5 do not enter the geometry. Where slots 7 and 8 hold Z-matrix
    // references, the small step is rounded away and yields no entry.
    for (int k = 7; k <= 15; ++k) {
      const pp::coded_value& s = rs.atom[a].atom_param(k);
      if (s.number != 0) difference({a, k, 0}, s);
    }
  }
  for (const model_group& g : base.groups) {
    if (g.g.tls_flag != 1) continue;
    for (int k = 0; k < 21; ++k) {
      const int slot = g.g.tls_first_slot + k;
      const pp::coded_value& s = rs.phase_pattern[phase][opt.pattern].prof_param(slot);
      if (s.number != 0) difference({0, slot, 0}, s);
    }
  }
}

}  // namespace detail

// -------------------------------------------------------------- listing
namespace {

// Writes one line to both the console and the listing.
void both(const std::string& line) {
  pravon_inout::mess_cons(line);
  fortio::write(lst, "(a)", line);
}

void write_banner() {
  const std::string title = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string credit = fortio::fixlen("Rigid groups, satellites, Z-matrix molecules and TLS thermal motion", 72);
  pravon_inout::mess_cons(std::string(8, ' ') + title);
  pravon_inout::mess_cons(std::string(4, ' ') + credit);
  fortio::write(lst, "(a)", std::string());
  fortio::write(lst, "(a)", std::string(8, ' ') + title);
  fortio::write(lst, "(a)", std::string());
  fortio::write(lst, "(a)", std::string(4, ' ') + credit);
  fortio::write(lst, "(a)", std::string(4, ' ') + std::string(72, '='));
  fortio::write(lst, "(a)", std::string());
}

std::string label4(int a) { return fortio::fixlen(rs.atom[a].label, 4); }

void list_tls(const group_type& g, const rmat3& N) {
  // The centre of mass is Cartesian and relative to the origin, so it passes through N before the
  // fractional origin is added.
  const rvec3 c = [&] {
    const rvec3 d = mat_vec(N, g.centre_of_mass);
    return rvec3{g.origin[0] + d[0], g.origin[1] + d[1], g.origin[2] + d[2]};
  }();
  const auto& T = g.tls_T;
  const auto& L = g.tls_L;
  const auto& S = g.tls_S;
  // Factors from radians to degrees: s2 is 180/pi for S, l2 its square for L. An L11 of 0.001 is
  // listed as 3.28.
  constexpr float l2 = 3282.806f, s2 = 57.295776f;
  // S in the stored order S11 S22 S33 S12 S13 S23 S21 S31 S32.
  const std::array<float, 3> T1 = {T[0], T[3], T[4]}, L1 = {L[0] * l2, L[3] * l2, L[4] * l2};
  const std::array<float, 2> T2v = {T[1], T[5]}, L2v = {L[1] * l2, L[5] * l2};
  const std::array<float, 3> S1 = {S[0] * s2, S[3] * s2, S[4] * s2}, S2r = {S[6] * s2, S[1] * s2, S[5] * s2},
                             S3r = {S[7] * s2, S[8] * s2, S[2] * s2};
  fortio::write(lst, "(a,3f6.3)", std::string(" ==> TLS option: coord. of centre of mass:"), c);
  fortio::write(lst,
                "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',2(f6.4,' "
                "'),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/ '    |              ',(f6.4,' '),'| "
                "   |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')",
                T1, L1, S1, T2v, L2v, S2r, T[2], L[2] * l2, S3r);
  pravon_inout::mess_cons(fortio::write_str("(a,3f7.3)", std::string(" ==> TLS option: coord. of centre of mass:"), c));
  pravon_inout::mess_cons(fortio::write_str("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')",
                                            T1, L1, S1));
  pravon_inout::mess_cons(fortio::write_str("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')",
                                            T2v, L2v, S2r));
  pravon_inout::mess_cons(fortio::write_str(
      "(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')", T[2], L[2] * l2, S3r));
}

// Lists a satellite atom with its distance to reference atom 1 and, with two references, the angle
// at reference atom 1. It reads the positions from the slots and the numbers from the atom table,
// so commit must have run.
void list_satellite_atom(int a, const group_type& g, const rmat3& C) {
  const pp::atom_state& at = rs.atom[a];
  const int r1 = g.ref_atom1, r2 = g.ref_atom2;
  const rvec3 x = {at.atom_param[1].value, at.atom_param[2].value, at.atom_param[3].value};
  auto pos = [&](int b) {
    return rvec3{rs.atom[b].atom_param[1].value, rs.atom[b].atom_param[2].value, rs.atom[b].atom_param[3].value};
  };
  auto dist = [&](const rvec3& p, const rvec3& q) {
    return math_3d::veclength(C, rvec3{p[0] - q[0], p[1] - q[1], p[2] - q[2]});
  };
  auto zero_line = [&](int b, int c) {
    both(" **** The distance (" + label4(b) + ")-(" + label4(c) + ") is zero ****");
  };
  const int n = atoms(a).label_number;
  const int n1 = atoms(r1).label_number;
  const float d1 = dist(x, pos(r1));
  if (d1 < 1e-6f) zero_line(a, r1);
  const float biso = at.atom_param[4].value, rz = atoms(a).phi;
  auto short_line = [&] {
    both(fortio::write_str("(1x,i2,3f6.3,f8.3,a,i2,a,i2,a,f6.3,a,f6.3)", n, x, biso, std::string(" D("), n,
                           std::string("-"), n1, std::string(") :"), d1, std::string("                      RZ:"), rz));
  };
  if (r2 == 0) {
    short_line();
    return;
  }
  const float d2 = dist(pos(r1), pos(r2)), d3 = dist(x, pos(r2));
  if (d2 < 1e-6f) {
    both(" *** PB of distance in the main chain ***");
    zero_line(r2, r1);
  }
  if (d3 < 1e-6f) zero_line(a, r2);
  float angle = 0;
  if (d1 >= 1e-6f && d2 >= 1e-6f) {
    // Law of cosines: d1 = d2 = 1.5 and d3 = 2.449 give a cosine of -1/3 and an angle of 109.5
    // degrees. The clamp catches rounding for atoms in a line, where a cosine just beyond 1 would
    // make acos return NaN.
    const float c = std::clamp((d1 * d1 + d2 * d2 - d3 * d3) / (2 * d2 * d1), -1.0f, 1.0f);
    angle = static_cast<float>(std::acos(c) * 180.0 / M_PI);
  }
  // The angle is still zero when one of its two distances vanished, and then only the distance is
  // listed.
  if (std::fabs(angle) > 1e-7f) {
    const int n2 = atoms(r2).label_number;
    both(fortio::write_str("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)",
                           n, x, biso, n, n1, d1, n, n1, n2, angle, rz));
  } else {
    short_line();
  }
}

[[noreturn]] void stop_with(const detail::phase_model& m) {
  // Shows the detail lines, then the stop text. The throw makes sure control does not come back to
  // the caller, as noreturn promises.
  for (const std::string& l : m.fault_lines) pravon_inout::mess_cons(l);
  pravon_inout::stop_cond(m.fault_stop, 1);
  throw pravon_inout::program_stop{1};
}

// Commits an evaluation: the group table, the atoms' records and slots.
void commit(int pattern, int phase, int nat, int offset, const detail::phase_model& m, bool full) {
  const int g0 = m.first_group;
  for (std::size_t k = 0; k < m.groups.size(); ++k) {
    const detail::model_group& mg = m.groups[k];
    groups(g0 + 1 + static_cast<int>(k)) = mg.g;
    pp::atom_state& first = rs.atom[mg.g.first_atom];
    const int kind = std::abs(mg.g.kind);
    // The orientation and origin of a satellite are results, so its slots are refreshed to show
    // what was used.
    if (kind == 2) {
      first.atom_param[7].value = mg.g.theta;
      first.atom_param[8].value = mg.g.phi;
      for (int i = 0; i < 3; ++i) first.atom_param(12 + i).value = mg.g.ref_point1[i];
    }
    if (kind == 4) {
      zmat_ref_atom(mg.zmat) = mg.g.first_atom;
      // init_rgb reads this many atoms in a row from the first one, which works because the
      // members of a group are consecutive.
      int n = 0;
      for (const detail::model_atom& ma : m.atoms)
        if (ma.group == g0 + 1 + static_cast<int>(k)) ++n;
      zmat_n_atoms(mg.zmat) = n;
    }
    // Stores S22 = -(S11 + S33) so that the parameter slot agrees with the tensor used.
    if (full && mg.g.tls_flag == 1)
      rs.phase_pattern[phase][pattern].prof_param(mg.g.tls_first_slot + 13).value = mg.g.tls_S[1];
  }
  detail::phase_work& w = detail::phase_data[static_cast<std::size_t>(phase)];
  // Reset for the whole phase, so no beta or flag survives from an earlier cycle or from a set-up
  // with TLS.
  w.tls_beta.assign(static_cast<std::size_t>(nat), std::array<float, 6>{});
  w.tls_atom.assign(static_cast<std::size_t>(nat), 0);
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    const detail::model_atom& ma = m.atoms[static_cast<std::size_t>(j - 1)];
    atom_info& ai = atoms(a);
    ai.label_tag = ma.tag;
    ai.label_number = ma.label_number;
    ai.group = ma.group;
    ai.r = static_cast<float>(ma.r);
    ai.theta = static_cast<float>(ma.theta);
    ai.phi = static_cast<float>(ma.phi);
    // The Cartesian position of a free atom is refreshed by the full set-up only; first_nd leaves
    // the earlier one in place.
    if (ma.group != 0 || full) ai.xc = detail::to_f(ma.xc);
    // For a free atom slots 1-3 are the input themselves and must not be rewritten, which would
    // also round them for nothing.
    if (ma.group != 0)
      for (int i = 0; i < 3; ++i) rs.atom[a].atom_param(1 + i).value = static_cast<float>(ma.frac[i]);
    if (ma.tls) {
      w.tls_atom[static_cast<std::size_t>(j - 1)] = 1;
      for (int i = 0; i < 6; ++i)
        w.tls_beta[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i)] = static_cast<float>(ma.beta[static_cast<std::size_t>(i)]);
    }
  }
  const int ng = g0 + static_cast<int>(m.groups.size());
  const int nz = (phase > 1 ? zmat_count_cum[static_cast<std::size_t>(phase - 1)] : 0) + m.n_zmat;
  // The later phases get the same totals until their own commit, so that the next phase starts its
  // numbering at the right place. Setting up phase 1 again thus resets the counts of phase 2, and
  // the phases have to be set up in ascending order.
  for (int p = phase; p <= pp::NPHT; ++p) {
    group_count_cum[static_cast<std::size_t>(p)] = ng;
    zmat_count_cum[static_cast<std::size_t>(p)] = nz;
  }
}

// Kind-3 groups: their orientation and internal coordinates from the given
// fractional positions; the group then is kind 1 (listed as kind 3 this
// once). Returns the groups converted.
std::vector<int> derive_kind3(int phase, int nat, int offset) {
  std::vector<int> converted;
  const rmat3& C = rs.phase[phase].phase_cell.Cr_Orth_cel;
  int first = 0;
  rmat3 E{};
  int count = phase > 1 ? group_count_cum[static_cast<std::size_t>(phase - 1)] : 0;
  bool in3 = false;
  std::string tag;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    auto& prm = rs.atom[a].atom_param;
    int number = 0;
    std::string t;
    get_info(rs.atom[a].label, t, number);
    if (number == 0) {
      in3 = false;
      continue;
    }
    if (number == 1) {
      // Counts groups of every kind, exactly as evaluate_model does, so the numbers returned match
      // those of the model.
      ++count;
      int kind = 0, option = 0;
      decode_code(prm[6].value, kind, option);
      in3 = std::abs(kind) == 3;
      if (!in3) continue;
      tag = t;
      first = a;
      float ph = 0, th = 0, ch = 0;
      // The three points must be read before the angles and the spherical coordinates overwrite
      // the first atom's slots. E is kept for the other atoms of the group.
      geom_calculations::get_euler_from_fract({prm[1].value, prm[2].value, prm[3].value},
                                              {prm[9].value, prm[10].value, prm[11].value},
                                              {prm[12].value, prm[13].value, prm[14].value}, C, ph, th, ch, &E);
      prm[7].value = th;
      prm[8].value = ph;
      prm[15].value = ch;
      // Only the kind changes; the listing sign and the option stay: -3.01 becomes -1.01.
      const float sign = prm[6].value < 0 ? -1.0f : 1.0f;
      prm[6].value = sign * (1.0f + static_cast<float>(option) / 100.0f);
      converted.push_back(count);
    }
    if (!in3 || t != tag) continue;
    const auto& f = rs.atom[first].atom_param;
    // Offset from the group's origin, which stays in slots 12-14 of the first atom, in Cartesian
    // form.
    const rvec3 d = mat_vec(C, rvec3{prm[1].value - f[12].value, prm[2].value - f[13].value, prm[3].value - f[14].value});
    rvec3 v{};
    // Applies the transpose of E, the inverse of the rotation, which takes the offset into the
    // group's own frame. evaluate_model rotates it back, so the atoms return to the positions
    // given, up to rounding.
    for (int k = 0; k < 3; ++k) v[k] = d[0] * E[0][k] + d[1] * E[1][k] + d[2] * E[2][k];
    float r = 0, th = 0, ph = 0;
    math_3d::get_spheric_coord(v, r, th, ph);
    prm[9].value = r;
    prm[10].value = th;
    prm[11].value = ph;
    rs.atom[a].Mag[0] = 0;  // the derived internal coordinates are spherical
  }
  return converted;
}

void check_counts(int nat) {
  if (nat > max_phase_atoms) {
    const std::string l = fortio::write_str("(a,i3)", std::string(" Number of atoms greater than the maximum:"), max_phase_atoms);
    pravon_inout::mess_cons(l);
    pravon_inout::stop_cond(l, 1);
    throw pravon_inout::program_stop{1};
  }
}

// A code on S22 of a TLS group refines nothing (S22 is held at -(S11 + S33)).
void refuse_s22(int pattern, int phase, const detail::phase_model& m) {
  for (const detail::model_group& g : m.groups) {
    if (g.g.tls_flag != 1) continue;
    if (rs.phase_pattern[phase][pattern].prof_param(g.g.tls_first_slot + 13).number == 0)
      continue;
    const std::string l = " => S22 of a TLS group is fixed by S11 and S33 (trace of S = 0): remove its code";
    pravon_inout::mess_cons(l);
    pravon_inout::stop_cond("Refinement code on S22 of a TLS group", 1);
    throw pravon_inout::program_stop{1};
  }
}

}  // namespace

// Full set-up of a phase, in a fixed order: kind-3 groups are derived, the model is evaluated and
// checked, committed, differenced, and then listed. The listing reads the committed slots and
// tables. The conversion of U values sits in the listing loop and so also runs when nothing is
// listed.
void first(int pattern, int phase, int nat, int offset) {
  if (banner_done == 0) {
    write_banner();
    banner_done = 1;
  }
  phase_setup_done[static_cast<std::size_t>(phase)] = 1;
  tls_slot_cursor = 97;
  check_counts(nat);
  if (ort_written == 0) {
    fortio::open(139 + phase, std::to_string(phase) + ".ort", fortio::file_status::unknown);
  }
  // Has to precede the evaluation, which reads the slots written here.
  const std::vector<int> converted = derive_kind3(phase, nat, offset);
  detail::model_options opt;
  opt.pattern = pattern;
  opt.tls = true;
  opt.derive3 = true;
  static detail::phase_model m;
  evaluate_model(phase, nat, offset, opt, {}, m);
  if (!m.fault_stop.empty()) stop_with(m);
  refuse_s22(pattern, phase, m);
  // Restores kind 3 in the record alone, so that this cycle's listing can tell the group was
  // derived. The slot already says kind 1, and the next set-up lists it as such.
  for (int g : converted) {
    auto& mg = m.groups[static_cast<std::size_t>(g - m.first_group - 1)];
    mg.g.kind = mg.g.kind < 0 ? -3 : 3;
  }
  commit(pattern, phase, nat, offset, m, true);
  // Ends at the last slot of the last TLS group: 118 with one such group, or still 97 with none.
  for (const auto& g : m.groups)
    if (g.g.tls_flag == 1) tls_slot_cursor = g.g.tls_first_slot + 20;
  detail::phase_work& w = detail::phase_data[static_cast<std::size_t>(phase)];
  // Derivatives cost two evaluations per refined slot, so they are formed only when something is
  // refined outside the search modes. Otherwise the list is emptied, because entries of an earlier
  // cycle would be wrong.
  if (rs.n_refined > 0 && std::abs(rs.Cry) < 2)
    detail::model_jacobian(phase, nat, offset, opt, m, w.jac);
  else
    w.jac.clear();

  // Listing (none during the global searches, |Cry| > 1, but the U
  // conversion below).
  const bool quiet = std::abs(rs.Cry) > 1;
  const pp::phase_state& ph = rs.phase[phase];
  const rmat3& N = ph.phase_cell.Orth_Cr_cel;
  const rmat3& C = ph.phase_cell.Cr_Orth_cel;
  bool listed = false;
  for (const auto& g : m.groups) listed = listed || (g.g.kind < 0 && !quiet);
  if (listed) {
    pravon_inout::mess_cons(fortio::write_str("(a,i2)", std::string("==========> Phase "), phase));
    fortio::write(lst, "(a)", std::string());
    fortio::write(lst, "(a,i2)", std::string(" ==========> Phase "), phase);
  }
  for (std::size_t k = 0; k < m.groups.size(); ++k) {
    const group_type& g = m.groups[k].g;
    if (quiet || std::abs(g.kind) != 3 || g.option != 1) continue;
    const rvec3 d = mat_vec(N, g.centre_of_mass);
    fortio::write(lst, "(a)", std::string());
    fortio::write(lst, "(a,i2,a,f8.1,a)", std::string(" => Mass of RBG no.: "), m.first_group + 1 + static_cast<int>(k),
                  std::string(" is "), g.mass, std::string(" atomic units"));
    fortio::write(lst, "(a,3f9.4)", std::string(" => Fractional coordinates of the Center of Mass:"),
                  rvec3{g.origin[0] + d[0], g.origin[1] + d[1], g.origin[2] + d[2]});
    fortio::write(lst, "(a)", std::string());
  }
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    pp::atom_state& at = rs.atom[a];
    auto& prm = at.atom_param;
    atom_info& ai = atoms(a);
    // Free atoms: the thermal slots are checked and converted here, group atoms are only listed.
    if (ai.label_number == 0) {
      // All six values at zero mean no anisotropic motion, so there is nothing to convert and the
      // flag is not examined.
      double sum = 0;
      for (int k = 9; k <= 14; ++k) sum += std::fabs(prm[static_cast<std::size_t>(k)].value);
      bool now = false;
      if (sum >= 1e-7) {
        const int flag = static_cast<int>(std::lround(prm[15].value));
        if (flag == 1) {
          // U (angstrom^2) -> beta = 2 pi^2 N U N^T.
          const double U[3][3] = {{prm[9].value, prm[12].value, prm[13].value},
                                  {prm[12].value, prm[10].value, prm[14].value},
                                  {prm[13].value, prm[14].value, prm[11].value}};
          double B[3][3] = {};
          // The same N U N^T as for the TLS betas, with U in the order 11, 22, 33, 12, 13, 23 of
          // slots 9-14. The result goes into B first, because the slots still serve as input
          // through U.
          for (int i = 0; i < 3; ++i)
            for (int l = 0; l < 3; ++l)
              for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) B[i][l] += N[i][p] * U[p][q] * N[l][q];
          constexpr double f = 19.73921;
          prm[9].value = static_cast<float>(f * B[0][0]);
          prm[10].value = static_cast<float>(f * B[1][1]);
          prm[11].value = static_cast<float>(f * B[2][2]);
          prm[12].value = static_cast<float>(f * B[0][1]);
          prm[13].value = static_cast<float>(f * B[0][2]);
          prm[14].value = static_cast<float>(f * B[1][2]);
          ai.u_converted = 1;
          now = true;
        } else if (flag != 0) {
          pravon_inout::mess_cons("Error in converting atomic temperature factors");
          pravon_inout::stop_cond("Parameter xl(iat,15) is 1 (Uij)", 1);
          throw pravon_inout::program_stop{1};
        }
      }
      // Clearing the flag marks the slots as betas; left at 1, the next cycle would multiply them
      // by N U N^T a second time.
      prm[15].value = 0.0f;
      if (prm[6].value < 0 && !quiet) {
        both(fortio::write_str("(1x,a4,3f6.3,a,f6.3)", label4(a), rvec3{prm[1].value, prm[2].value, prm[3].value},
                               std::string("  Biso:"), prm[4].value));
        if (sum >= 1e-7) {
          // u_converted outlasts the flag, so later cycles still name the atom as one given by U
          // values, while the console line appears only in the cycle of the conversion.
          const std::string word = ai.u_converted ? "Uij" : "   ";
          const std::string l1 = "==> Converting " + word + " factors into Betaij factors";
          std::array<float, 6> b{};
          for (int k = 0; k < 6; ++k) b[static_cast<std::size_t>(k)] = prm[static_cast<std::size_t>(9 + k)].value;
          const std::string l2 = fortio::write_str("(a,6f10.5)", std::string(" Betaij: "), b);
          fortio::write(lst, "(a)", l1);
          fortio::write(lst, "(a)", l2);
          if (now) pravon_inout::mess_cons(l1);
          pravon_inout::mess_cons(l2);
        }
      }
      continue;
    }
    // Only groups with a negative code are listed. In the search modes the sign was dropped, so
    // this skips them all.
    const group_type& g = groups(ai.group);
    if (g.kind >= 0) continue;
    const int gn = ai.group;
    if (ai.label_number == 1) {
      const std::string tag = fortio::fixlen(g.tag, 2);
      if (g.kind == -1 || g.kind == -3 || g.kind == -5) {
        const std::string l = fortio::write_str("(a,a,a,i2)", std::string(" ==> Standard option : rigid-body group "), tag,
                                                std::string(" Nr "), gn);
        pravon_inout::mess_cons(l);
        fortio::write(lst, "(a)", std::string());
        fortio::write(lst, "(a)", l);
        if (g.kind == -3) both(" ==> Generating spherical coordinates");
      } else if (g.kind == -2) {
        // With a single reference atom its label is printed in both places.
        const int r2 = g.ref_atom2 == 0 ? g.ref_atom1 : g.ref_atom2;
        both(fortio::write_str("(a,a,a,i2,a,a,a,a,a,i2)", std::string(" ==> Satellite group "), tag, std::string(" Nr "), gn,
                               std::string("  -> reference atoms : ("), label4(g.ref_atom1), std::string(","), label4(r2),
                               std::string(") of group Nr "), g.option));
      }
      if (g.kind != -4)
        both(fortio::write_str("(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)", std::string(" "), tag, std::string(" :"), g.origin,
                               std::string("    Theta :"), g.theta, std::string("  Phi :"), g.phi, std::string("  Chi :"),
                               g.chi));
      if (g.kind == -5) {
        list_tls(g, N);
        diag_tl(tag, g.tls_T, g.tls_L, gn, lst, summary, rs.current_cycle, rs.NCY);
      }
      if (g.kind == -1 || g.kind == -3 || g.kind == -5)
        both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
    }
    if (g.kind == -1 || g.kind == -3 || g.kind == -5) {
      both(fortio::write_str("(1x,i2,3f6.3,4f8.3)", ai.label_number, rvec3{prm[1].value, prm[2].value, prm[3].value},
                             prm[4].value, ai.r, ai.theta, ai.phi));
    } else if (g.kind == -2) {
      list_satellite_atom(a, g, C);
    }
  }
}

// Light set-up without TLS, listing or derivatives. Kind-3 groups are not derived here: if first
// has not converted them, they keep their positions. The derivative list is emptied because it
// would no longer belong to the committed positions.
void first_nd(int phase, int nat, int offset) {
  phase_setup_done[static_cast<std::size_t>(phase)] = 1;
  tls_slot_cursor = 97;
  check_counts(nat);
  detail::model_options opt;
  opt.tls = false;
  opt.derive3 = false;
  static detail::phase_model m;  // kept: the annealing sets up at every evaluation
  evaluate_model(phase, nat, offset, opt, {}, m);
  if (!m.fault_stop.empty()) stop_with(m);
  commit(1, phase, nat, offset, m, false);
  detail::phase_data[static_cast<std::size_t>(phase)].jac.clear();
}

// Fills the molecule records of the phase's Z-matrix groups from the slots and places their atoms
// through the molecule routines, overwriting slots 1-3 and the atom records. It finds the groups
// through the counts and first atoms left by commit, so a set-up of the phase must come first.
void init_rgb(int phase) {
  const int z0 = phase > 1 ? zmat_count_cum[static_cast<std::size_t>(phase - 1)] : 0;
  const int z1 = zmat_count_cum[static_cast<std::size_t>(phase)];
  constexpr float r2d = 57.29577951f;
  for (int gz = z0 + 1; gz <= z1; ++gz) {
    const int a0 = zmat_ref_atom(gz);
    const int n = zmat_n_atoms(gz);
    rigid_molecule_type& mol = rgb_molecules(gz);
    // Allocates only when the number of atoms differs from the record's, so repeated set-ups reuse
    // it.
    if (mol.natoms != n || static_cast<int>(mol.I_coor.size()) != n) allocate_molecule(mol, n);
    const auto& f = rs.atom[a0].atom_param;
    mol.name = fortio::fixlen("RGB_" + fortio::trim(atoms(a0).label_tag), 80);
    mol.coor_type = 'Z';
    mol.T_flag = 'I';
    mol.L_flag = 'S';
    mol.S_flag = 'O';
    mol.in_crystal = true;
    mol.conn_built = true;
    mol.centre = {f[12].value, f[13].value, f[14].value};
    // The order is PHI, THE, CHI, whereas the slots hold theta in 7 and phi in 8. The record wants
    // degrees; the matrix below is built from the radians.
    mol.orientation = {f[8].value * r2d, f[7].value * r2d, f[15].value * r2d};
    mol.euler_matrix = geom_calculations::matrix_phithechi(f[8].value, f[7].value, f[15].value);
    for (int j = 0; j < n; ++j) {
      const auto& at = rs.atom[a0 + j];
      const auto& p = at.atom_param;
      const auto k = static_cast<std::size_t>(j);
      mol.AtName[k] = fortio::fixlen(at.label, 6);
      mol.AtSymb[k] = fortio::fixlen(at.Typ, 4);
      mol.I_coor[k] = {p[9].value, p[10].value * r2d, p[11].value * r2d};
      mol.biso[k] = p[4].value;
      mol.occ[k] = p[5].value;
      mol.Conn[k] = {static_cast<int>(std::lround(p[6].value)), static_cast<int>(std::lround(p[7].value)),
                     static_cast<int>(std::lround(p[8].value))};
    }
    // The first atom's slots 6-8 hold the group code and two angles, so what the loop read there
    // is discarded.
    if (n > 0) mol.Conn[0] = {0, 0, 0};
    // The conversions replace the coordinates in place, first by Cartesian and then by fractional
    // ones. Working on a copy leaves the stored record as a Z-matrix. On the first cycle each of
    // the three forms is listed.
    rigid_molecule_type work = mol;
    const bool listing = rs.current_cycle == 1;
    if (listing) write_molecule(work, lst);
    zmatrix_to_cartesian(work);
    if (listing) write_molecule(work, lst);
    for (int j = 0; j < n; ++j) {
      atom_info& ai = atoms(a0 + j);
      const rvec3& c = work.I_coor[static_cast<std::size_t>(j)];
      // Must be taken while work still holds Cartesian coordinates, before the call below makes
      // them fractional. xc is rotated into the crystal's frame; r, theta and phi stay in the
      // molecule's.
      ai.xc = detail::mat_vec(mol.euler_matrix, c);
      math_3d::get_spheric_coord(c, ai.r, ai.theta, ai.phi);
    }
    cartesian_to_fractional(work, rs.phase[phase].phase_cell);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < 3; ++k)
        rs.atom[a0 + j].atom_param(1 + k).value = work.I_coor[static_cast<std::size_t>(j)][k];
    if (listing) write_molecule(work, lst);
  }
}

void diag_tl(std::string_view tag, const std::array<float, 6>& T, const std::array<float, 6>& L, int group,
             int listing_unit, int summary_unit, int cycle, int last_cycle) {
  auto block = [&](int unit, const std::array<float, 6>& t, float f, const std::string& title) {
    // Expands 11, 22, 33, 12, 13, 23 into the full symmetric matrix and scales it first, so the
    // eigenvalues come out directly in the units of the title.
    const rmat3 a = {{{t[0] * f, t[3] * f, t[4] * f}, {t[3] * f, t[1] * f, t[5] * f}, {t[4] * f, t[5] * f, t[2] * f}}};
    rvec3 ev{};
    rmat3 vec{};
    math_3d::matrix_diageigen(a, ev, vec);
    fortio::write(unit, "(a,i2,a,a,a)", fortio::trim(title), group, std::string(" ("), std::string(tag), std::string(")"));
    fortio::write(unit, "(a)", std::string("    Eigen Value ---->    Eigen vector(Orth. syst.)"));
    // The eigenvector of ev[k] is column k of vec, so each printed line gathers one column.
    for (int k = 0; k < 3; ++k)
      fortio::write(unit, "(3X,F10.4,'   ----',3(1X,F10.5))", ev[k], rvec3{vec[0][k], vec[1][k], vec[2][k]});
  };
  auto both_blocks = [&](int unit) {
    block(unit, T, 100.0f, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.");
    block(unit, L, 3282.8064f, " => Diagonalization of L-tensor(degrees**2) of RBG no.");
  };
  both_blocks(listing_unit);
  // The summary gets the blocks once, on the last cycle; the listing gets them at each call.
  if (cycle == last_cycle) {
    fortio::write(summary_unit, "(a)", std::string());
    fortio::write(summary_unit, "(a)", std::string(" => TL-tensors of RBG defined for the refined phase(s) below:"));
    fortio::write(summary_unit, "(a)", std::string());
    both_blocks(summary_unit);
    fortio::write(summary_unit, "(a)", std::string());
  }
}

}  // namespace rigid_body
