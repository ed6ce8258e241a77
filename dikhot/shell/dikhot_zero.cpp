/*
 * Finds a common shift of the 2-theta scale from pairs of lines whose spacings stand nearly in a
 * whole ratio of 2 or more, as orders of one reflection do. zero_point_search solves each such
 * pair for the shift that makes the ratio exact and sorts the shifts by sign; keep_best limits
 * each list, find_cluster picks the largest agreeing group, and decide_zero_point turns the two
 * counts into one run, two runs or a failure. Lines must come with d falling, since a pair counts
 * only when the earlier d is the larger. Angles are radians inside, degrees in the result.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "dikhot_schedule.h"

namespace dikhot {

namespace {

constexpr double pi = std::numbers::pi;

struct candidate {
  double delta;         // shift of 2-theta, radians
  // Uncorrected half angles in radians, kept so that find_cluster can test the ratio again under
  // the mean shift.
  double theta_i, theta_j;
  double score;         // |n - d_i/d_j| / tolerance: 0 for an exact whole ratio
};

struct cluster {
  std::vector<candidate> members;
  double mean = 0;
  int count() const { return static_cast<int>(members.size()); }
};

// The best-supported group of shifts agreeing within w, refined so that every
// member keeps a whole-number ratio after the mean correction.
cluster find_cluster(const std::vector<candidate>& c, double w) {
  cluster out;
  const int n = static_cast<int>(c.size());
  std::vector<char> taken(static_cast<std::size_t>(n), 0);
  int best = 0, opener = -1;
  for (int k = 0; k < n - 1; ++k) {
    if (taken[static_cast<std::size_t>(k)]) continue;
    taken[static_cast<std::size_t>(k)] = 1;
    int size = 1;
    for (int m = k + 1; m < n; ++m)
      if (!taken[static_cast<std::size_t>(m)] &&
          std::fabs(c[static_cast<std::size_t>(m)].delta - c[static_cast<std::size_t>(k)].delta) < w) {
        taken[static_cast<std::size_t>(m)] = 1;
        ++size;
      }
    // Strictly greater, so on equal sizes the group found first wins.
    if (size > best) best = size, opener = k;
  }
  if (best < 2) return out;
  const double dk = c[static_cast<std::size_t>(opener)].delta;
  out.members.push_back(c[static_cast<std::size_t>(opener)]);
  // Marks in taken are ignored here, so a shift claimed by an earlier group may join and the
  // cluster can exceed best.
  for (int m = opener + 1; m < n; ++m)
    if (std::fabs(c[static_cast<std::size_t>(m)].delta - dk) < w) out.members.push_back(c[static_cast<std::size_t>(m)]);
  double sum = 0;
  for (const auto& m : out.members) sum += m.delta;
  out.mean = sum / out.count();

  // Members that no longer give a whole-number ratio leave the cluster.
  for (std::size_t i = 0; i < out.members.size() && out.count() >= 2;) {
    const candidate& m = out.members[i];
    // The mean is a shift of 2-theta, so each theta moves by half of it.
    const double r = std::sin(m.theta_j + out.mean / 2) / std::sin(m.theta_i + out.mean / 2);
    if (std::fabs(r - std::nearbyint(r)) > 0.009) {
      const int cnt = out.count();
      // Takes the member out of the mean: 0.03 over three less 0.05 leaves (0.09 - 0.05) / 2 =
      // 0.02. The loop's count of at least 2 keeps the divisor above zero.
      out.mean = (out.mean * cnt - m.delta) / (cnt - 1);
      out.members.erase(out.members.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // The mean stays set here; decide_zero_point reads it only for a count of 2 or more.
  if (out.count() < 2) out.members.clear();
  return out;
}

// Keeps the best max_zero_candidates candidates, in their order of finding.
bool keep_best(std::vector<candidate>& c) {
  if (static_cast<int>(c.size()) <= max_zero_candidates) return false;
  std::vector<std::size_t> idx(c.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return c[a].score < c[b].score; });
  idx.resize(max_zero_candidates);
  // Back to the order of finding, on which find_cluster's openers depend.
  std::sort(idx.begin(), idx.end());
  std::vector<candidate> kept;
  for (std::size_t i : idx) kept.push_back(c[i]);
  c.swap(kept);
  return true;
}

}  // namespace

void decide_zero_point(zero_point_result& res) {
  const int m = res.n_negative, p = res.n_positive;
  res.n_runs = 1;
  res.unsuccessful = false;
  res.first = 0;
  res.second = 0;
  // A lead of more than 2 drops the other sign: 5 against 2 gives one run, 4 against 2 gives two.
  if (m >= 2 && m > p + 2) {
    res.first = res.mean_negative;
  } else if (m >= 2 && p >= 2 && p > m + 2) {
    res.first = res.mean_positive;
  } else if (m >= 2 && p >= 2) {
    // The better supported correction runs first; the positive one on a tie goes second.
    res.n_runs = 2;
    res.first = p > m ? res.mean_positive : res.mean_negative;
    res.second = p > m ? res.mean_negative : res.mean_positive;
  } else if (m >= 2) {
    res.first = res.mean_negative;
  } else if (p >= 2) {
    res.first = res.mean_positive;
  } else {
    res.unsuccessful = true;
  }
}

zero_point_result zero_point_search(std::span<const float> tth, std::span<const float> d, float e_max) {
  zero_point_result res;
  const int n_read = static_cast<int>(std::min(tth.size(), d.size()));
  const double e = e_max, rad = pi / 180.0;
  int i0 = 0;
  while (i0 < n_read && !(tth[static_cast<std::size_t>(i0)] > 0.0f)) ++i0;
  std::vector<candidate> neg, pos;
  for (int i = i0; i < n_read; ++i) {
    const double ti = tth[static_cast<std::size_t>(i)] * rad / 2, di = d[static_cast<std::size_t>(i)];
    for (int j = i + 1; j < n_read; ++j) {
      const double tj = tth[static_cast<std::size_t>(j)] * rad / 2, dj = d[static_cast<std::size_t>(j)];
      const double ratio = di / dj;
      const double n = std::nearbyint(ratio);
      if (!(n >= 2)) continue;
      const double ci = 1.0 / std::tan(ti), cj = 1.0 / std::tan(tj);
      const double tol = n * rad * (0.5 * e * (ci + cj) + 0.05 * (ci - cj));
      if (!(std::fabs(n - ratio) <= tol)) continue;
      // Solves sin(tj + delta/2) = n sin(ti + delta/2). Lines due at 20.00 and 40.64 but read at
      // 20.05 and 40.69 give about -0.05 degrees.
      const double delta = 2.0 * std::atan((std::sin(tj) - n * std::sin(ti)) / (n * std::cos(ti) - std::cos(tj)));
      const candidate c{delta, ti, tj, tol > 0 ? std::fabs(n - ratio) / tol : 0.0};
      // Shifts within 0.0001 degree of zero support neither sign.
      if (delta < -1.0e-4 * rad)
        neg.push_back(c);
      else if (delta > 1.0e-4 * rad)
        pos.push_back(c);
    }
  }
  res.candidates_cut = keep_best(neg);
  // keep_best stands first so that it runs even when the negative list was already cut.
  res.candidates_cut = keep_best(pos) || res.candidates_cut;
  // For e = 0.045 the window is 0.06 degrees; at e of 0.015 or less nothing can cluster.
  const double w = 2.0 * (e - 0.015) * rad;
  const cluster cn = find_cluster(neg, w), cp = find_cluster(pos, w);
  const int m = cn.count(), p = cp.count();
  res.n_negative = m;
  res.n_positive = p;
  res.mean_negative = static_cast<float>(cn.mean / rad);
  res.mean_positive = static_cast<float>(cp.mean / rad);
  decide_zero_point(res);
  return res;
}

}  // namespace dikhot
