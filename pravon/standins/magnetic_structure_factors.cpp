// TEMPORARY stand-ins for the magnetic structure factors (pn_mag, pnform,
// fout2), the rigid-body structure factors (rigid_body), the global-search
// structure factor (fsim_anl) and the flipping ratio (flipr_mod), until their
// issues land. The magnetic values are 0 (no magnetic amplitude); the others
// follow the stfac stand-in.
#include "flipr_mod.h"
#include "fout2.h"
#include "fsim_anl.h"
#include "pn_mag.h"
#include "pnform.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

void calmag(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value, const int*) {
  value = 0.0f;
}
void calmag_bas(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) {
  value = 0.0f;
}
void calmag_nd(int, int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value,
               const int*) {
  value = 0.0f;
}
void calmag_basnd(int, int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) {
  value = 0.0f;
}
void calmag_helix(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value,
                  const int*) {
  value = 0.0f;
}
void magmod(int, int, int, int, int, int, int, const std::array<int, 3>&, const std::array<float, 3>&, float,
            float& value) {
  value = 0.0f;
}

namespace rigid_body {
void strmod(int p, int r, int ph, int nops, int nat, int offset, int cen, const rvec3& h, float s2, float& f2) {
  structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
}
void strmod_nd(int p, int r, int ph, int nops, int nat, int offset, int cen, const rvec3& h, float s2, float& f2) {
  structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
}
}  // namespace rigid_body

void set_formfactors(int, int, int, int, int, const std::array<std::array<float, 3>, 3>&) {}

void stfac_nd(int p, int, int r, int ph, int nops, int nat, int offset, int cen, const std::array<float, 3>& h,
              float s2, float& f2) {
  structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
}

namespace flipr_mod {
void flipr(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) {
  value = 1.0f;
}
}  // namespace flipr_mod
