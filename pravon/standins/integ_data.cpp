// TEMPORARY stand-ins of the integrated-intensity data (see integ_data.h).
#include "integ_data.h"

#include "pravon_params.h"

namespace integ_standin {
namespace {
// Sized NPHT + 1 so that a phase number from 1 indexes directly; the accessors return writable
// references and throw std::out_of_range beyond NPHT.
std::array<int, pravon_params::NPHT + 1> nref{};
std::array<float, pravon_params::NPHT + 1> lambda{}, obs_sum{};
}  // namespace
int& phase_nref(int phase) { return nref.at(static_cast<std::size_t>(phase)); }
float& phase_lambda(int phase) { return lambda.at(static_cast<std::size_t>(phase)); }
float& phase_obs_sum(int phase) { return obs_sum.at(static_cast<std::size_t>(phase)); }
void reset() {
  // Zeroes the elements in place, so references handed out earlier stay valid and then read 0.
  nref = {};
  lambda = {};
  obs_sum = {};
}
}  // namespace integ_standin

namespace reflections_mod {
void correct_int(int pattern, int r, int, const std::array<float, 3>&, float, float) {
  pravon_params::CORR(r, pattern) = 1.0f;
}
}  // namespace reflections_mod
