// Test support for the control-file writer: every field of the refinement
// state that the control file carries, as "key value" entries, so that the
// state read from a written file can be compared with the state it was
// written from, field by field.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace pcr_dump {

namespace pp = pravon_params;

// Flattens the global refinement state into two maps, one of numbers and one of texts, and lists
// where two such snapshots disagree. state_dump walks the state and hands each pattern, phase,
// phase-pattern pair and atom to its own dump function, which stores entries under dotted keys
// such as "pattern.1.Job". Many loops are bounded by counts held in the state itself, so a changed
// count shows up both as a changed value and as keys that one dump lacks. The snapshot holds
// copies, so the state can be reset and read again before differences is called.
class dump {
 public:
  // Numbers are widened to double, so float and int fields share one map and one comparison.
  // Storing a key again overwrites the earlier entry.
  void put(const std::string& key, float v) { numbers_[key] = v; }
  void put(const std::string& key, int v) { numbers_[key] = static_cast<double>(v); }
  // Trimmed, so that blank padding of fixed-length texts does not count as a difference.
  void put(const std::string& key, const std::string& v) { texts_[key] = fortio::trim(v); }
  // Gives two entries, the value under the key itself and the refinement code under key + ".code",
  // so a lost code is reported even when the value survived.
  void coded(const std::string& key, const pp::coded_value& c) {
    put(key, c.value);
    put(key + ".code", c.code);
  }
  // Keys whose values differ by more than a relative 1e-5 (absolute tol for
  // values near zero), or that only one of the two dumps holds.
  std::vector<std::string> differences(const dump& other, double tol = 1.0e-5) const {
    // Numbers are reported before texts. A key that is a number in one dump and a text in the
    // other appears twice, as missing and as new.
    std::vector<std::string> out;
    for (const auto& [k, v] : numbers_) {
      auto it = other.numbers_.find(k);
      if (it == other.numbers_.end()) {
        out.push_back(k + ": missing");
        continue;
      }
      const double w = it->second;
      // Written as a negated <= so that a NaN on one side alone is reported, while NaN on both
      // sides counts as equal. With the default tol, 1000 against 1000.005 passes (0.005 <= 0.01),
      // but 0 against 0.00002 is reported, since the scale never falls below 1.
      if (!(std::fabs(v - w) <= tol * std::max(1.0, std::max(std::fabs(v), std::fabs(w)))) &&
          !(std::isnan(v) && std::isnan(w)))
        out.push_back(k + ": " + num(v) + " -> " + num(w));
    }
    // The reverse pass looks only for absent keys; the values of shared keys were compared above.
    for (const auto& [k, v] : other.numbers_)
      if (!numbers_.count(k)) out.push_back(k + ": new");
    for (const auto& [k, v] : texts_) {
      auto it = other.texts_.find(k);
      if (it == other.texts_.end())
        out.push_back(k + ": missing");
      else if (it->second != v)
        out.push_back(k + ": \"" + v + "\" -> \"" + it->second + "\"");
    }
    for (const auto& [k, v] : other.texts_)
      if (!texts_.count(k)) out.push_back(k + ": new");
    return out;
  }
  // Returns NaN for an unknown key and also for a key that holds a text, so a plain comparison
  // with the result fails instead of matching a default.
  double number(const std::string& key) const {
    auto it = numbers_.find(key);
    return it == numbers_.end() ? std::nan("") : it->second;
  }
  // Clears the key from both maps, so the caller need not know its kind. To leave a field out of a
  // comparison, erase it from both dumps, or it is reported as missing or new.
  void erase(const std::string& key) {
    numbers_.erase(key);
    texts_.erase(key);
  }

 private:
  // Eight significant digits are finer than the default tolerance, so two values reported as
  // different also print differently.
  static std::string num(double v) {
    std::ostringstream s;
    s.precision(8);
    s << v;
    return s.str();
  }
  // Ordered by key text, which sets the order of the reported differences: "col.10" comes before
  // "col.2".
  std::map<std::string, double> numbers_;
  std::map<std::string, std::string> texts_;
};

// Calls nest to build longer keys: k(k("phase.1.kvec", 2), 3) gives "phase.1.kvec.2.3".
inline std::string k(const std::string& a, int i) { return a + "." + std::to_string(i); }

// Uses the member's spelling as the last part of the key, so a renamed member changes its key. It
// needs a dump named d in scope and a std::string as prefix.
#define DUMP(obj, prefix, name) d.put(prefix + "." #name, obj.name)

inline void dump_pattern(dump& d, int p) {
  const auto& s = pp::refinement_state.pattern[p];
  const std::string q = k("pattern", p);
  DUMP(s, q, Job); DUMP(s, q, Npr); DUMP(s, q, Nba); DUMP(s, q, Nba_sign); DUMP(s, q, Nex); DUMP(s, q, Nsc);
  DUMP(s, q, Nor); DUMP(s, q, Iwg); DUMP(s, q, Ilo); DUMP(s, q, Res); DUMP(s, q, Ste); DUMP(s, q, Uni);
  DUMP(s, q, Cor); DUMP(s, q, Anm); DUMP(s, q, Ipr); DUMP(s, q, Ppl); DUMP(s, q, Ioc); DUMP(s, q, Ls1);
  DUMP(s, q, Ls2); DUMP(s, q, Ls3); DUMP(s, q, Prf); DUMP(s, q, Ins); DUMP(s, q, Hkl); DUMP(s, q, Fou);
  DUMP(s, q, Ana); DUMP(s, q, Iabscor); DUMP(s, q, MORE); DUMP(s, q, lambda1); DUMP(s, q, Lambda2);
  d.put(q + ".Ratio1", s.Ratio[1]);
  d.put(q + ".Ratio2", s.Ratio[2]);
  DUMP(s, q, Ratio_neg); DUMP(s, q, Bkpos); DUMP(s, q, Wdt); DUMP(s, q, Cthm); DUMP(s, q, muR);
  DUMP(s, q, AsyLim); DUMP(s, q, Rpolarz); DUMP(s, q, Thmin); DUMP(s, q, Step); DUMP(s, q, Thmax);
  DUMP(s, q, PSD); DUMP(s, q, Sent0); DUMP(s, q, bkg_refined); DUMP(s, q, n_bkg_profiles);
  DUMP(s, q, fourier_window); DUMP(s, q, n_sc_points); DUMP(s, q, bank_angle); DUMP(s, q, total_Dtt1);
  DUMP(s, q, total_Dtt2); DUMP(s, q, total_Dtt1t); DUMP(s, q, total_Dtt2t); DUMP(s, q, v2Th1_TOF1);
  DUMP(s, q, v2Th2_TOF2); DUMP(s, q, Pat_Use); DUMP(s, q, W_PAT); DUMP(s, q, pattern_factor);
  for (int i = 1; i <= pp::NGL; ++i) d.coded(k(q + ".glb", i), s.pattern_params(i));
  // The count may be negative, so its absolute value bounds the loop: -3 dumps points 1 to 3. The
  // sign itself is covered by the Nba entry above.
  for (int i = 1; i <= std::abs(s.Nba); ++i) d.put(k(q + ".bkgx", i), s.bkg_point_x(i));
  for (int i = 1; i <= s.Nex; ++i) {
    d.put(k(q + ".LowT", i), s.LowT(i));
    d.put(k(q + ".HighT", i), s.HighT(i));
  }
  for (int i = 1; i <= s.n_sc_points; ++i) {
    d.put(k(q + ".scx", i), s.sc_points(i)[0]);
    d.put(k(q + ".scy", i), s.sc_points(i)[1]);
  }
  for (int e = 1; e <= std::abs(s.Nsc); ++e) {
    const auto& sp = s.species(e);
    const std::string r = k(q + ".species", e);
    d.put(r + ".name", sp.species_name);
    DUMP(sp, r, Dfp); DUMP(sp, r, Dfpp); DUMP(sp, r, kind); DUMP(sp, r, sc_npoints);
    // At least nine coefficients are dumped even without a table. With sc_npoints = 25 there are
    // 25 coefficients and 25 abscissae; with 0 there are nine coefficients and no abscissa.
    for (int j = 1; j <= std::max(9, sp.sc_npoints); ++j) d.put(k(r + ".coef", j), sp.species_coef(j));
    for (int j = 1; j <= sp.sc_npoints; ++j) d.put(k(r + ".x", j), sp.sc_abscissa(j));
  }
  d.put(q + ".data_file", pravon_inout::pattern_data_file[p]);
  d.put(q + ".data_ext", pravon_inout::pattern_data_ext[p]);
  // The name is compared only when Res is set, so a leftover name in a state with Res = 0 causes
  // no difference.
  if (s.Res != 0) d.put(q + ".resolution_file", pravon_inout::resolution_file[p]);
}

// Row and column in the key count from 0 and stand without a dot, so ".m02" is the first row,
// third column.
inline void dump_matrix(dump& d, const std::string& q, const pp::sym_matrix_type& m) {
  d.put(q + ".num", m.num);
  d.put(q + ".Ph", m.Ph);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) d.put(q + ".m" + std::to_string(r) + std::to_string(c), m.m[r][c]);
}

inline void dump_phase(dump& d, int n) {
  const auto& rs = pp::refinement_state;
  const auto& s = rs.phase[n];
  const std::string q = k("phase", n);
  d.put(q + ".phase_name", s.phase_name);
  DUMP(s, q, n_command_lines); DUMP(s, q, layer_axis); DUMP(s, q, layer_order);
  for (int i = 1; i <= s.n_command_lines; ++i) d.put(k(q + ".command", i), s.command_lines(i));
  DUMP(s, q, Nat); DUMP(s, q, Dis); DUMP(s, q, Ang); DUMP(s, q, Mom); DUMP(s, q, Jbt); DUMP(s, q, Isy);
  DUMP(s, q, Str); DUMP(s, q, Furth); DUMP(s, q, Nvk); DUMP(s, q, More); DUMP(s, q, ATZ);
  // Turned into a string because a bare char would pick the int overload of put and be stored as
  // its character code.
  d.put(q + ".nvk_negative", std::string(1, s.nvk_negative));
  DUMP(s, q, Jvi); DUMP(s, q, Jdi); DUMP(s, q, Hel); DUMP(s, q, Sol); DUMP(s, q, Mom_ext); DUMP(s, q, Ter);
  DUMP(s, q, Max_dst); DUMP(s, q, Max_ang); d.put(q + ".BVS_flag", s.BVS_flag); DUMP(s, q, N_cations);
  DUMP(s, q, N_anions); DUMP(s, q, Tolerance);
  for (int i = 1; i <= s.N_cations; ++i) d.put(k(q + ".cation", i), s.cation_names(i));
  for (int i = 1; i <= s.N_anions; ++i) d.put(k(q + ".anion", i), s.anion_names(i));
  d.put(q + ".spgr_symbol", s.spgr_symbol);
  DUMP(s, q, symbol_form); DUMP(s, q, mag_symbol_flag); DUMP(s, q, Nsym); DUMP(s, q, Cen); DUMP(s, q, Laue);
  DUMP(s, q, MagMat); DUMP(s, q, N_Bas); DUMP(s, q, DepMat); DUMP(s, q, sym_factor); DUMP(s, q, sym_factor2);
  DUMP(s, q, symm_text_count);
  d.put(q + ".group_number", s.phase_spacegroup.number);
  d.put(q + ".group_multiplicity", s.phase_spacegroup.multiplicity);
  for (int i = 1; i <= pp::NBASIS; ++i) d.put(k(q + ".im", i), s.coef_im_flag(i));
  // Bounded by the storage size N_EQ as well as by Nsym, so a count beyond the table cannot lead
  // to a read past its end.
  for (int i = 1; i <= s.Nsym && i <= pp::N_EQ; ++i) {
    const auto& o = s.phase_symop(i);
    d.put(k(q + ".op", i) + ".num", o.num);
    for (int c = 0; c < 3; ++c) d.put(k(q + ".op", i) + ".t" + std::to_string(c), o.tr[static_cast<std::size_t>(c)]);
    // Goes through all NMAGM slots whatever MagMat says, so values left in unused slots are
    // compared too.
    for (int m = 1; m <= pp::NMAGM; ++m) {
      dump_matrix(d, k(k(q + ".mag", i), m), s.mag_matrix(i)(m));
      dump_matrix(d, k(k(q + ".dep", i), m), s.dep_matrix(i)(m));
    }
  }
  // Covers all N_EQ + 1 flags, independent of Nsym.
  for (int i = 1; i <= pp::N_EQ + 1; ++i) d.put(k(q + ".timerev", i), s.time_reversal(i));
  for (int i = 0; i < static_cast<int>(s.symm_text.size()); ++i) d.put(k(q + ".symm_text", i), s.symm_text[static_cast<std::size_t>(i)]);
  DUMP(s, q, Strain_Model); DUMP(s, q, Size_Model); DUMP(s, q, ModS); DUMP(s, q, Num_ScaleFact); DUMP(s, q, Ext_Model);
  for (int c = 0; c < 3; ++c) {
    d.put(q + ".size_axis" + std::to_string(c), s.size_axis[static_cast<std::size_t>(c)]);
    d.put(q + ".strain_axis" + std::to_string(c), s.strain_axis[static_cast<std::size_t>(c)]);
    d.put(q + ".shift_axis" + std::to_string(c), s.shift_axis[static_cast<std::size_t>(c)]);
  }
  for (int i = 1; i <= pp::MAX_SHIFT_COND; ++i)
    for (int j = 0; j < 5; ++j) d.put(k(k(q + ".shift_cond", i), j), s.shift_cond(i)[static_cast<std::size_t>(j)]);
  for (int i = 1; i <= pp::MAX_SIZE_COND; ++i)
    for (int j = 0; j < 8; ++j) d.put(k(k(q + ".size_cond", i), j), s.size_cond(i)[static_cast<std::size_t>(j)]);
  // Starts at 1, so slot 0 is left out; symm_text above is dumped from slot 0.
  for (int i = 1; i < static_cast<int>(s.further_name.size()); ++i) d.put(k(q + ".further", i), s.further_name[static_cast<std::size_t>(i)]);
  d.put(q + ".phase_comment", s.phase_comment);
  // The components sit in slots 1 to 3, unlike the zero-based axis vectors above, so c is used
  // without subtracting 1.
  for (int v = 1; v <= s.Nvk && v <= pp::N_EQ; ++v)
    for (int c = 1; c <= 3; ++c) d.coded(k(k(q + ".kvec", v), c), s.phase_kvectors(v)[static_cast<std::size_t>(c)]);
  DUMP(s, q, chiral_flag);
  for (int v = 0; v <= pp::N_EQ; ++v) d.put(k(q + ".kused", v), s.kvec_used(v));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) d.put(q + ".transform" + std::to_string(r) + std::to_string(c), s.cell_transform[r][c]);
    d.put(q + ".origin" + std::to_string(r), s.cell_origin[static_cast<std::size_t>(r)]);
  }
  // The position in the vector is part of the key, so the same restraints in another order are
  // reported as differences.
  for (int i = 0; i < static_cast<int>(s.dist_constraints.size()); ++i) {
    const auto& c = s.dist_constraints[static_cast<std::size_t>(i)];
    const std::string r = k(q + ".dist", i);
    d.put(r + ".At1", c.At1); d.put(r + ".At2", c.At2); DUMP(c, r, ITnum); DUMP(c, r, DIST); DUMP(c, r, SIGMA);
    for (int j = 0; j < 3; ++j) d.put(k(r + ".T", j), c.T[static_cast<std::size_t>(j)]);
    d.put(r + ".atom0", c.atom[0]); d.put(r + ".atom1", c.atom[1]);
  }
  for (int i = 0; i < static_cast<int>(s.angle_constraints.size()); ++i) {
    const auto& c = s.angle_constraints[static_cast<std::size_t>(i)];
    const std::string r = k(q + ".angle", i);
    for (int j = 0; j < 3; ++j) {
      d.put(k(r + ".label", j), c.label[static_cast<std::size_t>(j)]);
      d.put(k(r + ".atom", j), c.atom[static_cast<std::size_t>(j)]);
    }
    // An angle has three atoms but two symmetry operations, each with its own translation, hence
    // keys such as "angle.0.T.1.2".
    for (int j = 0; j < 2; ++j) {
      d.put(k(r + ".op", j), c.ITnum[static_cast<std::size_t>(j)]);
      for (int m = 0; m < 3; ++m) d.put(k(k(r + ".T", j), m), c.T[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)]);
    }
    DUMP(c, r, angle); DUMP(c, r, sigma);
  }
  for (int i = 0; i < static_cast<int>(s.moment_constraints.size()); ++i) {
    const auto& c = s.moment_constraints[static_cast<std::size_t>(i)];
    const std::string r = k(q + ".moment", i);
    d.put(r + ".label", c.label); DUMP(c, r, value); DUMP(c, r, sigma);
  }
}

// The key names the phase first and the pattern second, as the array does: "pp.2.1" is phase 2 in
// pattern 1.
inline void dump_phase_pattern(dump& d, int n, int p) {
  const auto& s = pp::refinement_state.phase_pattern[n][p];
  const std::string q = "pp." + std::to_string(n) + "." + std::to_string(p);
  DUMP(s, q, contrib); DUMP(s, q, Irf); DUMP(s, q, Npr); DUMP(s, q, Jtyp); DUMP(s, q, Nsp_Ref); DUMP(s, q, Ph_Shift);
  DUMP(s, q, Pr1); DUMP(s, q, Pr2); DUMP(s, q, Pr3); DUMP(s, q, Brind); DUMP(s, q, Rmua); DUMP(s, q, Rmub);
  DUMP(s, q, Rmuc); DUMP(s, q, n_po_axes); DUMP(s, q, N_Int_steps);
  for (int i = 1; i <= pp::MPAR; ++i) d.coded(k(q + ".prof", i), s.prof_param(i));
  for (int i = 1; i <= 6; ++i) d.put(k(q + ".cell", i), s.cell_param(i));
  // Every axis slot is dumped, not just the first n_po_axes.
  for (int a = 1; a <= pp::MAX_PO_AXES; ++a)
    for (int c = 0; c < 3; ++c) d.put(k(k(q + ".po_axis", a), c), s.po_axis(a)[static_cast<std::size_t>(c)]);
  for (int i = 1; i <= 4; ++i) d.coded(k(q + ".unused", i), s.sx_unused[static_cast<std::size_t>(i)]);
}

inline void dump_atom(dump& d, int a) {
  const auto& s = pp::refinement_state.atom[a];
  const std::string q = k("atom", a);
  d.put(q + ".label", s.label);
  d.put(q + ".Typ", s.Typ);
  DUMP(s, q, In); DUMP(s, q, Fin); DUMP(s, q, N_t); DUMP(s, q, Spc); DUMP(s, q, Nki);
  d.put(q + ".comment", s.atom_comment);
  // Wave numbers start at 0, so there are MAX_WAVES + 1 entries of each kind.
  for (int w = 0; w <= pp::MAX_WAVES; ++w) {
    d.put(k(q + ".Mag", w), s.Mag(w));
    d.put(k(q + ".Vek", w), s.Vek(w));
  }
  for (int c = 1; c <= pp::ATOM_COLUMNS; ++c) d.coded(k(q + ".col", c), s.atom_param(c));
}

// The whole state the control file carries.
inline dump state_dump() {
  const auto& rs = pp::refinement_state;
  dump d;
  const std::string q = "run";
  DUMP(rs, q, NPATT); DUMP(rs, q, Nph); DUMP(rs, q, Cry); DUMP(rs, q, Opt); DUMP(rs, q, Aut); DUMP(rs, q, Mat);
  DUMP(rs, q, Pcr); DUMP(rs, q, NLI); DUMP(rs, q, Rpa); DUMP(rs, q, Sym); DUMP(rs, q, Dum); DUMP(rs, q, Ias);
  DUMP(rs, q, Sho); DUMP(rs, q, Nre); DUMP(rs, q, NCY); DUMP(rs, q, Eps); DUMP(rs, q, R_at); DUMP(rs, q, R_an);
  DUMP(rs, q, R_pr); DUMP(rs, q, R_gl); DUMP(rs, q, n_refined); DUMP(rs, q, single_layout);
  d.put("run.title", rs.title);
  DUMP(rs, q, chi2_reference); DUMP(rs, q, Nconfg); DUMP(rs, q, Nsolu); DUMP(rs, q, Num_Ref); DUMP(rs, q, Nscalef);
  DUMP(rs, q, ISwap); DUMP(rs, q, Var_Real_Imag); DUMP(rs, q, T_ini); DUMP(rs, q, Anneal); DUMP(rs, q, Accept);
  DUMP(rs, q, NumTemps); DUMP(rs, q, NumThCyc); DUMP(rs, q, InitConf); DUMP(rs, q, Seed_Random); DUMP(rs, q, NAlgor);
  DUMP(rs, q, Polarp); DUMP(rs, q, Polarm); DUMP(rs, q, itypd); DUMP(rs, q, Lambda); DUMP(rs, q, ipow);
  DUMP(rs, q, UB_mat); DUMP(rs, q, soft_restraints_present); DUMP(rs, q, has_integrated_data);
  DUMP(rs, q, total_irreps);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) d.put("run.UB" + std::to_string(r) + std::to_string(c), rs.UB[r][c]);
  for (int i = 1; i <= 12; ++i) d.put(k("run.vri", i), rs.var_real_imag_coef(i));
  for (int i = 1; i <= rs.NLI && i <= pp::N_LINC; ++i) {
    const auto& r = rs.lin_restraint(i);
    const std::string l = k("lin", i);
    d.put(l + ".name", r.name); DUMP(r, l, n_coef); DUMP(r, l, value); DUMP(r, l, sigma);
    for (int j = 1; j <= r.n_coef; ++j) {
      d.put(k(l + ".coef", j), r.coef(j));
      d.put(k(l + ".param", j), r.param(j));
    }
  }
  // ILI maps the position i in the list to a parameter number p, and the limit arrays are indexed
  // by p. If ILI(1) is 7, the entries are "ILI.1" = 7 and "VLIM1.7", "VLIM2.7" and so on.
  for (int i = 1; i <= std::abs(rs.Nre) && i <= pp::ILI.size(); ++i) {
    const int p = pp::ILI(i);
    d.put(k("ILI", i), p);
    // The ILI entry is already stored at this point, so an out-of-range number is still compared
    // while its limits are skipped.
    if (p < 1 || p > pp::VLIM1.size()) continue;
    d.put(k("VLIM1", p), pp::VLIM1(p));
    d.put(k("VLIM2", p), pp::VLIM2(p));
    d.put(k("DERIV", p), pp::DERIV(p));
    d.put(k("JPOUT", p), pp::JPOUT(p));
    d.put(k("NUMPAR", p), pp::NUMPAR(p));
    d.put(k("NAMPAR", p), pp::NAMPAR(p));
  }
  // Here rs.NPATT is the run's own count and pp::NPATT the limit. Clamping keeps the loops below
  // inside the arrays even for a negative or oversized count.
  const int npatt = std::clamp(rs.NPATT, 0, pp::NPATT);
  for (int p = 1; p <= npatt; ++p) dump_pattern(d, p);
  // Atoms are numbered through the whole run, not per phase: phases with Nat 3 and 5 give atoms 1
  // to 8. A negative Nat adds nothing.
  int atoms = 0;
  for (int n = 1; n <= std::min(rs.Nph, pp::NPHT); ++n) {
    dump_phase(d, n);
    for (int p = 1; p <= npatt; ++p) dump_phase_pattern(d, n, p);
    atoms += std::max(rs.phase[n].Nat, 0);
  }
  for (int a = 1; a <= atoms && a <= pp::NATS; ++a) dump_atom(d, a);
  // Models are read from slot 1 on, so a vector holding just slot 0 adds no entry.
  for (int e = 1; e < static_cast<int>(rs.sash_model.size()); ++e) {
    const auto& m = rs.sash_model[static_cast<std::size_t>(e)];
    const std::string s = k("sash", e);
    d.put(s + ".type", m.type); d.put(s + ".n", m.n_terms);
    for (int t = 1; t <= pp::MAX_SASH_TERMS; ++t)
      for (int j = 0; j < 3; ++j) d.put(k(k(s + ".index", t), j), m.index(t)[static_cast<std::size_t>(j)]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) d.put(s + ".frame" + std::to_string(r) + std::to_string(c), m.local_frame[r][c]);
  }
  for (int e = 1; e < static_cast<int>(rs.mag_ff_model.size()); ++e) {
    const auto& m = rs.mag_ff_model[static_cast<std::size_t>(e)];
    const std::string s = k("magff", e);
    for (int j = 1; j <= 6; ++j) d.put(k(s + ".slater", j), m.slater(j));
    d.put(s + ".angle", m.angle);
    for (int c = 0; c < 3; ++c) d.put(k(s + ".axis", c), m.axis[static_cast<std::size_t>(c)]);
  }
  // The array may not exist, so it is tested before any element is read. The key order i, j, n, p
  // follows the array's own index order.
  if (rs.SPEC_REF.exists())
    for (int n = 1; n <= std::min(rs.Nph, pp::NPHT); ++n)
      for (int p = 1; p <= npatt; ++p)
        for (int j = 1; j <= rs.phase_pattern[n][p].Nsp_Ref && j <= rs.SPEC_REF.capacity(); ++j)
          for (int i = 1; i <= 4; ++i)
            d.put("specref." + std::to_string(i) + "." + std::to_string(j) + "." + std::to_string(n) + "." + std::to_string(p),
                  rs.SPEC_REF(i, j, n, p));
  // Walks all N_EQ operators, not the Nsym of a phase, because the table is indexed by
  // representation and not by phase.
  for (int op = 1; op <= pp::N_EQ; ++op)
    for (int r = 1; r <= rs.total_irreps && r <= pp::NIREPS; ++r)
      for (int f = 1; f <= pp::NBASIS; ++f)
        for (int c = 0; c < 3; ++c) {
          const auto& z = rs.basis_vectors(op)(r)(f)[static_cast<std::size_t>(c)];
          // Zero components are left out, which keeps this large table short. A component that is
          // zero in one state and not in the other is therefore reported as missing or new instead
          // of as two values.
          if (z == std::complex<float>()) continue;
          const std::string b = "basis." + std::to_string(op) + "." + std::to_string(r) + "." + std::to_string(f) + "." + std::to_string(c);
          d.put(b + ".re", z.real());
          d.put(b + ".im", z.imag());
        }
  return d;
}

#undef DUMP

}  // namespace pcr_dump
