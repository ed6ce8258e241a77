// Slots built on first use hold, through every way of reaching them, what a
// table of records all built at the start would hold: the same sequence of
// writes, resets of every record, copies and reads on both gives the same
// values, while slots never reached stay unbuilt.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "pravon_slots.h"

namespace {

struct record {
  int n = 0;
  float x = 0.5f;
  std::string text = "     ";  // a text with a heap buffer once written long
  bool operator==(const record&) const = default;
};

constexpr std::size_t N = 9;
using slots = pravon_params::record_slots<record, N>;
using eager = std::array<record, N + 1>;

void expect_same(const slots& s, const eager& e, int step) {
  for (std::size_t i = 0; i <= N; ++i) ASSERT_EQ(s.peek(i), e[i]) << "slot " << i << " after step " << step;
}

// The resets a run applies to every record: some keep a field of the record.
void reset(record& r, int kind) {
  switch (kind) {
    case 0: r = record{}; break;
    case 1: {
      const int kept = r.n;
      r = record{};
      r.n = kept;
      r.x = 2.5f;
      break;
    }
    default: r.text += "+"; break;
  }
}

TEST(RecordSlots, RandomUseMatchesATableBuiltAtTheStart) {
  std::mt19937 gen(20261228);
  for (int trial = 0; trial < 200; ++trial) {
    slots s;
    eager e{};
    for (int step = 0; step < 60; ++step) {
      const std::size_t i = gen() % (N + 1);
      const int v = static_cast<int>(gen() % 1000);
      switch (gen() % 8) {
        case 0:
          s(static_cast<int>(i)).n = v;
          e[i].n = v;
          break;
        case 1:
          s[i].text = std::string(20 + v % 7, 'a');
          e[i].text = s[i].text;
          break;
        case 2:
          s.at(i).x = static_cast<float>(v);
          e[i].x = static_cast<float>(v);
          break;
        case 3: {
          const int kind = static_cast<int>(gen() % 3);
          if (kind < 2 && gen() % 2 == 0) {
            // a reset to the fresh record, given what it sets on a fresh one
            s.reset_each([kind](record& r) { reset(r, kind); },
                         [kind](record& r) {
                           if (kind == 1) r.x = 2.5f;
                         });
          } else {
            s.each([kind](record& r) { reset(r, kind); });
          }
          for (record& r : e) reset(r, kind);
          break;
        }
        case 4: {  // reading a slot through a const table builds it as it stands
          const slots& c = s;
          ASSERT_EQ(c[i], e[i]);
          EXPECT_TRUE(s.built(i));
          break;
        }
        case 5: {  // a copy, and a table assigned over one reached elsewhere
          slots copy(s);
          expect_same(copy, e, step);
          slots other;
          other[(i + 1) % (N + 1)].n = -1;
          other = s;
          expect_same(other, e, step);
          break;
        }
        case 6: ASSERT_EQ(s.peek(i), e[i]); break;
        default: {
          const record& r = s[i];
          s[i].n = v;  // a reference keeps referring to the slot
          e[i].n = v;
          ASSERT_EQ(r.n, v);
          break;
        }
      }
      expect_same(s, e, step);
    }
    std::size_t n = 0;
    for (const record& r : s) ASSERT_EQ(r, e[n++]);
    EXPECT_EQ(n, N + 1);
  }
}

TEST(RecordSlots, OnlyTheSlotsReachedAreBuilt) {
  slots s;
  s.each([](record& r) { reset(r, 1); });
  s[3].n = 7;
  EXPECT_EQ(std::as_const(s).peek(5).x, 2.5f);  // the blank record, as reset
  for (std::size_t i = 0; i <= N; ++i) EXPECT_EQ(s.built(i), i == 3) << i;
  EXPECT_EQ(s(5).x, 2.5f);
  EXPECT_TRUE(s.built(5));
  EXPECT_THROW(s.at(N + 1), std::out_of_range);
  EXPECT_THROW(std::as_const(s).at(N + 1), std::out_of_range);
}

}  // namespace
