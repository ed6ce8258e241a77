// read_pcr_mod's writer: the records of one phase (banner, name, commands,
// header lines, bond-valence request, space group, symmetry records, atoms
// of the five families with their form-factor models, the multiple-cell
// transformation, the profile blocks, propagation vectors, chiral fractions
// and soft constraints). Each record is written under the condition on which
// the reader reads it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TSLB_symmetry.h"
#include "pn_pcr.h"
#include "pn_pcr_write_detail.h"
#include "pravon_params.h"

namespace read_pcr_mod::write_detail {

namespace {

namespace cs = crystallographic_symmetry;

// The reference is const, so every function here that reaches the refinement through state() can
// read it but cannot change it while writing.
const pp::refinement_state_type& state() { return pp::refinement_state; }

// Atoms of all phases lie in one list, each phase's block following the previous one. The result
// is the number of atoms before phase iph, and callers add a one-based atom number to it: with Nat
// of 3 and 5 in the first two phases, phase 3 gets 8 and its first atom is atom[9]. A negative Nat
// counts as zero.
int atom_offset(int iph) {
  int n = 0;
  for (int k = 1; k < iph; ++k) n += std::max(state().phase[k].Nat, 0);
  return n;
}

// The stored type is brought to four characters before the comparison, so t has to be given with
// exactly four characters; a shorter text would not match.
bool is_type(const pp::atom_state& at, std::string_view t) { return fortio::fixlen(at.Typ, 4) == t; }

// The nine integers, row by row, of the signed standard rotation c, or of
// the stored matrix when it matched none.
std::vector<int> matrix_of(const pp::sym_matrix_type& m) {
  // The stored matrix is the default. It is replaced when num is between 1 and 36 in size, since
  // num is a one-based index into the standard rotations and its sign is kept apart: num = -5
  // takes entry 4 of the array and then negates all nine elements.
  cs::imat3 r = m.m;
  if (m.num != 0 && std::abs(m.num) <= 36) {
    r = cs::ref_rotations[static_cast<std::size_t>(std::abs(m.num) - 1)];
    if (m.num < 0)
      for (auto& row : r)
        for (int& x : row) x = -x;
  }
  // Flattening puts row r, column c at index 3*r + c. symmetry_records relies on this when it
  // places a translation after elements 2, 5 and 8.
  std::vector<int> v;
  for (const auto& row : r)
    for (int x : row) v.push_back(x);
  return v;
}

// Banner, name, commands and header lines (steps 1 to 6).
void header_records(pcr_output& out, int iph) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const bool multi = multi_layout();
  const std::string dashes = "!" + std::string(79, '-');
  out.text(dashes);
  for (int p = 1; p <= rs.NPATT; ++p) {
    const auto& q = rs.phase_pattern[iph][p];
    // Patterns switched off, or to which the phase does not contribute, get no R_Bragg line, so
    // the banner may consist of the two dashed lines alone.
    if (rs.pattern[p].Pat_Use == 0 || q.contrib == 0) continue;
    out.rec("(A,I3,A,I3,A,F8.2)", "!  Data for PHASE number: ", iph, "  ==> Current R_Bragg for Pattern#", p, ": ",
            q.R_Bragg);
  }
  out.text(dashes);
  out.text(fortio::fixlen(ph.phase_name, 164));
  out.text("!");
  // The COMMANDS and END COMMANDS lines appear together or not at all. The loop stops at the table
  // size even if the count is larger.
  if (ph.n_command_lines > 0) {
    out.text("COMMANDS");
    for (int k = 1; k <= std::min(ph.n_command_lines, pp::MAX_COMMAND_LINES); ++k)
      out.text(fortio::fixlen(ph.command_lines(k), 132));
    out.text("END COMMANDS");
  }
  // With nvk_negative set to 'Y' the file carries half the count with a minus sign: Nvk = 4 in
  // memory becomes -2 here. closing_phase_records halves Nvk under the same condition, so it
  // writes two vectors for that -2; the two places must change together.
  const int nvk = ph.nvk_negative == 'Y' ? -(ph.Nvk / 2) : ph.Nvk;
  const int jbt = std::abs(ph.Jbt);
  const bool moments = jbt == 1 || jbt == 5;
  // The third column of the line has two meanings. For Jbt of size 1 or 5 it is the number of
  // moment constraints, otherwise the number of angle constraints, and the title line is chosen by
  // the same flag.
  const int third = moments ? ph.Mom : ph.Ang;
  const auto& q1 = rs.phase_pattern[iph][1];
  // The single-pattern layout has no separate pattern block, so Pr1 to Pr3, Irf, Npr and the extra
  // values are taken from pattern 1 and mixed into the phase's own lines.
  if (!multi) {
    out.rec("(A,A)", moments ? "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt" : "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt",
            " Irf Isy Str Furth       ATZ    Nvk Npr More");
    out.rec("(3I4,3F4.1,5I4,F15.3,3I4)", ph.Nat, ph.Dis, third, q1.Pr1, q1.Pr2, q1.Pr3, ph.Jbt, q1.Irf, ph.Isy, ph.Str,
            ph.Furth, ph.ATZ, nvk, q1.Npr, ph.More);
    out.text("!");
    // The second line exists only when the More value just written is nonzero. That value
    // announces it, so the test has to stay on the same variable.
    if (ph.More != 0) {
      out.rec("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift");
      out.rec("(6I4,4F8.4,I5,2I7)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_ext, ph.Ter, q1.Brind, q1.Rmua, q1.Rmub,
              q1.Rmuc, q1.Jtyp, q1.Nsp_Ref, q1.Ph_Shift);
      out.text("!");
    }
    // What follows is the multi-pattern layout, whose contribution flags and per-pattern lines
    // have no counterpart in the single-pattern one.
    return;
  }
  out.text(moments ? "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More"
                   : "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
  // Pr1 to Pr3, Irf and Npr are absent from this line because they can differ between patterns;
  // they follow in the per-pattern blocks below.
  out.rec("(7I4,F16.4,2I4)", ph.Nat, ph.Dis, third, ph.Jbt, ph.Isy, ph.Str, ph.Furth, ph.ATZ, nvk, ph.More);
  if (ph.More != 0) {
    out.text("!Jvi Jdi Hel Sol Mom Ter ");
    out.rec("(6I4)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_ext, ph.Ter);
  }
  out.rec("(A,I3,A)", "!Contributions (0/1) of this phase to the", rs.NPATT, " patterns");
  // One flag is written for each pattern, including the zeros, because the flags tell which
  // pattern blocks follow. The format holds 40 per record and then starts again on a new one, so
  // 45 patterns give a record of 40 and a record of 5.
  std::vector<int> flags;
  for (int p = 1; p <= rs.NPATT; ++p) flags.push_back(rs.phase_pattern[iph][p].contrib);
  out.rec("(40I2)", flags);
  for (int p = 1; p <= rs.NPATT; ++p) {
    const auto& q = rs.phase_pattern[iph][p];
    // This is the same contrib value that was written as a flag above, so the blocks present match
    // the flags that are not zero.
    if (q.contrib == 0) continue;
    out.rec("(A,I3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p);
    out.rec("(2I4,I5,2I7)", q.Irf, q.Npr, q.Jtyp, q.Nsp_Ref, q.Ph_Shift);
    out.rec("(A,I3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p);
    out.rec("(7F7.3)", q.Pr1, q.Pr2, q.Pr3, q.Brind, q.Rmua, q.Rmub, q.Rmuc);
  }
  out.text("!");
}

// Steps 6 to 8: bond-valence request, space group, symmetry records.
void symmetry_records(pcr_output& out, int iph) {
  const auto& ph = state().phase[iph];
  // The sign of Jbt plays no part in the symmetry records, so every test below uses its size.
  const int J = std::abs(ph.Jbt);
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4)) {
    out.text("! Max_dst(dist) (angles)  Bond-Valence Calc.");
    out.rec("(2F12.4,8X,A3)", ph.Max_dst, ph.Max_ang, fortio::fixlen(ph.BVS_flag, 3));
    if (fortio::trim(ph.BVS_flag) == "BVS") {
      out.text("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
      out.rec("(2(I8,4X),8X,F8.2)", ph.N_cations, ph.N_anions, ph.Tolerance);
      // Cations come first, then anions, each as its own list, so the names stay in the order of
      // the two counts written above. The name tables are passed by pointer to avoid copying them.
      // Names are taken from entry 1 on and limited to the table size, 16 to a record.
      for (const auto& [count, names] : {std::pair{ph.N_cations, &ph.cation_names}, std::pair{ph.N_anions, &ph.anion_names}}) {
        std::vector<std::string> list;
        for (int k = 1; k <= std::clamp(count, 0, pp::MAX_BVS_IONS); ++k)
          list.push_back(fortio::fixlen((*names)[static_cast<std::size_t>(k)], 4));
        out.rec("(16(A,1X))", list);
      }
      out.text("!");
    }
  }
  const std::string symbol = fortio::fixlen(ph.spgr_symbol, 20);
  // The magnetic flag is tested first, so a symbol that also has symbol_form 1 is written with the
  // magnetic remark and without the HALL prefix.
  if (ph.mag_symbol_flag != 0)
    out.rec("(A20,A)", symbol, " Magnetic symmetry below");
  else if (ph.symbol_form == 1)
    out.rec("(A,A20)", "HALL ", symbol);
  else
    out.rec("(A20,'     <--Space group symbol')", symbol);

  // With Isy = 0 no operator list is written, and the function ends here, after the time reversal
  // line if there is one.
  if (ph.Isy == 0) {
    if (ph.mag_symbol_flag == 1 && (J == 10 || J == 15)) {
      out.text("! Time Reversal Operations on Crystal Space Group");
      // There is one flag for each operator and one more when Cen is not 1: Nsym = 8 with Cen = 2
      // gives 9 flags. The span starts at element 1 because element 0 is not part of the list, and
      // the clamp keeps it within N_EQ + 1 flags.
      const int count = ph.Nsym + (ph.Cen != 1 ? 1 : 0);
      out.rec("(25I3)", std::span<const int>(ph.time_reversal.data() + 1, static_cast<std::size_t>(std::clamp(count, 0, pp::N_EQ + 1))));
    }
    return;
  }
  const bool magnetic = J == 1 || J == 5 || J == 10 || J == 15;
  // In this form the lines after each symmetry line are counted differently from ordinary magnetic
  // matrices, which matters for the block size worked out below.
  const bool basis_form = ph.Isy == -2 && magnetic;
  // The number of operator blocks: the kept operators, or for text-form
  // operators the blocks of the text lines as read (a centring duplicate is
  // dropped from the table but stays in the text).
  int nsym = ph.Nsym;
  if (ph.Isy < 0) {
    // The 1 is the symmetry line itself; the lines that go with it are added. With Jbt = 1, Isy =
    // -1 and MagMat = 2 a block has 3 lines, so 12 text lines make 4 operators. In the basis form
    // a negative MagMat doubles the extra lines: MagMat = -2 gives 1 + 2 * 2 = 5 lines, so 10 text
    // lines make 2 operators.
    int per_block = 1;
    if (basis_form)
      per_block += std::abs(ph.MagMat) * (ph.MagMat < 0 ? 2 : 1);
    else
      per_block += (J == 15 ? ph.DepMat : 0) + (magnetic ? ph.MagMat : 0);
    // The lower limit of 1 keeps the division defined when the matrix counts are such that the sum
    // falls to zero or below.
    nsym = ph.symm_text_count / std::max(per_block, 1);
  }
  // Jbt of size 15 is tested before Isy = -2, so such a phase gets the DepMat form of the header
  // and no Ci indicators even when Isy is -2.
  if (J == 15) {
    out.text("!Nsym Cen Laue DepMat MagMat");
    out.rec("(5I4)", nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat);
  } else if (ph.Isy == -2) {
    out.text("! Nsym   Cen  Laue Ireps N_Bas");
    out.rec("(5I6)", nsym, ph.Cen, ph.Laue, ph.MagMat, ph.N_Bas);
    out.text("! Real(0)-Imaginary(1) indicator for Ci");
    out.rec("(12I3)", std::span<const int>(ph.coef_im_flag.data() + 1, static_cast<std::size_t>(std::clamp(ph.N_Bas, 0, pp::NBASIS))));
  } else {
    out.text("!Nsym Cen Laue MagMat");
    out.rec("(4I4)", nsym, ph.Cen, ph.Laue, ph.MagMat);
  }
  // Operators given as text are copied back line by line in the order held. The loop is limited
  // both by the recorded count and by the actual length of the list. The function then ends, so
  // the numeric tables below are written only for positive Isy.
  if (ph.Isy < 0) {
    out.text("!");
    for (int k = 0; k < ph.symm_text_count && k < static_cast<int>(ph.symm_text.size()); ++k)
      out.text(fortio::fixlen(ph.symm_text[static_cast<std::size_t>(k)], 132));
    out.text("!");
    return;
  }
  if (ph.Nsym != 0) {
    out.rec("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
    if (ph.MagMat != 0) out.text("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    if (ph.DepMat != 0) out.text("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  }
  for (int i = 1; i <= std::min(ph.Nsym, pp::N_EQ); ++i) {
    const auto& op = ph.phase_symop(i);
    // Only the rotation number of the operator is handed on, with an empty matrix beside it, so
    // this relies on op.num being between 1 and 36 in size for matrix_of to find the rotation in
    // the standard table.
    const std::vector<int> r = matrix_of({{}, op.num, 0.0f});
    out.rec("(3(3I4,F12.6))", r[0], r[1], r[2], op.tr[0], r[3], r[4], r[5], op.tr[1], r[6], r[7], r[8], op.tr[2]);
    // The DepMat matrices come directly after their operator and before its magnetic ones. This is
    // the order of the title lines above, and the block is repeated whole for each operator rather
    // than grouped by kind of matrix.
    if (J == 15)
      for (int m = 1; m <= std::min(ph.DepMat, pp::NMAGM); ++m) {
        const auto& d = ph.dep_matrix(i)(m);
        out.rec("(9I4,F12.6)", matrix_of(d), d.Ph);
      }
    if (magnetic)
      for (int m = 1; m <= std::min(ph.MagMat, pp::NMAGM); ++m) {
        const auto& g = ph.mag_matrix(i)(m);
        out.rec("(9I4,F12.6)", matrix_of(g), g.Ph);
      }
  }
}

// The SASH record of an atom: the next entry of the run's list.
void sash_record(pcr_output& out, model_counters& counters) {
  // The list is matched to atoms purely by order: the n-th SASH atom written in the file takes
  // entry n, counted from 1. The counter is shared by all phases, so phases and atoms must be
  // visited in file order, with one call for each SASH atom.
  const auto& list = state().sash_model;
  const int e = ++counters.sash;
  // The counter has already moved on at this point, so an atom without an entry writes nothing but
  // still uses up its number.
  if (e < 1 || e >= static_cast<int>(list.size())) return;
  const auto& m = list[static_cast<std::size_t>(e)];
  std::vector<float> frame;
  for (const auto& row : m.local_frame)
    for (float x : row) frame.push_back(x);
  out.rec("(A4,I3,9F8.4)", fortio::fixlen(m.type, 4), m.n_terms, frame);
  // A "ylmp" model has three indices per term and the others two, and the record format follows
  // suit. Thirteen terms of "ylmp" give 39 integers: 12 triples on the first record and the last
  // triple on a second.
  const bool triples = m.type == "ylmp";
  std::vector<int> idx;
  for (int t = 1; t <= std::clamp(m.n_terms, 0, pp::MAX_SASH_TERMS); ++t)
    for (int j = 0; j < (triples ? 3 : 2); ++j) idx.push_back(m.index(t)[static_cast<std::size_t>(j)]);
  // A model with no terms has no index record, only the line with its type and frame.
  if (idx.empty()) return;
  out.rec(triples ? "(12(1X,3I3))" : "(11(2X,2I3))", idx);
}

// A line of values of columns (with a text after them) and its code line.
void column_pair(pcr_output& out, const pp::atom_state& at, std::string_view value_fmt, std::string_view code_fmt,
                 int first, int n, std::string_view tail = {}) {
  // The tail is an extra text item, so it is passed only when there is one. A caller that gives a
  // tail must also end value_fmt with an A field; the code line never carries the tail.
  if (tail.empty())
    out.rec(value_fmt, values(at.atom_param, first, n));
  else
    out.rec(value_fmt, values(at.atom_param, first, n), tail);
  out.rec(code_fmt, codes(at.atom_param, first, n));
}

// Five columns from first, each times its layer multiplier.
std::vector<float> layered(const pp::atom_state& at, int first, const std::array<float, 6>& layer) {
  // The multiplier is chosen by position in the group, not by column number, so for first = 12 the
  // column 12 is multiplied by layer[1]. With layer[3] = 25 a third value of 0.1 is written as
  // 2.5. Callers write the codes of the same columns without this factor.
  std::vector<float> v;
  for (int k = 1; k <= 5; ++k)
    v.push_back(at.atom_param(first + k - 1).value * layer[static_cast<std::size_t>(k)]);
  return v;
}

// The atom's comment: a text of 80 characters, blank without one.
std::string comment_of(const pp::atom_state& at) { return fortio::fixlen(at.atom_comment, 80); }

// The form-factor model lines of an atom of the nuclear-and-magnetic family.
void model_lines(pcr_output& out, const pp::atom_state& at, model_counters& counters) {
  // Writes n columns from first as a value line and a code line, building both formats from n. The
  // A field is added only with a tail, as column_pair requires.
  const auto seven = [&](int first, std::string_view tail = {}, int n = 7) {
    const std::string fmt = tail.empty() ? "(" + std::to_string(n) + "F10.5)" : "(" + std::to_string(n) + "F10.5,A)";
    column_pair(out, at, fmt, "(" + std::to_string(n) + "F10.2)", first, n, tail);
  };
  // Each call takes the next entry of the magnetic form-factor list, shared over the whole file
  // like the SASH list, so it must run exactly once for each atom whose type has these lines.
  const auto rotation = [&](std::string_view exponents_comment, int n_exponents) {
    const auto& list = state().mag_ff_model;
    const int e = ++counters.mag_ff;
    // An atom beyond the end of the list gets a default model instead of being skipped, so its
    // exponent and rotation lines are still written and the number of records for the type stays
    // the same.
    const pp::mag_ff_model_type m = e >= 1 && e < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(e)]
                                                                               : pp::mag_ff_model_type{};
    out.text(exponents_comment);
    out.rec("(" + std::to_string(n_exponents) + "I3)", std::span<const int>(m.slater.data() + 1, static_cast<std::size_t>(n_exponents)));
    out.text("! Angle and axis of rotation matrix to local orthogonal frame");
    out.rec("(F8.4,2X,3F8.4)", m.angle, m.axis);
  };
  const std::string exponent = "! Exponent(n) & Radial Model :";
  // The 32 columns from 19 to 50 are written as four groups of seven and one of four, each group
  // with its own title and code line.
  if (is_type(at, "MULT")) {
    out.text("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
    seven(19, " <-Multipole");
    out.text("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
    seven(26);
    out.text("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
    seven(33);
    out.text("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
    seven(40);
    out.text("!   A(42+)    A(43+)    A(44+)    Zed(4)");
    // The last group has only four columns, 47 to 50; the empty braces leave out the tail so that
    // the count can be given.
    seven(47, {}, 4);
    rotation("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", 6);
  } else if (is_type(at, "DIPO")) {
    out.text("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
    seven(19, " <- p-orbital");
    seven(26);
    rotation(exponent, 2);
  } else if (is_type(at, "QUAD")) {
    out.text("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
    seven(19, " <- d-orbital");
    out.text("! Phi(21-)    A(20+)  Phi(20+)      Zeff");
    seven(26, {}, 4);
    rotation(exponent, 2);
  } else if (is_type(at, "HXAP")) {
    out.text("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
    seven(19, " <- f-orbital");
    out.text("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
    seven(26);
    out.text("!     Zeff");
    seven(33, {}, 1);
    rotation(exponent, 2);
  } else if (is_type(at, "DISP")) {
    out.text("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
    seven(19, " <- sp-hybrid orbital");
    out.text("! Phi(00+)   Zeff(p)   Zeff(s)");
    seven(26, {}, 3);
    rotation("! Exponents(np, ns) & Radial Model :", 3);
  } else {
    // All other types, SASH among them, have fourteen plain columns, 19 to 32, and no rotation
    // lines, so the mag_ff counter does not advance for them.
    seven(19, " <-FormFactor");
    seven(26);
  }
}

// Writes atoms with x, y, z, Biso and occupation, followed by further lines chosen by N_t. The
// coordinates pass through the layer multipliers.
void nuclear_atoms(pcr_output& out, int iph, model_counters& counters, const std::array<float, 6>& layer) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const int base = atom_offset(iph);
  // This flag only decides whether the second title line appears; the lines of each atom depend on
  // its own N_t.
  bool anisotropic = false;
  for (int i = 1; i <= ph.Nat; ++i) {
    const int t = std::abs(rs.atom[base + i].N_t);
    if (t >= 2 && t <= 5) anisotropic = true;
  }
  out.rec("(A,A)", "!Atom Typ       X        Y        Z     Biso", "       Occ     In Fin N_t Spc /Codes");
  if (anisotropic) out.rec("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  for (int i = 1; i <= ph.Nat && base + i <= pp::NATS; ++i) {
    const auto& at = rs.atom[base + i];
    // The slash splits this into two records: values with flags and comment, then the five codes
    // indented by 11 characters to stand under the values.
    out.rec("(A4,1x,a4,2X,4F9.5,f10.5,3I4,i5,2x,a/11X,4F9.2,f10.2)", fortio::fixlen(at.label, 4),
            fortio::fixlen(at.Typ, 4), layered(at, 1, layer), at.In, at.Fin, at.N_t, at.Spc, comment_of(at), codes(at.atom_param, 1, 5));
    if (at.N_t == 2) column_pair(out, at, "(2X,5F9.5,F10.5)", "(2X,5F9.2,F10.2)", 13, 6);
    // Both signs of 4 and 5 write the two groups of seven form-factor columns. The SASH record
    // comes between these and the betas, and the betas are written for +5 but not for -5.
    if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
      out.text("! Form-factor refinable parameters");
      column_pair(out, at, "(7F10.4)", "(7F10.2)", 19, 7);
      column_pair(out, at, "(7F10.4)", "(7F10.2)", 26, 7);
      if (is_type(at, "SASH")) sash_record(out, counters);
      if (at.N_t == 5)
        column_pair(out, at, "(2X,5F9.5,F10.5,A)", "(2X,5F9.2,F10.2)", 13, 6, " <- Betas 11,22,33,12,13,21");
    }
  }
}

// Writes each atom in one of three layouts, chosen by its label: first atom of a group, free atom,
// or a further atom of the group. The widths are arranged so that Spc ends at character 86 in all
// three.
void rigid_atoms(pcr_output& out, int iph, const std::array<float, 6>& layer) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const int base = atom_offset(iph);
  out.text("!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  out.text("!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  // An extra title line is needed if at least one atom has a sixth column that rounds to 4 in
  // size, so the atoms are scanned once before the records are written.
  bool connectivity = false;
  for (int i = 1; i <= ph.Nat && base + i <= pp::NATS; ++i)
    if (std::lround(std::fabs(rs.atom[base + i].atom_param[6].value)) == 4) connectivity = true;
  if (connectivity) out.text("!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND");
  for (int i = 1; i <= ph.Nat && base + i <= pp::NATS; ++i) {
    const auto& at = rs.atom[base + i];
    const auto& a = at.atom_param;
    const std::string label = fortio::fixlen(at.label, 4), typ = fortio::fixlen(at.Typ, 4);
    const bool first = is_first(at.label, 4), free_atom = is_free(at.label, 4);
    // DEG and KIND are kept in element 0 of Vek and Mag, which other atom families write as their
    // Vek and Mag columns.
    const int deg = at.Vek[0], kind = at.Mag[0];
    // A further atom of a group has no group parameters. Its columns 6 to 8 hold whole numbers
    // stored as floats, rounded here and written without codes, and only columns 9 to 11 follow.
    if (!first && !free_atom) {
      const int r6 = static_cast<int>(std::lround(a[6].value)), r7 = static_cast<int>(std::lround(a[7].value)),
                r8 = static_cast<int>(std::lround(a[8].value));
      out.rec("(A4,1X,A4,2X,5F9.5,8X,3I4,7X,I3,2X,A)", label, typ, values(a, 1, 5), r6, r7, r8, at.Spc, comment_of(at));
      std::string middle = "(2X,3F9.5)";
      // The width stays 9 and only the decimals change. Three decimals leave room for angles in
      // degrees: -120 needs ten characters under F9.5 and would turn into asterisks, which
      // pcr_output reports as a bad record, while F9.3 needs eight.
      if (deg >= 1) middle = kind == 0 || kind == 3 ? "(2X,F9.5,2F9.3)" : kind == 2 ? "(2X,F9.5,F9.3,F9.5)" : "(2X,3F9.5)";
      out.rec("(11X,5F9.2)", codes(a, 1, 5));
      out.rec(middle, values(a, 9, 3));
      out.rec("(2X,3F9.2)", codes(a, 9, 3));
    } else if (free_atom) {
      // The text of zeros stands in for the three whole numbers of a group's further atoms.
      out.rec("(A4,1X,A4,2X,5F9.5,20X,A,I3,2X,A)", label, typ, layered(at, 1, layer), " 0 0 0 ", at.Spc,
              comment_of(at));
      out.rec("(11X,5F9.2/2X,6F9.5/2X,6F9.2)", codes(a, 1, 5), values(a, 9, 6), codes(a, 9, 6));
    } else {
      // The third record holds columns 9 to 11 as they are and 12 to 16 through the layer
      // multipliers, eight values in all. It has to be built as one list because the two parts are
      // treated differently.
      std::vector<float> tail = values(a, 9, 3);
      for (float x : layered(at, 12, layer)) tail.push_back(x);
      std::string fmt = "(A4,1x,a4,2X,8F9.5,i3,2x,a/11X,8F9.2/2x,8F9.5,2i6/ 2X,7F9.2)";
      // The formats below describe the same four records and take the same items; they differ in
      // which columns get three decimals instead of five.
      if (deg >= 1) {
        if (kind == 0 || kind == 3)
          fmt = "(A4,1X,A4,2X,6F9.5,2F9.3,I3,2X,A/11X,8F9.2/2X,F9.5,2F9.3,3F9.5,2F9.3,2I6/2X,7F9.2)";
        else if (kind == 1)
          fmt = "(A4,1X,A4,2X,6F9.5,2F9.3,I3,2X,A/11X,8F9.2/2X,6F9.5,2F9.3,2I6/2X,7F9.2)";
        else if (kind == 2)
          fmt = "(A4,1X,A4,2X,6F9.5,2F9.3,I3,2X,A/11X,8F9.2/2X,F9.5,F9.3,4F9.5,2F9.3,2I6/2X,7F9.2)";
      }
      // The items must follow the four records in order: eight values with Spc and comment, eight
      // codes, eight tail values with DEG and KIND, then seven codes for columns 9 to 15.
      out.rec(fmt, label, typ, values(a, 1, 8), at.Spc, comment_of(at), codes(a, 1, 8), tail, deg, kind,
              codes(a, 9, 7));
    }
  }
}

// Writes atoms with both nuclear and magnetic parts: a common value and code line, then blocks
// selected by N_t.
void combined_atoms(pcr_output& out, int iph, model_counters& counters) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const int base = atom_offset(iph);
  out.rec("(A,A)", "!Atom Typ    Mag Vek      X         Y    ",
          "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  // These tests choose only the wording of the title. The moment values come from columns 6 to 12
  // in every case.
  if (ph.Jbt < 0 && ph.Hel == 2)
    out.rec("(A,A)", "!     Mr       Mi        Chi        Phi   ", "   Theta   unused      MagPh  / Line below:Codes");
  else if (ph.Jbt < 0)
    out.rec("(A,A)", "!     Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else if (ph.Isy == -2)
    out.rec("(A,A)", "!     C1       C2        C3        C4   ", "     C5        C6      MagPh  / Line below:Codes");
  else
    out.rec("(A,A)", "!     Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh  / Line below:Codes");
  out.rec("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  / Line below:Codes");
  for (int i = 1; i <= ph.Nat && base + i <= pp::NATS; ++i) {
    const auto& at = rs.atom[base + i];
    out.rec("(A4,1X,A4,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", fortio::fixlen(at.label, 4), fortio::fixlen(at.Typ, 4),
            at.Mag[0], at.Vek[0], values(at.atom_param, 1, 5), at.N_t, at.Spc, comment_of(at));
    out.rec("(20X,5F10.2)", codes(at.atom_param, 1, 5));
    // N_t = 1 gives moments, 2 gives betas and 3 gives both, moments first. These two tests are
    // independent so that 3 passes through each.
    if (at.N_t == 1 || at.N_t == 3) column_pair(out, at, "(7F10.5,A)", "(7F10.2)", 6, 7, " <-MagPar");
    if (at.N_t == 2 || at.N_t == 3) column_pair(out, at, "(6F10.5,A)", "(6F10.2)", 13, 6, " <-Betas");
    // The model lines come first, then the SASH record, then the betas. N_t = -5 has the model
    // lines but no betas.
    if (at.N_t == 4 || std::abs(at.N_t) == 5) {
      model_lines(out, at, counters);
      if (is_type(at, "SASH")) sash_record(out, counters);
      if (at.N_t == 5) {
        out.text("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
        column_pair(out, at, "(6F10.5,A)", "(6F10.2)", 13, 6, " <-Betas");
      }
    }
  }
}

// Writes atoms with up to MAX_WAVES modulation waves. Nki takes the place that Spc has in the
// combined family's atom line and tells how many wave blocks follow.
void modulated_atoms(pcr_output& out, int iph) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const int base = atom_offset(iph);
  out.rec("(A,A,A/A)", "!Atom Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type", " Nki",
          "!Line below:Codes");
  if (ph.Jbt < 0)
    out.rec("(A,A,A/A)", "!     Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh", "  Dep  Dvek",
            "!Line below:Codes");
  else
    out.rec("(A,A,A/A)", "!     Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh", "  Dep  Dvek",
            "!Line below:Codes ");
  out.rec("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  for (int i = 1; i <= ph.Nat && base + i <= pp::NATS; ++i) {
    const auto& at = rs.atom[base + i];
    out.rec("(A4,1X,A4,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", fortio::fixlen(at.label, 4), fortio::fixlen(at.Typ, 4),
            at.Mag[0], at.Vek[0], values(at.atom_param, 1, 5), at.N_t, at.Nki, comment_of(at));
    out.rec("(20X,5F10.2)", codes(at.atom_param, 1, 5));
    // The reader's order: form factors (with betas for N_t 5), or betas, or
    // moments; then the waves.
    if (at.N_t == 4 || at.N_t == 5) {
      column_pair(out, at, "(7F10.5,A)", "(7F10.2)", 19, 7, " <-FormFactor");
      column_pair(out, at, "(7F10.5)", "(7F10.2)", 26, 7);
      if (at.N_t == 5) column_pair(out, at, "(6F10.5,A)", "(6F10.2)", 13, 6, " <-Betas");
    } else if (at.N_t == 2) {
      column_pair(out, at, "(6F10.5,A)", "(6F10.2)", 13, 6, " <-Betas");
    } else if (at.N_t != 0) {
      column_pair(out, at, "(7F10.5,A)", "(7F10.2)", 6, 7, " <-MagPar");
    }
    // Wave w uses seven columns from 19 + 7 * (w - 1), so wave 3 starts at column 33. The clamp
    // keeps the loop within the table, and a negative Nki gives no waves.
    for (int w = 1; w <= std::clamp(at.Nki, 0, pp::MAX_WAVES); ++w) {
      const int first = 19 + 7 * (w - 1);
      // Each wave ends with its own Mag and Vek entries, counted from 1; element 0 of both was
      // already written on the atom line.
      out.rec("(7F10.5,2I5,A)", values(at.atom_param, first, 7), at.Mag(w),
              at.Vek(w), " <-DepPar");
      out.rec("(7F10.2)", codes(at.atom_param, first, 7));
    }
  }
}

// Writes four records for each atom whatever its N_t, so the block length is fixed. The title
// lines vary with Jbt, Isy and Hel, but the columns behind them do not.
void magnetic_atoms(pcr_output& out, int iph, const std::array<float, 6>& layer) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const int base = atom_offset(iph);
  const std::string head = "!Atom Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy == -2) {
    out.rec("(A,A)", head, "   Biso   Occ      C1      C2      C3");
    out.text("!     C4     C5     C6      C7      C8      C9     MagPh");
  } else if (ph.Jbt == 1) {
    out.rec("(A,A)", head, "   Biso   Occ      Rx      Ry      Rz");
    out.rec("(A,A)", "!     Ix     Iy     Iz    beta11  beta22  ", "beta33   MagPh");
  } else if (ph.Jbt == -1 && ph.Hel == 2) {
    out.rec("(A,A)", head, "   Biso   Occ      Mr       Mi     Chi");
    out.text("!   Phi    Theta  unused  beta11  beta22  beta33   MagPh");
  } else if (ph.Jbt == -1) {
    out.rec("(A,A)", head, "   Biso   Occ      Rm      Rphi  Rtheta");
    out.text("!     Im   Iphi   Itheta  beta11  beta22  beta33   MagPh");
  } else {
    out.rec("(A,A)", head, "   Biso   Occ      Mom     Phic   Phase");
    out.text("!   Phi & Theta  of Cone-axis + unused params");
  }
  for (int i = 1; i <= ph.Nat && base + i <= pp::NATS; ++i) {
    const auto& at = rs.atom[base + i];
    const auto& a = at.atom_param;
    // Column 12, the magnetic phase, is written after columns 13 to 15, as the title lines show.
    // The value list and the code list must keep the same unusual order, or codes would end up
    // under the wrong parameters.
    out.rec("(A4,1x,a4,I3,1X,I2,1X,5F8.5,3F8.3,2x,a/16X,8F8.2/6F8.3,f8.5/7F8.2)", fortio::fixlen(at.label, 4),
            fortio::fixlen(at.Typ, 4), at.Mag[0], at.Vek[0], layered(at, 1, layer), values(a, 6, 3), comment_of(at), codes(a, 1, 8),
            values(a, {9, 10, 11, 13, 14, 15, 12}), codes(a, {9, 10, 11, 13, 14, 15, 12}));
  }
}

// Steps 9 and 10: the atoms, where the reader reads them, and the
// multiple-cell transformation.
void atom_records(pcr_output& out, int iph, model_counters& counters) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const int J = std::abs(ph.Jbt);
  // Jbt of size 3, or of size 2 without atoms, ends the step here, so the multiple-cell lines are
  // left out as well.
  if (J == 3 || (J == 2 && ph.Nat < 1)) return;
  // The layer factor: the cell constant along the layer axis, which turns
  // the fractional coordinate of the calculation back into the file's
  // angstroms.
  std::array<float, 6> layer{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // Without a layer axis, or with a cell constant that is not positive, all multipliers stay 1 and
  // coordinates are written unchanged. Element 0 is unused, so the axis number serves directly as
  // the index.
  if (ph.layer_axis >= 1 && ph.layer_axis <= 3) {
    const float c = ph.phase_cell.cell[static_cast<std::size_t>(ph.layer_axis - 1)];
    if (c > 0.0f) layer[static_cast<std::size_t>(ph.layer_axis)] = c;
  }
  if (ph.Nat > 0) {
    // Jbt = 0 and size 2 share the nuclear layout. Whatever is not named here, sizes 1 and 5
    // included, falls to the magnetic layout.
    if (ph.Jbt == 0 || J == 2)
      nuclear_atoms(out, iph, counters, layer);
    else if (J == 4)
      rigid_atoms(out, iph, layer);
    else if (J == 10)
      combined_atoms(out, iph, counters);
    else if (J == 15)
      modulated_atoms(out, iph);
    else
      magnetic_atoms(out, iph, layer);
  }
  // The sign of Jdi changes only the title that states the convention; the matrix rows and the
  // origin are written as stored in both cases.
  if (std::abs(ph.Jdi) == 2) {
    out.text("! Multiple Cell Transformation (origin in old cell)");
    out.text(ph.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                         : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
    for (int r = 0; r < 3; ++r)
      out.rec("(3F6.1,F9.4)", ph.cell_transform[static_cast<std::size_t>(r)], ph.cell_origin[static_cast<std::size_t>(r)]);
  }
}

// Steps 12 to 14: propagation vectors, chiral fractions, soft constraints.
void closing_phase_records(pcr_output& out, int iph) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  // Only the first half of the vectors is written when the header gave a negative count.
  const int nvk = ph.nvk_negative == 'Y' ? ph.Nvk / 2 : ph.Nvk;
  if (ph.Nvk != 0) {
    out.text("! Propagation vectors: ");
    for (int v = 1; v <= std::min(nvk, pp::N_EQ); ++v) {
      const auto& k = ph.phase_kvectors(v);
      out.rec("(3F12.7,10X,A,I2)", k[1].value, k[2].value, k[3].value, "Propagation Vector ", v);
      out.rec("(3F12.6)", k[1].code, k[2].code, k[3].code);
    }
  }
  // The fraction is stored per pattern, and a pair of lines is written for every pattern, even one
  // to which the phase does not contribute.
  if (ph.chiral_flag != 0)
    for (int p = 1; p <= rs.NPATT; ++p) {
      const auto& s = rs.phase_pattern[iph][p].prof_param(pp::prof_slot::Chiral);
      out.text("! Chiral fraction + code");
      out.rec("(2F14.5)", s.value, s.code);
    }
  // The header line announces Dis constraints, while the length of the stored list decides how
  // many lines are written, so the two must agree. The same holds for the angle and moment lists
  // below.
  if (ph.Dis != 0) {
    out.text("! Soft distance constraints:");
    for (const auto& c : ph.dist_constraints)
      out.rec("(2(A4,1X),I3,5(1X,F10.5))", fortio::fixlen(c.At1, 4), fortio::fixlen(c.At2, 4), c.ITnum, c.T, c.DIST,
              c.SIGMA);
  }
  if (ph.Ang != 0) {
    out.text("! Soft angle constraints:");
    for (const auto& c : ph.angle_constraints)
      out.rec("(3(A4,1X),I3,I4,2(1X,3F7.4),F7.2,F5.2)", fortio::fixlen(c.label[0], 4), fortio::fixlen(c.label[1], 4),
              fortio::fixlen(c.label[2], 4), c.ITnum[0], c.ITnum[1], c.T[0], c.T[1], c.angle, c.sigma);
  }
  if (ph.Mom != 0) {
    out.text("! Soft moment constraints:");
    for (const auto& c : ph.moment_constraints) out.rec("(A2,F8.3,F8.5)", fortio::fixlen(c.label, 2), c.value, c.sigma);
  }
}

}  // namespace

// The order of the calls is the order of the records in the file, so it cannot be changed freely.
// The counters belong to the caller and must be passed on from phase to phase without being reset.
void phase_records(pcr_output& out, int iph, model_counters& counters) {
  auto& rs = state();
  header_records(out, iph);
  symmetry_records(out, iph);
  atom_records(out, iph, counters);
  // The profile blocks come between the atoms and the propagation vectors, in pattern order, and
  // only for patterns whose contribution flag is set.
  for (int p = 1; p <= rs.NPATT; ++p)
    if (rs.phase_pattern[iph][p].contrib != 0) profile_records(out, iph, p);
  closing_phase_records(out, iph);
}

}  // namespace read_pcr_mod::write_detail
