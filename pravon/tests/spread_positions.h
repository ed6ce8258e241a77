// The positions of the made-up structures of the refinement program's
// benchmarks and cycle tests: atom i (0, 1, ...) at the fractional parts of
// three irrational sequences, spread evenly over the cell with no two atoms
// alike.
#pragma once

#include <array>
#include <cmath>

namespace spread_positions {

inline double frac(double x) { return x - std::floor(x); }

inline std::array<float, 3> position(int i) {
  return {static_cast<float>(frac(0.1234 + 0.61803399 * i)), static_cast<float>(frac(0.4321 + 0.41421356 * i)),
          static_cast<float>(frac(0.7771 + 0.73205081 * i))};
}

}  // namespace spread_positions
