/*
 * Finds background points and peaks in the plotted range of a pattern, turns them into start
 * values for the constant-wavelength fit, and simulates profiles from the fit's parameters.
 * automatic_search drives the first part: it resamples the points on a grid of half steps, smooths
 * the derivatives, picks the background points, then finds and thins the peaks, which need that
 * background. Results go into the lists of pv, while the working arrays are shared vectors of this
 * unit. The T.C.H. functions take their inputs from the shared h, eta and hl, which must be set
 * before zbrent runs.
 */
#include "pvu_search.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "fortio.h"
#include "host.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "pvu_calc.h"
#include "pvu_math.h"

using plotvue_params::pv;

namespace cw_peak_fit {
// The fit's parameter vector holds 9 global values, then n_ba background values, then 4 values per
// peak. With n_ba = 2, the first peak starts at parameter 12.
int n_ba = 0;
std::array<float, max_background_points> bac_pos{};
float ain = 0, afin = 0;
int jobtyp = 0;
float rla1 = 0, rla2 = 0, rla = 0;
int icont = 0, inter = 0;
}  // namespace cw_peak_fit

namespace pvu_search {

namespace {

// 1-based view of a caller's array.
struct view {
  // Borrowed, not owned: the caller's array must outlive the view. Indices are not checked.
  const float* p;
  float operator()(int i) const { return p[i - 1]; }
};

// Working arrays of the last search: points of the plotted range, the fine grid, its
// derivatives.
std::vector<float> Xdom, Ydom, Y2, X_inter, Y_inter, Y1;

// clear alone would keep the memory, so shrink_to_fit asks for it to be given back.
void release_work() {
  for (auto* a : {&Xdom, &Ydom, &Y2, &X_inter, &Y_inter, &Y1}) {
    a->clear();
    a->shrink_to_fit();
  }
}

void box(const std::string& text, const std::string& title) { plotvue_host::current().message_box(text, title); }

std::string F(float x) { return fortio::edit("F15.5", x); }

const char* const search_title = "Automatic peaks search procedure:";

// Appends a result pattern after the last one; false (with the Max_Patterns box) when the
// table is full.
bool append_pattern(int n, const plotvue_params::farray<float>& x, const plotvue_params::farray<float>& y) {
  // Tested before Npat grows, so a full table leaves the pattern count unchanged.
  if (!pvu_calc::computed_slot_free()) return false;
  pv.Npat += 1;
  const int p = pv.Npat;
  // Points beyond the rows that pv.X can hold are dropped.
  const int count = std::min(n, pv.X.extent1());
  for (int i = 1; i <= count; ++i) {
    pv.X(i, p) = x(i);
    pv.Y(i, p) = y(i);
  }
  pv.nombre_de_points(p) = count;
  if (p <= pv.sigma.size()) pv.sigma(p) = false;
  pv.trace_pattern(p) = true;
  return true;
}

void style(int p, int colour, int type, float size, int line) {
  auto& s = pv.set_pattern(p);
  s.color = colour;
  s.type = type;
  s.size = size;
  s.style = line;
}

bool write_background_file(int nbg) {
  std::ofstream out("background.xy", std::ios::trunc);
  if (!out) {
    box(" Problem opening the 'background.xy' file: please check file properties.", search_title);
    return false;
  }
  const auto& record = pv.data_file(pv.num_file_on_screen);
  out << "! Data file: " << fortio::trim(record.name) << '\n'
      << "! Format:    " << fortio::edit("I4", record.format) << '\n'
      << "! position      background_value\n";
  // Flushed early so that a disk error on the header is reported before the values are written;
  // the check after close covers the rest.
  out.flush();
  if (!out) {
    box(" Problem writing in the 'background.xy' file: please check file properties !", search_title);
    return false;
  }
  for (int i = 1; i <= nbg; ++i) out << F(pv.background_X(i)) << F(pv.background_Y(i)) << '\n';
  out.close();
  if (!out) {
    box(" Problem writing in the 'background.xy' file: please check file properties !", search_title);
    return false;
  }
  return true;
}

// Writes the first count entries of the lists, so it belongs after the thinning by verif_intensite
// and search_doublets.
bool write_peak_file(int count) {
  std::ofstream out("peak.aps", std::ios::trunc);
  if (!out) {
    box(" Problem opening the 'peak.aps' file: please check the file properties.", search_title);
    return false;
  }
  out << "! " << fortio::trim(pv.data_file(pv.num_file_on_screen).title) << '\n'
      << "! peak_position   peak_intensity   background\n";
  for (int i = 1; i <= count; ++i)
    out << F(pv.position_pic(i)) << F(pv.intensite_pic(i)) << F(pv.background_pic(i)) << '\n';
  out.close();
  if (!out) {
    box(" Problem writing in the 'peak.aps' file: please check the file properties !", search_title);
    return false;
  }
  return true;
}

// The first grid index q in first..last with X(q) > value (X increasing), or none (0).
int first_above(const float* x, int first, int last, float value) {
  // The search is by bisection and needs increasing X. For X = 1, 2, 3, 4 with first = 2 and last
  // = 4, the value 2 gives 3 and the value 4 gives 0, since no X lies strictly above it.
  if (last < first) return 0;
  const float* hit = std::upper_bound(x + first - 1, x + last, value);
  return hit == x + last ? 0 : static_cast<int>(hit - x) + 1;
}

// Packs the entries with keep(i) to the front of the three peak lists.
void pack(int& count, const std::vector<bool>& keep) {
  // k never passes i, so an entry is read before its place is overwritten. keep must have at least
  // count elements; what lies beyond the new count is left over and must not be used.
  int k = 0;
  for (int i = 1; i <= count; ++i) {
    if (!keep[static_cast<std::size_t>(i - 1)]) continue;
    ++k;
    pv.position_pic(k) = pv.position_pic(i);
    pv.intensite_pic(k) = pv.intensite_pic(i);
    pv.background_pic(k) = pv.background_pic(i);
  }
  count = k;
}

// The fit start values of the constant-wavelength fit from the peak list.
void fit_start_values(int count, int nbg, int npts) {
  namespace f = cw_peak_fit;
  // k counts from 1. The peak intensities are the only parameters given a code other than 0 below.
  const auto put = [](int k, float value, int code) {
    cw_peak_fit::vs.pv[static_cast<std::size_t>(k - 1)] = value;
    cw_peak_fit::vs.code[static_cast<std::size_t>(k - 1)] = code;
  };
  f::ain = Xdom.front();
  f::afin = Xdom[static_cast<std::size_t>(npts - 1)];
  // Room left in the parameter vector after the globals and the peaks bounds the
  // background points too (9 + n_ba + 4 x peaks <= max_parameters).
  const int room = std::min(f::max_background_points, f::max_parameters - 9 - 4 * count);
  f::n_ba = 0;
  // With ten points or fewer, just the first and the last serve, which gives a straight background
  // between them.
  if (nbg <= 10) {
    f::n_ba = 2;
    f::bac_pos[0] = pv.background_X(1);
    f::bac_pos[1] = pv.background_X(nbg);
    put(10, pv.background_Y(1), 0);
    put(11, pv.background_Y(nbg), 0);
  } else {
    // Takes the lowest point of each full group of five; an incomplete last group is left out.
    // With nbg = 23 the groups start at 1, 6, 11 and 16, so points 21 to 23 are not used. The loop
    // also ends when the parameter vector has no more room.
    for (int i0 = 1; i0 + 4 <= nbg && f::n_ba < room; i0 += 5) {
      int best = i0;
      for (int i = i0 + 1; i <= i0 + 4; ++i)
        if (pv.background_Y(i) < pv.background_Y(best)) best = i;
      f::n_ba += 1;
      f::bac_pos[static_cast<std::size_t>(f::n_ba - 1)] = pv.background_X(best);
      put(9 + f::n_ba, pv.background_Y(best), 0);
    }
  }
  const bool doublets = pv.peak_search_jobtyp != 1;
  // The second line of a doublet starts at half the height of the first, the same ratio
  // search_doublets looks for; without doublets it is switched off by 0.
  put(1, doublets ? 0.5f : 0.0f, 0);
  put(2, 0, 0);
  put(3, 0, 0);
  put(4, 0.2f, 0);
  put(5, -0.1f, 0);
  put(6, 0.2f, 0);
  put(7, 0, 0);
  put(8, 0.1f, 0);
  put(9, 0, 0);
  for (int k = 1; k <= count; ++k) {
    // Index just before the peak's four values. With n_ba = 2 and k = 2 it is 9 + 2 + 4 = 15, so
    // the position is parameter 16, as peak_index also gives.
    const int b = 9 + f::n_ba + 4 * (k - 1);
    put(b + 1, pv.position_pic(k), 0);
    // The list holds measured heights, background included, while the fit treats the background
    // separately, so it is subtracted here.
    put(b + 2, pv.intensite_pic(k) - pv.background_pic(k), 1);
    put(b + 3, 0, 0);
    put(b + 4, 0, 0);
  }
  pv.npeak = count;
  if (doublets) {
    const doublet d = doublet_of(pv.peak_search_jobtyp);
    f::jobtyp = 1;
    f::rla1 = d.lambda1;
    f::rla2 = d.lambda2;
    f::rla = d.lambda2 / d.lambda1;
  } else {
    f::jobtyp = 2;
    f::rla = 1.0f;
  }
  f::icont = 0;
  f::inter = 0;
}

}  // namespace

// Gives the two wavelengths and their rounded ratio. Any value other than 3 or 4 gets the default
// pair; the callers here leave out 1, which means no doublets.
doublet doublet_of(int jobtyp) {
  switch (jobtyp) {
    case 3: return {0.70926f, 0.71354f, 1.006f};
    case 4: return {1.78892f, 1.79285f, 1.0022f};
    default: return {1.540598f, 1.54439f, 1.0025f};
  }
}

// xp and yp are the npts measured points, d1p the first derivative on the grid of half steps,
// where measured point j has index 2j - 1. Divides the range into nbg intervals and accepts the
// lowest point of an interval if the slope hardly changes there. Returns the number accepted,
// which can be well below nbg.
int recherche_du_bruit_de_fond(const float* xp, const float* yp, int npts, const float* d1p, int n, int nbg) {
  const view X{xp}, Y{yp}, D1{d1p};
  float dmax = -1.0e30f;
  for (int i = 2; i <= n - 1; ++i) dmax = std::max(dmax, std::fabs(D1(i - 1) - D1(i + 1)));
  // The flatness limit is relative: a fraction of the largest change of slope over two grid steps
  // anywhere in the pattern.
  const float t = dmax * pv.background_critere;
  const float x1 = X(1), xn = X(npts);
  int j0 = 2, count = 0;
  for (int k = 1; k <= nbg; ++k) {
    // Upper end of interval k: a range from 10 to 110 with nbg = 10 gives 20, 30 and so on up to
    // 110.
    const float xk = x1 + static_cast<float>(k) * (xn - x1) / static_cast<float>(nbg);
    float low = 1.0e30f;
    int jmin = 0;
    // Starts where the previous interval stopped, so the pattern is walked once. The first and
    // last points are left out because the mean below needs a neighbour on both sides.
    for (int j = j0; j <= npts - 1; ++j) {
      if (X(j) >= xk) {
        j0 = j;
        break;
      }
      if (Y(j) < low) {
        low = Y(j);
        jmin = j;
      }
    }
    // An interval without any point, as in a gap of the data, gives no background point.
    if (jmin == 0) continue;
    // For jmin = 5 these are grid points 8, 9 and 10: the measured point and the half steps beside
    // it.
    const float a = D1(2 * jmin - 2), b = D1(2 * jmin - 1), c = D1(2 * jmin);
    if (std::max({a, b, c}) - std::min({a, b, c}) < t) {
      ++count;
      pv.background_X(count) = X(jmin);
      // The mean of three points damps the noise, which would otherwise pull the background down
      // since the lowest point was chosen.
      pv.background_Y(count) = (Y(jmin - 1) + Y(jmin) + Y(jmin + 1)) * 0.33333334f;
    }
  }
  if (count < 2)
    box("! Not enough data points to determine correctly background points !\n"
        "   ==> Increase number of data points or change the background threshold",
        pv.peak_search ? "Peak search procedure:" : "Background points search procedure");
  return count;
}

// Draws a cubic spline through the nbg background points and reads it at the peak positions.
// background_pic must already hold count entries.
void bruit_de_fond_pic(int count, int nbg) {
  std::vector<float> y2(static_cast<std::size_t>(std::max(nbg, 1)));
  math::derivee_seconde(&pv.background_X(1), &pv.background_Y(1), nbg, y2.data());
  for (int i = 1; i <= count; ++i) {
    if (pv.position_pic(i) <= pv.background_X(1)) {
      // The spline has no support on its left side here; -1 marks the peak, and verif_intensite
      // then drops it.
      pv.background_pic(i) = -1.0f;
      continue;
    }
    float value = 0;
    math::splint(&pv.background_X(1), &pv.background_Y(1), nbg, y2.data(), pv.position_pic(i), value);
    pv.background_pic(i) = value;
  }
}

// Two kinds of features are collected: true maxima, where the first derivative changes from
// positive to negative, and shoulders, where it comes close to zero without crossing it. All index
// limits keep the windows of three neighbours on each side inside the grid. The background points
// in pv must be set, as the shoulder limit is derived from them.
std::vector<peak> new_recherche_de_pics(const float* xp, const float* yp, const float* d1p, const float* d2p, int n,
                                        int nbg) {
  const view X{xp}, Y{yp}, D1{d1p}, D2{d2p};
  // The swing of the first derivative around the maximum between i and i + 1.
  const auto swing = [&](int i) {
    // Climbs left to the steepest rise, then descends right to the steepest fall; the difference
    // grows with the height and sharpness of the peak.
    float a = D1(i);
    for (int k = i - 1; k > 1 && D1(k) > a; --k) a = D1(k);
    float b = D1(i + 1);
    for (int k = i + 2; k < n && D1(k) < b; ++k) b = D1(k);
    return a - b;
  };
  // The largest swing sets the scale: if it is 200 and peak_critere is 0.05, a maximum needs a
  // swing above 10 to count.
  float s1 = -1.0e30f;
  for (int i = 2; i <= n - 2; ++i)
    if (D1(i) > 0 && D1(i + 1) < 0) s1 = std::max(s1, swing(i));
  std::vector<peak> found;
  for (int i = 2; i <= n - 2; ++i) {
    if (!(D1(i) > 0 && D1(i + 1) < 0) || !(swing(i) > s1 * pv.peak_critere)) continue;
    // Places the peak where the straight line between the two derivative values crosses zero. For
    // X = 20.0 and 20.1 with derivatives 3 and -1, s is -40 and the position 20.075. The height is
    // interpolated in the same way.
    const float s = (D1(i + 1) - D1(i)) / (X(i + 1) - X(i));
    const float x = X(i) - D1(i) / s;
    const float y = Y(i) + (Y(i + 1) - Y(i)) * (x - X(i)) / (X(i + 1) - X(i));
    found.push_back({x, y});
  }
  // Largest spread of the first derivative in a window of seven grid points around a background
  // point. It measures the noise of the derivative where no peak is expected.
  float s2 = -1.0e30f;
  for (int k = 1; k <= nbg; ++k) {
    int j = first_above(xp, 4, n - 3, pv.background_X(k));
    // The fallback is the last index that still has three neighbours on its right.
    if (j == 0) j = n - 3;
    float lo = D1(j - 3), hi = D1(j - 3);
    for (int q = j - 2; q <= j + 3; ++q) {
      lo = std::min(lo, D1(q));
      hi = std::max(hi, D1(q));
    }
    s2 = std::max(s2, hi - lo);
  }
  const float shoulder = s2 * pv.shoulder_critere;
  // Falling side: a local maximum of a negative first derivative.
  for (int i = 4; i <= n - 3; ++i) {
    if (!(D1(i) < 0 && D1(i - 3) < D1(i - 2) && D1(i - 2) < D1(i - 1) && D1(i - 1) < D1(i) && D1(i) > D1(i + 1) &&
          D1(i + 1) > D1(i + 2) && D1(i + 2) > D1(i + 3)))
      continue;
    // Walks right to the next minimum of the first derivative; the depth between the two must
    // exceed the noise limit.
    int j = i;
    while (j <= n - 3 && !(D1(j + 1) > D1(j))) ++j;
    if (!(std::fabs(D1(j) - D1(i)) > shoulder)) continue;
    // The shoulder is placed at the nearest minimum of the second derivative, where the curve
    // bends down most, and takes the grid height there.
    int k = i;
    while (k < n - 2 && !(D2(k + 1) > D2(k))) ++k;
    found.push_back({X(k), Y(k)});
  }
  // Rising side: a local minimum of a positive first derivative.
  for (int i = 4; i <= n - 3; ++i) {
    if (!(D1(i) > 0 && D1(i - 3) > D1(i - 2) && D1(i - 2) > D1(i - 1) && D1(i - 1) > D1(i) && D1(i) < D1(i + 1) &&
          D1(i + 1) < D1(i + 2) && D1(i + 2) < D1(i + 3)))
      continue;
    // The mirror of the falling side: the walks go left, to the preceding maximum of the first
    // derivative and then to a minimum of the second.
    int j = i;
    while (j >= 4 && !(D1(j - 1) < D1(j))) --j;
    if (!(std::fabs(D1(j) - D1(i)) > shoulder)) continue;
    int k = i;
    while (k > 3 && !(D2(k - 1) > D2(k))) --k;
    found.push_back({X(k), Y(k)});
  }
  // The three scans each add their own run of positions, and search_doublets compares neighbours,
  // so the list must be in order of position.
  std::stable_sort(found.begin(), found.end(), [](const peak& a, const peak& b) { return a.position < b.position; });
  return found;
}

// Keeps a peak if the five grid points around it all stand clear of the background. count is
// lowered to the number kept, and dropped receives a line for peaks with a negative background but
// none for those that are merely too low.
void verif_intensite(const float* xp, const float* yp, int n, int& count, std::vector<std::string>& dropped) {
  const view Y{yp};
  std::vector<bool> keep(static_cast<std::size_t>(std::max(count, 0)), false);
  // With peak_critere = 0.05 and a background of 100, all five points must lie above 105.
  const float margin = 1.0f + pv.peak_critere;
  for (int i = 1; i <= count; ++i) {
    const float bg = pv.background_pic(i);
    if (bg < 0) {
      dropped.push_back("  X= " + F(pv.position_pic(i)) + " :   >> negative background value !");
      continue;
    }
    // The limits 4 and n - 2 ensure that, after the step back by one, the window from j - 2 to j +
    // 2 stays within 1 to n.
    int j = first_above(xp, 4, n - 2, pv.position_pic(i));
    if (j == 0) j = n - 1;
    j -= 1;
    bool clear = true;
    for (int q = j - 2; q <= j + 2; ++q) clear = clear && Y(q) > margin * bg;
    keep[static_cast<std::size_t>(i - 1)] = clear;
  }
  pack(count, keep);
}

// Removes the second line of Kalpha doublets. By Bragg's law the two sines of theta stand in the
// ratio of the wavelengths: with 1.0025, a line at 2theta = 60 has its partner near 60.17. A peak
// goes if this ratio fits within 0.005 and its height above background is 0.3 to 0.7 of its
// predecessor's.
void search_doublets(int& count) {
  const float r = doublet_of(pv.peak_search_jobtyp).ratio;
  // Takes 2theta in degrees to theta in radians, the factor 1/2 included.
  const float to_theta = std::numbers::pi_v<float> / 360.0f;
  std::vector<bool> keep(static_cast<std::size_t>(std::max(count, 0)), true);
  for (int i = 2; i <= count; ++i) {
    const float ratio = std::sin(pv.position_pic(i) * to_theta) / std::sin(pv.position_pic(i - 1) * to_theta);
    const float heights = (pv.intensite_pic(i) - pv.background_pic(i)) / (pv.intensite_pic(i - 1) - pv.background_pic(i - 1));
    // Peaks are just marked here and packed after the loop, so a comparison uses the neighbour of
    // the full list even if that one is marked itself.
    if (std::fabs(ratio - r) < 0.005f && std::fabs(heights - 0.5f) < 0.2f) keep[static_cast<std::size_t>(i - 1)] = false;
  }
  pack(count, keep);
}

// Runs one search over the pattern on screen. pv.background_search ends it after the background
// points; otherwise it goes on to the peaks, their file and the fit's start values. The callbacks
// in ui may be empty, as each is tested before its call.
void automatic_search(const search_ui& ui) {
  // 1-2: the points of the plotted range.
  release_work();
  for (auto* a : {&pv.position_pic, &pv.intensite_pic, &pv.background_pic, &pv.background_X, &pv.background_Y})
    a->deallocate();
  const int p = pv.num_file_on_screen;
  if (p >= 1 && p <= pv.nombre_de_points.size())
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      const float x = pv.X(i, p);
      if (pv.borne_inf_x <= x && x <= pv.borne_sup_x) {
        Xdom.push_back(x);
        Ydom.push_back(pv.Y(i, p));
      }
    }
  const int npts = static_cast<int>(Xdom.size());
  pv.position_pic.allocate(npts);
  pv.intensite_pic.allocate(npts);
  // Number of intervals to try, the square root of the point count: 1000 points give 31. Later nbg
  // holds the number of points accepted.
  int nbg = static_cast<int>(std::sqrt(static_cast<double>(npts)));
  pv.background_X.allocate(nbg);
  pv.background_Y.allocate(nbg);
  // Common way out after a failure: frees the working arrays and the background lists and ends the
  // peak mode. The peak lists stay allocated.
  const auto give_up = [&] {
    release_work();
    pv.background_X.deallocate();
    pv.background_Y.deallocate();
    pv.peak_search = false;
  };
  if (npts < 3) {
    // No usable half step: the case of too few background points.
    box("! Not enough data points to determine correctly background points !\n"
        "   ==> Increase number of data points or change the background threshold",
        pv.peak_search ? "Peak search procedure:" : "Background points search procedure");
    return give_up();
  }
  // 3: d spacings come in decreasing order.
  if (pv.X_space == 3) {
    std::vector<std::size_t> order(Xdom.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices rather than values so that each Y stays with its X. The spline and the
    // bisection in first_above need increasing X.
    std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return Xdom[a] < Xdom[b]; });
    std::vector<float> x(Xdom.size()), y(Ydom.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      x[i] = Xdom[order[i]];
      y[i] = Ydom[order[i]];
    }
    Xdom.swap(x);
    Ydom.swap(y);
  }
  // 4-8: the fine grid and its smoothed first derivative.
  Y2.assign(static_cast<std::size_t>(npts), 0.0f);
  math::derivee_seconde(Xdom.data(), Ydom.data(), npts, Y2.data());
  // Half the mean spacing: 101 points from 10 to 20 give h = 0.05 and a grid of 201 points.
  const float h = 0.5f * (Xdom.back() - Xdom.front()) / static_cast<float>(npts - 1);
  pv.step = h;
  const int m = 2 * npts - 1;
  X_inter.assign(static_cast<std::size_t>(m), 0.0f);
  Y_inter.assign(static_cast<std::size_t>(m), 0.0f);
  float counter = 0.0f;
  for (int k = 1; k <= m - 1; ++k) {
    const auto q = static_cast<std::size_t>(k - 1);
    // Computed from the start by a product, since adding h again and again would pile up rounding
    // errors.
    X_inter[q] = Xdom.front() + counter * h;
    math::splint(Xdom.data(), Ydom.data(), npts, Y2.data(), X_inter[q], Y_inter[q]);
    counter += 1.0f;
  }
  // The end point is copied, not computed, so that rounding cannot place it beyond the data.
  X_inter.back() = Xdom.back();
  Y_inter.back() = Ydom.back();
  // Y2 is used again, now for the second derivative on the fine grid; the spline of the measured
  // points is no longer needed.
  Y2.assign(static_cast<std::size_t>(m), 0.0f);
  math::derivee_seconde(X_inter.data(), Y_inter.data(), m, Y2.data());
  const int n = m - 1;
  Y1.assign(static_cast<std::size_t>(n), 0.0f);
  math::derivee_premiere(X_inter.data(), Y_inter.data(), n, Y1.data(), Y2.data());
  // Smoothed before any threshold is taken, as both the background and the peak limits are built
  // from differences of this derivative.
  math::smoothing_proc(Y1.data(), n, pv.nb_iter);
  // 9-11: the background points and their file.
  nbg = recherche_du_bruit_de_fond(Xdom.data(), Ydom.data(), npts, Y1.data(), n, nbg);
  if (nbg < 2) return give_up();
  if (!write_background_file(nbg)) {
    pv.peak_search = pv.background_search = false;
    return;
  }
  if (ui.background_window) ui.background_window(nbg);
  // 12: background mode.
  if (pv.background_search) {
    pv.sup = 0;
    if (!append_pattern(nbg, pv.background_X, pv.background_Y)) {
      pv.background_search = pv.auto_background_search = false;
      pv.BG_num = 0;
      return;
    }
    pv.data_file(pv.Npat).format = 1;
    pv.data_file(pv.Npat).title = "background";
    style(pv.Npat, 32768, 5, 3.0f, 1);
    return;
  }
  // 13: peak mode.
  math::smoothing_proc(Y2.data(), n, pv.nb_iter);
  const std::vector<peak> found = new_recherche_de_pics(X_inter.data(), Y_inter.data(), Y1.data(), Y2.data(), n, nbg);
  int count = static_cast<int>(found.size());
  if (count > npts) {
    // More peaks and shoulders than points: the list grows to hold them.
    pv.position_pic.allocate(count);
    pv.intensite_pic.allocate(count);
  }
  for (int i = 1; i <= count; ++i) {
    pv.position_pic(i) = found[static_cast<std::size_t>(i - 1)].position;
    pv.intensite_pic(i) = found[static_cast<std::size_t>(i - 1)].intensity;
  }
  if (count > 0) {
    // Sized for all peaks found; the thinning below lowers count but does not shrink the lists.
    pv.background_pic.allocate(count);
    bruit_de_fond_pic(count, nbg);
    std::vector<std::string> dropped;
    // Comes before the doublet test, which divides by a peak's height above background and so
    // needs peaks that stand clear of it.
    verif_intensite(X_inter.data(), Y_inter.data(), n, count, dropped);
    for (const auto& line : dropped)
      if (ui.peaks_window_line) {
        ui.peaks_window_line("");
        ui.peaks_window_line(line);
      }
    if (pv.peak_search_jobtyp != 1) search_doublets(count);
  }
  if (count > 0) {
    if (!write_peak_file(count)) {
      give_up();
      pv.background_search = false;
      return;
    }
    pv.sup = 0;
    if (!append_pattern(count, pv.position_pic, pv.intensite_pic)) return give_up();
    auto& record = pv.data_file(pv.Npat);
    record.title = "peaks.aps";
    record.format = 1;
    record.name = (fortio::trim(pv.data_directory) + "peak.aps").substr(0, 256);
    style(pv.Npat, 32768, 1, 0.0f, 4);
    if (ui.peaks_window) ui.peaks_window(count);
    box(fortio::edit("I3", count) + " peaks have been found", "Automatic peaks search results:");
    if (count > 100) {
      box("! Number of peaks is greater than 100: automatic fit will not be allowed !", "! Warning !");
      if (ui.disable_profile_fitting) ui.disable_profile_fitting();
      return;
    }
    fit_start_values(count, nbg, npts);
  } else {
    // Also reached when peaks were found but all of them were dropped by the checks above.
    box(" ! No peak detected !", "Automatic peaks search results:");
    pv.sup = 0;
    pv.peak_search = false;
    if (ui.close_peaks_window) ui.close_peaks_window();
  }
  release_work();
  pv.background_X.deallocate();
  pv.background_Y.deallocate();
}

}  // namespace pvu_search

namespace pvu_search {

// Inputs and results of the T.C.H. equations: feta reads eta, fgau reads h and hl.
// cwl_profile_simulation uses h and eta as working variables, so their values do not survive it.
float h = 0, eta = 0, hl = 0, ratio = 0, hg = 0;

// Zero where q is the ratio HL/H that belongs to the mixing eta. The three coefficients add up to
// 1, so the value falls from eta at 0 to eta - 1 at 1.
double feta(float q) {
  const double x = q;
  return static_cast<double>(eta) - (1.36603 * x - 0.47719 * x * x + 0.11116 * x * x * x);
}

// Zero where g is the Gaussian width that, with hl, gives the total width h. At g = 0 the value is
// h - hl and at g = h it is zero or negative, so there is a root as long as hl lies between 0 and
// h.
double fgau(float g) {
  const double x = g, l = hl;
  const double sum = std::pow(x, 5) + 2.69269 * std::pow(x, 4) * l + 2.42843 * std::pow(x, 3) * l * l +
                     4.47163 * x * x * std::pow(l, 3) + 0.07842 * x * std::pow(l, 4) + std::pow(l, 5);
  return static_cast<double>(h) - std::pow(sum, 0.2);
}

// Brent's method: finds a zero of f between x1 and x2 by interpolation, with bisection as the
// fallback. If f has the same sign at both ends it shows a box and clears pv.Lecture_ok but still
// runs on and returns a number, so the caller must look at the flag.
float zbrent(double (*f)(float), float x1, float x2, float tol) {
  constexpr int itmax = 100;
  constexpr double eps = 3.0e-8;
  float a = x1, b = x2, c = x2, d = 0, e = 0;
  long double fa = f(a), fb = f(b);
  if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) {
    box(" Wrong values to apply T.C.H. formulae !!", "");
    pv.Lecture_ok = false;
  } else {
    pv.Lecture_ok = true;
  }
  long double fc = fb;
  for (int iter = 1; iter <= itmax; ++iter) {
    // Restores the rule that the root lies between b and c: when both have the same sign, c goes
    // back to the previous point a.
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    // Keeps the best estimate in b, the value that is returned.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const long double tol1 = 2.0L * eps * std::fabs(b) + 0.5L * tol;
    const long double xm = 0.5L * (static_cast<long double>(c) - b);
    if (std::fabs(xm) < tol1 || std::fabs(fb) < eps) return b;
    // Interpolation is tried if the step before last was large enough and the last one brought an
    // improvement; otherwise the interval is halved.
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const long double s = fb / fa;
      long double p, q;
      if (std::fabs(static_cast<long double>(a) - c) < eps) {
        // With two distinct points this is a secant step; with three, the branch below fits an
        // inverse parabola.
        p = 2.0L * xm * s;
        q = 1.0L - s;
      } else {
        const long double qq = fa / fc, r = fb / fc;
        p = s * (2.0L * xm * qq * (qq - r) - (static_cast<long double>(b) - a) * (r - 1.0L));
        q = (qq - 1.0L) * (r - 1.0L) * (s - 1.0L);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      // The step is accepted if it stays well inside the bracket and is less than half the step
      // before last; this stops slow convergence.
      if (2.0L * p < std::min(3.0L * xm * q - std::fabs(tol1 * q), std::fabs(static_cast<long double>(e) * q))) {
        e = d;
        d = static_cast<float>(p / q);
      } else {
        d = static_cast<float>(xm);
        e = d;
      }
    } else {
      d = static_cast<float>(xm);
      e = d;
    }
    a = b;
    fa = fb;
    // Moves by at least the tolerance, so that tiny steps cannot stall the search.
    if (std::fabs(d) > tol1)
      b += d;
    else
      b += static_cast<float>(xm >= 0 ? tol1 : -tol1);
    fb = f(b);
  }
  return b;
}

// Splits a total width and a mixing into Gaussian and Lorentzian widths and gives the integral
// breadths. The order is fixed: the ratio needs eta, hl needs the ratio, and the search for hg
// needs h and hl.
tch_widths tch_decomposition(float fwhm, float mixing) {
  constexpr double pi = std::numbers::pi;
  h = fwhm;
  eta = mixing;
  ratio = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
  hl = ratio * h;
  hg = zbrent(fgau, 0.0f, h, 1.0e-6f);
  tch_widths w;
  w.hl = hl;
  w.hg = hg;
  w.beta_l = static_cast<float>(0.5 * pi * hl);
  w.beta_g = static_cast<float>(0.5 * hg * std::sqrt(pi / std::log(2.0)));
  // Breadth of the pseudo-Voigt: a mixing of 1 gives pi/2 times h, the Lorentzian breadth, and 0
  // gives the Gaussian one, in agreement with the two formulas above.
  w.beta = static_cast<float>(0.5 * pi * h / (eta + (1.0 - eta) * std::sqrt(pi * std::log(2.0))));
  return w;
}

}  // namespace pvu_search

namespace cw_peak_fit {
int npeakx = 0;
}

namespace pvu_search {

namespace {

// Unlike direct access to the vector, an index outside 1 to max_parameters gives 0.
float value_of(int j) {
  const auto& vs = cw_peak_fit::vs;
  return j >= 1 && j <= cw_peak_fit::max_parameters ? vs.pv[static_cast<std::size_t>(j - 1)] : 0.0f;
}

float theta_of(float two_theta) {
  return static_cast<float>(0.5f * two_theta * 0.017453292519943295);
}

// Position value of peak k (from 1).
int peak_index(int k) { return 10 + cw_peak_fit::n_ba + 4 * (k - 1); }

}  // namespace

// j is the index of the peak's position; its width shift is two places further. A negative square
// counts as 0 without a message, unlike in pvu_resolution::caglioti_formula.
void calcul_fwhm(float two_theta, int j, float& fwhm) {
  const float theta = theta_of(two_theta);
  const float t = std::tan(theta);
  const float u = value_of(4), v = value_of(5), w = value_of(6), z = value_of(7);
  const float under = (u * t + v) * t + w;
  fwhm = std::sqrt(std::max(under, 0.0f)) + z / std::cos(theta) + value_of(j + 2);
}

// Linear in 2theta in degrees, plus the peak's own shift three places after its position.
void calcul_eta(float two_theta, int j, float& mixing) { mixing = value_of(9) * two_theta + value_of(8) + value_of(j + 3); }

void calcul_pv_function(float two_theta, int j, float fwhm, float mixing, float& value) {
  const float ln2 = 0.6931472f;
  const float d = two_theta - value_of(j);
  // Square of the distance in units of the half width: at half of fwhm from the centre x is 1, and
  // both g and l fall to half their maximum.
  const float x = 4.0f * d * d / (fwhm * fwhm);
  const auto g = static_cast<float>(2.0 * std::sqrt(ln2 * 0.3183098861837907) / fwhm * std::exp(-ln2 * x));
  const auto l = static_cast<float>(2.0 * 0.3183098861837907 / fwhm / (1.0 + x));
  // Both parts have unit area, so the intensity that multiplies the result is the area of the
  // peak.
  value = mixing * l + (1.0f - mixing) * g;
}

void determination_nombre_de_points(int& n) {
  float smallest = 999999.0f;
  for (int k = 1; k <= cw_peak_fit::npeakx; ++k) {
    const int j = peak_index(k);
    float fwhm = 0;
    calcul_fwhm(value_of(j), j, fwhm);
    if (fwhm < smallest) smallest = fwhm;
  }
  n = cw_peak_fit::npeakx > 0 ? 20 * static_cast<int>((cw_peak_fit::afin - cw_peak_fit::ain) / smallest) : 0;
}

// Writes the summed profile and, unless there is exactly one peak, a file per peak. The ranges and
// peaks come from cw_peak_fit, and an empty background function counts as 0.
bool cwl_profile_simulation(const std::function<float(float)>& background) {
  const int peaks = cw_peak_fit::npeakx;
  const auto cannot = [](const std::string& name) {
    box(" Problem writing the '" + name + "' file: please check file properties !", "Profile simulation");
    return false;
  };
  std::ofstream total("profile.som", std::ios::trunc);
  if (!total) return cannot("profile.som");
  std::vector<std::ofstream> single;
  std::vector<std::string> names;
  if (peaks != 1)
    for (int k = 1; k <= peaks; ++k) {
      names.push_back("profile_" + std::to_string(k) + ".sim");
      single.emplace_back(names.back(), std::ios::trunc);
      if (!single.back()) return cannot(names.back());
    }
  int n = 0;
  determination_nombre_de_points(n);
  // Divided by n - 1 so that the last point falls on afin.
  const long double step = n > 1 ? (static_cast<long double>(cw_peak_fit::afin) - cw_peak_fit::ain) / (n - 1) : 0.0L;
  for (int i = 1; i <= n; ++i) {
    const auto tt = static_cast<float>(cw_peak_fit::ain + static_cast<long double>(i - 1) * step);
    const float b = background ? background(tt) : 0.0f;
    float sum = 0;
    for (int k = 1; k <= peaks; ++k) {
      const int j = peak_index(k);
      // Width and mixing are taken at the current angle, not at the peak's centre, so they vary
      // along the profile.
      calcul_fwhm(tt, j, h);
      calcul_eta(tt, j, eta);
      float shape = 0;
      calcul_pv_function(tt, j, h, eta, shape);
      const float y = shape * value_of(j + 1);
      // Single files contain the background, but sum collects bare peaks so that the total gets
      // the background once.
      if (peaks != 1) single[static_cast<std::size_t>(k - 1)] << F(tt) << F(y + b) << '\n';
      sum += y;
    }
    total << F(tt) << F(b + sum) << '\n';
  }
  total.close();
  // Closing writes out the remaining buffer, so a disk error may show up just now.
  if (!total) return cannot("profile.som");
  for (std::size_t k = 0; k < single.size(); ++k) {
    single[k].close();
    if (!single[k]) return cannot(names[k]);
  }
  return true;
}

}  // namespace pvu_search
