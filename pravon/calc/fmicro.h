// micro_structure_mod: the microstructure of a phase as three per-reflection
// quantities that every reflection set-up adds to the instrumental widths and
// positions:
// - strain:  DST^2, the squared anisotropic strain coefficient (for constant
//   wavelength the square of the strain part of the FWHM per unit of tan(theta));
// - sizef:   the Lorentzian size term (for constant wavelength the size part of
//   the Lorentzian width times cos(theta));
// - shifhkl: the hkl-dependent peak shift in the pattern's own X unit.
//
// Everything is read from the refinement state (the phase's models Str,
// Strain_Model, Size_Model, ModS, its Laue class, axes and condition tables;
// the phase's profile parameters in the pattern; the pattern's X unit,
// wavelengths and d-to-X constant; IHKL and PHASEN of the reflection); nothing
// is written there. The routines keep no state between calls.
//
// h, k, l are the reflection's indices as reals (a satellite carries its
// propagation-vector offset), sq = 1/d^2 and G the reciprocal metric (only its
// diagonal and upper triangle are read: (0,0) A, (1,1) B, (2,2) C, (0,1) F,
// (0,2) E, (1,2) D). The optional derivative vector (nullptr when absent) is
// cleared on entry; element i - 1 belongs to the model's i-th parameter.
//
// X units of a pattern: 0 2theta (constant wavelength), 1 time of flight, 2
// energy. The X units 3 (Q) and 4 (1/d) are treated as energy-like units whose
// d-to-X constant is 1 for the width terms, and 2 pi (Q) or 1 (1/d) for the
// shift.
#pragma once

#include <array>

namespace micro_structure_mod {

using metric_type = std::array<std::array<float, 3>, 3>;
inline constexpr int n_derivatives = 21;
using derivative_vector = std::array<float, n_derivatives>;

// DST^2 of reflection nref (1..MaxREFLT; a larger number stops the run) of the
// phase in the pattern, with the derivatives with respect to Strain1..Strain15
// (or the cell-variance parameters).
void strain(int pattern, int nref, float h, float k, float l, int phase, float& dst2, float sq,
            const metric_type& G, derivative_vector* deriv = nullptr);

// The size term of the reflection at wavelength index w (1, 2), with the
// derivatives with respect to Size1..Size9.
void sizef(int pattern, int nref, int w, float h, float k, float l, int phase, float& size,
           float sq, const metric_type& G, derivative_vector* deriv = nullptr);

// The shift of the reflection; t is tan(theta) for 2theta patterns, d for time
// of flight and 1/d for the energy-like units. Derivatives: Shift1 for ModS
// +-1 and 2, the condition parameters for the selective model, the quadratic
// then the quartic coefficients for the generalized one.
void shifhkl(int pattern, int nref, int w, float h, float k, float l, int phase, float t,
             float& shift, float sq, const metric_type& G, derivative_vector* deriv = nullptr);

// The quartic monomials m1, m2, ... of the generalized strain and shift forms
// of a Laue code (-2 or 1..14) in m; returns their count (0 for another code).
int quartic_monomials(int laue_code, double h, double k, double l, std::array<double, 15>& m);
// The quadratic monomials of the generalized shift form of a Laue code.
int quadratic_monomials(int laue_code, double h, double k, double l, std::array<double, 6>& q);
// The spherical or cubic harmonics Y1, Y2, ... of a harmonic size model
// (15..22) along the direction cosines x, y, z; returns their count.
int harmonics(int model, double x, double y, double z, std::array<double, 9>& ylm);

}  // namespace micro_structure_mod
