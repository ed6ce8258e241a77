// write_out_mod: the set-up of every phase with its echo, and the listings
// that close the set-up (limits, searches, parameter names).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "TSLB_propagk.h"
#include "TSLB_symmetry.h"
#include "fwrite_out_detail.h"
#include "look_scatt.h"
#include "pn_pcr.h"
#include "pravon_names_mod.h"
#include "reflections_mod.h"
#include "tof_absorption.h"

namespace write_out_mod::detail {

namespace {

namespace cs = crystallographic_symmetry;
using pp::coded_value;

constexpr double deg_to_rad = 0.017453292519943295;

const coded_value& prof(int ph, int p, int slot) {
  return phase_pattern(ph, p).prof_param(slot);
}
// Returns the values in the order of the slots asked for. The callers pair them with labels and
// with a fixed number of format fields, so the slot list and the format have to change together.
std::vector<float> values(int ph, int p, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int s : slots) v.push_back(prof(ph, p, s).value);
  return v;
}

// The sign of Jbt is ignored. Kinds 10 and 15 count as magnetic here, but atom_listing tests them
// separately because their atoms are printed in another layout.
bool magnetic_kind(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

// A line to .out, then to .sum with " for phase:" and the phase number.
void model_line(std::string_view out_line, std::string_view sum_line, int ph) {
  out(out_line);
  fortio::write(sum_unit, "(a,a,i3)", fortio::trim(sum_line), " for phase:", ph);
}

// --- 18.1, 18.2: heading and the phase in each of its patterns
void heading(int ph) {
  const pp::phase_state& f = phase(ph);
  const std::string rule = " " + std::string(80, '-');
  out(rule);
  wout("(a,i2,6x,a)", " => Phase  No.", ph, fortio::fixlen(f.phase_name, 70));
  out(rule);
  // The lines on extra output files depend on Jvi and are printed only when More is nonzero.
  if (f.More == 0) return;
  if (f.Jvi == 1) wboth("(a,i2)", " => Schakal File (*.sch) is output for phase:", ph);
  if (f.Jvi == 2) wboth("(a,i2)", " => STRUPLO File (*.sch) is output for phase:", ph);
  if (std::abs(f.Jvi) == 11) wboth("(a,i2)", " => Clusters of overlapped reflections is output for phase:", ph);
}

// Runs once for each contributing pattern, so the model lines repeat under each pattern heading.
// The tests are independent rather than alternatives: Jbt = 15 prints both the modulated line and
// the crystal and magnetic line.
void phase_model_lines(int ph, int p) {
  pp::phase_state& f = phase(ph);
  const pp::phase_pattern_state& pps = phase_pattern(ph, p);
  const int jbt = f.Jbt, a = std::abs(jbt);
  if (jbt == 0) model_line(" => Crystal Structure Refinement", " => Crystal Structure Refinement", ph);
  // The range test also guards the index into the three axis names.
  if (f.layer_axis >= 1 && f.layer_axis <= 3) {
    const char* axis[3] = {"a: x", "b: y", "c: z"};
    const std::string l = std::string(" => Layered structure along ") + axis[f.layer_axis - 1] +
                          "-coordinates in Angstroms trasformed to fractional ";
    model_line(l, l, ph);
  }
  if (a == 4) {
    out(" => Structural model: Rigid-Body refinement");
    fortio::write(sum_unit, "(a,i3)", " => Rigid-Body refinement for phase:", ph);
    comments4(ph);
  }
  if (jbt == 1) model_line(" => Magnetic Structure Refinement", " => Magnetic Structure Refinement", ph);
  if (jbt == -1)
    model_line(" => Magnetic Structure Refinement (Spherical)", " => Magnetic Structure Refinement (Spherical)", ph);
  if (a == 15) model_line(" => Modulated structure description", " => Modulated structure description", ph);
  if (jbt == 10 || jbt == 15)
    model_line(" => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement",
               " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement", ph);
  if (jbt == -10 || jbt == -15)
    model_line(" => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement",
               " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement", ph);
  if (f.Hel == 1) {
    model_line(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
               " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", ph);
    out("    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
  }
  if (f.Hel == 2) {
    model_line(" => Multi Helical structure described in real space",
               " => Multi Helical structure described in real space", ph);
    out("    Per atom: the moment Mr, the second moment Mi and the phase Chi of the helix,");
    out("    and the spherical angles Phi, Theta of the helix axis (degrees)");
    out("    The Fourier coefficients of atom j for the vector k are");
    out("    S(k,j) = 1/2 (Mr u + i Mi v) exp(-2pi i Chi), with u, v perpendicular to the axis");
  }
  if (a == 5) {
    model_line(" => Magnetic model provided by user", " => Magnetic model provided by user", ph);
    comments5(ph);
  }
  if (f.mag_symbol_flag == 1)
    model_line(" => Time reversal operations used to describe magnetic symmetry",
               " => Time reversal operations used to describe magnetic symmetry", ph);
  if (a == 2 || a == 3) {
    const char* kind = a == 2 ? " => Profile Matching (fixed scale)" : " => Profile Matching (variable scale)";
    model_line(kind, kind, ph);
    // The sign of Jbt tells what an input reflection list holds: positive for integrated
    // intensities, negative for squared structure factors. The magnitude, 2 or 3, decides between
    // fixed and variable scale.
    out(jbt > 0 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
  }
  if (pps.Irf == 3)
    model_line(" => Reflection list & partial structure factors read from file",
               " => Reflection list & partial structure factors read from file", ph);
}

// Integrated intensities or flipping ratios as observations (|Irf| = 4) take
// no strain model: Str becomes 0 at the first such pattern, as far as the
// echo below gets (it stops the run at a pattern whose Irf the phase cannot
// take). Nothing the echo writes shows Str.
void set_up_observation_kind(int ph) {
  pp::phase_state& f = phase(ph);
  for (int p = 1; p <= state().NPATT; ++p) {
    const pp::phase_pattern_state& pps = phase_pattern(ph, p);
    if (pps.contrib == 0) continue;
    if (std::abs(pps.Irf) == 4) f.Str = 0;
    if (std::abs(f.Jbt) == 3 && pps.Irf != 2) return;
  }
}

// Lists the job, the kind of observation and the model of the phase under each pattern it
// contributes to. Differences from the pattern's own settings, in Jtyp or Npr, are reported only
// where they occur.
void phase_in_patterns(int ph) {
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::phase_pattern_state& pps = phase_pattern(ph, p);
    if (pps.contrib == 0) continue;
    wboth("(a,i3)", " =>-------> Pattern#", p);
    if (pps.Jtyp != pattern(p).Job) {
      wboth("(a,i2)", " => Different job for phase:", ph);
      if (pps.Jtyp == 0) both("    X-ray diffraction data");
      if (pps.Jtyp == 1) both("    Neutron diffraction data");
      if (pps.Jtyp == -1) both("    Neutron T.O.F. diffraction data");
    }
    if (std::abs(pps.Irf) == 4) {
      wboth("(a,i2)", " => Integrated intensities or Flipping Ratios as observations for phase:", ph);
      if (pps.Irf == -4) both(" => Partial structure factors (complex, A + iB) are read from the file");
    }
    phase_model_lines(ph, p);
    // This combination ends the run: with Jbt = -3 and Irf = 0, for example, the phase number and
    // the rule go to the console first, since nothing after stop is meant to run.
    // set_up_observation_kind leaves its loop on the same condition, so the two tests have to stay
    // alike.
    if (std::abs(f.Jbt) == 3 && pps.Irf != 2) {
      pravon_inout::message_cons("  Illegal JBT and IRF for phase:", ph, 0.0f, 1);
      console("  If ABS(JBT)=3 then IRF must be = 2");
      stop(" Illegal JBT and IRF ");
    }
    if (pps.Npr != pattern(p).Npr && std::abs(pps.Irf) != 4 && rs.Cry != 4)
      wboth("(a,i4,a,i2)", " => The ", pps.Npr, "th profile function was selected for phase no. ", ph);
  }
}

// Finds the pattern whose slots stand for data that is listed once per phase. When the phase
// contributes to no pattern it answers 1, so that callers still have a valid index.
int first_pattern(int ph) {
  for (int p = 1; p <= state().NPATT; ++p)
    if (phase_pattern(ph, p).contrib != 0) return p;
  return 1;
}

// --- 8.208 3-5: orientation vector, counts, symmetry
void data_heading(int ph) {
  const pp::phase_state& f = phase(ph);
  const pp::phase_pattern_state& pps = phase_pattern(ph, first_pattern(ph));
  wout("(a,3f8.4)", " => Preferred orientation vector: ", pps.Pr1, pps.Pr2, pps.Pr3);
  wout("(/,a,i2)", " =>-------> Data for PHASE:", ph);
  wout("(a,i4)", " => Number of atoms: ", f.Nat);
  // Magnetic kinds list moment constraints in the place where the other kinds list angle
  // constraints.
  if (magnetic_kind(f.Jbt)) {
    wout("(a,i4)", " => Number   of   distance    constraints: ", f.Dis);
    wout("(a,i4)", " => Number of magnetic moment constraints: ", f.Mom);
  } else {
    wout("(a,i4)", " => Number of distance  constraints: ", f.Dis);
    wout("(a,i4)", " => Number of angle     constraints: ", f.Ang);
  }
}

// The symmetry goes to .out for each phase, and to the symmetry unit as well when Sym is 1. The
// last heading written there introduces the blocks that site_symmetry adds later, so set_up_phase
// must call this before atoms_and_cell_content.
void symmetry_listing(int ph) {
  write_symm_info(ph, out_unit);
  cs::write_spacegroup(phase(ph).phase_spacegroup, out_unit);
  if (state().Sym != 1) return;
  const std::string dashes = std::string(12, ' ') + std::string(32, '-');
  fortio::write_record(sym_unit, dashes);
  fortio::write(sym_unit, "(a,i3)", "            SYMMETRY INFORMATION ON PHASE:", ph);
  fortio::write_record(sym_unit, dashes);
  fortio::write_record(sym_unit, "");
  write_symm_info(ph, sym_unit);
  cs::write_spacegroup(phase(ph).phase_spacegroup, sym_unit);
  const std::string dashes49 = std::string(7, ' ') + std::string(49, '-');
  fortio::write_record(sym_unit, dashes49);
  fortio::write(sym_unit, "(a,i3)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", ph);
  fortio::write_record(sym_unit, dashes49);
}

// --- 18.4: atoms
cs::rvec3 position_of(const pp::atom_state& at) {
  return {at.atom_param[1].value, at.atom_param[2].value, at.atom_param[3].value};
}

// Writes the site point group, the codes and the full orbit of one atom to the symmetry unit. It
// reads site_mult, so site_data must have run for the phase.
void site_symmetry(const pp::atom_state& at, const cs::spacegroup_type& g) {
  const cs::rvec3 x = position_of(at);
  fortio::write(sym_unit, "(/,a,a4,a,3f10.5,a,i3)", "  -> Information on Atom: ", fortio::fixlen(at.label, 4),
                " at position: ", x, "  Multiplicity: ", at.site_mult);
  // The work arrays get one entry per operator of the group, the most an orbit or a stabilizer can
  // hold. The floor of 1 keeps them from being empty.
  const int mult = std::max(g.multiplicity, 1);
  std::vector<cs::rvec3> orbit(static_cast<std::size_t>(mult));
  std::vector<int> op_of(static_cast<std::size_t>(mult)), site_ops(static_cast<std::size_t>(mult));
  int count = 0, order = 0;
  cs::get_orbit(x, g, count, orbit, std::span<int>(op_of));
  cs::get_stabilizer(x, g, order, site_ops);
  fortio::write_record(sym_unit,
                       "     List of symmetry operators and symmetry elements of the site point group:");
  for (int k = 0; k < order; ++k) {
    // The operator that fixes the site itself: its translation brings the
    // image back onto the atom.
    cs::symop_type op = g.operators[static_cast<std::size_t>(site_ops[static_cast<std::size_t>(k)] - 1)];
    // The image may differ from the atom by whole lattice translations. For x = 0.5 the operator
    // -x gives -0.5, a difference of -1; subtracting it turns the operator into -x + 1, which maps
    // 0.5 onto itself.
    const cs::rvec3 image = cs::applyso(op, x);
    for (int i = 0; i < 3; ++i)
      op.tr[static_cast<std::size_t>(i)] -= std::round(image[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i)]);
    std::string text, symbol;
    cs::get_symsymbi(op.rot, op.tr, text);
    cs::symmetry_symbol_op(op, symbol);
    fortio::write(sym_unit, "(a,i3,a,t20,a,t50,a)", "     Operator ", k + 1, ": ", fortio::trim(text), fortio::trim(symbol));
  }
  // A site multiplicity below that of the group marks a special position. Only there are the codes
  // of the coordinates (parameters 1 to 3) and of the betas (13 to 18) listed.
  if (at.site_mult < g.multiplicity) {
    const std::array<float, 3> xyz = {at.atom_param[1].code, at.atom_param[2].code, at.atom_param[3].code};
    fortio::write(sym_unit, "(a,3f10.4)", "     Codes for atom coordinates  (Automatic Constraints):", xyz);
    std::array<float, 6> betas{};
    for (int j = 0; j < 6; ++j) betas[static_cast<std::size_t>(j)] = at.atom_param(13 + j).code;
    fortio::write(sym_unit, "(a,6f10.4)", "     Codes for anisotropic betas (Automatic Constraints):", betas);
  } else {
    fortio::write_record(sym_unit, "     The above atom is in a general position (no constraints in atom positions)");
  }
  fortio::write(sym_unit, "(a,a)", "     --> Complete orbit of the atom: ", fortio::trim(at.label));
  for (int k = 0; k < count; ++k) {
    const int op = op_of[static_cast<std::size_t>(k)];
    // Operator numbers count from 1 and the texts from 0. An orbit point without an operator
    // number gets no text.
    const std::string text = op >= 1 ? fortio::trim(g.operator_texts[static_cast<std::size_t>(op - 1)]) : std::string();
    fortio::write(sym_unit, "(a,i3,a,t20,3f9.5,3x,a)", "     ", k + 1, ":", orbit[static_cast<std::size_t>(k)], text);
  }
}

// Takes n consecutive parameters, either the values or the codes. Calling it twice with the same
// range gives a value line and a code line whose columns match.
std::vector<float> columns(const pp::atom_state& at, int first, int n, bool codes) {
  std::vector<float> v;
  for (int k = first; k < first + n; ++k) {
    const coded_value& c = at.atom_param(k);
    v.push_back(codes ? c.code : c.value);
  }
  return v;
}

constexpr const char* codes_prefix = "               Codes: ";

// Prints the atoms of the phase under a heading for its kind. The heading and the rows are chosen
// by two separate chains of tests on the same conditions, so a new kind has to be added to both.
// It runs before the angles are converted to radians and before layered coordinates become
// fractions, and so shows the values as they were given.
void atom_listing(int ph) {
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  const int a = std::abs(f.Jbt), off = atom_offset(ph);
  if (a == 4) {
    out(" => Initial parameters ==>");
    out("    Rigid-body atoms: P1..P3 position of the atom in its group, P4 Biso, P5 occupation,");
    out("    P6 rigid-group indicator, P7, P8 orientation angles Theta, Phi of the group,");
    out("    P9 unused, P10..P12 the atom's coordinates in the group (Cartesian x, y, z,");
    out("    or spherical distance and angles by KIND), P13..P14 the origin of the group,");
    out("    P15 orientation angle Chi of the group, P16 unused");
    out(" Atom  Ntyp       P1        P2        P3        P4        P5        P6        P7        P8   KIND  DEG");
  } else if (magnetic_kind(f.Jbt) && a != 10 && a != 15) {
    if (f.Isy == -2) {
      out(" => Initial parameters (Ci-> Coefficients of basis vectors) ==>");
      out(" Atom  Mff   Ntyp  Ikv      x         y         z         B         occ.      C1        C2        C3");
    } else {
      out(" => Initial parameters ==>");
      if (f.Jbt == -1)
        out(" Atom  Mff   Ntyp  Ikv      x         y         z         B         occ.      Momr      Phir      Thetr");
      else
        out(" Atom  Mff   Ntyp  Ikv      x         y         z         B         occ.      Mxr       Myr       Mzr");
    }
  } else if (a == 10 || a == 15) {
    out(" => Initial parameters ==>");
    out(" Atom  Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
  } else {
    out(" => Initial parameters ==>");
    out(" Atom  Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult");
    out("                             B11       B22       B33       B12       B13       B23");
  }
  for (int i = 1; i <= f.Nat; ++i) {
    // Atoms of all phases share one array. Those of this phase sit at off + 1 to off + Nat, which
    // is why loops over atoms add the offset to an index that starts at 1.
    const pp::atom_state& at = rs.atom(off + i);
    const std::string lab = fortio::fixlen(at.label, 4), typ = fortio::fixlen(at.Typ, 4);
    if (a == 4) {
      wout("(1x,a4,2x,a4,7x,8f10.5,2i5)", lab, typ, columns(at, 1, 8, false), at.Mag[0], at.Vek[0]);
      wout("(a,8f10.2)", codes_prefix, columns(at, 1, 8, true));
      wout("(15x,a,8f10.5)", " P9--> ", columns(at, 9, 8, false));
      wout("(a,8f10.2)", codes_prefix, columns(at, 9, 8, true));
    } else if (magnetic_kind(f.Jbt) && a != 10 && a != 15) {
      wout("(1x,a4,1x,a4,3x,i4,2x,i2,1x,8f10.5,i5)", lab, typ, at.N_t, at.Vek[0], columns(at, 1, 8, false),
           at.site_mult);
      wout("(a,8f10.2)", codes_prefix, columns(at, 1, 8, true));
      wout("(15x,a,4f10.5)", "        ", columns(at, 9, 4, false));
      wout("(a,4f10.2)", codes_prefix, columns(at, 9, 4, true));
    } else if (a == 10 || a == 15) {
      wout("(1x,a4,2x,a4,2i5,2x,5f10.5,3i5)", lab, typ, at.Mag[0], at.Vek[0], columns(at, 1, 5, false), at.N_t,
           at.Spc, at.site_mult);
      wout("(a,5f10.2)", codes_prefix, columns(at, 1, 5, true));
      wout("(15x,a,7f10.5)", "Mag Par ", columns(at, 6, 7, false));
      wout("(a,7f10.2)", codes_prefix, columns(at, 6, 7, true));
      // N_t = 2 marks an atom with anisotropic betas, held in parameters 13 to 18.
      if (at.N_t == 2) {
        wout("(15x,a,6f10.5)", "Betas: ", columns(at, 13, 6, false));
        wout("(a,6f10.5)", codes_prefix, columns(at, 13, 6, true));
      }
      // Each displacement wave takes seven parameters from 19 on: wave 1 uses 19 to 25, wave 2
      // uses 26 to 32. The loop runs for kind 15 only and stops at MAX_WAVES even if Nki is
      // larger.
      for (int w = 1; a == 15 && w <= at.Nki && w <= pp::MAX_WAVES; ++w) {
        wout("(15x,a,7f10.5)", "depla: ", columns(at, 19 + 7 * (w - 1), 7, false));
        wout("(a,7f10.2)", codes_prefix, columns(at, 19 + 7 * (w - 1), 7, true));
      }
    } else {
      wout("(1x,a4,2x,a4,11x,5f10.5,7x,4i5)", lab, typ, columns(at, 1, 5, false), at.In, at.Fin, at.Spc,
           at.site_mult);
      wout("(a,5f10.5)", codes_prefix, columns(at, 1, 5, true));
      if (at.N_t == 2) {
        wout("(15x,a,6f10.5)", "Betas: ", columns(at, 13, 6, false));
        // From N_t = 4 on, parameters 19 to 25 are listed as form factor values, the same slots
        // that hold the first wave of a modulated atom.
        wout("(a,6f10.5)", codes_prefix, columns(at, 13, 6, true));
      } else if (at.N_t >= 4) {
        wout("(15x,a,7f10.5)", "Formf: ", columns(at, 19, 7, false));
        wout("(a,7f10.5)", codes_prefix, columns(at, 19, 7, true));
      }
    }
  }
}

// Rigid-body atoms (Jbt 4) whose angles the control file gives in degrees
// (DEG > 0) have them in radians from here on: Theta, Phi and Chi of the group
// on its first atom, and the atom's spherical angles by KIND.
void rigid_body_angles_to_radians(int ph) {
  pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  if (std::abs(f.Jbt) != 4) return;
  const int off = atom_offset(ph);
  for (int i = 1; i <= f.Nat; ++i) {
    pp::atom_state& at = rs.atom(off + i);
    // Vek[0] is the DEG column of the listing. The flag is not cleared after the conversion, so a
    // second call would scale the angles again.
    if (at.Vek[0] <= 0) continue;
    auto to_rad = [&](int k) {
      float& v = at.atom_param(k).value;
      v = static_cast<float>(v * deg_to_rad);
    };
    // The orientation angles belong to the group and are read from its first atom, so on the other
    // atoms slots 7, 8 and 15 stay untouched.
    if (read_pcr_mod::is_first(at.label, fortio::len_trim(at.label))) {
      to_rad(7);
      to_rad(8);
      to_rad(15);
    }
    // Kinds 0 and 3 have two angles in slots 10 and 11, and kind 2 has one in slot 10. The
    // coordinates of other kinds are left alone. An angle of 90 becomes 1.5708.
    if (at.Mag[0] == 0 || at.Mag[0] == 3) {
      to_rad(10);
      to_rad(11);
    } else if (at.Mag[0] == 2) {
      to_rad(10);
    }
  }
}

// Element symbol of an atom for its mass: characters 2-3 of the chemical type
// for N_t = 1 (a magnetic form factor), 1-2 otherwise, upper case, the second
// a blank unless it is a letter.
std::string element_of(const pp::atom_state& at) {
  // Padding to four characters makes both substrings valid for short names. With N_t = 1, "MFE3"
  // gives "FE"; otherwise "Fe" gives "FE" and "O-2" gives "O" and a blank.
  const std::string t = fortio::fixlen(at.Typ, 4);
  std::string s = at.N_t == 1 ? t.substr(1, 2) : t.substr(0, 2);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!(s[1] >= 'A' && s[1] <= 'Z')) s[1] = ' ';
  return s;
}

// Lines of terms, up to ten per line, each line after five blanks; the last
// term followed by three blanks.
void term_lines(const std::vector<std::string>& terms, std::string_view joint, bool lead) {
  // Twelve terms make one line of ten and one of two. The joint also follows the tenth term, so a
  // broken sum ends its line with the plus sign. An empty list prints nothing.
  for (std::size_t k = 0; k < terms.size(); k += 10) {
    std::string line = lead ? "     " : "";
    for (std::size_t j = k; j < std::min(terms.size(), k + 10); ++j) {
      line += terms[j];
      line += j + 1 == terms.size() ? std::string("   ") : std::string(joint);
    }
    out(line);
  }
}

// Site multiplicities and covalent radii of the atoms of a phase.
void site_data(int ph) {
  // Must come first among the atom steps, because the listing, the site symmetry and the cell
  // content all read the multiplicities stored here.
  pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  const int a = std::abs(f.Jbt), off = atom_offset(ph);
  const bool radii = f.Jbt == 0 || a == 4 || (a == 10 && (f.Jdi == 3 || f.Jdi == 4));
  for (int i = 1; i <= f.Nat; ++i) {
    pp::atom_state& at = rs.atom(off + i);
    if (radii) {
      // For these three values of N_t the radius is looked up by the atom's label, otherwise by
      // its chemical type.
      const bool by_label = at.N_t == 1 || at.N_t == 4 || at.N_t == 5;
      scattering_chemical_tables::get_covalent_radius(fortio::fixlen(by_label ? at.label : at.Typ, 4),
                                                      at.covalent_radius);
    }
    at.site_mult = cs::get_multip_pos(position_of(at), f.phase_spacegroup);
  }
}

// What the listing says of the content of the unit cell, the first site
// taken as fully occupied: each site's occupation relative to the first,
// and the masses that give ATZ.
struct cell_content {
  std::vector<float> t;  // 1..Nat: occupation x M/m over that of the first site
  float t1 = 0.0f, tmean = 0.0f;
  std::vector<std::string> element;  // 1..Nat
  std::vector<float> mass;           // 1..Nat
  float atz = 0.0f;                  // as calculated
  bool atz_given = false;            // the control file's ATZ (>= 2) is kept
};

// The cell content of a phase, its occupation factor and, unless the control
// file gives it, its ATZ; positions of layered phases along the layer axis
// from angstroms to fractions.
cell_content set_cell_content(int ph) {
  // Needs at least one atom, since it divides by Nat and reads the first site. The caller checks
  // this. Besides returning the content for the listing, it changes the phase: occupation_factor,
  // ATZ unless given, and the coordinates of layered phases.
  pp::refinement_state_type& rs = state();
  pp::phase_state& f = phase(ph);
  const int a = std::abs(f.Jbt), off = atom_offset(ph);
  const cs::spacegroup_type& g = f.phase_spacegroup;
  cell_content c;
  // One extra element lets the vectors be indexed from 1 like the atoms; element 0 is not used.
  c.t.assign(static_cast<std::size_t>(f.Nat) + 1, 0.0f);
  c.element.assign(static_cast<std::size_t>(f.Nat) + 1, std::string());
  c.mass.assign(static_cast<std::size_t>(f.Nat) + 1, 0.0f);
  float tsum = 0.0f;
  for (int i = 1; i <= f.Nat; ++i) {
    const pp::atom_state& at = rs.atom(off + i);
    const float m = static_cast<float>(std::max(at.site_mult, 1));
    // Removes the site multiplicity from the occupation. With a group multiplicity of 8, a site
    // multiplicity of 4 and an occupation of 0.5 the result is 0.5 * 8 / 4 = 1, a full site.
    c.t[static_cast<std::size_t>(i)] = at.atom_param[5].value * static_cast<float>(g.multiplicity) / m;
    tsum += c.t[static_cast<std::size_t>(i)];
  }
  // The mean is taken before the division by the first site's value. The listing needs it in this
  // form to tell partial occupation from occupations given on another scale.
  c.tmean = tsum / static_cast<float>(f.Nat);
  c.t1 = c.t[1];
  f.occupation_factor = c.t1;
  // Layered phases: the coordinate along the layer axis from angstroms.
  if (f.layer_axis >= 1 && f.layer_axis <= 3) {
    const int ax = f.layer_axis;
    const float edge = f.phase_cell.cell[static_cast<std::size_t>(ax - 1)];
    // An edge that is not positive leaves the coordinates as they are. Otherwise 2.5 angstroms
    // along an edge of 5 become 0.5. For rigid bodies only the group's first atom is changed, in
    // parameter 11 + axis.
    for (int i = 1; i <= f.Nat && edge > 0.0f; ++i) {
      pp::atom_state& at = rs.atom(off + i);
      if (a == 4) {
        if (read_pcr_mod::is_first(at.label, fortio::len_trim(at.label)))
          at.atom_param(11 + ax).value /= edge;
      } else {
        at.atom_param(ax).value *= 1.0f / edge;
      }
    }
  }
  float cell_mass = 0.0f;
  for (int i = 1; i <= f.Nat; ++i) {
    const pp::atom_state& at = rs.atom(off + i);
    const auto k = static_cast<std::size_t>(i);
    // From here on the values are relative to the first site, which becomes 1. If the first
    // occupation is 0, all of them become 0 and no division is made.
    c.t[k] = c.t1 != 0.0f ? c.t[k] / c.t1 : 0.0f;
    c.element[k] = element_of(at);
    scattering_chemical_tables::get_atomic_mass(c.element[k], c.mass[k]);
    cell_mass += c.t[k] * static_cast<float>(at.site_mult) * c.mass[k];
  }
  // cell_mass was summed with relative occupations, and the square of the first site's value puts
  // the scale back. A single site of multiplicity 4, mass 10 and t1 = 0.5 gives 40 * 0.25 = 10.
  c.atz = cell_mass * c.t1 * c.t1;
  // This has to be decided before ATZ is overwritten, because the listing reports a given value
  // and a calculated one differently. A given value below 2 counts as not given.
  c.atz_given = f.ATZ >= 2.0f;
  if (!c.atz_given) f.ATZ = c.atz;
  return c;
}

void cell_content_listing(int ph, const cell_content& c) {
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  const int off = atom_offset(ph);
  out("");
  out(" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED");
  out("    (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)");
  // The limit is a float just under 1 that absorbs rounding in the mean. A mean at the limit but
  // still below 1 prints neither line.
  if (c.tmean < 0.99999988f)
    out("    The phase contains sites partially occupied");
  else if (c.tmean >= 1.0f)
    wout("(a,f8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", c.t1);
  for (int i = 1; i <= f.Nat; ++i) {
    const pp::atom_state& at = rs.atom(off + i);
    const auto k = static_cast<std::size_t>(i);
    wout("(5a,f10.4)", "      -> Atom: ", fortio::fixlen(at.Typ, 4), ",  Chemical element: ", c.element[k],
         "  Atomic Mass: ", c.mass[k]);
  }
  if (c.atz_given) {
    wout("(2(a,f14.2))", " => The given value of ATZ is", f.ATZ, " the program has calculated: ", c.atz);
    out("    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    wout("(a,f10.2)", " => The suggested value of ATZ is", c.atz);
    out("    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  std::vector<std::string> content, occupations;
  for (int i = 1; i <= f.Nat; ++i) {
    const pp::atom_state& at = rs.atom(off + i);
    const float ti = c.t[static_cast<std::size_t>(i)];
    // The amount in the cell is the relative occupation times the site multiplicity. The
    // percentage line uses the relative occupation alone, so the first site shows 100 unless its
    // occupation is 0.
    content.push_back(fortio::edit("F8.4", ti * static_cast<float>(at.site_mult)) + " " + fortio::fixlen(at.Typ, 4));
    occupations.push_back("     " + fortio::edit("F8.4", 100.0f * ti) + " " + fortio::fixlen(at.label, 4));
  }
  out(" => The chemical content of the unit cell is: ");
  term_lines(content, " + ", true);
  out(" => The normalized site occupation numbers in % are: ");
  term_lines(occupations, " : ", false);
}

// 18.4 (multiplicities, radii, occupations) and 18.5 (cell content): each
// part set up, then listed.
void atoms_and_cell_content(int ph) {
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  const int a = std::abs(f.Jbt), off = atom_offset(ph);
  // Phases without usable atoms leave here, before the tolerance is changed, so the only way out
  // after set_epsg passes through the call that restores the default.
  if ((a == 2 && f.Nat == 0) || a == 3) return;
  // The wider tolerance covers everything that compares atom positions below, such as the
  // multiplicities, the stabilizers and the orbits. It is a global setting and must be put back at
  // the end.
  math_gen::set_epsg(0.001f);
  site_data(ph);
  if (rs.Sym == 1)
    for (int i = 1; i <= f.Nat; ++i) site_symmetry(rs.atom(off + i), f.phase_spacegroup);
  atom_listing(ph);
  rigid_body_angles_to_radians(ph);

  // Multiple cell.
  if (std::abs(f.Jdi) == 2) {
    out(" => Transformation Matrix for Multiple Cell coordinate calculations: ");
    out(f.Jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                   : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
    for (int r = 0; r < 3; ++r)
      wout("(3f6.1,f8.5)", f.cell_transform[static_cast<std::size_t>(r)], f.cell_origin[static_cast<std::size_t>(r)]);
  }

  // Only these kinds get a cell content, and the test on Nat meets the precondition of
  // set_cell_content. That call is evaluated first, so the listing already sees the new ATZ.
  if ((f.Jbt == 0 || a == 4 || a == 10) && f.Nat >= 1) cell_content_listing(ph, set_cell_content(ph));
  math_gen::set_epsg_default();
}

// --- 18.6: the phase in each pattern
void profile_values(int ph, int p) {
  const pp::phase_pattern_state& pps = phase_pattern(ph, p);
  const pp::pattern_state& pat = pattern(p);
  const bool integrated = std::abs(pps.Irf) == 4 || state().Cry == 4;
  if (integrated) {
    namespace ps = pp::prof_slot;
    const char* labels[4] = {" => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :",
                             " => Scale factors (13:18) :", " => Scale factors (19:24) :"};
    for (int line = 0; line < 4; ++line) {
      std::vector<float> v;
      // Four lines of six cover scale factors 1 to 24: line = 0 takes 1 to 6 and line = 3 takes 19
      // to 24. scale_slot turns each number into its profile slot, since the slots need not be
      // consecutive.
      for (int d = 6 * line + 1; d <= 6 * line + 6; ++d) v.push_back(prof(ph, p, ps::scale_slot(d)).value);
      wout("(/,a,6e14.6)", labels[line], v);
    }
    wout("(a,7f14.4)", " => Extinction  parameters: ", values(ph, p, {13, 14, 15, 16, 17, 18, 19}));
    wout("(a,6f14.4,f14.4)", " => Direct cell parameters: ", values(ph, p, {6, 7, 8, 9, 10, 11}),
         prof(ph, p, ps::x_Lambda_2).value);
    return;
  }
  // One printed row. The number of slots has to agree with the repeat count in the format, as in
  // "(a,3f14.6)" with three slots.
  struct value_row {
    const char* label;
    const char* fmt;
    std::initializer_list<int> slots;
  };
  // The same slot can mean different things in the two tables: 17 is the extinction here and the
  // ETA or M shape parameter in the other, and 3 to 5 are Gaussian variances here but U, V, W
  // there.
  static const value_row tof_rows[] = {
      {" => Overall scale factor: ", "(a,e14.6)", {1}},
      {" => T.O.F. Extinction parameter: ", "(a,f14.6)", {17}},
      {" => Overall temperature factor: ", "(a,f14.6)", {2}},
      {" => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", "(a,3f14.6)", {3, 4, 5}},
      {" => T.O.F. <Unused> Xt,Yt parameters: ", "(a,2f14.6)", {15, 16}},
      {" => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", "(a,2f14.6)", {34, 51}},
      {" => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", "(a,3f14.6)", {46, 47, 48}},
      {" => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", "(a,2f14.6)", {49, 50}},
      {" => Direct cell parameters: ", "(a,6f14.6)", {6, 7, 8, 9, 10, 11}},
      {" => Preferred orientation parameters: ", "(a,2f14.6)", {12, 13}},
      {" => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", "(a,4f14.6)", {14, 35, 36, 37}},
      {" => Strain parameters s2,s1,s0: ", "(a,3f14.6)", {18, 19, 20}},
  };
  static const value_row cw_rows[] = {
      {" => Overall scale factor: ", "(a,e14.6)", {1}},
      {" => ETA (p-Voigt) OR M (Pearson VII): ", "(a,f14.6)", {17}},
      {" => Overall temperature factor: ", "(a,f14.6)", {2}},
      {" => Halfwidth U,V,W: ", "(a,3f14.6)", {3, 4, 5}},
      {" => X and Y parameters: ", "(a,2f14.6)", {15, 16}},
      {" => Direct cell parameters: ", "(a,6f14.6)", {6, 7, 8, 9, 10, 11}},
      {" => Preferred orientation parameters: ", "(a,2f14.6)", {12, 13}},
      {" => Asymmetry parameters     : ", "(a,4f14.6)", {14, 35, 36, 37}},
      {" => Strain parameters        : ", "(a,3f14.6)", {18, 19, 20}},
      {" => Size   parameters        : ", "(a,2f14.6)", {34, 51}},
  };
  for (const value_row& r : pat.Uni == 1 ? std::span<const value_row>(tof_rows) : std::span<const value_row>(cw_rows))
    wout(r.fmt, r.label, values(ph, p, r.slots));
  if (pat.Uni == 1) {
    if (pps.Npr == 10)
      wout("(a,4f10.4)", " => Thermal alpha0t,beta0t,alpha1t,beta1t (Varnel formulation): ", values(ph, p, {60, 61, 62, 63}));
    return;
  }
  // With Ratio_neg = 1 the second wavelength has its own U, V, W in slots 43 to 45. working_widths
  // makes the same choice when it fills the widths.
  if (pat.Ratio_neg == 1) wout("(a,3f14.6)", " => U2,V2,W2 for lambda(2) :", values(ph, p, {43, 44, 45}));
  if (pps.Npr == 11) {
    wout("(a,3f14.6)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", values(ph, p, {46, 47, 48}));
    wout("(a,2f14.6)", " => Split pV right EtaR0 and Xr parameters: ", values(ph, p, {49, 50}));
    wout("(a,2f14.6)", " => Left and right Par (FWHM ~ Par/tanT):", values(ph, p, {41, 42}));
  } else if (pps.Npr == 4) {
    wout("(a,2f14.6)", " => Further shape parameters :", values(ph, p, {41, 42}));
  } else if (pps.Npr == 7 || pps.Npr == 12) {
    wout("(a,2f14.6)", " => Further shape parameters (S_L and D_L):", values(ph, p, {41, 42}));
    out("    S_L is source width/detector distance");
    out("    D_L is detector width/detector distance");
  }
  if (pat.Nor == 2 || pat.Nor == 3) {
    out(" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
    wout("(i6,i6)", pps.n_po_axes, pps.N_Int_steps);
    out("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // The axis count printed above is the one given, but the rows stop at MAX_PO_AXES.
    for (int k = 1; k <= pps.n_po_axes && k <= pp::MAX_PO_AXES; ++k) {
      const coded_value& r = prof(ph, p, pp::prof_slot::po_mdr(k));
      const coded_value& fr = prof(ph, p, pp::prof_slot::po_fraction(k));
      wout("(3f6.2,2(f12.4,f9.3))", pps.po_axis(k), r.value, r.code, fr.value, fr.code);
    }
  }
}

// The models belong to the phase, yet phase_parameters calls this under each contributing pattern,
// so the text repeats. The parameter values shown come from the first contributing pattern each
// time.
void microstructure_models(int ph) {
  const pp::phase_state& f = phase(ph);
  if (f.Size_Model != 0 && f.Str <= 1) {
    wout("(a,i2,a,/)", " => The ", f.Size_Model, "th model for size is used");
    comsize(f.Size_Model);
    if (std::abs(f.Size_Model) == 1) wout("(a,3f8.4)", " => Platelet(1) or Needle(-1) axis: ", f.size_axis);
    if (f.Size_Model <= -2 && f.Size_Model >= -9) {
      out(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
      // A negative size model encodes its number of conditions: -4 means three. Their parameters
      // start one slot after Size1, so condition k is read at Size1 + k.
      for (int k = 1; k <= -f.Size_Model - 1 && k <= pp::MAX_SIZE_COND; ++k) {
        const auto& c = f.size_cond(k);
        const coded_value& v = prof(ph, first_pattern(ph), pp::prof_slot::Size1 + k);
        wout("(i3,a,i3,a,i3,a,i3,a,i3,a,a,f10.5,a,f8.2)", c[3], "H +", c[4], "K +", c[5], "L =", c[6], " n +/-", c[7],
             " ;", "   Size-param:", v.value, "  Code: ", v.code);
      }
    }
  }
  if (f.Str == 0 && f.Strain_Model != 0) {
    wout("(a,i2,a)", " => The ", f.Strain_Model, "th model for strain is used");
    comstra(f.Strain_Model);
    if (f.Strain_Model == 7) wout("(a,3f8.4)", " => Microstrain axis: ", f.strain_axis);
  }
  if (f.ModS != 0) {
    wout("(a,i4,a)", " => The ", f.ModS, "th model for hkl-dependent Shift is used");
    comshif(f.ModS);
    const int p = first_pattern(ph);
    if (std::abs(f.ModS) == 1 || f.ModS == 2) {
      wout("(a,3f10.5)", " => Shift parameters: ", values(ph, p, {38, 39, 40}));
      std::vector<float> c = {prof(ph, p, 38).code, prof(ph, p, 39).code, prof(ph, p, 40).code};
      wout("(a,3f10.5)", "              Codes : ", c);
      if (std::abs(f.ModS) == 1) wout("(a,3f8.4)", " => Shift-cos(1) or Shift-sin(-1) axis: ", f.shift_axis);
    }
    if (f.ModS <= -2 && f.ModS >= -10) {
      out(" => Shift conditions and shift parameters");
      // The count follows the same rule as for size, ModS = -4 giving three conditions, but here
      // the first parameter is in Shf1 itself, hence the k - 1.
      for (int k = 1; k <= -f.ModS - 1 && k <= pp::MAX_SHIFT_COND; ++k) {
        const auto& c = f.shift_cond(k);
        const coded_value& v = prof(ph, p, pp::prof_slot::Shf1 + k - 1);
        wout("(i3,a,i3,a,i3,a,i3,a,i3,a,a,f10.5,a,f8.2)", c[0], "H +", c[1], "K +", c[2], "L =", c[3], " n +/-", c[4],
             " ;", "   Shift-param:", v.value, "  Code: ", v.code);
      }
    }
  }
}

bool local_axes_type(const std::string& typ) {
  const std::string t = fortio::fixlen(typ, 4);
  return t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP";
}

// The form-factor model of an atom with local axes, or null.
template <class State>
auto* local_axes_model(State& rs, const pp::atom_state& at) {
  // Spc must be at least 1 and inside the model table before it is used as an index. Callers have
  // to test for null, which also covers atom types without local axes.
  const bool has = local_axes_type(at.Typ) && at.Spc >= 1 && at.Spc < static_cast<int>(rs.mag_ff_model.size());
  return has ? &rs.mag_ff_model[static_cast<std::size_t>(at.Spc)] : nullptr;
}

// The rotation to the local Cartesian axes of every atom model of the phase
// that has them.
void set_local_rotations(int ph) {
  pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  const int off = atom_offset(ph);
  // Atoms with the same Spc share one model, so its rotation may be computed more than once, with
  // the same result. It has to be done before cell_and_local_axes prints the matrices.
  for (int i = 1; i <= f.Nat; ++i)
    if (pp::mag_ff_model_type* model = local_axes_model(rs, rs.atom(off + i)))
      model->local_rotation = crystal_types::rot_matrix(model->axis, -model->angle, &f.phase_cell);
}

void cell_and_local_axes(int ph) {
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  wout("(a,a)", " => Cell constraints according to Laue symmetry: ", fortio::trim(f.phase_spacegroup.laue_class));
  crystal_types::write_crystal_cell(f.phase_cell, out_unit);
  const int off = atom_offset(ph);
  for (int i = 1; i <= f.Nat; ++i) {
    const pp::atom_state& at = rs.atom(off + i);
    const pp::mag_ff_model_type* model = local_axes_model(rs, at);
    if (model == nullptr) continue;
    wout("(a,a,2x,a)", " => Rotation matrix to local cartesian axis for atom: ", fortio::trim(at.label),
         fortio::trim(at.Typ));
    for (const auto& row : model->local_rotation) wout("(3f12.4)", row);
  }
}

// Uses V = abc sqrt(1 - cos²α - cos²β - cos²γ + 2 cosα cosβ cosγ). With a = b = 3, c = 5 and
// angles 90, 90, 120 the root is sqrt(0.75) and V = 38.97. Angles that cannot form a cell give 0,
// not a NaN.
float cell_volume(int ph, int p) {
  const std::vector<float> c = values(ph, p, {6, 7, 8, 9, 10, 11});
  const double ca = std::cos(c[3] * deg_to_rad), cb = std::cos(c[4] * deg_to_rad), cg = std::cos(c[5] * deg_to_rad);
  const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  return static_cast<float>(static_cast<double>(c[0]) * c[1] * c[2] * std::sqrt(std::max(root, 0.0)));
}

// The set-up of the phase in pattern p that its listing shows: the cell
// volume, the absorption coefficients of a time-of-flight pattern, the scale
// of a phase of kind 2 fixed, and a preferred-orientation G1 of exactly 1
// refined moved off 1.
void set_up_phase_in_pattern(int ph, int p) {
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& f = phase(ph);
  pp::phase_pattern_state& pps = phase_pattern(ph, p);
  pps.cell_volume = cell_volume(ph, p);
  const pp::pattern_state& pat = pattern(p);
  // The coefficients are needed only for time of flight with profile function 4 or 8 and above,
  // and with absorption correction 2 or 4. They are set for the pattern with half its Lambda
  // value.
  if (pat.Uni == 1 && (pps.Npr == 4 || pps.Npr >= 8) && (pat.Iabscor == 2 || pat.Iabscor == 4))
    tof_absorption::set_coeff(p, 0.5f * pat.pattern_params[pp::glb_slot::Lambda].value);
  if (std::abs(f.Jbt) == 2) {
    coded_value& scale = pps.prof_param[pp::prof_slot::Scale];
    // A code this small counts as already fixed, so the message appears only when a refined scale
    // is really switched off.
    if (std::fabs(scale.code) >= 1.0e-7f) {
      scale.code = 0.0f;
      pravon_inout::message_cons(" Scale factor fixed for phase:", ph, 0.0f, 1);
    }
  }
  if (std::abs(pps.Irf) != 4 && rs.Cry != 4) {
    coded_value& g1 = pps.prof_param[pp::prof_slot::Pref1];
    // Applies only when Nor is 1 and the parameter's code marks it as refined. A value within
    // 1.0e-5 of 1 becomes 0.999, and a fixed parameter keeps its 1.
    if (pat.Nor == 1 && std::fabs(g1.code) >= 0.2f && std::fabs(g1.value - 1.0f) <= 1.0e-5f) g1.value = 0.999f;
  }
}

// After the listing, which shows them as given: negative X and Y of the
// profile function 7 become 0.001.
void fix_negative_xy(int ph, int p) {
  const pp::refinement_state_type& rs = state();
  pp::phase_pattern_state& pps = phase_pattern(ph, p);
  if (std::abs(pps.Irf) == 4 || rs.Cry == 4 || pps.Npr != 7) return;
  coded_value& x = pps.prof_param[pp::prof_slot::X];
  coded_value& y = pps.prof_param[pp::prof_slot::Y];
  if (x.value < 0.0f || y.value < 0.0f) {
    console(" Input X and/or Y parameters negative!");
    console("                (value fixed at 0.001)");
    // Each value is tested by itself, so a negative X does not alter a valid Y. A value of exactly
    // 0 is kept.
    if (x.value < 0.0f) x.value = 0.001f;
    if (y.value < 0.0f) y.value = 0.001f;
  }
}

// The order inside the loop matters: the set-up comes before the listing that shows its results,
// and the correction of X and Y comes after it. Patterns without a contribution are skipped.
void phase_parameters(int ph) {
  const pp::refinement_state_type& rs = state();
  const int first = first_pattern(ph);
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::phase_pattern_state& pps = phase_pattern(ph, p);
    if (pps.contrib == 0) continue;
    const bool integrated = pps.Irf == 4 || rs.Cry == 4;
    wout("(/,a,i3)", integrated ? " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:"
                                : " =>-------> PROFILE PARAMETERS FOR PATTERN:", p);
    set_up_phase_in_pattern(ph, p);
    profile_values(ph, p);
    fix_negative_xy(ph, p);
    print_codesprof_of_pattern(ph, p);
    microstructure_models(ph);
    // The cell and the local axes belong to the phase, so they are set and printed only once,
    // under its first contributing pattern.
    if (p == first) {
      set_local_rotations(ph);
      cell_and_local_axes(ph);
    }
  }
}

// --- 18.7, 18.8
// Per propagation vector: whether k is equivalent to -k (2k integral,
// whatever the centring), unless the list was augmented with -k.
void set_k_equivalence(int ph) {
  pp::phase_state& f = phase(ph);
  for (int v = 1; v <= f.Nvk && v <= pp::N_EQ; ++v) {
    const auto& k = f.phase_kvectors(v);
    // The "P" makes the test ignore the phase's centring. For k = (1/2, 0, 0), 2k = (1, 0, 0) is
    // integral and the flag can be 1; for (1/3, 0, 0) it is 0.
    const bool lattice = propagation_vectors::k_equiv_minus_k({k[1].value, k[2].value, k[3].value}, "P");
    f.k_equiv_minus_k(v) = (f.nvk_negative != 'Y' && lattice) ? 1 : 0;
  }
}

void propagation_vectors(int ph) {
  const pp::phase_state& f = phase(ph);
  if (f.nvk_negative == 'Y') {
    wout("(/,a,/)", " => The list of [K] vectors has been augmented with [-K]");
    wout("(/,a,i3)", " => Number of propagation vectors [K]+[-K] = ", f.Nvk);
  } else {
    wout("(/,a,i3)", " => Number of propagation vectors [K] = ", f.Nvk);
  }
  // The number printed above is Nvk itself, while the rows stop at N_EQ, the size the loops over
  // vectors respect.
  for (int v = 1; v <= f.Nvk && v <= pp::N_EQ; ++v) {
    const auto& k = f.phase_kvectors(v);
    wout("(a,i3,3f8.4)", " => Vector [K]: ", v, k[1].value, k[2].value, k[3].value);
    wout("(a,i3,3f8.2)", "          Code: ", v, k[1].code, k[2].code, k[3].code);
  }
}

// The operator number is printed with its sign, but its rotation text is looked up by magnitude.
// Numbers outside 1 to 24 for hexagonal groups, or 1 to 48 for the others, leave the text as 14
// blanks so the columns hold.
std::string operator_line(int itnum, const std::array<float, 3>& tr, bool hexagonal) {
  const int it = std::abs(itnum);
  std::string rot(14, ' ');
  if (it >= 1 && it <= (hexagonal ? 24 : 48)) rot = fortio::fixlen(rotation_part(it, hexagonal), 14);
  return fortio::write_str("(a,i3,a,a14,a,3f8.4,a)", "     (", itnum, ") ", rot, " + {", tr, "}");
}

// Goes through the three lists of constraints and skips the empty ones. The values go to both
// listings but the symmetry operations only to .out, which is why each block on .sum ends with a
// pointer to that file.
void constraints(int ph) {
  const pp::phase_state& f = phase(ph);
  const bool hexa = f.phase_spacegroup.hexagonal;
  if (!f.dist_constraints.empty()) {
    wboth("(a,i3)", " => Constraints on distances for phase", ph);
    for (const pp::distance_constraint& c : f.dist_constraints) {
      wboth("(a,a4,a,a4,a,f9.5,a,f9.5)", "    Distance between ", fortio::fixlen(c.At1, 4), " and ", fortio::fixlen(c.At2, 4),
            " is ", c.DIST, " with standard error: ", c.SIGMA);
      out(" -> The following operation will be applied to the second atom:");
      out("    ITnum  Rotation part       Associated Translation");
      out(operator_line(c.ITnum, c.T, hexa));
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  if (!f.angle_constraints.empty()) {
    wboth("(a,i3)", " => Constraints on angles for phase", ph);
    for (const pp::angle_constraint& c : f.angle_constraints) {
      wboth("(a,a4,a,a4,a,a4,a,f9.5,a,f9.5)", "    Angle between atoms ", fortio::fixlen(c.label[0], 4), ", ",
            fortio::fixlen(c.label[1], 4), " and ", fortio::fixlen(c.label[2], 4), " is ", c.angle,
            " with standard error: ", c.sigma);
      out(" -> The following operation will be applied to the second and third atoms:");
      out("    ITnum  Rotation part       Associated Translation");
      // Entry 0 of the operation arrays belongs to the second atom of the angle and entry 1 to the
      // third; the first atom has none.
      out(operator_line(c.ITnum[0], c.T[0], hexa));
      out(operator_line(c.ITnum[1], c.T[1], hexa));
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  if (!f.moment_constraints.empty()) {
    wboth("(a,i3)", " => Constraints on magnetic moments for phase", ph);
    for (const pp::moment_constraint& c : f.moment_constraints)
      wboth("(a,a2,a,f8.3,a,f8.5)", "    Moment of ", fortio::fixlen(c.label, 2), " is ", c.value,
            " with standard error: ", c.sigma);
    sum("    (See output file *.OUT for symmetry details)");
  }
}

// --- 18.9, 18.10
void working_widths(int ph, int p) {
  // Fills the widths of pattern p and the shared cell from the phase about to be treated. The next
  // phase or pattern overwrites them, so reflections calls this at the start of each pass.
  pp::pattern_state& pat = pattern(p);
  pat.work_U[1] = prof(ph, p, 3).value;
  pat.work_V[1] = prof(ph, p, 4).value;
  pat.work_W[1] = prof(ph, p, 5).value;
  const bool own = pat.Ratio_neg == 1;
  // Index 1 is the first wavelength and index 2 the second. Without widths of its own the second
  // takes the same slots as the first.
  pat.work_U[2] = prof(ph, p, own ? 43 : 3).value;
  pat.work_V[2] = prof(ph, p, own ? 44 : 4).value;
  pat.work_W[2] = prof(ph, p, own ? 45 : 5).value;
  if (phase_pattern(ph, p).Npr == 7)
    pp::refinement_state.pattern.each([x = prof(ph, p, 15).value, y = prof(ph, p, 16).value](pp::pattern_state& q) {
      q.work_X = x;
      q.work_Y = y;
    });
  // The reciprocal metric of the phase's cell in the pattern.
  crystal_types::crystal_cell_type c;
  const std::vector<float> v = values(ph, p, {6, 7, 8, 9, 10, 11});
  crystal_types::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, c);
  pp::cellx.metric = pp::metric_coefficients(c);
  for (int k = 0; k < 6; ++k) pp::cellx.cell[static_cast<std::size_t>(k + 1)] = v[static_cast<std::size_t>(k)];
}

void reflection_list(int ph, int p) {
  const pp::phase_pattern_state& pps = phase_pattern(ph, p);
  int first = 0;
  // The reflections of a pattern are stored phase after phase, so this phase starts after the sum
  // of the earlier counts. With 120 reflections in phase 1, the first of phase 2 is number 121.
  // The earlier phases must therefore have their lists already.
  for (int k = 1; k < ph; ++k) first += phase_pattern(k, p).n_refl;
  const bool vectors = phase(ph).Nvk > 0;
  const bool tch = pps.Npr == 7;
  std::string head = tch ? "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor"
                         : "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ";
  // Both headings contain the text searched for. The new column goes in front of it, to match the
  // place of the vector number in the rows.
  if (vectors) head.insert(head.find("   Mult"), "  IVK");
  for (int n = 1; n <= pps.n_refl; ++n) {
    // The heading is repeated before rows 1, 61, 121 and so on.
    if ((n - 1) % 60 == 0) out(head);
    const int r = first + n;
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
    std::string line = fortio::write_str("(1x,2i4,3x,3i4)", n, pp::ICOD(r, p), c.h, c.k, c.l);
    if (vectors) line += fortio::edit("I5", pp::IHKL(r, p));
    line += fortio::write_str("(i6,2f12.3,f14.4)", pp::MLT(r, p), pp::refs(r, 1, p), pp::refs(r, 2, p), pp::refs(r, 3, p));
    if (!tch) line += fortio::write_str("(3f8.3)", pp::HALFL(r, p), pp::HALFG(r, p), pp::GAM(r, p));
    out(line);
  }
}

// Produces the reflections of the phase in each contributing pattern by generating or reading
// them, looks up the scattering species if the phase has atoms, and lists the result on request.
// The listing comes last because it depends on the count of reflections.
void reflections(int ph, bool scattering) {
  pp::refinement_state_type& rs = state();
  pp::phase_state& f = phase(ph);
  if (rs.Cry == 4) {
    // With Cry = 4 the list is made once for the phase, before the loop, and the generating and
    // reading inside the loop are skipped. The orientation matrix is passed only when UB_mat says
    // there is one.
    reflections_mod::sx_genera(rs.MaxREFLT, ph, rs.UB_mat != 0 ? &rs.UB : nullptr);
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    pp::phase_pattern_state& pps = phase_pattern(ph, p);
    if (pps.contrib == 0) continue;
    working_widths(ph, p);
    const auto look_up = [&] {
      // The anode comes from the pattern, except for integrated intensities with Jtyp 0 or 2 in
      // magnitude, where it is derived from the wavelength. The index handed on is limited to 0 to
      // 5.
      int anode = write_out_mod::anode_index(p);
      if (std::abs(pps.Irf) == 4 && (pps.Jtyp == 0 || std::abs(pps.Jtyp) == 2))
        anode = anode_index_of(pattern(p).lambda1);
      look_scatt::lookup(p, ph, f.Nat, std::abs(pattern(p).Nsc), std::min(std::max(anode, 0), 5), std::abs(pps.Jtyp));
    };
    const bool active = pattern(p).Pat_Use != 0;
    const int irf = pps.Irf;
    // The generated list of a profile-matching phase with atoms starts from
    // their structure factors, which need the phase's species in the
    // pattern: those are looked up first.
    const bool species_first = scattering && rs.Cry != 4 && active && (irf == 0 || irf == -1) && std::abs(f.Jbt) == 2;
    if (species_first) look_up();
    if (rs.Cry != 4) {
      // Irf selects the source: 0 and -1 generate; 1, 2, -2, 3 and -3 read a list; 4 and -4 read
      // integrated intensities even if the pattern is switched off; anything else ends the run.
      // The sign matters for 1, where only -1 generates.
      if (irf == 0 || irf == -1) {
        if (active) {
          pravon_inout::message_cons(" => Generating reflections for pattern: ", p, 0.0f, 1);
          reflections_mod::genera(p, rs.MaxREFLT, ph);
        }
      } else if (irf == 1 || std::abs(irf) == 2 || std::abs(irf) == 3) {
        if (active) {
          pravon_inout::message_cons(" => Reading reflections for pattern: ", p, 0.0f, 1);
          reflections_mod::reflec(p, rs.MaxREFLT, ph);
        }
      } else if (std::abs(irf) == 4) {
        reflections_mod::read_integ_hkl(p, ph);
      } else {
        stop(" Illegal IRF value ");
      }
    }
    // The test keeps the lookup to one call per pattern: either before the list was generated or
    // here.
    if (scattering && !species_first) look_up();
    if (pattern(p).Ls1 == 1) reflection_list(ph, p);
  }
}

}  // namespace

// Step 18.
void set_up_phase(int ph) {
  // Runs the steps for one phase in the order of the listing. Phases have to be set up in
  // increasing number, because reflection_list finds a phase's reflections by adding up the counts
  // of the phases before it.
  const pp::phase_state& f = phase(ph);
  const int a = std::abs(f.Jbt);
  heading(ph);
  set_up_observation_kind(ph);
  phase_in_patterns(ph);
  data_heading(ph);
  symmetry_listing(ph);
  // The same condition as the early return of atoms_and_cell_content. The two have to stay alike,
  // or species would be looked up for a phase whose atoms were never set up.
  const bool with_atoms = !((a == 2 && f.Nat == 0) || a == 3);
  atoms_and_cell_content(ph);
  phase_parameters(ph);
  set_k_equivalence(ph);
  propagation_vectors(ph);
  constraints(ph);
  reflections(ph, with_atoms);
}

// Step 20.
void echo_limits_and_search() {
  pp::refinement_state_type& rs = state();
  if (rs.Nre != 0) {
    wout("(/,a,/)", " => The following parameter limits have been read:");
    // Nre may be negative, and only its magnitude counts. Entries whose parameter number falls
    // outside the limit arrays are passed over.
    for (int k = 1; k <= std::abs(rs.Nre) && k <= pp::ILI.size(); ++k) {
      const int n = pp::ILI(k);
      if (n < 1 || n > pp::VLIM1.size()) continue;
      wout("(a,i4,a,2f10.4,a,f10.4,i5)", "  -> Parameter no.: ", n, " Limits: ", pp::VLIM1(n), pp::VLIM2(n),
           " Step for SA & BoundaryCond: ", pp::DERIV(n), pp::JPOUT(n));
    }
  }
  if (rs.Cry == 2) {
    wout("(a,i6,a,i6,a)", "  => A number of ", rs.Nconfg, " random configurations will be tested on ", rs.Num_Ref,
         " observations");
    wout("(a,i3,a)", "     The best ", rs.Nsolu, " solutions will be printed");
    if (rs.Nscalef != 0) out("     The scale factor will be calculated automatically");
  } else if (rs.Cry == 3) {
    out("  => SIMULATED ANNELING PARAMETERS    ");
    wout("(a,f8.3)", "  => The Initial temperature for SA is    :", rs.T_ini);
    wout("(a,f8.3)", "  => The annealing parameter        is    :", rs.Anneal);
    wout("(a,f8.3)", "  => The minimun accepted conf.(%)  is    :", rs.Accept);
    wout("(a,i8)", "  => The maximum number of temperatures is:", rs.NumTemps);
    out(rs.InitConf == 0 ? "  => The initial configuration is selected at random"
                         : "  => The initial configuration is read from PCR file");
    wout("(a,i6,a,i6,a)", "  => A number of ", rs.Nconfg, " cycles/temperature will be performed on ", rs.Num_Ref,
         " observations");
    wout("(a,i6,a)", "  => A number of ", rs.NumThCyc, " thermalization cycles will be performed before taking averages");
    wout("(a,i3,a)", "     The best ", rs.Nsolu, " solutions will be printed");
    if (rs.ISwap != 0) out("  => Swaping of coordinates are allowed in this SAn run");
    if (rs.Var_Real_Imag != 0) {
      // Element 0 of the array is not a coefficient and is left out of the copy.
      std::vector<int> c(rs.var_real_imag_coef.begin() + 1, rs.var_real_imag_coef.end());
      wout("(a,12i3)", " => Coefficients allowed to switch Real/Imaginary:", c);
    }
    out(rs.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                        : "     The scale factor is fixed (or in the parameter set)");
    out(rs.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                       : "     The steps in parameter space are fixed by user");
  }
}

// Step 21.
void echo_parameter_names() {
  // Gets the names of the refined parameters, shortens them for runs with Cry nonzero, brings the
  // cell values up to date and prints the list. The cell values have to be stored before the
  // printing loop, which reads VALX.
  pp::refinement_state_type& rs = state();
  if (rs.n_refined < 1) return;
  pravon_names_mod::get_nampar(rs.n_refined);
  if (rs.Cry != 0) {
    for (int n = 1; n <= rs.n_refined && n <= pp::NAMPAR.size(); ++n) {
      std::string& name = pp::NAMPAR(n);
      name = fortio::fixlen(name, 20);
      const std::size_t at = name.find("_ph1");
      // Names without the phase suffix stay as they are. In the others everything from "_ph1" on
      // is dropped and the first eight characters are moved to the right, so "X_Fe1_ph1" becomes
      // "X_Fe1" behind three blanks.
      if (at == std::string::npos) continue;
      name = fortio::fixlen(name.substr(0, at), 20);
      name.replace(0, 8, fortio::adjustr(name.substr(0, 8)));
    }
  }
  for (int p = 1; p <= rs.NPATT; ++p)
    for (int ph = 1; ph <= rs.Nph; ++ph) {
      const int laue = phase(ph).Laue;
      for (int k = 6; k <= 11; ++k) {
        // For Laue classes 8 to 12 only slots 6 and 8, the edges a and c, are taken; b and the
        // three angles are passed over.
        if (laue >= 8 && laue <= 12 && k != 6 && k != 8) continue;
        const coded_value& c = prof(ph, p, k);
        // Copies the cell parameter to the entry of its refined parameter number; number 0 means
        // it has none. If several share a number, the last phase and pattern visited set the
        // value.
        if (c.number >= 1 && static_cast<std::size_t>(c.number) < pp::VALX.size())
          pp::VALX[static_cast<std::size_t>(c.number)] = c.value;
      }
    }
  const std::string dashes = "     " + std::string(62, '-');
  out("");
  out(dashes);
  out("      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  out(dashes);
  out("");
  for (int n = 1; n <= rs.n_refined && n <= pp::NAMPAR.size(); ++n) {
    // A parameter number beyond the end of VALX is listed with the value 0 rather than read out of
    // range.
    const float v = static_cast<std::size_t>(n) < pp::VALX.size() ? pp::VALX[static_cast<std::size_t>(n)] : 0.0f;
    wout("(5x,a,i4,a,a,e18.8)", " ->  Parameter number ", n, "   -> Symbolic Name: ",
         fortio::adjustr(fortio::fixlen(pp::NAMPAR(n), 20)), v);
  }
  out("  ");
}

}  // namespace write_out_mod::detail
