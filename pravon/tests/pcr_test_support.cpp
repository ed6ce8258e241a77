// Test support for the control-file reader: the bodies.
#include "pcr_test_support.h"

// One field of a record by its name in the key.
#define PCR_FIELD(obj, name) \
  if (f == #name) return num(obj.name)
// Expands to an if that returns from the enclosing function, so it needs a string f in scope.
// Control falls through to the next test when the name does not match.
#define PCR_TEXT(obj, name) \
  if (f == #name) return text(obj.name)

namespace pcr_test {

// Looks up single fields of the global refinement state by dotted text keys, and prepares and
// reads the control files that fill it. A typical check writes a file from job and phase, loads it
// with read_control_file, takes key and value pairs from expected_fields, fetches each key through
// state_field and compares the two texts with same_value. state_field splits the key and picks a
// lookup function by the first part; whatever matches no scope ends in run_field, which throws for
// unknown names. The lookups read the state as the last call left it, so the reading must come
// first.
std::vector<std::string> split_key(const std::string& key) {
  std::vector<std::string> parts;
  std::string part;
  // An empty key gives no parts at all, so k.at(0) in state_field throws. Two dots in a row give
  // an empty part.
  std::istringstream is(key);
  while (std::getline(is, part, '.')) parts.push_back(part);
  return parts;
}

// Seven significant digits hide the rounding of a float: 1.5406f gives "1.5406", not "1.54059994".
std::string num(float v) {
  std::ostringstream s;
  s.precision(7);
  s << v;
  return s.str();
}

// A missing part throws here and a part that does not start with a number throws in stoi. The
// range is not checked, which is why most callers index with at().
int idx(const std::vector<std::string>& k, std::size_t i) {
  if (i >= k.size()) throw std::invalid_argument("key too short");
  return std::stoi(k[i]);
}

// f is the first part of the key, so run fields need no prefix: the key "NCY" is enough.
std::string run_field(const std::string& f, const std::vector<std::string>& k) {
  const auto& rs = pp::refinement_state;
  PCR_FIELD(rs, NPATT); PCR_FIELD(rs, Nph); PCR_FIELD(rs, Cry); PCR_FIELD(rs, Opt); PCR_FIELD(rs, Aut);
  PCR_FIELD(rs, Mat); PCR_FIELD(rs, Pcr); PCR_FIELD(rs, NLI); PCR_FIELD(rs, Rpa); PCR_FIELD(rs, Sym);
  PCR_FIELD(rs, Dum); PCR_FIELD(rs, Ias); PCR_FIELD(rs, Sho); PCR_FIELD(rs, Nre); PCR_FIELD(rs, NCY);
  PCR_FIELD(rs, Eps); PCR_FIELD(rs, R_at); PCR_FIELD(rs, R_an); PCR_FIELD(rs, R_pr); PCR_FIELD(rs, R_gl);
  PCR_FIELD(rs, n_refined); PCR_FIELD(rs, single_layout); PCR_TEXT(rs, title); PCR_FIELD(rs, chi2_reference);
  PCR_FIELD(rs, Nconfg); PCR_FIELD(rs, Nsolu); PCR_FIELD(rs, Num_Ref); PCR_FIELD(rs, Nscalef);
  PCR_FIELD(rs, T_ini); PCR_FIELD(rs, Anneal); PCR_FIELD(rs, Accept); PCR_FIELD(rs, NumTemps);
  PCR_FIELD(rs, NumThCyc); PCR_FIELD(rs, InitConf); PCR_FIELD(rs, Seed_Random); PCR_FIELD(rs, NAlgor);
  PCR_FIELD(rs, ISwap); PCR_FIELD(rs, Var_Real_Imag); PCR_FIELD(rs, Lambda); PCR_FIELD(rs, itypd);
  PCR_FIELD(rs, ipow); PCR_FIELD(rs, Polarp); PCR_FIELD(rs, Polarm); PCR_FIELD(rs, UB_mat);
  PCR_FIELD(rs, soft_restraints_present); PCR_FIELD(rs, has_integrated_data);
  PCR_FIELD(rs, shift_convergence_test); PCR_FIELD(rs, total_irreps);
  // Only two-part keys such as "VLIM1.7" get here. The number is a position in the list for ILI
  // but a parameter number for the limits, as ILI delivers it.
  if (k.size() == 2) {  // the limit arrays of a refined parameter
    const int i = idx(k, 1);
    if (f == "NUMPAR") return num(pp::NUMPAR(i));
    if (f == "ILI") return num(pp::ILI(i));
    if (f == "JPOUT") return num(pp::JPOUT(i));
    if (f == "VLIM1") return num(pp::VLIM1(i));
    if (f == "VLIM2") return num(pp::VLIM2(i));
    if (f == "DERIV") return num(pp::DERIV(i));
    if (f == "NAMPAR") return text(pp::NAMPAR(i));
  }
  if (f == "run" && k.size() > 1) {
    // Keys count rows and columns from 1 while the array counts from 0: "run.UB.1.2" reads
    // UB[0][1].
    if (k[1] == "UB") return num(rs.UB.at(idx(k, 2) - 1).at(idx(k, 3) - 1));
    if (k[1] == "coef") return num(rs.var_real_imag_coef.at(idx(k, 2)));
    if (k[1] == "lin") {
      // The number of a restraint, coefficient or parameter is passed on unchanged, since these
      // tables are addressed from 1.
      const auto& r = rs.lin_restraint.at(idx(k, 2));
      const std::string g = k.at(3);
      if (g == "name") return text(r.name);
      if (g == "n") return num(r.n_coef);
      if (g == "value") return num(r.value);
      if (g == "sigma") return num(r.sigma);
      if (g == "coef") return num(r.coef.at(idx(k, 4)));
      if (g == "param") return num(r.param.at(idx(k, 4)));
    }
  }
  // Throwing, instead of returning an empty text, makes a misspelt key fail instead of matching an
  // empty expected value. An unknown part after "run.lin.1" ends here too.
  throw std::invalid_argument("unknown run field " + f);
}

// The field name is the third part, after "pattern" and the pattern number; any index follows from
// the fourth part on.
std::string pattern_field(int p, const std::vector<std::string>& k) {
  const auto& s = pp::refinement_state.pattern.at(p);
  const std::string f = k.at(2);
  PCR_FIELD(s, Job); PCR_FIELD(s, Npr); PCR_FIELD(s, Nba); PCR_FIELD(s, Nba_sign); PCR_FIELD(s, Nex);
  PCR_FIELD(s, Nsc); PCR_FIELD(s, Nor); PCR_FIELD(s, Iwg); PCR_FIELD(s, Ilo); PCR_FIELD(s, Res);
  PCR_FIELD(s, Ste); PCR_FIELD(s, Uni); PCR_FIELD(s, Cor); PCR_FIELD(s, Anm); PCR_FIELD(s, Ipr);
  PCR_FIELD(s, Ppl); PCR_FIELD(s, Ioc); PCR_FIELD(s, Ls1); PCR_FIELD(s, Ls2); PCR_FIELD(s, Ls3);
  PCR_FIELD(s, Prf); PCR_FIELD(s, Ins); PCR_FIELD(s, Hkl); PCR_FIELD(s, Fou); PCR_FIELD(s, Ana);
  PCR_FIELD(s, Iabscor); PCR_FIELD(s, MORE); PCR_FIELD(s, lambda1); PCR_FIELD(s, Lambda2);
  PCR_FIELD(s, Ratio_neg); PCR_FIELD(s, Bkpos); PCR_FIELD(s, Wdt); PCR_FIELD(s, Cthm); PCR_FIELD(s, muR);
  PCR_FIELD(s, AsyLim); PCR_FIELD(s, Rpolarz); PCR_FIELD(s, Thmin); PCR_FIELD(s, Step); PCR_FIELD(s, Thmax);
  PCR_FIELD(s, PSD); PCR_FIELD(s, Sent0); PCR_FIELD(s, bkg_refined); PCR_FIELD(s, n_bkg_profiles);
  PCR_FIELD(s, fourier_window); PCR_FIELD(s, n_sc_points); PCR_FIELD(s, bank_angle); PCR_FIELD(s, total_Dtt1);
  PCR_FIELD(s, total_Dtt2); PCR_FIELD(s, total_Dtt1t); PCR_FIELD(s, total_Dtt2t); PCR_FIELD(s, Dtt1_i);
  PCR_FIELD(s, Dtt2_i); PCR_FIELD(s, Zero_i); PCR_FIELD(s, TwoThetaBank); PCR_FIELD(s, tof_range_low);
  PCR_FIELD(s, tof_range_high); PCR_FIELD(s, v2Th1_TOF1); PCR_FIELD(s, v2Th2_TOF2); PCR_FIELD(s, pattern_factor);
  PCR_FIELD(s, Pat_Use); PCR_FIELD(s, W_PAT); PCR_FIELD(s, Sig2_i); PCR_FIELD(s, Alpha0_i);
  if (f == "Ratio") return num(s.Ratio.at(idx(k, 3)));
  if (f == "data_file") return text(pravon_inout::pattern_data_file.at(p));
  if (f == "data_ext") return text(pravon_inout::pattern_data_ext.at(p));
  if (f == "resolution_file") return text(pravon_inout::resolution_file.at(p));
  // "pattern.1.glb.3" and "pattern.1.glbcode.3" address the same coded value; the flag asks for
  // its code instead of its value.
  if (f == "glb" || f == "glbcode") return coded(s.pattern_params.at(idx(k, 3)), f == "glbcode");
  if (f == "bkgx") return num(s.bkg_point_x.at(idx(k, 3)));
  if (f == "LowT") return num(s.LowT.at(idx(k, 3)));
  if (f == "HighT") return num(s.HighT.at(idx(k, 3)));
  // Whatever is not "x" selects the second number of the point.
  if (f == "point") return num(s.sc_points.at(idx(k, 3)).at(k.at(4) == "x" ? 0 : 1));
  if (f == "species") {
    const auto& e = s.species.at(idx(k, 3));
    const std::string g = k.at(4);
    if (g == "name") return text(e.species_name);
    if (g == "Dfp") return num(e.Dfp);
    if (g == "Dfpp") return num(e.Dfpp);
    if (g == "kind") return num(e.kind);
    if (g == "npoints") return num(e.sc_npoints);
    if (g == "coef") return num(e.species_coef.at(idx(k, 5)));
    if (g == "x") return num(e.sc_abscissa.at(idx(k, 5)));
  }
  throw std::invalid_argument("unknown pattern field " + f);
}

// Gives access to num and Ph only; the nine matrix elements cannot be reached by a key.
std::string matrix_field(const pp::sym_matrix_type& m, const std::string& g) {
  if (g == "num") return num(m.num);
  if (g == "Ph") return num(m.Ph);
  throw std::invalid_argument("unknown matrix field " + g);
}

std::string phase_field(int n, const std::vector<std::string>& k) {
  const auto& s = pp::refinement_state.phase.at(n);
  const std::string f = k.at(2);
  PCR_TEXT(s, phase_name); PCR_FIELD(s, n_command_lines); PCR_FIELD(s, layer_axis); PCR_FIELD(s, layer_order);
  PCR_FIELD(s, Nat); PCR_FIELD(s, Dis); PCR_FIELD(s, Ang); PCR_FIELD(s, Mom); PCR_FIELD(s, Jbt); PCR_FIELD(s, Isy);
  PCR_FIELD(s, Str); PCR_FIELD(s, Furth); PCR_FIELD(s, Nvk); PCR_FIELD(s, More); PCR_FIELD(s, ATZ);
  PCR_FIELD(s, Jvi); PCR_FIELD(s, Jdi); PCR_FIELD(s, Hel); PCR_FIELD(s, Sol); PCR_FIELD(s, Mom_ext); PCR_FIELD(s, Ter);
  PCR_FIELD(s, Max_dst); PCR_FIELD(s, Max_ang); PCR_TEXT(s, BVS_flag); PCR_FIELD(s, N_cations); PCR_FIELD(s, N_anions);
  PCR_FIELD(s, Tolerance); PCR_TEXT(s, spgr_symbol); PCR_TEXT(s, spgr_remark); PCR_FIELD(s, symbol_form);
  PCR_FIELD(s, mag_symbol_flag); PCR_FIELD(s, Nsym); PCR_FIELD(s, Cen); PCR_FIELD(s, Laue); PCR_FIELD(s, MagMat);
  PCR_FIELD(s, N_Bas); PCR_FIELD(s, DepMat); PCR_FIELD(s, sym_factor); PCR_FIELD(s, sym_factor2);
  PCR_FIELD(s, symm_text_count); PCR_FIELD(s, Strain_Model); PCR_FIELD(s, Size_Model); PCR_FIELD(s, ModS);
  PCR_FIELD(s, Num_ScaleFact); PCR_FIELD(s, Ext_Model); PCR_TEXT(s, phase_comment); PCR_FIELD(s, chiral_flag);
  PCR_FIELD(s, size_axis_sq); PCR_FIELD(s, phase_cell_stored);
  if (f == "nvk_negative") return std::string(1, s.nvk_negative);
  if (f == "group_number") return num(s.phase_spacegroup.number);
  if (f == "command") return text(s.command_lines.at(idx(k, 3)));
  // Texts are stored from slot 0, so the key's number is lowered by one, whereas the further names
  // on the next line are stored from slot 1 and use it as it is.
  if (f == "symm_text") return text(s.symm_text.at(idx(k, 3) - 1));
  if (f == "further") return text(s.further_name.at(idx(k, 3)));
  if (f == "timerev") return num(s.time_reversal.at(idx(k, 3)));
  if (f == "coef_im") return num(s.coef_im_flag.at(idx(k, 3)));
  if (f == "op") {
    const auto& o = s.phase_symop.at(idx(k, 3));
    const std::string g = k.at(4);
    if (g == "num") return num(o.num);
    // "op.2.t1" reads tr[0] and "op.2.t2" reads tr[1]; any other name gives the third component.
    return num(o.tr.at(g == "t1" ? 0 : g == "t2" ? 1 : 2));
  }
  if (f == "mag") return matrix_field(s.mag_matrix.at(idx(k, 3)).at(idx(k, 4)), k.at(5));
  if (f == "dep") return matrix_field(s.dep_matrix.at(idx(k, 3)).at(idx(k, 4)), k.at(5));
  // Both numbers stay unchanged because the components of a propagation vector occupy slots 1 to
  // 3: "kvec.1.2" is the second component of vector 1.
  if (f == "kvec" || f == "kcode") return coded(s.phase_kvectors.at(idx(k, 3)).at(idx(k, 4)), f == "kcode");
  if (f == "kused") return num(s.kvec_used.at(idx(k, 3)));
  if (f == "transform") return num(s.cell_transform.at(idx(k, 3) - 1).at(idx(k, 4) - 1));
  if (f == "origin") return num(s.cell_origin.at(idx(k, 3) - 1));
  if (f == "size_axis") return num(s.size_axis.at(idx(k, 3) - 1));
  if (f == "strain_axis") return num(s.strain_axis.at(idx(k, 3) - 1));
  if (f == "shift_axis") return num(s.shift_axis.at(idx(k, 3) - 1));
  // Mixed counting: the condition is addressed from 1 and used as given, while its numbers are
  // stored from 0 and need the subtraction.
  if (f == "shift_cond") return num(s.shift_cond.at(idx(k, 3)).at(idx(k, 4) - 1));
  if (f == "size_cond") return num(s.size_cond.at(idx(k, 3)).at(idx(k, 4) - 1));
  if (f == "bvs") {
    // Any word other than "cation" selects the anion names.
    const auto& names = k.at(3) == "cation" ? s.cation_names : s.anion_names;
    return text(names.at(idx(k, 4)));
  }
  if (f == "dist") {
    // Keys count restraints from 1, so "dist.1.DIST" is element 0 of the vector. The dump keys in
    // pcr_state_dump.h count the same vector from 0, so the two kinds of key are not
    // interchangeable.
    const auto& c = s.dist_constraints.at(idx(k, 3) - 1);
    const std::string g = k.at(4);
    if (g == "At1") return text(c.At1);
    if (g == "At2") return text(c.At2);
    if (g == "ITnum") return num(c.ITnum);
    if (g == "T") return num(c.T.at(idx(k, 5) - 1));
    if (g == "DIST") return num(c.DIST);
    if (g == "SIGMA") return num(c.SIGMA);
    // The key names count the two atoms from 1, the array from 0.
    if (g == "atom1") return num(c.atom[0]);
    if (g == "atom2") return num(c.atom[1]);
  }
  if (f == "angle") {
    const auto& c = s.angle_constraints.at(idx(k, 3) - 1);
    const std::string g = k.at(4);
    // Label and atom take 1 to 3 and op takes 1 or 2; a number outside that range throws in at().
    if (g == "label") return text(c.label.at(idx(k, 5) - 1));
    if (g == "op") return num(c.ITnum.at(idx(k, 5) - 1));
    if (g == "angle") return num(c.angle);
    if (g == "sigma") return num(c.sigma);
    if (g == "atom") return num(c.atom.at(idx(k, 5) - 1));
  }
  if (f == "moment") {
    const auto& c = s.moment_constraints.at(idx(k, 3) - 1);
    const std::string g = k.at(4);
    if (g == "label") return text(c.label);
    if (g == "value") return num(c.value);
    if (g == "sigma") return num(c.sigma);
  }
  throw std::invalid_argument("unknown phase field " + f);
}

// Phase and pattern number come before the field, so the name is the fourth part: "pp.1.2.prof.5"
// is profile parameter 5 of phase 1 in pattern 2.
std::string pp_field(int n, int p, const std::vector<std::string>& k) {
  const auto& s = pp::refinement_state.phase_pattern.at(n).at(p);
  const std::string f = k.at(3);
  PCR_FIELD(s, contrib); PCR_FIELD(s, Irf); PCR_FIELD(s, Npr); PCR_FIELD(s, Jtyp); PCR_FIELD(s, Nsp_Ref);
  PCR_FIELD(s, Ph_Shift); PCR_FIELD(s, Pr1); PCR_FIELD(s, Pr2); PCR_FIELD(s, Pr3); PCR_FIELD(s, Brind);
  PCR_FIELD(s, Rmua); PCR_FIELD(s, Rmub); PCR_FIELD(s, Rmuc); PCR_FIELD(s, n_po_axes); PCR_FIELD(s, N_Int_steps);
  if (f == "prof" || f == "code") return coded(s.prof_param.at(idx(k, 4)), f == "code");
  if (f == "cell") return num(s.cell_param.at(idx(k, 4)));
  if (f == "po_axis") return num(s.po_axis.at(idx(k, 4)).at(idx(k, 5) - 1));
  if (f == "po_axis_sq") return num(s.po_axis_sq.at(idx(k, 4)));
  if (f == "unused") return num(s.sx_unused.at(idx(k, 4)).value);
  throw std::invalid_argument("unknown phase-pattern field " + f);
}

// The number a runs through the atoms of all phases and does not restart with each phase.
std::string atom_field(int a, const std::vector<std::string>& k) {
  const auto& s = pp::refinement_state.atom.at(a);
  const std::string f = k.at(2);
  PCR_TEXT(s, label); PCR_TEXT(s, Typ); PCR_FIELD(s, In); PCR_FIELD(s, Fin); PCR_FIELD(s, N_t);
  PCR_FIELD(s, Spc); PCR_FIELD(s, Nki);
  if (f == "comment") return text(s.atom_comment);
  if (f == "Mag") return num(s.Mag.at(idx(k, 3)));
  if (f == "Vek") return num(s.Vek.at(idx(k, 3)));
  if (f == "col" || f == "code") return coded(s.atom_param.at(idx(k, 3)), f == "code");
  throw std::invalid_argument("unknown atom field " + f);
}

std::string state_field(const std::string& key) {
  const std::vector<std::string> k = split_key(key);
  const auto& rs = pp::refinement_state;
  const std::string& scope = k.at(0);
  if (scope == "pattern") return pattern_field(idx(k, 1), k);
  if (scope == "phase") return phase_field(idx(k, 1), k);
  if (scope == "pp") return pp_field(idx(k, 1), idx(k, 2), k);
  if (scope == "atom") return atom_field(idx(k, 1), k);
  // An unknown field inside this block does not throw at once. It passes the remaining scopes and
  // fails in run_field, whose message then names "sash".
  if (scope == "sash") {
    const auto& m = rs.sash_model.at(idx(k, 1));
    if (k.at(2) == "type") return text(m.type);
    if (k.at(2) == "n") return num(m.n_terms);
    if (k.at(2) == "index") return num(m.index.at(idx(k, 3)).at(idx(k, 4) - 1));
    if (k.at(2) == "frame") return num(m.local_frame.at(idx(k, 3) - 1).at(idx(k, 4) - 1));
  }
  if (scope == "magff") {
    const auto& m = rs.mag_ff_model.at(idx(k, 1));
    if (k.at(2) == "slater") return num(m.slater.at(idx(k, 3)));
    if (k.at(2) == "angle") return num(m.angle);
    if (k.at(2) == "axis") return num(m.axis.at(idx(k, 3) - 1));
  }
  if (scope == "specref") return num(rs.SPEC_REF(idx(k, 1), idx(k, 2), idx(k, 3), idx(k, 4)));
  if (scope == "basis") {
    // The order is operator, representation, basis function and component, with only the component
    // lowered by one. Any last part other than "re" gives the imaginary part.
    const auto& z = rs.basis_vectors.at(idx(k, 1)).at(idx(k, 2)).at(idx(k, 3)).at(idx(k, 4) - 1);
    return num(k.at(5) == "re" ? z.real() : z.imag());
  }
  if (scope == "count") {
    // Slot 0 holds no model, so a vector of size 3 counts as two models.
    if (k.at(1) == "sash") return num(static_cast<int>(rs.sash_model.size()) - 1);
    if (k.at(1) == "magff") return num(static_cast<int>(rs.mag_ff_model.size()) - 1);
    if (k.at(1) == "dist") return num(static_cast<int>(rs.phase.at(idx(k, 2)).dist_constraints.size()));
  }
  if (scope == "specref_capacity") return num(rs.SPEC_REF.capacity());
  // The whole list of parts goes along because run_field still needs the indices after the name.
  return run_field(scope, k);
}

// between goes in right after the job line and must be empty or end with its own line break,
// otherwise it runs into the fixed lines that follow. phases is appended last, as it is.
std::string job(const std::string& job_line, const std::string& phases, const std::string& between) {
  return "Error cases\n" + job_line + "\n" + between +
         "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
         " 1.5406 1.5444 0.5 40 8 0.91 0 0 0\n"
         "  1 0.1 1 1 1 1 10 0.05 100 0 0\n"
         "   0\n"
         " 0 0 0 0 0 0 0 0 0\n"
         " 10 0 0 0 0 0\n 0 0 0 0 0 0\n" +
         phases;
}

// phase_line and symbol get their line breaks here, while rest must bring its own. The result is
// meant as the phases argument of job, and several can be joined.
std::string phase(const std::string& phase_line, const std::string& symbol, const std::string& rest) {
  return "The phase\n" + phase_line + "\n" + symbol + "\n" + rest;
}

void read_control_file(const std::string& path) {
  // Unit 1 is freed first, since a file from an earlier case may still be connected to it.
  // read_pcr takes no path, so the right file has to be open before the call.
  fortio::close(1);
  const fortio::io_status st = fortio::open(1, path, fortio::file_status::old);
  if (!st.ok()) throw std::runtime_error("cannot open " + path);
  read_pcr_mod::read_pcr();
}

std::vector<std::string> message_lines() {
  std::vector<std::string> out;
  const auto& m = string_utilities::findfmt_message;
  // Bounded by the size of txt as well, in case nlines counts more lines than are stored.
  for (int i = 0; i < m.nlines && i < static_cast<int>(m.txt.size()); ++i) out.push_back(fortio::trim(m.txt[static_cast<std::size_t>(i)]));
  return out;
}

// Compares as numbers only if both texts are numbers from start to end, so "1.50" equals "1.5" but
// "1.5a" needs an exact match. A NaN on either side never counts as equal.
bool same_value(const std::string& got, const std::string& want) {
  char* e1 = nullptr;
  char* e2 = nullptr;
  const double a = std::strtod(got.c_str(), &e1);
  const double b = std::strtod(want.c_str(), &e2);
  // The tests for empty texts are needed because strtod turns "" into 0 with its end pointer on
  // the terminator, which would make an empty text equal to "0". The tolerance is relative above 1
  // and absolute below: 1.5406 matches 1.54061, but 0 does not match 0.00002.
  if (!got.empty() && !want.empty() && *e1 == '\0' && *e2 == '\0')
    return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
  return got == want;
}

// Returns a vector and not a map, so the order of the file and repeated keys are kept.
std::vector<std::pair<std::string, std::string>> expected_fields(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : test_fixture::file_lines(path)) {
    const std::string t = fortio::trim(fortio::adjustl(line));
    if (t.empty() || t[0] == '#') continue;
    // Only the first blank separates key and value, so a value may itself contain blanks. A key
    // standing alone gets an empty value.
    const std::size_t sp = t.find(' ');
    std::string value = sp == std::string::npos ? "" : fortio::trim(fortio::adjustl(t.substr(sp + 1)));
    // Quotes let a value keep blanks at its ends, which the trim above would otherwise remove, and
    // "" stands for an empty text. The size test keeps a single quote character from being taken
    // as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    out.emplace_back(t.substr(0, sp), value);
  }
  return out;
}

}  // namespace pcr_test
