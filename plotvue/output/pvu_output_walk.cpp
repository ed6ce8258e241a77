// The plot state as the PostScript and HPGL writers walk it.
#include "pvu_output_walk.h"

#include <algorithm>
#include <cmath>

#include "fortio.h"
#include "macros.h"

namespace pvu_output::walk {

// Patterns and points count from 1. A missing pattern gives 0, which makes the callers' loops run
// empty, and the count is cut to the rows of X: 5000 points in 4000 rows give 4000.
int points_of(int p) {
  if (p < 1 || p > pv.nombre_de_points.size() || pv.nombre_de_points(p) <= 0) return 0;
  if (p > pv.X.extent2()) return 0;
  return std::min(pv.nombre_de_points(p), pv.X.extent1());
}

// The limits on k differ with the kind of plot, and a k beyond them falls through to the later
// tests and at last to nullptr. The pointer leads into pv itself, so the caller has nothing to
// free.
const plotvue_params::pattern_style_type* special_style(int k, bool with_mic) {
  using namespace pvu_plot;
  if (k <= 4 && (prf_plot() || rietan_plot() || jana_plot())) return &pv.PRF_pattern(k);
  if (k <= 3 && debvin_plot()) return &pv.PRF_pattern(k);
  if (k <= 5 && xrf_plot()) return &pv.XRF_pattern(k);
  if (with_mic && mic_plot() && !pv.plot_linear_fit) return &pv.MIC_pattern(k);
  return nullptr;
}

int default_colour(int k) {
  return pv.sup != 0 || pv.modif_pattern_color ? pv.pattern(k).color : pv.set_pattern(k).color;
}

void style_of(int k) {
  // The special records apply just when drawing in increasing order; with a negative step the
  // patterns' own records are used.
  if (pv.step_file > 0) {
    if (const auto* s = special_style(k, true)) {
      pv.current_color = s->color;
      pv.current_type = s->type;
      pv.current_size = s->size;
      pv.current_style = s->style;
      pv.current_pen_width = s->pen_width;
      return;
    }
  }
  const auto& own = pv.pattern(k);
  const auto& def = pv.set_pattern(k);
  // The line style follows the marker switch here.
  const auto& marker = pv.sup != 0 || pv.modif_pattern_marker ? own : def;
  pv.current_type = marker.type;
  pv.current_size = marker.size;
  pv.current_style = marker.style;
  // Colour and pen width have switches of their own. A nonzero pv.sup selects the pattern's own
  // marker and colour, but the pen width looks at its switch alone.
  pv.current_color = default_colour(k);
  pv.current_pen_width = (pv.modif_pattern_pen_width ? own : def).pen_width;
}

// Both tests are fixed when the rule is built, so a change of regions or plot kind needs a new
// rule. They exclude each other, as one needs regions and the other none; the second also needs
// two columns because skipped() reads Y(i, 2).
point_rule::point_rule(bool masks)
    : excluded_test_(pv.nombre_de_regions_exclues != 0 && (!masks || !pv.plot_in_excluded_regions)),
      jana_test_(pv.nombre_de_regions_exclues == 0 && pvu_plot::jana_plot() && pv.Y.extent2() >= 2) {}

bool point_rule::skipped(int i, int k) const {
  // This test ignores k: a point is empty when curves 1 and 2 are both below epsilon there,
  // negative values included, whichever pattern is being drawn.
  if (jana_test_) return pv.Y(i, 1) < epsilon && pv.Y(i, 2) < epsilon;
  return excluded_test_ && regions_.contains(pv.X(i, k));
}

namespace {

// Graduation i, to the 7 significant digits a 32-bit real holds: the sum's rounding
// residue would show in a label of 8 decimals (0.80000001); a residue of zero is zero.
double graduation(float first, float step, int i) {
  const double v = static_cast<double>(first) + i * static_cast<double>(step);
  // -0.6 + 3 * 0.2 in 32-bit reals leaves about -1.5E-8, below 1.0E-6 of the step, and becomes 0.
  // The test also keeps zero away from log10.
  if (std::fabs(v) < 1.0E-6 * std::fabs(static_cast<double>(step)) || v == 0) return 0.0;
  // The unit is that of the seventh digit: for 0.800000012 the exponent is -1, the unit 1.0E-7,
  // and the result 0.8.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 6);
  return std::round(v / unit) * unit;
}

}  // namespace

bool negative_graduation(float first, float step, int i) { return graduation(first, step, i) < 0; }

namespace {

// The decimals (at most max_decimals) that show a value of 7 significant digits.
int decimals_of(double v, int max_decimals) {
  // Tries 0, 1, 2... decimals until rounding changes nothing: 0.25 fails as 0 and as 0.3, and
  // passes with 2.
  for (int nd = 0; nd < max_decimals; ++nd) {
    const double scale = std::pow(10.0, nd);
    if (std::fabs(std::round(v * scale) / scale - v) <= 1.0E-9 * std::max(1.0, std::fabs(v))) return nd;
  }
  return max_decimals;
}

}  // namespace

std::vector<std::string> graduation_texts(float first, float step, int count, int max_decimals,
                                          int from_index) {
  std::vector<double> v;
  int decimals = 0;
  for (int i = 0; i <= count; ++i) {
    v.push_back(graduation(first, step, i));
    // One count serves the whole axis, so the labels match: with 0.5 and 1 among the counted
    // values both get one decimal.
    if (i >= from_index) decimals = std::max(decimals, decimals_of(v.back(), max_decimals));
  }
  std::vector<std::string> out;
  for (const double x : v) {
    std::string form;
    macros::format_ecriture(static_cast<float>(x), decimals, form);
    // The form comes in parentheses, which are cut off to leave the bare descriptor; its first
    // letter tells whether the value goes out as an integer.
    const std::string descriptor = form.substr(1, form.size() - 2);
    const std::string text = form[1] == 'I' ? fortio::edit(descriptor, static_cast<long long>(std::llround(x)))
                                            : fortio::edit(descriptor, x);
    out.push_back(fortio::trim(fortio::adjustl(text)));
  }
  return out;
}

std::vector<double> tic_offsets(float first, float step, int count, bool both_auto,
                                float plot_min, float plot_range, double extent) {
  // With both ends automatic the tics divide the extent evenly, which needs a count above 0.
  // Otherwise each follows its value: first 10, step 20, plot_min 5, range 100 and extent 9000
  // give 450, 2250 and so on. A range of 0 takes the even division too.
  std::vector<double> pos;
  for (int i = 0; i <= count; ++i)
    pos.push_back(both_auto || plot_range == 0
                      ? i * extent / count
                      : (static_cast<double>(first) + i * static_cast<double>(step) - plot_min) /
                            plot_range * extent);
  return pos;
}

namespace {

// The pattern whose points are the reflections, chosen as on the screen; 0 when none.
int reflection_pattern() {
  using namespace pvu_plot;
  // The order of the tests decides: a peak search counts just when the plot is neither
  // microstructure nor one of the three profile kinds. A chosen pattern without points gives 0.
  int r = 0;
  if (mic_plot())
    r = pv.num_file_on_screen;
  else if ((prf_plot() || jana_plot() || rietan_plot()) && pv.reflexion_file)
    r = pv.nb_pattern_to_plot + 1;
  else if (prf_plot() || jana_plot() || rietan_plot())
    r = 4;
  else if (pv.peak_search)
    r = pv.Npat;
  else if (xrf_plot())
    r = 5;
  else
    r = pv.nb_pattern_to_plot + 1;
  return points_of(r) > 0 ? r : 0;
}

// The phase switch of reflection i (set when the reflection names no known phase).
bool phase_switch(const plotvue_params::farray<bool>& flags, int i) {
  if (i > pv.num_phase.size()) return true;
  const int phase = pv.num_phase(i);
  return phase < 1 || phase > flags.size() || flags(phase);
}

std::string hkl_text(int i) { return i <= pv.hkl.size() ? fortio::trim(pv.hkl(i)) : std::string(); }

}  // namespace

std::vector<reflection_text> reflection_texts(const std::function<bool(float)>& in_frame) {
  using namespace pvu_plot;
  std::vector<reflection_text> out;
  const int r = reflection_pattern();
  if (r == 0) return out;
  const int n = points_of(r), n1 = points_of(1), n2 = points_of(2);
  const excluded_regions regions;
  const bool profile = prf_plot() || rietan_plot() || jana_plot();
  const bool own_profile = prf_plot();
  auto position = [&](int i) {
    std::string t = fortio::edit("F12.4", pv.X(i, r));
    if (own_profile && !phase_switch(pv.write_position_reflexion, i)) t.clear();
    return t;
  };
  // The number of coming reflections already merged into an earlier text. It passes over the next
  // ones in sequence, so coincident reflections have to be neighbours.
  int skip = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = pv.X(i, r);
    if (pv.nombre_de_regions_exclues != 0 && regions.contains(x)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    reflection_text t;
    t.x = x;
    if (mic_plot()) {
      t.level = pv.Y(i, std::clamp(pv.num_file_on_screen, 1, pv.Y.extent2()));
    } else if (n1 > 0) {
      // On the higher of the observed and calculated curves, at the first point beyond
      // the reflection (the last point when none is).
      int j = n1;
      // Takes the points of curve 1 in ascending X: with 10, 11, 12 and a reflection at 11.3, j is
      // 3.
      for (int m = 2; m <= n1; ++m)
        if (pv.X(m, 1) > x) {
          j = m;
          break;
        }
      t.level = pv.Y(j, 1);
      if (n2 >= j) t.level = std::max(t.level, pv.Y(j, 2));
    }
    if (!in_frame(x)) continue;
    if (pv.indices_hkl.write) {
      t.text = hkl_text(i);
      for (int j = i + 1; j <= n; ++j)
        if (std::fabs(pv.X(j, r) - x) < 1.0E-5f) {
          t.text = hkl_text(i) + " " + hkl_text(j);
          ++skip;
        }
      if (profile && i <= pv.I_vect_K.size() && pv.I_vect_K(i) != 0)
        t.text = fortio::trim(t.text) + " +k" +
                 fortio::edit(pv.I_vect_K(i) < 10 ? "I1" : "I2", pv.I_vect_K(i));
      // The indices are cleared before the position is added, so a phase with hidden indices can
      // still show its position. With both hidden, an entry with an empty text is still returned.
      if (own_profile && !phase_switch(pv.write_indices_reflexion, i)) t.text.clear();
      if (pv.write_position) t.text = fortio::trim(t.text) + " " + fortio::trim(position(i));
    } else {
      // Without indices nothing is merged, so coincident reflections each give a position.
      t.text = position(i);
    }
    t.text = fortio::trim(t.text);
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace pvu_output::walk
