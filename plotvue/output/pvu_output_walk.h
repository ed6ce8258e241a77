// What the PostScript and HPGL writers take alike from the plot state: the drawing order,
// each pattern's style, the points drawn, the graduation labels and the reflection texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plotvue_params.h"
#include "pvu_plot.h"

namespace pvu_output::walk {

using plotvue_params::pv;

inline constexpr float epsilon = 1.0E-6f;

// Points of pattern p (0 for a pattern that is not there).
int points_of(int p);

// The patterns in drawing order (first_file .. last_file by step_file).
template <class F>
void for_each_pattern(F&& f) {
  if (pv.step_file == 0) return;
  for (int p = pv.first_file; pv.step_file > 0 ? p <= pv.last_file : p >= pv.last_file;
       p += pv.step_file)
    if (p >= 1 && p <= pv.trace_pattern.size()) f(p);
}

// The style record of a kind of plot for pattern k (profile, peak fit and, with with_mic,
// microstructure), or nullptr for the patterns' own records.
const plotvue_params::pattern_style_type* special_style(int k, bool with_mic);
// The colour of pattern k from its own records.
int default_colour(int k);
// Loads pv.current_* with the style pattern k is drawn in.
void style_of(int k);

// The skip rule of the points: excluded regions (for masks only while their points are
// hidden), and the empty points of a two-curve plot without regions.
class point_rule {
 public:
  explicit point_rule(bool masks);
  bool skipped(int i, int k) const;

 private:
  pvu_plot::excluded_regions regions_;
  bool excluded_test_, jana_test_;
};

// The labels of the graduations first + i step, i = 0..count, each with the decimals the
// most demanding of those from from_index on needs (at most max_decimals), the values
// taken to the 7 significant digits of a 32-bit real (no 0.80000001).
std::vector<std::string> graduation_texts(float first, float step, int count, int max_decimals,
                                          int from_index);
// Offsets of the major tics from the frame's start over an extent.
std::vector<double> tic_offsets(float first, float step, int count, bool both_auto,
                                float plot_min, float plot_range, double extent);
// A graduation value below zero (a rounding residue of zero is zero).
bool negative_graduation(float first, float step, int i);

// One reflection text: its reflection's X, the level it stands on, the text (trimmed).
struct reflection_text {
  float x = 0, level = 0;
  std::string text;
};
// The reflection texts of the plot, for the reflections whose X passes in_frame;
// coincident reflections make one text at the first of them.
std::vector<reflection_text> reflection_texts(const std::function<bool(float)>& in_frame);

}  // namespace pvu_output::walk
