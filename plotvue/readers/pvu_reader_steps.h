// Steps shared by the raw-data readers of pvu_file (internal to the readers).
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"

namespace pvu_file::steps {

inline constexpr float small_value = 1.0E-5f;

// A header read error through the common reporter: box, log, Lecture_ok cleared; true
// when status is an error.
inline bool header_error(int status, const std::string& message) {
  using plotvue_params::pv;
  pv.ier = status;
  if (status <= 0) return false;
  macros::gestion_des_erreurs(pv.file_name, &message);
  return true;
}

// The σ estimated from a count: √|Y|, 1 when that is not above 1.0E-5.
inline float sqrt_sigma(float v) {
  const float s = std::sqrt(std::fabs(v));
  return s <= small_value ? 1.0f : s;
}

// The staged σ of point i (1-based) of the pattern being read.
inline float& staged(int i) { return staged_sigY[static_cast<std::size_t>(i - 1)]; }

// X(i, p) = THmin + (i - 1)·step for i = 1..n.
inline void set_grid_x(int p, int n) {
  using plotvue_params::pv;
  for (int i = 1; i <= n; ++i) pv.X(i, p) = pv.THmin + static_cast<float>(i - 1) * pv.step;
}

}  // namespace pvu_file::steps
