// TEMPORARY stand-in for the rigid-body structure factor, until the rigid-body
// issue builds it: every value 0.
#include "rigid_body.h"

namespace rigid_body {
void strmod(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) { value = 0.0f; }
void strmod_nd(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) { value = 0.0f; }
}  // namespace rigid_body
