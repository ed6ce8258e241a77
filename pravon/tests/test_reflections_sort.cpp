// Ordering a block of a pattern's reflection list by position: the order of an
// odd-even transposition sort (only a strictly smaller key moves forward), and
// every column of a reflection moved with it.
#include <random>

#include "reflections_test_support.h"

namespace {

using namespace refl_test;

// Every column of entry n tagged with its identity id.
void tag(int n, int id, float key) {
  pp::IREFS(n, 1) = id;
  auto& r = pp::REFS(n, 1);
  for (int k = 0; k < 6; ++k) r[static_cast<std::size_t>(k)] = id + 0.1f * (k + 1);
  r[1] = key;
  pp::MLT(n, 1) = 7 * id;
  pp::IHKL(n, 1) = id % 5;
  pp::ICOD(n, 1) = 3 * id;
  pp::spec_ref(n, 1) = id % 2;
  int c = 1;
  for (auto* col : {&pp::FF, &pp::PHASEN, &pp::HALFL, &pp::HALFG, &pp::GAM, &pp::GGI, &pp::CCI, &pp::SL_I,
                    &pp::DL_I, &pp::ASFA, &pp::BSFA, &pp::CORR})
    (*col)(n, 1) = id + 1000.0f * c++;
}

// Whether every column of entry n still belongs to the reflection its IREFS names.
::testing::AssertionResult aligned(int n) {
  const int id = pp::IREFS(n, 1);
  const auto& r = pp::REFS(n, 1);
  for (int k : {0, 2, 3, 4, 5})
    if (r[static_cast<std::size_t>(k)] != id + 0.1f * (k + 1)) return ::testing::AssertionFailure() << "REFS " << k + 1;
  if (pp::MLT(n, 1) != 7 * id || pp::IHKL(n, 1) != id % 5 || pp::ICOD(n, 1) != 3 * id || pp::spec_ref(n, 1) != id % 2)
    return ::testing::AssertionFailure() << "integer column of " << id;
  int c = 1;
  for (auto* col : {&pp::FF, &pp::PHASEN, &pp::HALFL, &pp::HALFG, &pp::GAM, &pp::GGI, &pp::CCI, &pp::SL_I,
                    &pp::DL_I, &pp::ASFA, &pp::BSFA, &pp::CORR})
    if ((*col)(n, 1) != id + 1000.0f * c++) return ::testing::AssertionFailure() << "real column " << c - 1 << " of " << id;
  return ::testing::AssertionSuccess();
}

// The reference: odd-even transposition passes on a permutation until a
// double pass exchanges nothing.
std::vector<int> transposition_order(const std::vector<float>& key) {
  const int n = static_cast<int>(key.size());
  std::vector<int> p(key.size());
  for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = i;
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int start : {0, 1})
      for (int c = start; c + 1 < n; c += 2)
        if (key[static_cast<std::size_t>(p[c + 1])] < key[static_cast<std::size_t>(p[c])]) {
          std::swap(p[c], p[c + 1]);
          exchanged = true;
        }
  }
  return p;
}

class ordering : public pravon_test::scratch_test {};

// Three phases' blocks of positions with many ties: each single-phase order
// and the whole-pattern merge give the transposition order, every column
// moves with its reflection (whatever the profile function, the resolution
// file or the X unit), FOBS and SIGM stay, and the other blocks are untouched.
TEST_F(ordering, orders_like_the_transposition_sort_and_keeps_every_column) {
  const std::array<int, 4> counts{0, 40, 1, 57};
  for (int phase : {1, 2, 3, 1000}) {
    start_run(1, 3, 200, 10);
    for (int ph = 1; ph <= 3; ++ph) {
      rs().phase_pattern[ph][1].n_refl = counts[static_cast<std::size_t>(ph)];
      rs().phase_pattern[ph][1].Npr = 5;  // below 7, no resolution file: every column moves all the same
    }
    const int total = 40 + 1 + 57;
    std::mt19937 rng(static_cast<unsigned>(phase));
    std::uniform_int_distribution<int> u(0, 30);
    std::vector<float> keys;
    for (int n = 1; n <= total; ++n) {
      const float key = 10.0f + 0.5f * u(rng);  // ties in plenty
      keys.push_back(key);
      tag(n, n, key);
      pp::FOBS(n, 1) = -n;
      pp::SIGM(n, 1) = -2.0f * n;
    }
    const int first = phase == 1000 || phase == 1 ? 0 : phase == 2 ? 40 : 41;
    const int count = phase == 1000 ? total : counts[static_cast<std::size_t>(phase)];
    std::vector<float> block(keys.begin() + first, keys.begin() + first + count);
    const auto order = transposition_order(block);
    reflections_mod::sort(1, rs().MaxREFLT, phase);
    for (int n = 1; n <= total; ++n) {
      const bool inside = n > first && n <= first + count;
      const int expected = inside ? first + 1 + order[static_cast<std::size_t>(n - first - 1)] : n;
      EXPECT_EQ(pp::IREFS(n, 1), expected) << "phase " << phase << " entry " << n;
      EXPECT_TRUE(aligned(n)) << "phase " << phase << " entry " << n;
      EXPECT_EQ(pp::refs(n, 2, 1), keys[static_cast<std::size_t>(expected - 1)]);
      EXPECT_EQ(pp::FOBS(n, 1), -n);
      EXPECT_EQ(pp::SIGM(n, 1), -2.0f * n);
    }
  }
}

TEST_F(ordering, an_ordered_block_stays_as_it_is) {
  start_run(1, 1, 50, 10);
  rs().phase_pattern[1][1].n_refl = 20;
  for (int n = 1; n <= 20; ++n) tag(n, n, n < 10 ? 5.0f : 7.0f);
  reflections_mod::sort(1, rs().MaxREFLT, 1);
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(pp::IREFS(n, 1), n);
    EXPECT_TRUE(aligned(n));
  }
}

}  // namespace
