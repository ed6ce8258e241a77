// Allocatable arrays counting from 1: the allocation state, the 1-based
// bounds and the row-major layout of the two-index array.
#include <gtest/gtest.h>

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
