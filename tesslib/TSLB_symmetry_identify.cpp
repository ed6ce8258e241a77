// crystallographic_symmetry: the settings-table entry of a group given by its
// operators. A group built from an operator list, or from a Hall symbol
// spelled otherwise than the table, is the table's setting whose complete
// operator list is the same set (translations modulo the cell, order free).
//
// Every operator is coded as one integer (rotation elements and translation
// in 24ths of the cell edges); a group's sorted codes are its fingerprint.
// The fingerprints of the table's entries are made once, from their Hall
// symbols, on the first request.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace st = symmetry_tables;

namespace {

using codes_type = std::vector<std::uint64_t>;

// Code of one operator; false for a rotation element outside -3..4 or a
// translation that is no multiple of 1/24 (no table setting has either).
bool op_code(const imat3& r, const rvec3& t, std::uint64_t& code) {
  std::uint64_t c = 0;
  for (const auto& row : r)
    for (const int e : row) {
      if (e < -3 || e > 4) return false;
      c = (c << 3) | static_cast<std::uint64_t>(e + 3);
    }
  for (const float x : t) {
    const double v = static_cast<double>(x) * 24.0;
    const double k = std::round(v);
    if (std::fabs(v - k) > 0.02) return false;
    const long m = ((static_cast<long>(k) % 24) + 24) % 24;
    c = (c << 5) | static_cast<std::uint64_t>(m);
  }
  code = c;
  return true;
}

std::uint64_t hash_of(const codes_type& codes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::uint64_t c : codes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

struct setting_index {
  bool ready = false;
  std::vector<codes_type> codes;                          // per entry (0-based), empty = none
  std::unordered_map<std::uint64_t, std::vector<int>> by_hash;  // fingerprint -> entries (1-based)
};

setting_index index_data;

// The complete operator list of a reduced set with its centre and lattice.
bool full_codes(int n, int centre, const rvec3& centre_at, std::span<const imat3> rot,
                std::span<const rvec3> tr, int lattice_points,
                std::span<const rvec3> lattice, codes_type& out) {
  out.clear();
  for (int k = 0; k < lattice_points; ++k) {
    const rvec3& L = lattice[static_cast<std::size_t>(k)];
    for (int i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      std::uint64_t c = 0;
      const rvec3 t{tr[ui][0] + L[0], tr[ui][1] + L[1], tr[ui][2] + L[2]};
      if (!op_code(rot[ui], t, c)) return false;
      out.push_back(c);
      if (centre == 1) continue;
      rvec3 ti;
      for (std::size_t a = 0; a < 3; ++a)
        ti[a] = (centre == 0 ? 2.0f * centre_at[a] : 0.0f) - tr[ui][a] + L[a];
      if (!op_code(detail::negated(rot[ui]), ti, c)) return false;
      out.push_back(c);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

void build_index() {
  setting_index& x = index_data;
  if (x.ready) return;
  if (!st::Spgr_Info.allocated()) st::set_spgr_info();
  // The builder below sets the module lattice state and may set the error
  // pair: both are the caller's and are put back.
  const detail::kept_module_state kept;

  const int n = st::Spgr_Info.size();
  x.codes.assign(static_cast<std::size_t>(n), codes_type{});
  std::array<imat3, max_operators> rot{};
  std::array<rvec3, max_operators> tr{};
  for (int i = 1; i <= n; ++i) {
    const auto& e = st::Spgr_Info(i);
    // "I 1 2/C 1" kept under number 13 describes the operators of a later
    // entry of group 15: it is never the answer.
    if (e.sg_number == 13 && detail::trim_view(e.sg_hm) == "I 1 2/C 1") continue;
    int sys = 0, centre = 1, lat = 0, nops = 0, ngen = 0;
    std::string symbol(2, ' ');
    rvec3 at{};
    get_so_from_hall(sys, centre, lat, nops, rot, tr, symbol, at, ngen, e.sg_hall);
    if (err_symm) continue;
    codes_type c;
    if (!full_codes(nops, centre, at, rot, tr, std::clamp(lattice_count, 1, max_lattice_points),
                    lattice_vectors, c))
      continue;
    x.by_hash[hash_of(c)].push_back(i);
    x.codes[static_cast<std::size_t>(i - 1)] = std::move(c);
  }
  x.ready = true;
}

}  // namespace

namespace detail {

int setting_of_operators(const spacegroup_type& group) {
  const int m = std::clamp(group.multiplicity, 0, max_operators);
  if (m == 0) return 0;
  codes_type codes;
  codes.reserve(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) {
    const symop_type& op = group.operators[static_cast<std::size_t>(k)];
    std::uint64_t c = 0;
    if (!op_code(op.rot, op.tr, c)) return 0;
    codes.push_back(c);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  build_index();
  const auto it = index_data.by_hash.find(hash_of(codes));
  if (it == index_data.by_hash.end()) return 0;
  for (const int entry : it->second)
    if (index_data.codes[static_cast<std::size_t>(entry - 1)] == codes) return entry;
  return 0;
}

char unique_axis_of_operators(const spacegroup_type& group) {
  // The axis of a twofold rotation (or the normal of a mirror) along a cell
  // axis: the one diagonal element of the proper rotation that is +1.
  const int n = std::clamp(group.num_reduced_ops, 0, max_reduced_ops);
  for (int k = 1; k < n; ++k) {
    imat3 r = group.operators[static_cast<std::size_t>(k)].rot;
    if (determ_a_i(r) < 0) r = negated(r);
    if (traza_i(r) != -1) continue;  // a twofold rotation has trace -1
    bool diagonal = true;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        if (i != j && r[i][j] != 0) diagonal = false;
    if (!diagonal) continue;
    for (std::size_t i = 0; i < 3; ++i)
      if (r[i][i] == 1) return "abc"[i];
  }
  return ' ';
}

}  // namespace detail

}  // namespace crystallographic_symmetry
