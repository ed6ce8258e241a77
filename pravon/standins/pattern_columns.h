// TEMPORARY stand-in declarations of two columns of the refinement state that
// the run set-up adds to pravon_params (its issue builds them there; this
// header and its source then go): the magnetic part of a reflection and the
// additional background profiles.
#pragma once

namespace pravon_params {
// The magnetic part of reflection r of pattern p (the squared magnetic
// structure factor). Stand-in: a column of its own, grown on first use.
float& magnetic_part(int r, int p);
}  // namespace pravon_params
