// Allocatable arrays counting from 1: the allocation state, the 1-based
// bounds and the row-major layout of the two-index array.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "fortio_arrays.h"

using fortio::allocatable_matrix;
using fortio::allocatable_vector;

TEST(AllocatableVector, AllocationStateAndBounds) {
  allocatable_vector<std::string> v;
  EXPECT_FALSE(v.allocated());
  EXPECT_THROW(v(1), std::out_of_range);

  v.allocate(0);  // allocated, and empty
  EXPECT_TRUE(v.allocated());
  EXPECT_EQ(v.size(), 0);
  v.allocate(-3);
  EXPECT_TRUE(v.allocated());
  EXPECT_EQ(v.size(), 0);

  v.allocate(3, "ab");
  v(3) = "cd";
  EXPECT_EQ(v(1), "ab");
  EXPECT_EQ(v(3), "cd");
  EXPECT_THROW(v(0), std::out_of_range);
  EXPECT_THROW(v(4), std::out_of_range);

  v.allocate(2);  // replaced, not kept
  EXPECT_EQ(v(1), "");
  v.resize(4);    // kept, grown with defaults
  v(1) = "x";
  v.resize(5);
  EXPECT_EQ(v(1), "x");
  EXPECT_EQ(v.size(), 5);

  v.deallocate();
  EXPECT_FALSE(v.allocated());
  EXPECT_EQ(v.size(), 0);
  v.push_back("y");  // a push allocates
  EXPECT_TRUE(v.allocated());
  EXPECT_EQ(v(1), "y");
}

TEST(AllocatableMatrix, RowMajorAndBounds) {
  allocatable_matrix<int> m;
  EXPECT_FALSE(m.allocated());
  EXPECT_THROW(m(1, 1), std::out_of_range);

  m.allocate(2, 3, 7);
  EXPECT_EQ(m.rows(), 2);
  EXPECT_EQ(m.cols(), 3);
  EXPECT_EQ(m(2, 3), 7);
  m(2, 1) = 4;
  m(2, 3) = 6;
  const int* r = m.row(2);  // row 2 is contiguous
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(r[2], 6);
  const std::pair<int, int> outside[] = {{0, 1}, {3, 1}, {1, 0}, {1, 4}};
  for (auto [i, k] : outside)
    EXPECT_THROW(m(i, k), std::out_of_range) << i << "," << k;

  m.fill(0);
  EXPECT_EQ(m(2, 3), 0);
  m.allocate(4);  // one column: m(i) is m(i, 1)
  m(4) = 9;
  EXPECT_EQ(m(4, 1), 9);
  EXPECT_THROW(m(1, 2), std::out_of_range);

  m.deallocate();
  EXPECT_FALSE(m.allocated());
  EXPECT_EQ(m.rows(), 0);
  EXPECT_EQ(m.cols(), 0);
}

// A zero-filled matrix of plain elements comes from storage the system
// clears; what an earlier allocation held must never show through, whatever
// the sizes, and any other fill value (even -0.0) is written as given.
TEST(AllocatableMatrix, FreshZerosAfterEarlierContents) {
  allocatable_matrix<float> m;
  // Below, at and above the size from which blocks are mapped pages, and
  // back.
  for (auto [rows, cols] : {std::pair{300, 40}, {300, 40}, {20, 3}, {5000, 7}, {128, 128}, {5000, 7}, {1, 1}}) {
    m.allocate(rows, cols);
    for (int i = 1; i <= rows; ++i)
      for (int k = 1; k <= cols; ++k) ASSERT_EQ(m(i, k), 0.0f) << rows << "x" << cols << " at " << i << "," << k;
    m.fill(7.5f);  // what the next allocation must not see
  }
  m.allocate(3, 2, -0.0f);
  EXPECT_TRUE(std::signbit(m(3, 2)));
  m.allocate(3, 2, 2.0f);
  EXPECT_EQ(m(1, 1), 2.0f);
  m.allocate(3, 2);
  EXPECT_FALSE(std::signbit(m(3, 2)));

  allocatable_matrix<std::array<float, 6>> r;  // a record of plain values
  r.allocate(4, 2, {1, 2, 3, 4, 5, 6});
  r.allocate(8, 2);
  EXPECT_EQ(r(8, 2), (std::array<float, 6>{}));
  r(8, 2)[5] = 9.0f;
  const allocatable_matrix<std::array<float, 6>> copy = r;  // copies keep the contents
  EXPECT_EQ(copy(8, 2)[5], 9.0f);
  EXPECT_EQ(copy(1, 1)[0], 0.0f);

  r.allocate(3000, 2);  // a mapped block
  r(3000, 2)[5] = 4.0f;
  allocatable_matrix<std::array<float, 6>> big = r;
  EXPECT_EQ(big(3000, 2)[5], 4.0f);
  EXPECT_EQ(big(1, 1)[0], 0.0f);
  big = copy;  // the mapped block handed back, the small one taken
  EXPECT_EQ(big.rows(), 8);
  EXPECT_EQ(big(8, 2)[5], 9.0f);
}
