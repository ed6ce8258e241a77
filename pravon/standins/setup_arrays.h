// TEMPORARY stand-in header of the arrays the run set-up adds to
// pravon_params (the run set-up issue declares them in pravon_params.h):
// the additional background profiles and the magnetic part of a reflection.
#pragma once

#include <array>

#include "pravon_params.h"

namespace pravon_params {
// BK_pr(i, k, p) for point i, background profile k and pattern p.
extern mat1<float> BK_pr;
extern std::array<int, 2> bk_pr_extent;  // points, profiles
float& bk_pr(int i, int k, int p);
void allocate_bk_pr(int points, int profiles);
// The magnetic part of reflection r of pattern p (the squared magnetic
// structure factor, or |M|^2 of a flipping ratio), a column of its own beside
// the reflection arrays; every reader and writer goes through magnetic_part.
extern mat1<float> MAG_PART;
float& magnetic_part(int r, int p);
void allocate_magnetic_part();
}  // namespace pravon_params
