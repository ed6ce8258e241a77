// TEMPORARY stand-ins for the magnetic and rigid-body structure factors, until
// the magnetic-structure and rigid-body issues build them: every value 0.
#include "magnetic_structure_factors.h"

void calmag(int, int, int, int, int, int, int, const magnetic_rvec3&, float, float& value, const int*) { value = 0.0f; }
void calmag_bas(int, int, int, int, int, int, int, const magnetic_rvec3&, float, float& value) { value = 0.0f; }
void calmag_helix(int, int, int, int, int, int, int, const magnetic_rvec3&, float, float& value, const int*) {
  value = 0.0f;
}
void magmod(int, int, int, int, int, int, int, const std::array<int, 3>&, const magnetic_rvec3&, float, float& value) {
  value = 0.0f;
}

namespace rigid_body {
void strmod(int, int, int, int, int, int, int, const magnetic_rvec3&, float, float& value) { value = 0.0f; }
}  // namespace rigid_body
