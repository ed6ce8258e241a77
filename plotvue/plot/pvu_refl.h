// pvu_refl - the texts written beside the reflection marks of a plot: the indices, the
// position or both of every reflection inside the frame, rotated upwards and placed just
// above the observed or calculated profile.
//
// The reflection curve is one pattern of the plot; its points are the reflections (X the
// position, hkl the indices text, num_phase the phase, I_vect_K the propagation vector of
// a satellite).  Coincident reflections (closer than 1.0E-5) share one text, the indices
// of the first and of the last of them; the others get none, wherever they stand in the
// list (reflections of several phases are listed phase after phase).  The entry the plot cycle
// calls, display_reflexion_text, is declared in plotvue_services.h.
#pragma once

#include <string>
#include <vector>

#include "plotvue_params.h"

namespace pvu_refl {

// The pattern whose points are the reflections of the plot shown.
int reflection_curve();

// The level of the profile under a reflection mark: the larger of the observed and the
// calculated value (patterns 1 and 2) at the first point j >= 2 of pattern 1 with
// X(j, 1) > x.  A position beyond every point takes the last point's level.  Built once
// per drawing (a running maximum of X, searched by bisection): X of pattern 1 needs not
// increase (a conversion to d reverses it).
class profile_levels {
 public:
  profile_levels();
  bool empty() const { return level_.empty(); }
  float at(float x) const;

 private:
  std::vector<float> reach_;  // largest X of points 2 .. j
  std::vector<float> level_;  // level of point j (j = 2 .. n, or point 1 alone)
};

// For each reflection of a curve, the later reflections at its position (closer than
// 1.0E-5): how many there are and the last of them (0 when none); each is marked in
// merged (indexed by reflection number).  One sort of the positions; reflection i's
// neighbours are looked up by bisection.
class coincidences {
 public:
  coincidences(int curve, int count);
  struct later {
    int count = 0, last = 0;
  };
  later after(int i, std::vector<char>& merged) const;

 private:
  int curve_;
  std::vector<int> order_;  // reflection numbers by position, then by number
};

// One text of the plot: where it starts (window fractions) and what it says.
struct reflection_text {
  int reflection = 0;
  double x = 0, y = 0;
  std::string text;
};

// The texts display_reflexion_text writes, in order (empty texts are left out).
std::vector<reflection_text> reflection_texts();

}  // namespace pvu_refl
