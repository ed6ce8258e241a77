// Derivatives of the magnetic structure factors against central differences
// (derivative_harness): every refinable column of every atom of the reference
// structures, for each routine, with multipliers other than +-1 and a pair of
// columns that follow one parameter with different multipliers; structures
// started at zero occupancy and zero moment; the basis-function form of the
// commensurate structures.
#include <gtest/gtest.h>

#include <functional>

#include "derivative_harness.h"
#include "magnetic_support.h"

namespace {

using namespace magnetic_test;
namespace dh = derivative_harness;

// The refinable columns of an atom of the routine.
std::vector<int> columns(const std::string& routine, int atom_in_phase) {
  if (routine == "magmod") {
    std::vector<int> c = {1, 2, 3, 4, 5, 6, 7, 8};
    c.push_back(9);  // the axis: only the first atom's counts, the others' must give 0
    c.push_back(10);
    (void)atom_in_phase;
    return c;
  }
  if (routine == "calmag_helix") return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
  if (routine == "calmag_bas") return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
}

double step_of(const std::string& routine, int col, bool spherical) {
  if (col <= 3) return 1e-4;
  if (col == 4) return 1e-3;
  if (col == 5 || col == 12) return 1e-4;
  if (routine == "magmod") return col == 6 ? 1e-3 : col == 8 ? 1e-4 : 1e-2;
  if (routine == "calmag_helix") return col <= 7 ? 1e-3 : 1e-2;
  if (spherical) return (col == 6 || col == 9) ? 1e-3 : 1e-2;
  return 1e-3;
}

constexpr float multipliers[] = {1.5f, -0.5f, 2.0f, 0.25f, -2.0f, 0.75f};

struct deriv_case {
  std::string what;
  mag_case base;
  std::function<void()> change;  // applied after the set-up
  std::string routine;
};
void PrintTo(const deriv_case& c, std::ostream* os) { *os << c.what; }

std::vector<deriv_case> derivative_cases() {
  std::vector<deriv_case> out;
  for (const mag_case& c : load_cases()) {
    out.push_back({c.what, c, nullptr, c.routine});
    if (c.routine == "calmag" && c.Jbt > 0) out.push_back({c.what + " (basis functions)", c, [] { to_basis(); }, "calmag_bas"});
  }
  // Started at zero occupancy and zero moments.
  for (const mag_case& c : load_cases()) {
    if (c.what.rfind("sine wave in P 1, general k", 0) == 0 || c.what.rfind("sine wave, spherical", 0) == 0 ||
        c.what.rfind("elliptic helix", 0) == 0 || c.what.rfind("cone, fundamentals", 0) == 0) {
      auto zero = [routine = c.routine, jbt = c.Jbt] {
        auto& prm = rs.atom[1].atom_param;
        prm[5].value = 0.0f;
        if (routine == "magmod" || routine == "calmag_helix" || jbt < 0) {
          prm[6].value = 0.0f;
          if (routine != "magmod") prm[jbt < 0 ? 9 : 7].value = 0.0f;
        } else {
          for (int k = 6; k <= 11; ++k) prm[static_cast<std::size_t>(k)].value = 0.0f;
        }
      };
      out.push_back({c.what + " (zero occupancy and moment)", c, zero, c.routine});
    }
  }
  return out;
}

class Derivatives : public pravon_test::scratch_test, public ::testing::WithParamInterface<deriv_case> {};

TEST_P(Derivatives, AgreeWithCentralDifferences) {
  const deriv_case& c = GetParam();
  set_up(c.base);
  if (c.change) c.change();
  // Every column of every atom its own parameter, but x of the first atom,
  // which follows the last parameter with the last column (a pair with
  // different multipliers).
  const pp::phase_state& ph = rs.phase[1];
  std::vector<std::pair<int, double>> params;  // number, step
  int n = 0;
  for (int i = 1; i <= ph.Nat; ++i)
    for (int col : columns(c.routine, i)) {
      ++n;
      refinement_test::refine(rs.atom[i].atom_param(col), n,
                              multipliers[static_cast<std::size_t>(n) % std::size(multipliers)]);
      params.emplace_back(n, step_of(c.routine, col, c.base.Jbt < 0));
    }
  refinement_test::refine(rs.atom[1].atom_param[1], n, -1.25f);
  params.erase(params.begin());
  params.back().second = std::min(params.back().second, 1e-4);

  fortio::capture_output listing(7);
  auto quantity = [&] {
    double sum = 0;
    rs.phase[1].phase_cycle_flags = 0;
    for (int r = 1; r <= static_cast<int>(c.base.refl.size()); ++r) {
      const refl_row& row = c.base.refl[static_cast<std::size_t>(r - 1)];
      float v = 0;
      if (c.routine == "calmag_bas")
        calmag_bas(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, row.H, row.s2, v);
      else
        v = evaluate(c.base, r);
      sum += v;
    }
    return sum;
  };
  for (const auto& [k, step] : params) {
    const dh::comparison cmp = dh::compare(quantity, k, step);
    EXPECT_TRUE(dh::agrees(cmp, 2e-3, 1e-6 * std::fabs(cmp.value) / step + 1e-9));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Derivatives, ::testing::ValuesIn(derivative_cases()), pravon_test::case_name());

}  // namespace
