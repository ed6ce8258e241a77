// TEMPORARY stand-in header of pravon_codes (the least-squares issue builds
// the module in pravon/pravon_codes.h, which then takes its place): the code
// treatment the run set-up calls, with the module's interface. The
// symmetry-constraint stand-ins of the control-file reader stay declared in
// pravon_standins.h.
#pragma once

namespace pravon_codes {

// Turns every control-file code c into a parameter number p and a
// multiplier m, c = sign(m) (10 p + |m|): the slot's number becomes p, its
// code and multiplier m. A number above MaxPARAM sets
// string_utilities::findfmt_error_code to 100 with two message lines.
void mod_codes();
// Writes every treated slot back in control-file form.
void restore_codes();

}  // namespace pravon_codes
