// TEMPORARY stand-in header of reflections_mod (the reflection-list issue
// builds the module in pravon/reflections_mod.h, which then takes its place):
// only what the run set-up calls, with the module's interface.
#pragma once

namespace reflections_mod {

// The packed reflection code IREFS = s ((((8 q + w) 256 + h + 128) 256 + k +
// 128) 256 + l + 128), q = phase and s = +1 for phases 1..8, q = phase - 8
// and s = -1 for 9..16; w the wavelength index.
struct reflection_code {
  int phase = 0, w = 0, h = 0, k = 0, l = 0;
};
reflection_code unpack_code(int code);

// The phase's generated block of the pattern's list (max_reflections =
// MaxREFLT), its n_refl, and the listing lines. Stand-in: an empty block.
void genera(int pattern, int max_reflections, int phase);
// The phase's block read from its .hkl file. Stand-in: an empty block.
void reflec(int pattern, int max_reflections, int phase);

}  // namespace reflections_mod
