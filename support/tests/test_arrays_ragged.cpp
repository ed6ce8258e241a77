// The two-index array whose rows store only what was written: its extents
// and bounds are those of the full array, unwritten elements read as the
// fill value, and rows written in any order keep their elements.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "fortio_arrays.h"

using fortio::ragged_matrix;

TEST(RaggedMatrix, ReadsAsTheFullArray) {
  ragged_matrix<int> m;
  EXPECT_FALSE(m.allocated());
  EXPECT_THROW(m(1, 1), std::out_of_range);

  m.allocate(3, 1000000, 7);  // a million columns cost nothing until written
  EXPECT_TRUE(m.allocated());
  EXPECT_EQ(m.rows(), 3);
  EXPECT_EQ(m.cols(), 1000000);
  const ragged_matrix<int>& c = m;
  EXPECT_EQ(c(3, 1000000), 7);
  EXPECT_EQ(m.stored(3), 0);
  const std::pair<int, int> outside[] = {{0, 1}, {4, 1}, {1, 0}, {1, 1000001}};
  for (auto [i, k] : outside) {
    EXPECT_THROW(m(i, k), std::out_of_range) << i << "," << k;
    EXPECT_THROW(c(i, k), std::out_of_range) << i << "," << k;
  }

  m(2, 3) = 5;  // stores row 2 up to 3, the skipped elements as the fill value
  EXPECT_EQ(m.stored(2), 3);
  EXPECT_EQ(c(2, 1), 7);
  EXPECT_EQ(c(2, 3), 5);
  EXPECT_EQ(c(2, 4), 7);
  EXPECT_EQ(m.stored(1), 0);

  m.fill(0);  // every element reads as 0 again
  EXPECT_EQ(c(2, 3), 0);
  EXPECT_EQ(m.stored(2), 0);
  m.allocate(2, 4);  // replaced
  EXPECT_EQ(c(1, 4), 0);
  m.deallocate();
  EXPECT_FALSE(m.allocated());
  EXPECT_EQ(m.rows(), 0);
  EXPECT_EQ(m.cols(), 0);
}

TEST(RaggedMatrix, RowsWrittenInAnyOrderKeepTheirElements) {
  // Row by row (as a search fills a table), then back and forth between
  // rows, each row growing past the room it had.
  ragged_matrix<int> m;
  m.allocate(4, 100, -1);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 5; ++k) m(i, k) = 10 * i + k;
  for (int k = 6; k <= 40; ++k)
    for (int i : {2, 1, 4, 3}) m(i, k) = 10 * i + k;
  m(4, 50) = 99;
  const ragged_matrix<int>& c = m;
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 40; ++k) {
      const int want = (i == 4 && k <= 5) ? -1 : 10 * i + k;
      ASSERT_EQ(c(i, k), want) << i << "," << k;
    }
  EXPECT_EQ(c(4, 49), -1);
  EXPECT_EQ(c(4, 50), 99);
  EXPECT_EQ(c(1, 41), -1);
  EXPECT_EQ(m.stored(4), 50);
}
