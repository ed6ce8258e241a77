// karep_proc: the space group from its symbol or generators, the factor
// group G/T with its coset table, and the little co-group G_k with the
// generators of a composition series whose steps have index 2 or 3.
#include <cmath>

#include "TSLB_symmetry.h"
#include "fortio.h"
#include "karep_proc.h"
#include "karep_proc_detail.h"
#include "kovrep_state.h"
#include "symmetry_var.h"

namespace karep_proc {

namespace cs = crystallographic_symmetry;

namespace {

// Turns a space-group symbol or generator list into the operator tables that the construction of
// representations works on. space_group calls get_generatorsk, which fills ks.rep.spg and returns
// the generators, then closes them to G/T and checks the result. little_group takes that table
// with its order, so it runs afterwards; it keeps the elements that leave k unchanged up to a
// reciprocal lattice vector and builds them anew in series order. A failed check ends the run
// through detail::fail, so callers get complete tables or nothing.
std::array<int, 3> to_24ths(const rvec3& t) {
  // Rounds instead of cutting off: a third stored as 0.3333 gives 7.9992 and must become 8, not 7.
  return {static_cast<int>(std::lround(24.0f * t[0])), static_cast<int>(std::lround(24.0f * t[1])),
          static_cast<int>(std::lround(24.0f * t[2]))};
}

// The x,y,z text of a table element, its translation in lattice units.
std::string xyz_text(const seitz& s, std::size_t length) {
  std::string text(length, ' ');
  cs::get_symsymbi(s.rot(), s.trans(), text);
  return text;
}

// For a proper rotation the trace gives the order of the axis: 3 for the identity, 2 six-fold, 1
// four-fold, 0 three-fold, -1 two-fold. little_group sorts its generators by this.
int trace(const imat3& r) { return r[0][0] + r[1][1] + r[2][2]; }

// Is +1 for a proper rotation and -1 for an improper one.
int determinant(const imat3& r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
         r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

// Every product of two elements of slots 1..order has its rotation in the
// table: the generators closed to a group.
bool closed(const op_table& g, int order) {
  // The products go to slot 0 of a copy: groups begin at slot 1, so the scratch slot disturbs no
  // element, and g stays const.
  op_table w = g;
  for (int i = 1; i <= order; ++i)
    for (int j = 1; j <= order; ++j) {
      matmult(g, i, g, j, w, 0);
      bool found = false;
      // Only the 3 x 3 rotation is compared, since a product may differ from its table element by
      // a lattice translation.
      for (int l = 1; l <= order && !found; ++l) found = equal(3, w, 0, g, l);
      if (!found) return false;
    }
  return true;
}

}  // namespace

void get_generatorsk(kovrep::kovrep_state& ks, int unit, std::string_view group_text,
                     int& sg_number, int& n_gen, op_table& gen, bool& error, bool gen_list,
                     std::optional<std::string_view> standard_symbol) {
  error = false;
  // The library reports through global variables; clearing them first keeps an error of an earlier
  // call from being taken for one of this call.
  cs::init_err_symm();
  ks.rep.spg = cs::spacegroup_type();
  if (gen_list) {
    const std::string text = fortio::trim(group_text);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Splits at semicolons: "x,y,z;-x,-y,z" gives two pieces and a text without a semicolon gives
    // one. A semicolon at the end adds a blank last piece.
    for (;;) {
      const std::size_t semi = text.find(';', start);
      const std::string piece =
          text.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      pieces.push_back(fortio::fixlen(fortio::adjustl(piece), 30));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    cs::set_spacegroup(text, ks.rep.spg, std::span<const std::string>(pieces),
                       static_cast<int>(pieces.size()), "gen");
  } else if (standard_symbol) {
    cs::set_spacegroup(*standard_symbol, ks.rep.spg, std::nullopt, std::nullopt, "ITC");
  } else {
    cs::set_spacegroup(group_text, ks.rep.spg, std::nullopt, std::nullopt, std::nullopt, true);
  }
  if (cs::err_symm) {
    error = true;
    const std::string library = " => " + fortio::trim(fortio::adjustl(cs::err_symm_mess));
    const std::string which =
        " => Generators of the Space group: " + fortio::trim(group_text) + " not determined!";
    // fail writes to this shared unit, so it has to be set before the call.
    detail::listing_unit = unit;
    detail::fail(
        {library, which,
         " => Please give the generators on a GEN line of the input file " +
             (ks.sym.input_file.empty() ? std::string("(XX.opr or XX.smb)") : ks.sym.input_file)});
  }
  sg_number = ks.rep.spg.number;
  cs::write_spacegroup(ks.rep.spg, unit, true);

  const int nlib = ks.rep.spg.num_generators;
  n_gen = nlib;
  // Both kinds get the inversion as an extra generator. They differ in its translation: zero for
  // kind 2, taken from the library's operator for kind 0.
  const bool inversion = ks.rep.spg.centre_kind == 2 || ks.rep.spg.centre_kind == 0;
  // Entry 0 of a series list is the identity's, which leaves 7 of the 8 entries for generators,
  // the added inversion included.
  if (n_gen + (inversion ? 1 : 0) >= max_series)
    detail::fail({" => Too many generators of the space group: the limit is " +
                      std::to_string(max_series - 1),
                  " => The program has finished with errors!"});
  // The library's operator 0 is passed over; its generators follow from index 1, which matches the
  // counting of gen.
  for (int i = 1; i <= n_gen; ++i) {
    const auto& op = ks.rep.spg.operators[static_cast<std::size_t>(i)];
    gen[i] = seitz::from(op.rot, to_24ths(op.tr));
  }
  const int inv_op = ks.rep.spg.num_reduced_ops;  // 0-based index of operator nred + 1
  if (inversion) {
    imat3 minus{};
    for (int i = 0; i < 3; ++i) minus[i][i] = -1;
    std::array<int, 3> t{0, 0, 0};
    if (ks.rep.spg.centre_kind == 0)
      t = to_24ths(ks.rep.spg.operators[static_cast<std::size_t>(inv_op)].tr);
    // The inversion comes last, after all generators of the library, so it also forms the last
    // step of the series.
    ++n_gen;
    gen[n_gen] = seitz::from(minus, t);
  }
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a,i3)", " => Number of generators of space group: ", n_gen);
  fortio::write(unit, "(a)", "");
  for (int i = 1; i <= nlib; ++i)
    fortio::write(unit, "(a,i1,a,a)", " GEN(", i, "): ",
                  fortio::fixlen(ks.rep.spg.operator_texts[static_cast<std::size_t>(i)], 40));
  if (inversion)
    fortio::write(unit, "(a,i1,a,a)", " GEN(", n_gen, "): ",
                  fortio::fixlen(ks.rep.spg.operator_texts[static_cast<std::size_t>(inv_op)], 40));
}

void space_group(kovrep::kovrep_state& ks, int unit, std::string_view group_text,
                 series_list& series, int& n_gen, int& order, op_table& g, bool gen_list,
                 std::optional<std::string_view> standard_symbol) {
  int sg_number = 0;
  bool error = false;
  op_table gen{};
  get_generatorsk(ks, unit, group_text, sg_number, n_gen, gen, error, gen_list, standard_symbol);
  // Parks generator 1 in slot 48, generator 2 in slot 47 and so on, where symgen expects them.
  for (int i = 1; i <= n_gen; ++i) g[49 - i] = gen[i];
  order = 0;
  symgen(series, n_gen, order, g);
  // The inversion doubles the reduced operators: 24 of them with a centre give 48. The order is
  // compared with this and with max_group before closed runs, so closed stays within the table.
  const int expected = ks.rep.spg.num_reduced_ops * (ks.rep.spg.centre_kind == 1 ? 1 : 2);
  if (order != expected || order > max_group || !closed(g, order))
    detail::fail({" => The generators of the space group do not close to its " +
                      std::to_string(expected) + " coset representatives",
                  " => Give the generators so that each one leaves the group of those before it"
                  " invariant, as the International Tables list them",
                  " => The program has finished with errors!"});

  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a,a)", "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: ",
                std::string(group_text));
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a)", "  Num          Symmetry-Element                  Eqv. Positions ");
  fortio::write(unit, "(a)", " -------------------------------------------------------------- ");
  for (int i = 1; i <= order; ++i) {
    // The symbol of the same element that the x,y,z column shows.
    const std::string xyz = xyz_text(g[i], 30);
    std::string symbol(40, ' ');
    cs::symmetry_symbol_xyz(xyz, symbol);
    fortio::write(unit, "(a,i3,a,a,a)", " (", i, ")   ", fortio::fixlen(symbol, 40),
                  fortio::trim(xyz));
  }
  fortio::write(unit, "(a)", "");
}

// Works in two passes: first the elements of G that belong to G_k are collected in cand, then
// gener rebuilds the group in gk from chosen generators. The order in gk therefore differs from
// that in G. inversion_pos is written only when an element is found for it, so the caller must
// pass it in as 0.
void little_group(int unit, std::string_view lattice_symbol, std::string_view zone_label,
                  const rvec3& k, int order_g, const op_table& g, series_list& series,
                  int& n_gen, int& order_gk, int& n_gen_before, int& inversion_pos,
                  op_table& gk) {
  series.fill(0);
  series[0] = 1;
  n_gen = 0;
  // The candidate table: the elements of G/T in G_k, in their order in G.
  op_table cand{};
  // f[1] marks a diagonal matrix, f[2] trace 0, f[3] a two-fold rotation, f[4] an element not yet
  // generated, f[5] a proper rotation. The first three are numbered like the passes below, which
  // use the pass as index.
  struct flags {
    bool f[6];  // f[1]..f[5]
  };
  std::array<flags, table_slots> fl{};
  int count = 1;
  cand[1] = g[1];
  fl[1] = flags{{false, true, false, false, false, true}};
  fortio::write(unit, "(a,a)", " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ",
                std::string(zone_label));
  fortio::write(unit, "(a)", "");
  const std::string lat = fortio::fixlen(lattice_symbol, 2);
  for (int j = 2; j <= order_g; ++j) {
    const imat3 r = g[j].rot();
    std::array<long long, 3> n{};
    bool integral = true;
    for (int c = 0; c < 3; ++c) {
      // Component c of kR - k. For k = (0.5, 0, 0) and the two-fold axis along z it is -1, an
      // integer, so the element may stay; for k = (0.25, 0, 0) it is -0.5 and the element drops
      // out.
      float delta = -k[c];
      for (int row = 0; row < 3; ++row) delta += k[row] * static_cast<float>(r[row][c]);
      // Far beyond any propagation vector; kept off the integer conversion.
      if (!(std::fabs(delta) < 1.0e9f)) {
        // The negated test also sends a NaN here, which would pass a plain "greater than" check.
        integral = false;
        break;
      }
      n[c] = std::llround(delta);
      // The tolerance asks for k with enough digits: 0.333 taken three times gives 0.999, which is
      // off by 0.001 and counts as not integral.
      if (std::fabs(delta - static_cast<float>(n[c])) >= 0.0001f) integral = false;
    }
    if (!integral) continue;
    // On a centred lattice integers alone do not make a reciprocal lattice vector. (-1, 0, 0) is
    // one for P but not for I, where the sum must be even. A negative remainder does no harm, as
    // it is only compared with 0.
    bool ok = true;
    const char centring = lat[1];
    if (centring == 'A') ok = (n[1] + n[2]) % 2 == 0;
    else if (centring == 'B') ok = (n[0] + n[2]) % 2 == 0;
    else if (centring == 'C') ok = (n[0] + n[1]) % 2 == 0;
    else if (lat == "HR") ok = (-n[0] + n[1] + n[2]) % 3 == 0;
    else if (centring == 'F') ok = (n[1] + n[2]) % 2 == 0 && (n[0] + n[1]) % 2 == 0;
    else if (centring == 'I') ok = (n[0] + n[1] + n[2]) % 2 == 0;
    if (!ok) continue;
    ++count;
    cand[count] = g[j];
    const int tr = trace(r), det = determinant(r);
    flags f{};
    f.f[1] = r[0][1] == 0 && r[0][2] == 0 && r[1][0] == 0 && r[1][2] == 0 && r[2][0] == 0 &&
             r[2][1] == 0;
    f.f[2] = tr == 0;
    f.f[3] = det == 1 && tr == -1;
    f.f[4] = true;
    f.f[5] = det > 0;
    fl[count] = f;
    // The position refers to cand, not to gk.
    if (tr == -3 && det == -1) inversion_pos = count;
  }

  // Proper generators: two-fold rotations along the axes, three-fold
  // rotations, other two-fold rotations, then whatever proper rotation is
  // left (four- and six-fold, whose squares are in by then).
  int n = 2, s = 2;
  // s is where the next coset starts and n the first free slot. For the rotations of point group
  // 23 the steps begin at slots 2, 3 and 5, the last being a three-fold axis that fills 5 to 12,
  // so the steps have index 2, 2 and 3.
  for (int pass = 1; pass <= 4; ++pass)
    for (int j = 2; j <= count; ++j) {
      const bool take = pass < 4 ? (fl[j].f[5] && fl[j].f[4] && fl[j].f[pass])
                                 : (fl[j].f[5] && fl[j].f[4]);
      if (!take) continue;
      if (n_gen + 1 >= max_series)
        detail::fail({" => Too many generators of the little group",
                      " => The program has finished with errors!"});
      gener(cand, j, gk, n, s);
      // Strikes out the candidates that the new generator has brought in; otherwise a later pass
      // could take an element that is already in the group.
      for (int e = s - 1; e <= n - 1; ++e)
        for (int jj = 2; jj <= count; ++jj)
          if (equal(3, cand, jj, gk, e)) fl[jj].f[4] = false;
      ++n_gen;
      series[n_gen] = s;
      s = n;
    }
  // All proper rotations are in by now, so what remains is improper and equal in number, and one
  // generator doubles the group. For mmm four elements become eight, with the last series entry at
  // 5.
  if (n - 1 < count) {
    // One improper generator: the inversion when there is one.
    int j = inversion_pos;
    for (int pass = 1; pass <= 4 && j == 0; ++pass)
      for (int jj = 2; jj <= count && j == 0; ++jj)
        if (fl[jj].f[4] && fl[jj].f[pass]) j = jj;
    if (j != 0) {
      inversion_pos = j;
      gener(cand, j, gk, n, s);
      ++n_gen;
      series[n_gen] = s;
    }
  }
  // Taken before the adjustment below, so it stays 0 when G_k holds only the identity, while n_gen
  // becomes 1 and points to slot 1.
  n_gen_before = n_gen;
  if (n_gen == 0) {
    series[1] = 1;
    n_gen = 1;
  }
  // Compares the elements built in gk with those found in cand; a difference means that the chosen
  // generators gave another group.
  if (n - 1 != count)
    detail::fail({" => The generators of the little group do not give its " +
                      std::to_string(count) + " elements",
                  " => The program has finished with errors!"});

  if (n_gen < 2)
    fortio::write(unit, "(a,a)", " The little group can be ",
                  "generated from the following elements: ");
  else
    fortio::write(unit, "(a,a,i1,a)", " The little group can ", "be generated from the following ",
                  n_gen, " elements:-");
  fortio::write(unit, "(a)", "");
  for (int i = 1; i <= n_gen; ++i)
    fortio::write(unit, "(a,i1,a,a)", "  => GENk(", i, "): ",
                  fortio::trim(xyz_text(gk[series[i]], 40)));
  order_gk = count;
}

}  // namespace karep_proc
