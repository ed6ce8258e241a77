// Texts at the reflection marks: which pattern holds the reflections, the level of the
// profile under each mark, the merging of coincident reflections and the texts.
#include "pvu_refl.h"

#include <algorithm>
#include <cmath>

#include "fortio.h"
#include "plotvue_services.h"
#include "pvu_plot.h"
#include "realwin.h"

using plotvue_params::pv;

namespace pvu_refl {

namespace {

bool profile_plot() { return pvu_plot::prf_plot() || pvu_plot::jana_plot() || pvu_plot::rietan_plot(); }

// A per-phase switch; a phase the switches do not cover is not switched off.
bool phase_on(const plotvue_params::farray<bool>& switches, int phase) {
  return phase < 1 || phase > switches.size() || switches(phase);
}

// Points of pattern p that the arrays hold.
int points_of(int p) {
  // A count of 0 for a pattern outside the arrays lets callers loop from 1 to the result without
  // their own bounds test.
  if (p < 1 || p > pv.X.extent2() || p > pv.nombre_de_points.size()) return 0;
  return std::clamp(pv.nombre_de_points(p), 0, pv.X.extent1());
}

}  // namespace

// Number of the pattern whose X values are the reflection positions. The tests run in priority
// order, so a profile plot is settled before peak_search is looked at. With reflexion_file set and
// nb_pattern_to_plot = 2 the result is 3. The number may exceed the patterns held; points_of then
// gives 0 and no texts are made.
int reflection_curve() {
  if (pvu_plot::mic_plot()) return pv.num_file_on_screen;
  if (profile_plot()) return pv.reflexion_file ? pv.nb_pattern_to_plot + 1 : 4;
  if (pv.peak_search) return pv.Npat;
  if (pvu_plot::xrf_plot()) return 5;
  return pv.nb_pattern_to_plot + 1;
}

// ------------------------------------------------------------------ profile levels --

profile_levels::profile_levels() {
  const int n = points_of(1);
  const int n2 = pv.Npat >= 2 ? points_of(2) : 0;
  // The higher of patterns 1 and 2, or pattern 1 alone past the end of pattern 2.
  auto level = [&](int j) { return j <= n2 ? std::max(pv.Y(j, 1), pv.Y(j, 2)) : pv.Y(j, 1); };
  // The loop below starts at point 2, so a lone point must be stored here or the tables would stay
  // empty.
  if (n == 1) {
    reach_.push_back(pv.X(1, 1));
    level_.push_back(level(1));
    return;
  }
  float reach = -INFINITY;
  for (int j = 2; j <= n; ++j) {
    // The running maximum keeps reach_ in ascending order even where X steps back, which the
    // binary search in at() relies on.
    reach = std::max(reach, pv.X(j, 1));
    reach_.push_back(reach);
    level_.push_back(level(j));
  }
}

// Level at the first stored point whose reach exceeds x, without interpolation. With X = 10, 11,
// 12, reach_ holds 11 and 12: x = 10.5 takes the level of point 2, x = 11 that of point 3, and x =
// 12 or more falls back to the last point. The tables must not be empty.
float profile_levels::at(float x) const {
  const auto it = std::upper_bound(reach_.begin(), reach_.end(), x);
  const auto j = it == reach_.end() ? reach_.size() - 1 : static_cast<std::size_t>(it - reach_.begin());
  return level_[j];
}

// -------------------------------------------------------------------- coincidences --

coincidences::coincidences(int curve, int count) : curve_(curve) {
  order_.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 1; i <= count; ++i) order_[static_cast<std::size_t>(i - 1)] = i;
  // Equal positions are ordered by reflection number, which makes the order fully determined.
  std::sort(order_.begin(), order_.end(), [this](int a, int b) {
    const float xa = pv.X(a, curve_), xb = pv.X(b, curve_);
    return xa < xb || (!(xb < xa) && a < b);
  });
}

// Finds the reflections numbered above i that lie within 1.0e-5 of it, and flags them in merged,
// which is indexed from 1. If reflections 3, 5 and 9 share a position, after(3) flags 5 and 9 and
// returns count 2, last 9.
coincidences::later coincidences::after(int i, std::vector<char>& merged) const {
  const float xi = pv.X(i, curve_);
  // Single-precision differences, as the closeness test takes them: monotonic in X(m).
  const auto below = [&](int m) { return pv.X(m, curve_) - xi <= -1.0e-5f; };
  const auto near_or_below = [&](int m) { return pv.X(m, curve_) - xi < 1.0e-5f; };
  const auto lo = std::partition_point(order_.begin(), order_.end(), below);
  const auto hi = std::partition_point(lo, order_.end(), near_or_below);
  later r;
  for (auto it = lo; it != hi; ++it) {
    if (*it <= i) continue;
    merged[static_cast<std::size_t>(*it)] = 1;
    ++r.count;
    r.last = std::max(r.last, *it);
  }
  return r;
}

// --------------------------------------------------------------------------- texts --

std::vector<reflection_text> reflection_texts() {
  std::vector<reflection_text> out;
  const int k = reflection_curve();
  const int n = std::min(points_of(k), pv.hkl.size());
  // The per-reflection arrays are read up to n without further tests, so all of them must reach
  // that far.
  if (n <= 0 || pv.num_phase.size() < n || pv.I_vect_K.size() < n) return out;
  const bool indices = pv.indices_hkl.write, positions = pv.write_position;
  const bool prf = pvu_plot::prf_plot();
  const pvu_plot::excluded_regions excluded;
  const bool check_excluded = pv.nombre_de_regions_exclues > 0 && excluded.any();
  const bool mic = pvu_plot::mic_plot();
  const profile_levels levels;
  // Without indices nothing is merged, so the sort is given an empty list.
  const coincidences same(k, indices ? n : 0);
  const auto& core = pvu_plot::core;
  // The members of a group merged into the text of its first reflection.
  std::vector<char> merged(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const float x = pv.X(i, k);
    if (check_excluded && excluded.contains(x)) continue;
    if (merged[static_cast<std::size_t>(i)]) continue;
    const double xs = pv.cadre.gauche + (static_cast<double>(x) - core.x_axis_min) * pv.coef_gr_X;
    double ys;
    if (mic) {
      ys = pv.cadre.bas - (static_cast<double>(pv.Y(i, k)) - core.y_axis_min) * pv.coef_gr_Y;
    } else {
      const double level = levels.empty() ? core.y_axis_min : levels.at(x);
      ys = pv.cadre.bas - (level - core.y_axis_min) * pv.coef_gr_Y;
      // Window y grows downwards, so a smaller ys is above the frame. Such a text is brought back
      // under the top edge: with haut = 0.1 it goes to 0.12.
      if (ys < pv.cadre.haut) ys = 1.2 * pv.cadre.haut;
    }
    // This test comes before the merging, so a reflection outside the frame flags no others.
    if (xs < pv.cadre.gauche || xs > pv.cadre.droite) continue;
    const int phase = pv.num_phase(i);
    std::string text;
    if (!indices) {
      if (positions) text = fortio::edit("F12.4", x);
      if (prf && !phase_on(pv.write_position_reflexion, phase)) text.clear();
    } else {
      text = fortio::trim(pv.hkl(i));
      const auto later = same.after(i, merged);
      // Only the first and last indices of a group are written; those between them are left out.
      if (later.count > 0) text = fortio::trim(pv.hkl(i)) + "  " + fortio::trim(pv.hkl(later.last));
      const int vector = pv.I_vect_K(i);
      if (profile_plot() && vector != 0)
        text = fortio::trim(text) + " + k" + fortio::edit(vector < 10 ? "I1" : "I2", vector);
      // The per-phase indices switch holds in a plot of the refinement program's profile,
      // as in the PostScript and HPGL outputs.
      if (prf && !phase_on(pv.write_indices_reflexion, phase)) text.clear();
      // The position is added after the indices switch has acted, so a phase with its indices off
      // can still show positions.
      if (positions) {
        std::string position = fortio::edit("F12.4", x);
        if (prf && !phase_on(pv.write_position_reflexion, phase)) position.clear();
        text = fortio::trim(text) + "  " + fortio::trim(position);
      }
    }
    text = fortio::trim(text);
    if (text.empty()) continue;
    out.push_back({i, xs - 0.01, ys - 0.025, std::move(text)});
  }
  return out;
}

}  // namespace pvu_refl

void display_reflexion_text(int context) {
  // The font has to be in the context before the first text is written.
  pvu_plot::use_font(context, pv.indices_hkl.font, pv.indices_hkl.rotation);
  for (const auto& t : pvu_refl::reflection_texts())
    realwin::write_text(context, t.text, t.x, t.y, pv.indices_hkl.color, realwin::colour_transparent);
}
