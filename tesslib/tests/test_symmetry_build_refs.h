// Helpers of the space-group building tests: the cctbx operator fixture
// (tests/data/sym_table/hall_ops.txt) as full operator sets, operator sets of
// built records, and the reference groups of tests/data/symmetry/build_groups.txt.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_symmetry.h"
#include "test_fixture.h"

namespace build_refs {

namespace cs = crystallographic_symmetry;

using test_fixture::split;

// Takes its argument by value, so the caller's string is untouched. Only blanks are stripped, not
// tabs, and a string of blanks comes back empty.
inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Operator with the translation in 24ths reduced to 0..23.
struct op24 {
  // Row by row: rot[i][j] is kept at index 3 * i + j.
  std::array<int, 9> r{};
  std::array<int, 3> t{};
  // The defaulted comparison orders by r and then t. std::set needs this order, and it also
  // supplies the == used by the tests.
  auto operator<=>(const op24&) const = default;
};

// The % operator keeps the sign of its left operand, hence the second step: -6 gives -6, then 18,
// while 24 gives 0.
inline int mod24(int v) { return ((v % 24) + 24) % 24; }

inline op24 of_symop(const cs::symop_type& op) {
  op24 o;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) o.r[3 * i + j] = op.rot[i][j];
    // Rounding to the nearest 24th absorbs the float error of thirds and sixths: 0.333333 * 24 =
    // 7.99999 becomes 8. A translation of -1/4 becomes -6 and then 18, so operators that differ by
    // whole cells compare equal.
    o.t[i] = mod24(static_cast<int>(std::lround(24.0 * op.tr[i])));
  }
  return o;
}

using op_set = std::set<op24>;

inline std::ostream& operator<<(std::ostream& os, const op24& o) {
  os << "(";
  for (int k = 0; k < 9; ++k) os << (k ? " " : "") << o.r[k];
  return os << " | " << o.t[0] << " " << o.t[1] << " " << o.t[2] << ")/24";
}

// The operators of a that b lacks, for failure messages.
inline std::string missing(const op_set& a, const op_set& b) {
  std::ostringstream os;
  // Counts the absent operators, while only the first four are printed. With six absent, the text
  // ends in "... (6)".
  int n = 0;
  for (const op24& o : a)
    if (!b.count(o) && n++ < 4) os << o << " ";
  if (n > 4) os << "... (" << n << ")";
  return os.str();
}

// Operators 1..multiplicity of a record; repeated ones show as a smaller set.
inline op_set ops_of(const cs::spacegroup_type& g) {
  op_set s;
  for (int i = 0; i < g.multiplicity; ++i) s.insert(of_symop(g.operators[i]));
  return s;
}

// Full operator sets of the Hall symbols of hall_ops.txt (written from cctbx:
// centring vectors, inversion translation and reduced operators, translations
// in twelfths).
struct hall_group {
  int number = 0;
  op_set ops;
};

inline const std::map<std::string, hall_group>& hall_groups() {
  // Parsed once, on the first call, and kept for the whole run, so references into the map stay
  // valid. If the file cannot be opened, the failure is recorded in the test that made that first
  // call and the map stays empty.
  static const std::map<std::string, hall_group> groups = [] {
    std::map<std::string, hall_group> m;
    std::ifstream in(std::string(TESS_DATA_DIR) + "/sym_table/hall_ops.txt");
    EXPECT_TRUE(in.good());
    auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    auto vec = [&](const std::string& s, std::size_t at) {
      // Doubling turns twelfths into 24ths. Digits above 9 are letters, so "6" is 12/24 and "b" is
      // 22/24.
      return std::array<int, 3>{2 * digit(s[at]), 2 * digit(s[at + 1]), 2 * digit(s[at + 2])};
    };
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = split(line, '\t');
      hall_group g;
      g.number = std::stoi(f[1]);
      // The zero vector comes first so that the uncentred operators enter the set as well.
      std::vector<std::array<int, 3>> centrings{{0, 0, 0}};
      if (f[2] != "-")
        for (const auto& c : split(f[2], ' ')) centrings.push_back(vec(c, 0));
      std::vector<op24> reduced;
      for (const auto& o : split(f[4], ' ')) {
        if (o.empty()) continue;
        op24 r;
        // An operator is nine sign characters, row by row, followed by three translation digits.
        // "+000+000+006" is therefore x,y,z+1/2.
        for (int k = 0; k < 9; ++k) r.r[k] = o[k] == '-' ? -1 : o[k] == '+' ? 1 : 0;
        r.t = vec(o, 9);
        reduced.push_back(r);
      }
      if (f[3] != "-") {
        const auto inv = vec(f[3], 0);
        // The size is taken before the loop because the loop appends to the same vector. For the
        // same reason q is a copy, not a reference that a reallocation would invalidate.
        const std::size_t n = reduced.size();
        for (std::size_t k = 0; k < n; ++k) {
          op24 q = reduced[k];
          for (int& v : q.r) v = -v;
          // Applying the inversion (-1, inv) after (R, t) gives (-R, inv - t). The result may be
          // negative here; it is reduced when the centrings are added.
          for (int i = 0; i < 3; ++i) q.t[i] = inv[i] - reduced[k].t[i];
          reduced.push_back(q);
        }
      }
      for (const auto& c : centrings)
        for (op24 q : reduced) {
          for (int i = 0; i < 3; ++i) q.t[i] = mod24(q.t[i] + c[i]);
          g.ops.insert(q);
        }
      // emplace keeps the first entry if a symbol occurs twice.
      m.emplace(f[0], std::move(g));
    }
    return m;
  }();
  return groups;
}

inline const op_set& hall_ops(const std::string& hall) {
  const auto& m = hall_groups();
  const auto it = m.find(hall);
  // Static, because a reference to it is returned. An unknown symbol is a non-fatal failure, and
  // the caller goes on with an empty set.
  static const op_set none;
  EXPECT_NE(it, m.end()) << "no operators for " << hall;
  return it == m.end() ? none : it->second.ops;
}

// Reference groups of the settings-table keys and of the numbers.
struct key_ref {
  int position = 0;
  std::string key;
  int number = 0;
  int order = 0;
  std::string hall;  // a symbol of hall_ops.txt with the same operators
  std::string source;
};
struct number_ref {
  int number = 0;
  std::string hall;
  int order = 0;
};

// Appends to both vectors without clearing them. Lines whose tag is neither K nor N are skipped.
// The braces fill the structs by position, so the field order of key_ref and number_ref must
// follow the columns used here.
inline void load_build_groups(std::vector<key_ref>& keys, std::vector<number_ref>& numbers) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/build_groups.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '\t');
    if (f[0] == "K")
      keys.push_back({std::stoi(f[1]), f[2], std::stoi(f[3]), std::stoi(f[4]), f[5], f[6]});
    else if (f[0] == "N")
      numbers.push_back({std::stoi(f[1]), f[2], std::stoi(f[3])});
  }
}

// The message calls "extra" what only a holds and "missing" what only b holds, so pass the set
// under test first and the reference second.
inline testing::AssertionResult same_ops(const op_set& a, const op_set& b) {
  if (a == b) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "extra " << missing(a, b) << " missing " << missing(b, a);
}

// Every operator text reads back into its operator.
inline void expect_texts_match(const cs::spacegroup_type& g) {
  for (int i = 0; i < g.multiplicity; ++i) {
    cs::imat3 r{};
    cs::rvec3 t{};
    cs::read_xsym(g.operator_texts[i], 1, r, &t);
    // A fatal assertion leaves only this helper; the calling test continues.
    ASSERT_FALSE(cs::err_symm) << g.operator_texts[i];
    EXPECT_EQ(of_symop({r, t}), of_symop(g.operators[i])) << i + 1 << " " << g.operator_texts[i];
  }
}

inline cs::spacegroup_type build(const std::string& symbol,
                                 std::optional<std::string_view> mode = std::nullopt) {
  cs::spacegroup_type g;
  // The two empty arguments are the places where build_ops passes its operator texts and their
  // count.
  cs::set_spacegroup(symbol, g, std::nullopt, std::nullopt, mode);
  return g;
}

// The texts are handed over as a span, a view that does not copy them, so they must outlive the
// call. The symbol is a single blank unless one is given.
inline cs::spacegroup_type build_ops(const std::vector<std::string>& texts, std::string_view mode,
                                     const std::string& symbol = " ") {
  cs::spacegroup_type g;
  cs::set_spacegroup(symbol, g, std::span<const std::string>(texts), static_cast<int>(texts.size()),
                     mode);
  return g;
}

}  // namespace build_refs
