// State of the constant-wavelength profile fitting that the shell touches: the parameter
// record vs (cleared by Reset) and the data format of the pattern to fit.
#pragma once

#include <array>
#include <string>

namespace cw_peak_fit {

inline constexpr int max_parameters = 500;

struct parameters_type {
  int np = 0;
  std::array<float, max_parameters> pv{}, spv{};
  std::array<int, max_parameters> code{};
  std::array<std::string, max_parameters> nampar{};
};

extern parameters_type vs;
extern int itype;

}  // namespace cw_peak_fit
