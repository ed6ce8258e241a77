// The toolchain builds what the suite relies on: 32-bit and 64-bit reals of the
// expected widths and IEEE arithmetic without contraction.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(Toolchain, RealKinds) {
  static_assert(sizeof(float) == 4 && sizeof(double) == 8);
  static_assert(std::numeric_limits<float>::is_iec559);
  static_assert(sizeof(std::int32_t) == 4);
  // a*b+c rounded twice: 1 + 2^-24 squared loses its last bit unless fused.
  volatile float a = 1.0f + 0x1p-12f, c = -(1.0f + 0x1p-11f);
  EXPECT_EQ(a * a + c, 0.0f);
}
