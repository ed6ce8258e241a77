// The automatic symmetry constraints of the refinement codes, applied to the
// codes in control-file form right after the phases are read: opposite
// propagation vectors, DLIM limits, the VARY and FIX phase commands, the cell
// codes of the Laue class, atoms on the same site, anisotropic atoms made from
// their Biso, and the position and beta codes of each atom's site symmetry.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pravon_codes.h"
#include "pravon_inout.h"

namespace pp = pravon_params;
namespace cs = crystallographic_symmetry;

namespace pravon_codes {

// Highest parameter number in use. set_symmetryconstraints seeds it through get_code_max before
// anything else; opposite_vectors, cell_const and tie_codes then raise it by one for each new
// number, so the seeding must come first or new numbers could repeat existing ones.
int max_code_number = 0;

namespace {

pp::refinement_state_type& state() { return pp::refinement_state; }

// Rows reduced with the variables taken as pivots from the last one down, so
// that the first variables stay free: each variable is then fixed (no free
// term), free, or a multiple of one free variable. A relation on two free
// variables cannot be written as a code.
template <std::size_t N>
struct tie_table {
  std::array<int, N> ref{};        // -1 fixed; i free; j < i a multiple of variable j
  std::array<double, N> factor{};  // the multiple
  bool ok = true;
};

// Gauss-Jordan elimination on a private copy of the rows, each row meaning sum(row[j] * v[j]) = 0.
// For a site x,2x,z the row (-2, 1, 0) takes its pivot in column 1, giving ref[1] = 0 and
// factor[1] = 2, while columns 0 and 2 stay free. With no rows, each variable is free.
template <std::size_t N>
tie_table<N> solve_ties(std::vector<std::array<double, N>> rows) {
  constexpr double eps = 1.0e-5;
  std::array<int, N> pivot_row;
  pivot_row.fill(-1);
  std::size_t used = 0;
  for (int col = static_cast<int>(N) - 1; col >= 0 && used < rows.size(); --col) {
    const std::size_t c = static_cast<std::size_t>(col);
    std::size_t best = used;
    // The largest remaining entry becomes the pivot, which keeps rounding errors small and avoids
    // dividing by a near-zero value.
    for (std::size_t r = used; r < rows.size(); ++r)
      if (std::fabs(rows[r][c]) > std::fabs(rows[best][c])) best = r;
    // No remaining row constrains this column, so it gets no pivot and the variable stays free.
    // The rows left over are zero here, which is why a pivot found later can depend only on free
    // variables of lower index.
    if (std::fabs(rows[best][c]) < eps) continue;
    std::swap(rows[used], rows[best]);
    const double pv = rows[used][c];
    for (double& a : rows[used]) a /= pv;
    // Clearing the column in the earlier pivot rows too, not just in those below, leaves each
    // pivot row with its own variable and free ones only. The table below reads the factors
    // straight from such rows.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == used || std::fabs(rows[r][c]) < eps) continue;
      const double f = rows[r][c];
      for (std::size_t k = 0; k < N; ++k) rows[r][k] -= f * rows[used][k];
    }
    pivot_row[c] = static_cast<int>(used++);
  }
  tie_table<N> t;
  for (std::size_t i = 0; i < N; ++i) {
    if (pivot_row[i] < 0) {
      t.ref[i] = static_cast<int>(i);
      t.factor[i] = 1.0;
      continue;
    }
    const auto& row = rows[static_cast<std::size_t>(pivot_row[i])];
    // Starts as fixed: a pivot row with no free term left says v[i] = 0.
    t.ref[i] = -1;
    t.factor[i] = 0.0;
    for (std::size_t j = 0; j < N; ++j) {
      if (j == i || pivot_row[j] >= 0 || std::fabs(row[j]) < eps) continue;
      // A second free term in the row means v[i] depends on two parameters; tie_codes stops the
      // run on this flag.
      if (t.ref[i] >= 0) t.ok = false;
      t.ref[i] = static_cast<int>(j);
      // The sign changes because the term moves across: v[i] + row[j] * v[j] = 0 gives v[i] =
      // -row[j] * v[j].
      t.factor[i] = -row[j];
    }
  }
  return t;
}

// The stabiliser of x: the operators given, or those the library finds.
std::vector<int> stabilizer(const cs::rvec3& x, const cs::spacegroup_type& g, std::optional<int> order,
                            std::span<const int> ops) {
  std::vector<int> list;
  // A caller that already has the stabiliser passes it with its order, which saves a second
  // search; the count is clamped to the length of ops. The entries are operator numbers counted
  // from 1.
  if (order) {
    list.assign(ops.begin(), ops.begin() + std::min<std::ptrdiff_t>(*order, static_cast<std::ptrdiff_t>(ops.size())));
    return list;
  }
  // The stabiliser cannot hold more operators than the group's multiplicity, so this size is
  // enough; at least one entry is kept.
  std::vector<int> idx(static_cast<std::size_t>(std::max(g.multiplicity, 1)), 0);
  int n = 0;
  cs::init_err_symm();
  cs::get_stabilizer(x, g, n, idx);
  if (cs::err_symm) pravon_inout::stop_cond(fortio::trim(cs::err_symm_mess), 1);
  list.assign(idx.begin(), idx.begin() + n);
  return list;
}

[[noreturn]] void code_overflow(std::string_view label) {
  // The throw after this call keeps the noreturn promise even if stop_cond comes back.
  pravon_inout::stop_cond(" => A symmetry relation of atom " + fortio::trim(label) +
                              " needs a multiplier of 10 or more: use a smaller multiplier",
                          1);
  throw pravon_inout::program_stop{1};
}

// Writes the codes from the table: a free variable keeps its number and
// multiplier; a tied one takes the number of its free variable and the
// multiplier times the factor; a fixed one 0. keep_zero: a variable whose own
// code was 0 stays 0 (the displacement parameters).
template <std::size_t N>
void write_codes(const tie_table<N>& t, const std::array<decoded_code, N>& d, const std::array<float, N>& own,
                 bool keep_zero, std::array<float, N>& codes, std::string_view label) {
  for (std::size_t i = 0; i < N; ++i) {
    if (t.ref[i] < 0 || (keep_zero && own[i] < 0.01f)) {
      codes[i] = 0.0f;
      continue;
    }
    // For a free variable ref[i] is i itself and the factor is 1, so this path rewrites its own
    // number and multiplier. The numbers come from the decoded copy d, so overwriting codes in the
    // loop disturbs no later entry.
    const decoded_code& f = d[static_cast<std::size_t>(t.ref[i])];
    const double m = static_cast<double>(f.multiplier) * t.factor[i];
    // When the free variable is not refined, the variables tied to it are not refined either,
    // whatever code they had: on a site x,x,z with code 0 for x, y ends with 0.
    if (f.number == 0 || std::fabs(m) < 1.0e-6) {
      codes[i] = 0.0f;
      continue;
    }
    // A code holds number and multiplier together, so the multiplier must stay below 10. A
    // parameter with multiplier 6 and a tie factor of 2 would need 12 and stops here.
    if (std::fabs(m) >= 9.9999) code_overflow(label);
    codes[i] = encode(f.number, static_cast<float>(m));
  }
}

// Ties the codes by the relations of the rows: an unnumbered free variable
// whose multiplier exceeds threshold gets the number above highest, then the
// codes are written from the table.
template <std::size_t N>
tie_table<N> tie_codes(const std::vector<std::array<double, N>>& rows, std::array<float, N>& codes, int& highest,
                       float threshold, bool keep_zero, std::string_view label) {
  const tie_table<N> t = solve_ties<N>(rows);
  if (!t.ok) code_overflow(label);
  std::array<decoded_code, N> d{};
  std::array<float, N> own{};
  for (std::size_t i = 0; i < N; ++i) {
    d[i] = decode(codes[i]);
    own[i] = std::fabs(d[i].multiplier);
    // Only free variables receive numbers; a number given to a tied variable is replaced by that
    // of its free one. With highest at 20 and unnumbered codes on x,2x,z, x gets number 21 with
    // multiplier 1, y number 21 with multiplier 2, and z number 22.
    if (t.ref[i] == static_cast<int>(i) && d[i].number < 1 && own[i] > threshold) d[i].number = ++highest;
  }
  write_codes<N>(t, d, own, keep_zero, codes, label);
  return t;
}

}  // namespace

void get_atompos_ctr(const cs::rvec3& x, const cs::spacegroup_type& g, int& highest, std::array<float, 3>& codes,
                     std::optional<int> order, std::span<const int> ops, std::string_view label) {
  const std::vector<int> st = stabilizer(x, g, order, ops);
  std::vector<std::array<double, 3>> rows;
  // Entry 0 is skipped as the identity, whose rows would be zero. In a general position no rows
  // arise and the three coordinates stay independent.
  for (std::size_t k = 1; k < st.size(); ++k) {
    const cs::imat3& r = g.operators[static_cast<std::size_t>(st[k] - 1)].rot;
    for (std::size_t i = 0; i < 3; ++i) {
      std::array<double, 3> row{};
      // A shift dx keeps the atom on its site when R dx = dx, so the rows are those of R - I. The
      // translation of the operator drops out because shifts are tied here, not the coordinates,
      // which are left unchanged.
      for (std::size_t j = 0; j < 3; ++j) row[j] = r[i][j] - (i == j ? 1.0 : 0.0);
      rows.push_back(row);
    }
  }
  tie_codes<3>(rows, codes, highest, 0.0f, false, label);
}

void get_atombet_ctr(const cs::rvec3& x, std::array<float, 6>& betas, const cs::spacegroup_type& g, int& highest,
                     std::array<float, 6>& codes, std::optional<int> order, std::span<const int> ops,
                     std::string_view label) {
  float total = 0.0f;
  for (float c : codes) total += std::fabs(c);
  // With no displacement code set, both the codes and the beta values are left as they were read.
  if (total < 0.01f) return;
  const std::vector<int> st = stabilizer(x, g, order, ops);
  std::vector<std::array<double, 6>> rows;
  for (std::size_t k = 1; k < st.size(); ++k) {
    std::array<int, 6> index{};
    std::array<float, 6> factor{};
    cs::init_err_symm();
    cs::sym_b_relations_op(g.operators[static_cast<std::size_t>(st[k] - 1)].rot, index, factor);
    if (cs::err_symm) pravon_inout::stop_cond(fortio::trim(cs::err_symm_mess), 1);
    for (std::size_t i = 0; i < 6; ++i) {
      std::array<double, 6> row{};
      row[i] = 1.0;
      // The relation beta_i = factor * beta_index becomes a row equal to zero; index counts from
      // 1. A zero factor leaves beta_i = 0. If index is i itself, factor 1 cancels to an empty
      // row, and factor -1 gives 2 beta_i = 0, so the term is fixed at zero.
      if (std::fabs(factor[i]) > 0.01f) row[static_cast<std::size_t>(index[i] - 1)] -= factor[i];
      rows.push_back(row);
    }
  }
  const tie_table<6> t = tie_codes<6>(rows, codes, highest, 0.01f, true, label);
  // The values must obey the same relations as the codes, since refinement adds tied shifts to
  // them. With beta12 tied to beta11 by 0.5, a beta11 of 0.0040 sets beta12 to 0.0020. The free
  // entries read here are not changed by the loop, so its order does not matter.
  if (st.size() > 1)
    for (std::size_t i = 0; i < 6; ++i) {
      if (t.ref[i] == static_cast<int>(i)) continue;
      betas[i] = t.ref[i] < 0 ? 0.0f
                              : static_cast<float>(t.factor[i] * betas[static_cast<std::size_t>(t.ref[i])]);
    }
}

void get_betas_from_biso(int phase, float biso, float biso_code, std::array<float, 6>& betas,
                         std::array<float, 6>& codes) {
  const crystal_types::crystal_cell_type& c = state().phase(phase).phase_cell;
  // beta_ij = B/4 times the reciprocal metric term, in the order 11, 22, 33, 12, 13, 23. For B = 1
  // and a cubic cell edge of 10, beta11 is 0.25 * 0.01 = 0.0025. The mixed terms are stored
  // without doubling.
  const float q = biso / 4.0f;
  betas = {q * c.GR[0][0], q * c.GR[1][1], q * c.GR[2][2], q * c.GR[0][1], q * c.GR[0][2], q * c.GR[1][2]};
  codes = {biso_code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
}

// Works on the cell values in the shared pp::cellx.cell, entries 1 to 6, and on the codes in the
// profile slots of this phase and pattern. The caller must load cellx first and copy it back
// afterwards. A null highest applies the constraints without giving new numbers.
void cell_const(int iph, int ipat, int* highest) {
  pp::phase_state& ph = state().phase(iph);
  pp::phase_pattern_state& q = state().phase_pattern(iph)(ipat);
  std::array<float, 7>& v = pp::cellx.cell;
  auto code = [&](int k) -> float& { return q.prof_param(pp::prof_slot::Cell + k - 1).code; };
  auto number_new = [&](int k) {
    const decoded_code d = decode(code(k));
    if (highest != nullptr && d.number == 0 && std::fabs(code(k)) >= 0.01f) code(k) = encode(++*highest, d.multiplier);
  };
  // Numbering comes before the cases below, which copy code 1 to the equal axes: the copies then
  // carry the same number and the axes move together.
  number_new(1);
  // Sets the value as well as clearing the code, so an angle read slightly off its symmetry value
  // is corrected.
  auto fix = [&](std::initializer_list<int> ks, float angle) {
    for (int k : ks) {
      v[static_cast<std::size_t>(k)] = angle;
      code(k) = 0.0f;
    }
  };
  switch (ph.Laue) {
    case 2: {
      std::string_view s = ph.phase_spacegroup.setting_choice;
      // The unique axis is the first a, b or c among the two leading characters once a minus sign
      // is dropped, and b when there is none. A setting of "-c1" gives c, which fixes angles 4 and
      // 5 and leaves angle 6 free.
      if (!s.empty() && s[0] == '-') s.remove_prefix(1);
      char axis = 'b';
      for (std::size_t i = 0; i < std::min<std::size_t>(2, s.size()); ++i)
        if (s[i] == 'a' || s[i] == 'b' || s[i] == 'c') {
          axis = s[i];
          break;
        }
      if (axis == 'b') fix({4, 6}, 90.0f);
      else if (axis == 'c') fix({4, 5}, 90.0f);
      else fix({5, 6}, 90.0f);
      break;
    }
    case 3: fix({4, 5, 6}, 90.0f); break;
    case 4:
    case 5:
      v[2] = v[1];
      code(2) = code(1);
      fix({4, 5, 6}, 90.0f);
      break;
    case 6:
    case 7:
      // The common angle is a free parameter here, so it needs its number before its code is
      // copied to angles 5 and 6.
      number_new(4);
      v[2] = v[3] = v[1];
      v[5] = v[6] = v[4];
      code(2) = code(3) = code(1);
      code(5) = code(6) = code(4);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      v[2] = v[1];
      code(2) = code(1);
      fix({4, 5}, 90.0f);
      fix({6}, 120.0f);
      break;
    case 13:
    case 14:
      v[2] = v[3] = v[1];
      code(2) = code(3) = code(1);
      fix({4, 5, 6}, 90.0f);
      break;
    default: break;
  }
  // Without a highest number (the profile-block reader) the caller builds the
  // pattern's metric and the phase's stored cell from these values.
}

namespace {

// The VARY and FIX commands of one phase.
struct phase_commands {
  // The vary and fix flags are kept apart and may both be set; the fix commands are applied last
  // and win.
  bool vary_xyz = false, vary_b = false, vary_cell = false, fix_xyz = false, fix_b = false, fix_cell = false;
  float xyz_mult = 1.0f, b_mult = 1.0f;
  // lists: 0 xyz_, 1 x_, 2 y_, 3 z_, 4 b_
  std::array<std::vector<std::string>, 5> vary, fix;
};

float multiplier_after(std::string_view text) {
  float m = 1.0f;
  if (text.empty()) return 1.0f;
  const fortio::io_status st = fortio::read_list_str(text, m);
  // A missing or unreadable number counts as 1: "xyz 0.5" gives 0.5, while "xyz b" gives 1.
  return st.error() || st.end() ? 1.0f : m;
}

void dlim_all(std::string_view line, int iph) {
  for (std::size_t at = line.find("DLIM"); at != std::string_view::npos; at = line.find("DLIM", at + 4)) {
    int p = 0;
    float d = 0.0f;
    const fortio::io_status st = fortio::read_list_str(line.substr(at + 4), p, d);
    pravon_inout::mess_cons(fortio::write_str("(a,i3,f8.3)", " Values of n_pat and dlim: ", p, d));
    // The pattern number is checked against the array limit before it is used as an index. A bad
    // pair is reported and skipped, and the search goes on with the next DLIM on the line.
    if (st.error() || st.end() || p < 1 || p > pp::NPATT) {
      pravon_inout::mess_cons(" => W A R N I N G: Dlim not applied!");
      continue;
    }
    state().phase_pattern(iph)(p).dlim = d;
  }
}

// Every list keyword of a command line adds the label after it (its next 4
// characters, cut at the first blank). Lists grow as needed.
void add_labels(std::string_view line, std::array<std::vector<std::string>, 5>& lists) {
  // The blank in " z_" is needed because "xyz_" ends in "z_": without it an xyz_ label would also
  // land in the z list.
  static constexpr std::array<std::string_view, 5> keys{"xyz_", "x_", "y_", " z_", "b_"};
  for (std::size_t k = 0; k < keys.size(); ++k)
    for (std::size_t at = line.find(keys[k]); at != std::string_view::npos; at = line.find(keys[k], at + 1)) {
      std::string label(line.substr(at + keys[k].size(), 4));
      if (const std::size_t blank = label.find(' '); blank != std::string::npos) label.resize(blank);
      if (!label.empty()) lists[k].push_back(label);
    }
}

bool listed(const std::vector<std::string>& list, std::string_view label) {
  // Labels are compared on four characters, as add_labels stores them, so an atom "Mn12a" matches
  // the entry "Mn12".
  const std::string l = fortio::trim(fortio::fixlen(label, 4));
  return std::find(list.begin(), list.end(), l) != list.end();
}

// The first "b" of a text, when not followed by "_": its position.
std::optional<std::size_t> b_selector(std::string_view t) {
  const std::size_t at = t.find('b');
  if (at == std::string_view::npos || (at + 1 < t.size() && t[at + 1] == '_')) return std::nullopt;
  return at;
}

phase_commands read_commands(int iph) {
  const pp::phase_state& ph = state().phase(iph);
  phase_commands c;
  // The name line: selectors anywhere between VARY and FIX, and after FIX.
  const std::string_view name = ph.phase_name;
  const std::size_t vary = name.find("VARY"), fix = name.find("FIX");
  if (vary != std::string_view::npos) {
    // VARY selectors end where a later FIX begins, so in "VARY xyz FIX b" the b is not varied.
    const std::size_t end = fix != std::string_view::npos && fix > vary ? fix : name.size();
    const std::string_view t = name.substr(vary, end - vary);
    if (const std::size_t at = t.find("xyz"); at != std::string_view::npos) {
      c.vary_xyz = true;
      c.xyz_mult = multiplier_after(t.substr(at + 3));
    }
    if (const std::size_t at = t.find('b'); at != std::string_view::npos) {
      c.vary_b = true;
      c.b_mult = multiplier_after(t.substr(at + 1));
    }
    c.vary_cell = t.find("cell_") != std::string_view::npos;
  }
  if (fix != std::string_view::npos) {
    const std::string_view t = name.substr(fix);
    c.fix_xyz = t.find("xyz") != std::string_view::npos;
    c.fix_b = t.find('b') != std::string_view::npos;
    c.fix_cell = t.find("cell_") != std::string_view::npos;
  }
  // The stored line count is limited to the capacity of the array. These lines are read after the
  // name line, so a multiplier given here replaces one from the name.
  for (int i = 1; i <= std::min(ph.n_command_lines, pp::MAX_COMMAND_LINES); ++i) {
    const std::string line = fortio::trim(ph.command_lines(i));
    const std::string_view l = line;
    if (l.starts_with("DLIM")) {
      dlim_all(l, iph);
    } else if (l.starts_with("VARY")) {
      // "xyz" followed by an underscore is the list keyword, left to add_labels; without one it
      // selects the whole phase. At the end of the line substr gives an empty text, which also
      // counts as the global form.
      if (const std::size_t at = l.find("xyz"); at != std::string_view::npos && l.substr(at + 3, 1) != "_") {
        c.vary_xyz = true;
        c.xyz_mult = multiplier_after(l.substr(at + 3));
      }
      if (const auto at = b_selector(l)) {
        c.vary_b = true;
        c.b_mult = multiplier_after(l.substr(*at + 1));
      }
      if (l.find("cell_") != std::string_view::npos) c.vary_cell = true;
      add_labels(l, c.vary);
    } else if (l.starts_with("FIX ")) {
      if (const std::size_t at = l.find("xyz"); at != std::string_view::npos && l.substr(at + 3, 1) != "_")
        c.fix_xyz = true;
      if (b_selector(l)) c.fix_b = true;
      if (l.find("cell_") != std::string_view::npos) c.fix_cell = true;
      add_labels(l, c.fix);
    }
  }
  return c;
}

// A code already set is kept, so VARY does not override a number or multiplier from the control
// file.
void set_if_free(float& code, float value) {
  if (std::fabs(code) < 0.001f) code = value;
}

float& slot_code(pp::atom_state& at, int k) { return at.atom_param(k).code; }

// The commands and site constraints of one atom.
void constrain_atom(int iph, int a, const phase_commands& c) {
  pp::phase_state& ph = state().phase(iph);
  pp::atom_state& at = state().atom(a);
  const int first = pp::atom_offset(iph) + 1;
  const cs::rvec3 x{at.atom_param[1].value, at.atom_param[2].value, at.atom_param[3].value};
  // An atom on the site of an earlier one takes its codes.
  for (int e = a - 1; e >= first; --e) {
    const pp::atom_state& o = state().atom(e);
    const cs::rvec3 y{o.atom_param[1].value, o.atom_param[2].value, o.atom_param[3].value};
    if (!math_gen::equal_vector_r(x, y, 3)) continue;
    // Copies the coordinates as well as their codes, so that the two atoms coincide exactly and
    // stay together during refinement. For the displacement parameters below only the codes are
    // shared; each atom keeps its own values.
    for (int k = 1; k <= 3; ++k) at.atom_param(k) = o.atom_param(k);
    if (o.N_t == 0) {
      slot_code(at, 4) = o.atom_param[4].code;
    } else {
      for (int k = 13; k <= 18; ++k) slot_code(at, k) = o.atom_param(k).code;
    }
    at.N_t = o.N_t;
    // Returning here means the VARY and FIX commands are not applied to this atom; those that
    // acted on the earlier atom decide for both.
    return;
  }
  if (at.N_t == -2 || at.N_t == -5) {
    // The sign change marks the conversion as done and makes the atom anisotropic for the steps
    // below.
    at.N_t = -at.N_t;
    std::array<float, 6> b{}, bc{};
    get_betas_from_biso(iph, at.atom_param[4].value, at.atom_param[4].code, b, bc);
    for (std::size_t k = 0; k < 6; ++k) {
      at.atom_param[13 + k].value = b[k];
      at.atom_param[13 + k].code = bc[k];
    }
    // The isotropic term is now contained in the betas; leaving it would count the displacement
    // twice.
    at.atom_param[4].value = at.atom_param[4].code = 0.0f;
  }
  const bool aniso = at.N_t == 2 || at.N_t == 5;
  auto each_b = [&](auto&& f) {
    if (aniso)
      for (int k = 13; k <= 18; ++k) f(slot_code(at, k));
    else
      f(slot_code(at, 4));
  };
  // VARY lists, then the global VARY, then FIX lists and the global FIX.
  if (listed(c.vary[0], at.label))
    for (int k = 1; k <= 3; ++k) set_if_free(slot_code(at, k), 1.0f);
  // Listed atoms come before the global command, and set_if_free keeps what it finds. With "VARY
  // xyz 0.5 x_Fe1" the x code of Fe1 becomes 1, and the other free coordinates get 0.5.
  for (int k = 1; k <= 3; ++k)
    if (listed(c.vary[static_cast<std::size_t>(k)], at.label)) set_if_free(slot_code(at, k), 1.0f);
  if (listed(c.vary[4], at.label)) each_b([](float& code) { set_if_free(code, 1.0f); });
  if (c.vary_xyz)
    for (int k = 1; k <= 3; ++k) set_if_free(slot_code(at, k), c.xyz_mult);
  if (c.vary_b) each_b([&](float& code) { set_if_free(code, c.b_mult); });
  if (listed(c.fix[0], at.label))
    for (int k = 1; k <= 3; ++k) slot_code(at, k) = 0.0f;
  for (int k = 1; k <= 3; ++k)
    if (listed(c.fix[static_cast<std::size_t>(k)], at.label)) slot_code(at, k) = 0.0f;
  if (listed(c.fix[4], at.label)) each_b([](float& code) { code = 0.0f; });
  if (c.fix_xyz)
    for (int k = 1; k <= 3; ++k) slot_code(at, k) = 0.0f;
  if (c.fix_b) {
    slot_code(at, 4) = 0.0f;
    if (aniso)
      for (int k = 13; k <= 18; ++k) slot_code(at, k) = 0.0f;
  }
  // The site symmetry.
  const std::vector<int> st = stabilizer(x, ph.phase_spacegroup, std::nullopt, {});
  std::array<float, 3> pc{slot_code(at, 1), slot_code(at, 2), slot_code(at, 3)};
  get_atompos_ctr(x, ph.phase_spacegroup, max_code_number, pc, static_cast<int>(st.size()), st, at.label);
  for (std::size_t k = 0; k < 3; ++k) at.atom_param[k + 1].code = pc[k];
  if (aniso) {
    std::array<float, 6> b{}, bc{};
    for (std::size_t k = 0; k < 6; ++k) {
      b[k] = at.atom_param[13 + k].value;
      bc[k] = at.atom_param[13 + k].code;
    }
    get_atombet_ctr(x, b, ph.phase_spacegroup, max_code_number, bc, static_cast<int>(st.size()), st, at.label);
    for (std::size_t k = 0; k < 6; ++k) {
      // The values are written back too, since get_atombet_ctr may have changed them to fit the
      // site.
      at.atom_param[13 + k].value = b[k];
      at.atom_param[13 + k].code = bc[k];
    }
  }
}

void opposite_vectors(pp::phase_state& ph) {
  // The opposite vectors are stored behind the given ones, so nothing is done unless twice their
  // number fits in the array.
  if (ph.nvk_negative != 'Y' || 2 * ph.Nvk > pp::N_EQ) return;
  for (int v = 1; v <= ph.Nvk; ++v)
    for (int c = 1; c <= 3; ++c) {
      pp::coded_value& k = ph.phase_kvectors(v)[static_cast<std::size_t>(c)];
      // An unnumbered code must get its number before the copy below, so that k and -k share one
      // parameter.
      const decoded_code d = decode(k.code);
      if (d.number == 0 && std::fabs(k.code) > 1.0e-4f && state().Aut != 0)
        k.code = encode(++max_code_number, d.multiplier);
      pp::coded_value& opp = ph.phase_kvectors(v + ph.Nvk)[static_cast<std::size_t>(c)];
      opp = k;
      opp.value = -k.value;
      // The negated code keeps the number and reverses the multiplier, so a shift of k moves its
      // opposite by the same amount the other way.
      opp.code = -k.code;
    }
  // Doubled only after the loop, which uses the old count as the offset: with two vectors, 1 goes
  // to 3 and 2 to 4, and the count becomes 4.
  ph.Nvk *= 2;
}

}  // namespace

void set_symmetryconstraints() {
  pp::refinement_state_type& rs = state();
  get_code_max(max_code_number);
  // This tolerance holds for the whole pass, including the comparison of atom positions, and the
  // default is restored at the end.
  math_gen::set_epsg(0.001f);
  for (int iph = 1; iph <= rs.Nph && iph <= pp::NPHT; ++iph) {
    pp::phase_state& ph = rs.phase(iph);
    opposite_vectors(ph);
    dlim_all(ph.phase_name, iph);
    // The opposite vectors and the DLIM limits in the phase name are handled even when the
    // automatic codes are off; the command lines are read only past this point.
    if (rs.Cry == 3 || rs.Aut == 0) continue;
    const phase_commands c = read_commands(iph);
    for (int p = 1; p <= rs.NPATT; ++p) {
      pp::phase_pattern_state& q = rs.phase_pattern(iph)(p);
      // The cell commands set the six codes without regard to symmetry, and cell_const then sorts
      // them out. For a cubic cell with codes of 0, VARY sets six codes to 1; the first gets a
      // number, the next two copy it and the angles return to 0.
      for (int k = 0; k < 6; ++k) {
        float& code = q.prof_param(pp::prof_slot::Cell + k).code;
        if (c.vary_cell && std::fabs(code) < 0.001f) code = 1.0f;
        if (c.fix_cell) code = 0.0f;
      }
      // cell_const reads and changes the values in cellx, so they are loaded for each pattern and
      // stored back after the call.
      for (int k = 1; k <= 6; ++k)
        pp::cellx.cell[static_cast<std::size_t>(k)] = q.prof_param(pp::prof_slot::Cell + k - 1).value;
      cell_const(iph, p, &max_code_number);
      for (int k = 1; k <= 6; ++k)
        q.prof_param(pp::prof_slot::Cell + k - 1).value = pp::cellx.cell[static_cast<std::size_t>(k)];
    }
    if (ph.Jbt != 0 && std::abs(ph.Jbt) != 10) continue;
    const int offset = pp::atom_offset(iph);
    // Ascending order is required: constrain_atom copies codes from earlier atoms on the same
    // site.
    for (int a = offset + 1; a <= offset + ph.Nat; ++a) constrain_atom(iph, a, c);
  }
  math_gen::set_epsg_default();
}

}  // namespace pravon_codes
