// fsim_anl: the solution files of the searches and the animation frames of
// the annealing.
#include <algorithm>
#include <cmath>

#include "fortio.h"
#include "fsim_anl.h"
#include "fsim_anl_detail.h"
#include "pn_mag_detail.h"
#include "pn_pcr.h"
#include "pravon_inout.h"

using namespace fsim_detail;

namespace {
namespace pp = pravon_params;
// A reference to the shared state, not a copy. The functions below only read it: values of a kept
// configuration go into copied atoms, so writing files or frames doesn't disturb a search.
pp::refinement_state_type& rs = pp::refinement_state;

// The control-file code of a slot: sign(m) (|m| + 10 p).
float code_of(const pp::coded_value& s) {
  // Number 0 marks a slot tied to no parameter, and its code is 0 whatever its multiplier.
  if (s.number == 0) return 0.0f;
  const float m = s.multiplier;
  // The sign belongs to the multiplier but is put on the whole code: parameter 12 with multiplier
  // 0.5 gives 120.5, with -1 it gives -121. A multiplier of 0 still gives 120, so the parameter
  // number survives.
  return (m < 0 ? -1.0f : 1.0f) * (std::fabs(m) + 10.0f * static_cast<float>(s.number));
}

using atom_copy = std::vector<pp::atom_state>;

// The phase's atoms with the values of kept configuration k (the state is
// not touched).
atom_copy configured_atoms(int phase, int k) {
  const int offset = pp::atom_offset(phase), nat = rs.phase[phase].Nat;
  atom_copy at(static_cast<std::size_t>(nat));
  for (int j = 1; j <= nat; ++j) at[static_cast<std::size_t>(j - 1)] = rs.atom[offset + j];
  std::vector<float> shift(static_cast<std::size_t>(rs.MaxPARAM + 1), 0.0f);
  // A separate flag is needed because a shift of 0 is a normal result: it can't tell whether the
  // first slot of a parameter has been met.
  std::vector<char> seen(static_cast<std::size_t>(rs.MaxPARAM + 1), 0);
  auto visit = [&](pp::coded_value& s) {
    const int p = s.number;
    // Slots without a parameter, with a number outside 1..MaxPARAM, or whose NUMPAR is 0 keep the
    // value copied from the state. The range test comes first because the number then indexes
    // NUMPAR, SOLUC and both vectors.
    if (p <= 0 || p > rs.MaxPARAM || pp::NUMPAR(p) == 0) return;
    if (!seen[static_cast<std::size_t>(p)]) {
      seen[static_cast<std::size_t>(p)] = 1;
      // The shift has to be taken before the slot is overwritten on the next step. If the first
      // slot holds 0.20 and SOLUC gives 0.25, the shift is 0.05; a later slot at 0.80 with
      // multiplier -1 then becomes 0.75.
      shift[static_cast<std::size_t>(p)] = pp::SOLUC(p, k) - s.value;
      s.value = pp::SOLUC(p, k);
    } else {
      s.value += s.multiplier * shift[static_cast<std::size_t>(p)];
    }
  };
  // The order of atoms and slots decides which slot counts as the first of a parameter, and so
  // which one takes the kept value directly. Changing this order changes the results for coupled
  // slots.
  for (auto& a : at)
    for (int m = 1; m <= pp::NAT_P; ++m) visit(a.atom_param(m));
  return at;
}

// Collects up to eight slots in the order given, as values or as control-file codes; a longer list
// would run past the array. Unused entries stay 0. The factor deg applies to values only, never to
// codes.
std::array<float, 8> values(const pp::atom_state& a, std::initializer_list<int> slots, bool codes, float deg = 1) {
  std::array<float, 8> v{};
  std::size_t i = 0;
  for (int s : slots) {
    const auto& c = a.atom_param(s);
    v[i++] = codes ? code_of(c) : c.value * deg;
  }
  return v;
}
// Cuts the fixed array of eight down to the N numbers that a format expects, so the padding zeros
// don't reach the file. N can't exceed 8.
template <std::size_t N>
std::array<float, N> take(const std::array<float, 8>& v) {
  std::array<float, N> r{};
  std::copy_n(v.begin(), N, r.begin());
  return r;
}

// Writes the atoms in one of four layouts chosen by Jbt: 0, 4, 10 of either sign, and the rest.
// The first three return on their own, so the last part handles only what they leave. Each layout
// puts the codes below the values, taking both from the same slots so that the columns match.
void atom_block(int u, const pp::phase_state& ph, const atom_copy& at) {
  const int jbt = ph.Jbt;
  auto name = [](const pp::atom_state& a) { return fortio::fixlen(a.label, 4); };
  auto typ = [](const pp::atom_state& a) { return fortio::fixlen(a.Typ, 4); };
  if (jbt == 0) {
    fortio::write(u, "(a)", std::string("!Atom Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes"));
    const bool aniso = std::any_of(at.begin(), at.end(), [](const pp::atom_state& a) { return std::abs(a.N_t) == 2; });
    if (aniso) fortio::write(u, "(a)", std::string("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes"));
    for (const auto& a : at) {
      // The codes start after 11 blanks because label, type and spacing take 4+1+4+2 columns,
      // which puts each code under its value. With F9.2 a multiplier keeps two decimals in the
      // file.
      fortio::write(u, "(A4,1x,a4,2X,5F9.5,3I4/11X,5F9.2)", name(a), typ(a), take<5>(values(a, {1, 2, 3, 4, 5}, false)),
                    a.In, a.Fin, a.N_t, take<5>(values(a, {1, 2, 3, 4, 5}, true)));
      const int nt = std::abs(a.N_t);
      if (nt == 4 || nt == 5) {
        fortio::write(u, "(a)", std::string("! Form-factor refinable parameters"));
        // Two runs of seven slots, 19 to 25 and 26 to 32, each written as a line of values and a
        // line of codes.
        for (int g0 : {19, 26}) {
          std::array<float, 7> v{}, c{};
          for (int m = 0; m < 7; ++m) {
            v[static_cast<std::size_t>(m)] = a.atom_param(g0 + m).value;
            c[static_cast<std::size_t>(m)] = code_of(a.atom_param(g0 + m));
          }
          fortio::write(u, "(2X,7F9.5,/,2X,7F9.2)", v, c);
        }
      }
      // An atom with N_t of 5 or -5 gets both extras, the form-factor lines first and these after
      // them; 4 gets only the former and 2 only the latter.
      if (nt == 2 || nt == 5)
        fortio::write(u, "(2X,6F9.5,/,2X,6F9.2)", take<6>(values(a, {13, 14, 15, 16, 17, 18}, false)),
                      take<6>(values(a, {13, 14, 15, 16, 17, 18}, true)));
    }
    return;
  }
  if (jbt == 4) {
    fortio::write(u, "(a)", std::string("!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc"));
    fortio::write(u, "(a)", std::string("!      d      theta     phi       X0       Y0       Z0      CHI    P16:SAT   DEG  KIND"));
    constexpr float r2d = static_cast<float>(180.0 / M_PI);
    for (const auto& a : at) {
      const std::string lab = fortio::trim(a.label);
      // In this layout Vek[0] and Mag[0] serve as the DEG and KIND columns. DEG above 0 means that
      // angles are written in degrees.
      const int deg = a.Vek[0], kind = a.Mag[0];
      const float d = deg > 0 ? r2d : 1.0f;
      const std::string text = fortio::fixlen(a.atom_comment, 80);
      // The label decides the layout: a first atom has 16 values, a free one 11, and the remaining
      // ones 8.
      if (read_pcr_mod::is_first(lab, static_cast<int>(lab.size()))) {
        std::array<float, 8> v1 = values(a, {1, 2, 3, 4, 5, 6, 7, 8}, false);
        std::array<float, 8> v2 = values(a, {9, 10, 11, 12, 13, 14, 15, 16}, false);
        // Array positions are one below the position in the slot list: v1[6] and v1[7] are slots 7
        // and 8, v2[1], v2[2] and v2[6] are slots 10, 11 and 15. An angle held as 1.5708 is
        // written as 90.000. Only the local arrays are scaled.
        if (deg > 0) {
          v1[6] *= r2d;
          v1[7] *= r2d;
          v2[1] *= r2d;
          v2[2] *= r2d;
          v2[6] *= r2d;
        }
        const auto c1 = values(a, {1, 2, 3, 4, 5, 6, 7, 8}, true);
        // Slot 16 is written as a value but has no code, so this line has seven codes under eight
        // values.
        const auto c2 = take<7>(values(a, {9, 10, 11, 12, 13, 14, 15}, true));
        // The degree layout gives the angles F9.3 in place of F9.5, since a number such as
        // -180.00000 needs ten characters and doesn't fit a field of nine.
        if (deg < 1)
          fortio::write(u, "(A4,1x,a4,2X,8F9.5,i3,2x,a/11X,8F9.2/2x,8F9.5,2i6/ 2X,7F9.2)", name(a), typ(a), v1, a.Spc,
                        text, c1, v2, deg, kind, c2);
        else
          fortio::write(u, "(A4,1X,A4,2X,6F9.5,2F9.3,I3,2X,A,/,11X,8F9.2,/,2X,F9.5,2F9.3,3F9.5,2F9.3,2I6,/,2X,7F9.2)",
                        name(a), typ(a), v1, a.Spc, text, c1, v2, deg, kind, c2);
      } else if (read_pcr_mod::is_free(lab, static_cast<int>(lab.size()))) {
        fortio::write(u, "(A4,1X,A4,2X,5F9.5,20X,A,I3,2X,A)", name(a), typ(a), take<5>(values(a, {1, 2, 3, 4, 5}, false)),
                      std::string(" 0 0 0 "), a.Spc, text);
        fortio::write(u, "(11X,5F9.2,/,2X,6F9.5,/,2X,6F9.2)", take<5>(values(a, {1, 2, 3, 4, 5}, true)),
                      take<6>(values(a, {9, 10, 11, 12, 13, 14}, false)), take<6>(values(a, {9, 10, 11, 12, 13, 14}, true)));
      } else {
        fortio::write(u, "(A4,1X,A4,2X,5F9.5,20X,A,I3,2X,A)", name(a), typ(a), take<5>(values(a, {1, 2, 3, 4, 5}, false)),
                      std::string(" 0 0 0 "), a.Spc, text);
        std::array<float, 3> q = take<3>(values(a, {9, 10, 11}, false));
        const auto c5 = take<5>(values(a, {1, 2, 3, 4, 5}, true));
        const auto c3 = take<3>(values(a, {9, 10, 11}, true));
        const char* f = "(11X,5F9.2,/,2X,3F9.5,/,2X,3F9.2)";
        // KIND tells which of the slots 10 and 11 are angles: both for 0 and 3, only the first for
        // 2, neither otherwise. The format changes along with the scaling, so a new kind needs
        // both.
        if (deg >= 1) {
          if (kind == 0 || kind == 3) {
            q[1] *= d;
            q[2] *= d;
            f = "(11X,5F9.2,/,2X,F9.5,2F9.3,/,2X,3F9.2)";
          } else if (kind == 2) {
            q[1] *= d;
            f = "(11X,5F9.2,/,2X,F9.5,F9.3,F9.5,/,2X,3F9.2)";
          }
        }
        fortio::write(u, f, c5, q, c3);
      }
    }
    return;
  }
  if (std::abs(jbt) == 10) {
    fortio::write(u, "(a)", std::string("!Atom Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type"));
    fortio::write(u, "(a)", std::string("!Line below:Codes"));
    fortio::write(u, "(a)", jbt < 0 ? std::string("!     Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh")
                                    : std::string("!     Rx       Ry        Rz        Ix        Iy        Iz      MagPh"));
    fortio::write(u, "(a)", std::string("!Line below:Codes or..."));
    fortio::write(u, "(a)", std::string("!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes"));
    for (const auto& a : at) {
      fortio::write(u, "(A4,1X,A4,3X,I4,1X,I2,1X,5F10.5,I5)", name(a), typ(a), a.Mag[0], a.Vek[0],
                    take<5>(values(a, {1, 2, 3, 4, 5}, false)), a.N_t);
      fortio::write(u, "(20X,5F10.2)", take<5>(values(a, {1, 2, 3, 4, 5}, true)));
      // N_t selects the optional lines: 1 adds slots 6 to 12, 2 adds slots 13 to 18, and 3 adds
      // both, in this order. Other values leave just the position lines.
      if (a.N_t == 1 || a.N_t == 3) {
        fortio::write(u, "(7F10.5,' <-MagPar')", take<7>(values(a, {6, 7, 8, 9, 10, 11, 12}, false)));
        fortio::write(u, "(7F10.2)", take<7>(values(a, {6, 7, 8, 9, 10, 11, 12}, true)));
      }
      if (a.N_t == 2 || a.N_t == 3) {
        fortio::write(u, "(6F10.5,' <-Betas')", take<6>(values(a, {13, 14, 15, 16, 17, 18}, false)));
        fortio::write(u, "(6F10.2)", take<6>(values(a, {13, 14, 15, 16, 17, 18}, true)));
      }
    }
    return;
  }
  // Other magnetic phases.
  std::string h1 = "!Atom Typ  Mag Vek    X      Y      Z       Biso   Occ      ", h2;
  // These cases change only the column titles; the numbers below come from the same slots in each
  // case.
  if (jbt == 1 && ph.Isy == -2) {
    h1 += "C1      C2      C3";
    h2 = "!     C4     C5     C6      C7      C8      C9     MagPh";
  } else if (jbt == 1) {
    h1 += "Rx      Ry      Rz";
    h2 = "!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh";
  } else if (jbt == -1) {
    h1 += "Rm      Rphi  Rtheta";
    h2 = "!     Im   Iphi   Itheta  beta11  beta22  beta33   MagPh";
  } else {
    h1 += "Mom     Phic   Phase";
    h2 = "!   Phi & Theta  of Cone-axis + unused params";
  }
  fortio::write(u, "(a)", h1);
  fortio::write(u, "(a)", h2);
  // Slot 12 is written last, after 13 to 15, because the second title line ends with MagPh. The
  // codes use the same order; if only one of the lists changed, codes would land under the wrong
  // values.
  for (const auto& a : at)
    fortio::write(u, "(A4,1x,a4,I3,1X,I2,1X,5F8.5,3F8.3/16X,8F8.2/6F8.3,f8.5/7F8.2)", name(a), typ(a), a.Mag[0],
                  a.Vek[0], values(a, {1, 2, 3, 4, 5, 6, 7, 8}, false), values(a, {1, 2, 3, 4, 5, 6, 7, 8}, true),
                  take<7>(values(a, {9, 10, 11, 13, 14, 15, 12}, false)),
                  take<7>(values(a, {9, 10, 11, 13, 14, 15, 12}, true)));
}

// Writes one phase for kept configuration k. Only the atoms take their values from that
// configuration; the other phase data come from the current state.
void phase_block(int u, int pattern, int iph, int k) {
  const pp::phase_state& ph = rs.phase[iph];
  const pp::phase_pattern_state& pps = rs.phase_pattern[iph][pattern];
  const int irf = std::abs(ph.Jbt) == 2 && pps.Irf != 2 ? 2 : pps.Irf;  // written only
  fortio::write(u, "(a)", std::string("!"));
  fortio::write(u, "(a,i3,a,f8.2)", std::string("!  Data for PHASE number: "), iph, std::string("  ==> Current R_Bragg: "),
                solution_cost(k));
  fortio::write(u, "(a)", fortio::trim(ph.phase_name));
  fortio::write(u, "(a)", std::string("!"));
  fortio::write(u, "(a)", std::string("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More"));
  const int third = std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5 ? ph.Mom : ph.Ang;
  // With the 'Y' flag Nvk counts each vector and its -k partner, while the file takes the number
  // of pairs with a minus sign: 4 is written as -2.
  const int nvk = ph.nvk_negative == 'Y' ? -ph.Nvk / 2 : ph.Nvk;
  fortio::write(u, "(3I4,3F4.1,5I4,F12.2,3I4)", ph.Nat, ph.Dis, third, std::array<float, 3>{pps.Pr1, pps.Pr2, pps.Pr3},
                ph.Jbt, irf, ph.Isy, ph.Str, ph.Furth, ph.ATZ, nvk, pps.Npr, ph.More);
  if (ph.More != 0) {
    fortio::write(u, "(a)", std::string("!"));
    fortio::write(u, "(a)", std::string("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp"));
    fortio::write(u, "(6I4,4F8.4,I4)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_ext, ph.Ter,
                  std::array<float, 4>{pps.Brind, pps.Rmua, pps.Rmub, pps.Rmuc}, pps.Jtyp);
    fortio::write(u, "(a)", std::string("!"));
  }
  fortio::write(u, "(a20,a)", fortio::fixlen(ph.spgr_symbol, 20),
                ph.mag_symbol_flag != 0 ? std::string(" Magnetic symmetry below") : std::string("     <--Space group symbol"));
  if (ph.Isy != 0) {
    fortio::write(u, "(a)", std::string("!Nsym Cen Laue MagMat"));
    fortio::write(u, "(4I4)", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat);
    // A negative Isy writes the stored symmetry lines as text; a positive one writes Nsym
    // operators as numbers, each followed by its magnetic matrices.
    if (ph.Isy < 0) {
      for (const std::string& l : ph.symm_text) fortio::write(u, "(a)", fortio::fixlen(l, 132));
      fortio::write(u, "(a)", std::string("!"));
    } else if (ph.Nsym > 0) {
      fortio::write(u, "(a)", std::string("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3"));
      if (ph.MagMat != 0) fortio::write(u, "(a)", std::string("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph"));
      for (int s = 1; s <= ph.Nsym; ++s) {
        const auto& op = ph.phase_symop(s);
        crystallographic_symmetry::imat3 m{};
        const int n = std::abs(op.num);
        // The sign of num stands for an added inversion: -3 takes the third reference rotation and
        // negates each element. A number outside 1..36 leaves the matrix at zero.
        if (n >= 1 && n <= 36) {
          m = crystallographic_symmetry::ref_rotations[static_cast<std::size_t>(n - 1)];
          if (op.num < 0)
            for (auto& r : m)
              for (auto& e : r) e = -e;
        }
        std::string l;
        for (int i = 0; i < 3; ++i)
          l += fortio::write_str("(3I4,F12.6)", m[i], op.tr[static_cast<std::size_t>(i)]);
        fortio::write(u, "(a)", l);
        for (int j = 1; j <= std::min(ph.MagMat, pp::NMAGM); ++j) {
          const auto& mm = ph.mag_matrix(s)(j);
          fortio::write(u, "(9I4,F12.6)", mm.m[0], mm.m[1], mm.m[2], mm.Ph);
        }
      }
    }
  }
  atom_block(u, ph, configured_atoms(iph, k));
}

}  // namespace

void write_configs(int pattern) {
  const std::string code = fortio::trim(pravon_inout::job_code);
  // Limits the count to 0..NSOL and then to 9, so that the number in the extension stays a single
  // digit. With no kept solution the loop below writes nothing.
  const int nfiles = std::min(std::clamp(rs.Nsolu, 0, pp::NSOL), 9);
  constexpr int unit = 50;
  // Each file is closed before the next is opened because they share one unit. The loop runs
  // downwards, so configuration 1 is written last.
  for (int k = nfiles; k >= 1; --k) {
    fortio::open(unit, code + ".so" + std::to_string(k), fortio::file_status::unknown);
    for (int ph = 1; ph <= rs.Nph; ++ph) phase_block(unit, pattern, ph, k);
    fortio::close(unit);
  }
}

// ------------------------------------------------------------- frames
namespace {
// State carried from frame to frame: the labels go out with the first frame only, and the operator
// header once per phase. The label flag is shared by the phases, the other has an entry for each.
bool labels_pending = true;
fortio::one_based<int, pp::NPHT> mag_ops_written{};
}  // namespace

// Has to be called before a new series of frames; otherwise its first frame has no labels and its
// magnetic header is left out, with the operators of the previous series still in use.
void reset_frames() {
  labels_pending = true;
  mag_ops_written = {};
}

// Moves x into the cell and returns the whole cells removed, so the old x is the new x plus the
// result: 1.25 gives 0.25 and 1, -0.3 gives 0.7 and -1. It moves one cell per step, so it suits
// coordinates of modest size.
int into_cell(float& x) {
  int t = 0;
  while (x < 0.0f) {
    x += 1.0f;
    --t;
  }
  while (x >= 0.99999f) {
    x -= 1.0f;
    ++t;
  }
  // A coordinate in [0.99999, 1) lands just below 0: it is the cell origin
  // (moving it up again would bring it back above the limit).
  if (x < 0.0f) x = 0.0f;
  return t;
}

void write_snl_header(int phase, int unit) {
  const pp::phase_state& ph = rs.phase[phase];
  fortio::write(unit, "(a)", "   Pravon Simulated Annealing for: " + fortio::trim(ph.phase_name));
  // The frame count is capped at 9999, the largest number that fits the I4 field.
  fortio::write(unit, "(a,i4)", std::string("NFRAMES "), std::min(rs.Nconfg * rs.NumTemps, 9999));
  std::array<float, 6> cell{};
  for (int k = 0; k < 6; ++k) cell[static_cast<std::size_t>(k)] = rs.phase_pattern[phase][1].cell_param(k + 1);
  fortio::write(unit, "(a,6f12.7)", std::string("CELL "), cell);
  fortio::write(unit, "(a,a1)", std::string("LATT "), fortio::fixlen(ph.phase_spacegroup.lattice_letter, 1));
  const int a = std::abs(ph.Jbt);
  if (ph.Jbt == 0 || ph.Jbt == 4)
    fortio::write(unit, "(a)", std::string("Crystal Structure "));
  else if (a == 1 || a == 5)
    fortio::write(unit, "(a)", std::string("Magnetic Structure "));
  else
    return;
  // With the 'Y' flag only the first half of the vectors is listed, without the -k partners: Nvk
  // of 4 gives two Vk_ lines.
  const int n = ph.nvk_negative == 'Y' ? std::abs(ph.Nvk) / 2 : std::abs(ph.Nvk);
  fortio::write(unit, "(a,i3)", std::string("VECK "), n);
  for (int i = 1; i <= n; ++i) {
    const auto& k = ph.phase_kvectors(i);
    fortio::write(unit, "(a,i1,a,3f9.5)", std::string("Vk_"), i, std::string(" "),
                  std::array<float, 3>{k[1].value, k[2].value, k[3].value});
  }
}

void write_xdatcar(int phase, int offset, int unit) {
  const pp::phase_state& ph = rs.phase[phase];
  fortio::write(unit, "(a)", std::string("   "));
  std::vector<std::array<float, 3>> orbit(static_cast<std::size_t>(std::max(ph.phase_spacegroup.multiplicity, 1)));
  for (int j = 1; j <= ph.Nat; ++j) {
    const pp::atom_state& at = rs.atom[offset + j];
    int count = 0;
    crystallographic_symmetry::get_orbit({at.atom_param[1].value, at.atom_param[2].value, at.atom_param[3].value},
                                         ph.phase_spacegroup, count, orbit);
    const std::string label = labels_pending ? fortio::fixlen(fortio::fixlen(at.Typ, 4) + "  " + fortio::trim(at.label), 10)
                                             : std::string(10, ' ');
    // The loop stops at the buffer size as well as at the count, so it can't read past the orbit
    // vector.
    for (int k = 0; k < count && k < static_cast<int>(orbit.size()); ++k) {
      std::array<float, 3> x = orbit[static_cast<std::size_t>(k)];
      for (float& c : x) into_cell(c);
      fortio::write(unit, "(3F14.8,10X,A)", x, label);
    }
  }
  // Cleared after the last atom, so that the whole first frame is labelled. Later frames write ten
  // blanks instead, which keeps the line width.
  labels_pending = false;
}

namespace {

// Operators of a magnetic frame: rotation, translation, operator number of
// the phase's table (for its magnetic matrices) and whether it is the
// inverted copy of a centric phase.
struct frame_op {
  crystallographic_symmetry::imat3 rot{};
  std::array<float, 3> tr{};
  int op = 1;
  bool inverted = false;
};
// Built with the first frame of a phase and reused by the later ones, as long as mag_ops_written
// stays set for that phase.
fortio::one_based<std::vector<frame_op>, pp::NPHT> frame_ops;

crystallographic_symmetry::imat3 table_rotation(int num) {
  crystallographic_symmetry::imat3 m{};
  const int n = std::abs(num);
  if (n < 1 || n > 36) return m;
  m = crystallographic_symmetry::ref_rotations[static_cast<std::size_t>(n - 1)];
  if (num < 0)
    for (auto& r : m)
      for (auto& e : r) e = -e;
  return m;
}

// Propagation vector of index v of the phase (0 or above 48: vector 1; a
// negative index: its -k partner).
std::array<float, 3> kvector(const pp::phase_state& ph, int v) {
  int k = v;
  // The -k partners follow the listed vectors. With the 'Y' flag and Nvk of 4, index -1 becomes
  // 2+1 = 3 and -2 becomes 4; without the flag -1 becomes 2.
  if (k < 0) k = ph.nvk_negative == 'Y' ? std::abs(ph.Nvk) / 2 - k : 1 - k;
  if (k == 0 || k > pp::N_EQ) k = 1;
  const auto& c = ph.phase_kvectors(k);
  return {c[1].value, c[2].value, c[3].value};
}

// The components along the unit cell vectors of the moment of length m and
// angles phi, theta (degrees) in the Cartesian frame of the cell, as the
// structure factors take them: the crystal coordinates of the vector times
// the cell lengths.
std::array<float, 3> spherx_mat(const crystal_types::crystal_cell_type& cell, float m, float phi, float theta) {
  const magnetic_detail::dvec3 len = {cell.cell[0], cell.cell[1], cell.cell[2]};
  return magnetic_detail::crystal_components(len, cell.Orth_Cr_cel, magnetic_detail::spherical_vector(m, phi, theta));
}
float dot3(const std::array<float, 3>& a, const std::array<float, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Writes one magnetic frame. Each magnetic atom is moved into the cell, its moment is resolved
// into real and imaginary parts, and each operator then gives an image with its own moment and
// phase. Cell shifts are paid back in the phase, because the moment depends on the cell through
// the propagation vector.
void write_xdatcarmag(int phase, int offset, int unit) {
  const pp::phase_state& ph = rs.phase[phase];
  const int ajbt = std::abs(ph.Jbt);
  std::vector<frame_op>& ops = frame_ops(phase);
  if (mag_ops_written(phase) == 0) {
    ops.clear();
    if (ajbt == 5) {
      frame_op id;
      id.rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      ops.push_back(id);
    } else {
      for (int s = 1; s <= std::max(ph.Nsym, 1); ++s) {
        frame_op o;
        o.rot = table_rotation(ph.phase_symop(s).num);
        o.tr = ph.phase_symop(s).tr;
        o.op = s;
        ops.push_back(o);
      }
      if (ph.Cen == 2) {
        // The size is taken before the loop because the vector grows inside it: 4 operators become
        // 8. The inverted copies keep the number of their source operator, which later picks the
        // magnetic matrix.
        const std::size_t n = ops.size();
        for (std::size_t k = 0; k < n; ++k) {
          frame_op o = ops[k];
          for (auto& r : o.rot)
            for (auto& e : r) e = -e;
          for (float& t : o.tr) t = -t;
          o.inverted = true;
          ops.push_back(o);
        }
      }
    }
    fortio::write(unit, "(a,2i3)", std::string("MULT "), static_cast<int>(ops.size()), ph.phase_spacegroup.multiplicity);
    for (int s = 0; s < ph.phase_spacegroup.multiplicity; ++s)
      fortio::write(unit, "(a,a)", std::string("SYMM "), fortio::fixlen(ph.phase_spacegroup.operator_texts[static_cast<std::size_t>(s)], 40));
    mag_ops_written(phase) = 1;
  }
  fortio::write(unit, "(a,i3)", std::string("   "), static_cast<int>(ops.size()));
  const crystal_types::crystal_cell_type& cell = ph.phase_cell;
  float cone_phi = 0, cone_theta = 0;
  std::vector<std::array<float, 3>> written;
  for (int j = 1; j <= ph.Nat; ++j) {
    const pp::atom_state& at = rs.atom[offset + j];
    const auto& p = at.atom_param;
    // The cone axis comes from slots 9 and 10 of the first atom and serves the whole phase. It is
    // read before the N_t test, so a first atom that is skipped still supplies it.
    if (j == 1) {
      cone_phi = p[9].value;
      cone_theta = p[10].value;
    }
    if (at.N_t != 1) continue;
    std::array<float, 3> x = {p[1].value, p[2].value, p[3].value};
    std::array<float, 3> t{};
    for (int k = 0; k < 3; ++k) t[static_cast<std::size_t>(k)] = static_cast<float>(into_cell(x[static_cast<std::size_t>(k)]));
    const std::array<float, 3> kv = kvector(ph, at.Vek[0]);
    // Makes up for the cells removed from the position: x = 1.25 with k = 0.5 along that axis is
    // written at 0.25 and adds 0.5 to the phase.
    const float own_phase = p[12].value + dot3(kv, t);
    std::array<float, 3> mr{}, mi{};
    if (ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15) {
      mr = spherx_mat(cell, p[6].value, p[7].value, p[8].value);
      mi = spherx_mat(cell, p[9].value, p[10].value, p[11].value);
    } else if (ajbt == 5) {
      // The rotating part of the cone, perpendicular to its axis (cone_phi,
      // cone_theta), in the same components as a spherical moment.
      mr = spherx_mat(cell, p[6].value, cone_phi + 180.0f, 90.0f - cone_theta);
      // Together with mr this spans the plane normal to the axis, at equal length. For an axis
      // along z (both angles 0) mr points along -x and mi along -y.
      mi = spherx_mat(cell, p[6].value, cone_phi - 90.0f, 90.0f);
    } else {
      mr = {p[6].value, p[7].value, p[8].value};
      mi = {p[9].value, p[10].value, p[11].value};
    }
    written.clear();
    for (const frame_op& o : ops) {
      std::array<float, 3> y = x;
      if (ajbt != 5)
        for (int i = 0; i < 3; ++i)
          y[static_cast<std::size_t>(i)] = o.rot[i][0] * x[0] + o.rot[i][1] * x[1] + o.rot[i][2] * x[2] + o.tr[static_cast<std::size_t>(i)];
      std::array<float, 3> tt{};
      for (int k = 0; k < 3; ++k) tt[static_cast<std::size_t>(k)] = static_cast<float>(into_cell(y[static_cast<std::size_t>(k)]));
      bool seen = false;
      // An atom on a special position is reached by several operators. Images whose coordinates
      // differ by at most 0.0003 in sum count as one, and the first operator to reach the position
      // supplies the moment. The test works because y is already inside the cell.
      for (const auto& w : written)
        seen = seen || std::fabs(w[0] - y[0]) + std::fabs(w[1] - y[1]) + std::fabs(w[2] - y[2]) <= 0.0003f;
      if (seen) continue;
      written.push_back(y);
      float phs = (ph.Nvk == 0 ? 0.0f : dot3(kvector(ph, at.Vek[0] > pp::N_EQ ? 0 : at.Vek[0]), tt)) + own_phase;
      std::array<float, 3> r = mr, im = mi;
      if (ajbt == 5) {
        // For a cone y is still x, so tt is zero here and the phase comes from slots 8 and 12, the
        // shift of the atom and the position itself.
        phs += p[8].value - dot3(kv, y);
      } else {
        // Mag[0] selects the magnetic matrix; values below 1 use the first set and values above
        // NMAGM the last.
        const int set = std::clamp(at.Mag[0], 1, pp::NMAGM);
        const pp::sym_matrix_type& mm = ph.mag_matrix(o.op)(set);
        int trev = ph.time_reversal(o.op);
        // Entry Nsym+1 holds the time reversal of the inversion. It multiplies that of the
        // operator, so -1 and -1 give 1. The matrix itself isn't negated for the inverted copy,
        // since a moment is an axial vector.
        if (o.inverted && ph.time_reversal(ph.Nsym + 1) != 0)
          trev *= ph.time_reversal(ph.Nsym + 1);
        if (trev == 0) trev = 1;
        for (int i = 0; i < 3; ++i) {
          r[static_cast<std::size_t>(i)] = trev * (mm.m[i][0] * mr[0] + mm.m[i][1] * mr[1] + mm.m[i][2] * mr[2]);
          im[static_cast<std::size_t>(i)] = trev * (mm.m[i][0] * mi[0] + mm.m[i][1] * mi[1] + mm.m[i][2] * mi[2]);
        }
        phs += mm.Ph;
      }
      const std::array<float, 6> m6 = {r[0], r[1], r[2], im[0], im[1], im[2]};
      // Outside cone phases, an entry with a vector index of 2 or more, of either sign, writes
      // only its Sk_j line.
      if (ajbt == 5 || std::abs(at.Vek[0]) < 2)
        fortio::write(unit, "(a,a4,1x,3f12.5,5x,a)", std::string("ATOM "), fortio::fixlen(at.label, 4), y, fortio::trim(at.Typ));
      fortio::write(unit, "(a,5x,6f12.5,f9.5)", std::string("Sk_j "), m6, phs);
    }
  }
}
