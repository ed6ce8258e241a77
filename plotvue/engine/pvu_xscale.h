// pvu_xscale - the X scales of the plotted patterns and the layout of a refinement plot.
//
// The conversions rewrite in place the X of every plotted pattern (1 to Npat + sup), the
// excluded-region bounds and the X limits of the plot window, between the data's own
// scale (2theta, time of flight, energy) and Q, d, sin(theta)/lambda and s = 1/d.  They
// neither touch Y nor X_space nor the axis title: the X-space commands do.
//
// A conversion that needs a wavelength or a coefficient p1 asks for it through the
// dialogs given; each returns false, converting nothing further, when the dialog was
// refused.  The engine holds no GUI: the program passes its dialogs, tests pass scripts.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace pvu_xscale {

struct dialogs {
  // Asks the wavelength of a pattern: sets longueur_d_onde(k) and wl (false: refused).
  std::function<void(int pattern)> wavelength;
  // Asks the coefficient p1 of a pattern: sets p1(k) and coef_p1 (false: refused).
  std::function<void(int pattern)> coefficient;
};

bool passage_2theta_q(const dialogs& ask);
bool passage_q_2theta(const dialogs& ask);
bool passage_2theta_d(const dialogs& ask);
bool passage_d_2theta(const dialogs& ask);
// d <-> Q: x -> 2 pi / x (its own inverse).
bool passage_d_q_q_d();
bool passage_q_s();
bool passage_s_q();
// d <-> sin(theta)/lambda: x -> 1 / (2 x) (its own inverse).
bool passage_s_d_d_s();
bool passage_q_energy(const dialogs& ask);
bool passage_energy_q(const dialogs& ask);
// energy <-> d: x -> p1 / x (its own inverse).
bool passage_energy_d_d_energy(const dialogs& ask);
bool passage_d_tof(const dialogs& ask);
bool passage_tof_d(const dialogs& ask);
bool multiplication_x(float factor);

// The X values of the plotted patterns, the excluded regions and the plot limits, kept
// so that a refused chain of conversions leaves the plot as it was.
class snapshot {
 public:
  snapshot();
  void restore() const;

 private:
  struct pattern_x {
    int pattern;
    std::vector<float> x;
  };
  std::vector<pattern_x> patterns_;
  std::vector<float> low_, high_;
  float zoom_xmin_, zoom_xmax_, xmini_, xmaxi_;
};

}  // namespace pvu_xscale

// The zero shift of a refinement profile at a 2theta value (degrees):
// GLB1 + GLB8 cos(theta) + GLB9 sin(2 theta).
void decalage_angulaire(float two_theta, float& shift);
// The inversion of t.o.f. = GLB1 + GLB8 d + GLB9 d^2: t_lin = GLB8 d and d.  A time of
// flight without a real root, or GLB8 = 0, gives the linear relation's values.
void calcul_tof(float tof, float& t_lin, float& d);

// The difference curve (pattern 3) and the reflection rows (pattern 4) of a refinement
// plot, below the observed and calculated curves (patterns 1 and 2) visible in the window.
void position_y3y4();
// Adds (k - 1) shift to X (axis "X") or Y (axis "Y") of each plotted pattern k >= 2.
void shift_calc(std::string_view axis, float shift);
// Adds the offset to X or Y of every point of one pattern, plotted or not.
void offset_calc(std::string_view axis, float offset, int pattern);
// The same for every plotted pattern.
void offset_calc(std::string_view axis, float offset);
