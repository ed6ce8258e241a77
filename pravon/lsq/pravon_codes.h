// pravon_codes: the refinement codes of the control file, turned into refined
// parameter numbers and multipliers before the refinement and back into codes
// before the control file is written again.
//
// Slots. Every refinable value of the state is a coded_value (pravon_params):
// value, code, number and multiplier. Four families exist:
//   global         pattern_params(k) of pattern p, k = 1..NGL (222)
//   phase_pattern  prof_param(k) of phase ph in pattern p, k = 1..MPAR (350)
//   kvector        component c = 1..3 of propagation vector v = 1..Nvk of phase ph
//   atom           atom_param(k) of atom a (all phases in order), k = 1..NAT_P (64)
// A control-file code c stands for parameter number p = trunc(|c| x 0.1) and
// multiplier m = sign(c) x (|c| - 10p) (decode). After mod_codes the code and
// the multiplier of a slot both hold m and the number holds p (0 = fixed); a
// cycle moves the slot by m times the shift of parameter p, so the
// derivative of a calculated quantity with respect to parameter p is the sum
// over its slots of m times the derivative with respect to the slot: the
// structure-factor and profile routines add each slot's derivative times the
// slot's whole multiplier into DERIV(p). restore_codes writes c = sign(m) x
// (|m| + 10p) back into the code.
//
// Errors go to the field reader's error state (string_utilities::
// findfmt_error_code = 100 and two lines of findfmt_message): a number above
// MaxPARAM, whether read from a code or given by the automatic numbering.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "pravon_params.h"

namespace pravon_codes {

// The one decoder of the control-file code form: the number is |c| times the
// single-precision constant 0.1, the product formed in double precision and
// truncated toward zero; the multiplier is formed in single precision. A code
// that compares unordered (NaN) counts as negative.
struct decoded_code {
  int number = 0;
  float multiplier = 0.0f;
};
decoded_code decode(float code);
int code_number(float code);
// The inverse: sign(m) x (|m| + 10p), with 10p formed as an integer.
float encode(int number, float multiplier);

// ---------------------------------------------------------------- the slots
enum class slot_family { global, phase_pattern, kvector, atom };
// Where a slot lives. Fields that do not apply to the family are 0.
struct slot_id {
  slot_family family = slot_family::global;
  int slot = 0;     // global or phase-pattern slot, atom slot, or component 1..3
  int pattern = 0;  // global and phase-pattern slots
  int phase = 0;    // phase-pattern, kvector and atom slots
  int vector = 0;   // kvector slots
  int atom = 0;     // atom slots: number over all phases
};
// The slot itself.
pravon_params::coded_value& slot_value(const slot_id& id);
// Visits every slot of the run (NPATT patterns, Nph phases, their Nvk vectors
// and Nat atoms) in the order of the code treatment: per phase its atoms and
// vectors, then per pattern the phase-pattern slots of each phase and the
// pattern's global slots (the order of treat_codes and of the parameter
// names).
void for_each_slot(const std::function<void(const slot_id&, pravon_params::coded_value&)>& visit);

// ---------------------------------------------------------------- operations
// Treats every code and, when Aut is set or some pattern is not in use,
// numbers the unnumbered ones automatically; sets codes_treated.
void mod_codes();
// Converts every slot; maxnum receives the highest number found.
void treat_codes(int& maxnum);
// The atom part of treat_codes for one phase (nat atoms after offset others).
void treat_atomcodes(int phase, int nat, int offset, int& maxnum, int inactive);
// Automatic numbering of the slots with a multiplier and no number, the
// numbers found by treat_codes being 1..maxnum; sets n_refined.
void modify_codes(int maxnum);
// Atom slots of profile-matching phases (|Jbt| 2 or 3) are never treated:
// they keep their control-file codes.
bool atoms_treated(int phase);
// Writes every treated slot back in control-file form; clears codes_treated.
void restore_codes();
// The highest number over all codes, read in control-file form.
void get_code_max(int& maxnum);

// ------------------------------------------------- symmetry constraints
// The highest parameter number in use while the constraints are set; new
// numbers given here start above it.
extern int max_code_number;
// Rewrites the codes of every phase, still in control-file form, right after
// the phases are read: opposite propagation vectors (Nvk written negative),
// DLIM limits, and with Aut set (and Cry != 3) the VARY and FIX commands, the
// cell codes of the Laue class, the codes of atoms on a common site, atoms
// made anisotropic from their Biso (N_t -2, -5) and the site constraints of
// positions and betas. A relation that needs a multiplier of 10 or more and
// an error of the symmetry library stop the run (stop_cond).
void set_symmetryconstraints();
// Ties the cell codes of phase iph in pattern ipat and the six cell values
// of pravon_params::cellx by the phase's Laue class. With highest (the
// constraints), an unnumbered refined a (and alpha on rhombohedral axes)
// gets the number above it first. The profile-block reader passes none and
// builds the metric itself.
void cell_const(int iph, int ipat, int* highest);
// The position codes of an atom at x (control-file form, in and out) tied by
// its site symmetry: each coordinate fixed, free, or a multiple of a free one
// (the shifts that keep the atom on its site, for any member of the orbit).
// An unnumbered refined free coordinate gets the number above highest. The
// stabiliser is computed when order is not given (ops: operator numbers of
// the group, the identity first). label names the atom in a stop message.
void get_atompos_ctr(const crystallographic_symmetry::rvec3& x, const crystallographic_symmetry::spacegroup_type& g,
                     int& highest, std::array<float, 3>& codes, std::optional<int> order = std::nullopt,
                     std::span<const int> ops = {}, std::string_view label = "");
// The same for the six betas (beta11 beta22 beta33 beta12 beta13 beta23),
// whose values are made to obey the relations too; a tied component whose
// own code is 0 stays fixed. Nothing changes when every code is 0.
void get_atombet_ctr(const crystallographic_symmetry::rvec3& x, std::array<float, 6>& betas,
                     const crystallographic_symmetry::spacegroup_type& g, int& highest, std::array<float, 6>& codes,
                     std::optional<int> order = std::nullopt, std::span<const int> ops = {},
                     std::string_view label = "");
// The betas equivalent to Biso in the stored cell of the phase, Biso/4 times
// the reciprocal metric; beta11 takes the Biso code, the others 1.0.
void get_betas_from_biso(int phase, float biso, float biso_code, std::array<float, 6>& betas,
                         std::array<float, 6>& codes);

}  // namespace pravon_codes
