// Reduced cells and the comparison of cells.
#include <algorithm>
#include <cmath>
#include <utility>

#include "dikhot_core.h"

namespace dikhot {

// Reduces a cell to its three shortest non-coplanar lattice vectors, and compares two cells
// whatever the order of their axes. reduimai scans layers of lattice points above the a-b plane
// three times, filters them with exact integer tests, takes lengths and angles from the metric,
// then settles the order of the axes. cmp_cel works on the cells as given and does not reduce
// them. Both read their tolerances from err; cell angles are in degrees. acosr absorbs rounding
// just past 1 or -1, where std::acos would give NaN; values further out still give NaN.
float acosr(float x) {
  if (std::fabs(x + 1.0f) < 1.0e-4f) return vpi.pi;
  if (std::fabs(1.0f - x) < 1.0e-4f) return 0.0f;
  return std::acos(x);
}

namespace {

struct ivec {
  int u = 0, v = 0, w = 0;
};

// Exact in integers, so no tolerance is needed: (1,0,0) and (-2,0,0) give a zero cross product.
bool parallel(const ivec& p, const ivec& q) {
  return p.v * q.w - p.w * q.v == 0 && p.w * q.u - p.u * q.w == 0 && p.u * q.v - p.v * q.u == 0;
}

// Determinant of the indices: zero when the three vectors lie in one plane and so span no cell.
long long triple(const ivec& p, const ivec& q, const ivec& r) {
  return static_cast<long long>(p.u) * (q.v * r.w - q.w * r.v) - static_cast<long long>(p.v) * (q.u * r.w - q.w * r.u) +
         static_cast<long long>(p.w) * (q.u * r.v - q.v * r.u);
}

// The metric of a cell, for lengths and scalar products of lattice vectors.
struct metric {
  // reduimai fills these by position, so the order must stay: g12 goes with gamma, g23 with alpha,
  // g13 with beta.
  float g11, g22, g33, g12, g23, g13;
  float dot(const ivec& p, const ivec& q) const {
    const float pu = static_cast<float>(p.u), pv = static_cast<float>(p.v), pw = static_cast<float>(p.w);
    const float qu = static_cast<float>(q.u), qv = static_cast<float>(q.v), qw = static_cast<float>(q.w);
    return g11 * pu * qu + g22 * pv * qv + g33 * pw * qw + g12 * (pu * qv + pv * qu) + g23 * (pv * qw + pw * qv) +
           g13 * (pu * qw + pw * qu);
  }
  float length(const ivec& p) const { return std::sqrt(dot(p, p)); }
};

// Cell volume divided by a b c: 1 for three right angles, about 0.866 for 90, 90, 120. Angles that
// cannot form a cell make the argument negative and the result NaN.
float volume_factor(float ca, float cb, float cg) {
  return std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
}

}  // namespace

void reduimai(cell6& in, cell6& out, float& rv) {
  const float dr = search_common.deg_to_rad, rd = search_common.rad_to_deg;
  const float tl = err.tol_length, ta = err.tol_angle;
  auto is90 = [&](float x) { return std::fabs(x - 90.0f) < ta; };
  auto not90 = [&](float x) { return std::fabs(x - 90.0f) > ta; };
  auto same_length = [&](float x, float y) { return std::fabs(x - y) < tl; };

  // The oblique angle of a monoclinic cell goes to gamma.
  if (is90(in.alpha) && is90(in.gamma) && not90(in.beta)) {
    std::swap(in.b, in.c);
    std::swap(in.beta, in.gamma);
  } else if (is90(in.beta) && is90(in.gamma) && not90(in.alpha)) {
    std::swap(in.a, in.c);
    std::swap(in.alpha, in.gamma);
  }
  const float a = in.a, b = in.b, c = in.c;
  const float al = in.alpha * dr, be = in.beta * dr, ga = in.gamma * dr;
  const float ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga), sg = std::sin(ga);
  const metric g{a * a, b * b, c * c, a * b * cg, b * c * ca, a * c * cb};
  const float lmax = std::max({a, b, c});

  // Search region: the height of c above the a-b plane and the offsets of its
  // foot.
  float hc = c, s1 = 0, s2 = 0;
  // With alpha and beta both right, the foot of c is taken at the origin; the formulas below would
  // divide by a p of about 0.
  if (not90(in.alpha) || not90(in.beta)) {
    hc = c * volume_factor(ca, cb, cg) / sg;
    const float p = std::sqrt(c * c - hc * hc);
    float phi = acosr(c * cb / p);
    const float phi2 = acosr(c * ca / p);
    // phi and phi2 are unsigned angles from the foot to a and to b. Their sum exceeds gamma when
    // the foot lies outside the a-b sector; nearer to a, it gets a negative phi: gamma 90, phi 30,
    // phi2 120 gives -30.
    if (ga < phi + phi2 && phi < phi2) phi = -phi;
    s1 = p * std::sin(phi);
    s2 = p * std::sin(be - phi);
  }
  // The negated comparisons are also true for NaN, which impossible angles bring in through
  // volume_factor.
  if (!(hc > 0.0f) || !(sg > 0.0f) || !std::isfinite(s1) || !std::isfinite(s2)) {
    // A degenerate cell has no search region: it is its own "reduced" cell.
    out = in;
    rv = a * b * c * volume_factor(ca, cb, cg);
    return;
  }
  const int n = static_cast<int>(lmax / hc);
  // Layer n is the last one no higher than lmax. Layer n + 1 is added only when it overshoots by
  // no more than rounding, and then only its (0, 0, w) is tried.
  const int wmax = (lmax * lmax - hc * hc * static_cast<float>((n + 1) * (n + 1)) < -0.001f) ? n : n + 1;

  auto each_vector = [&](auto&& fn) {
    // Negative layers are left out because a vector and its opposite have the same length.
    for (int w = 0; w <= wmax; ++w) {
      if (w == wmax && wmax == n + 1) {
        fn(ivec{0, 0, w});
        continue;
      }
      const float fw = static_cast<float>(w);
      const float r = std::sqrt(lmax * lmax - hc * hc * fw * fw);
      // The cast cuts toward zero, so one is added at each end. For edges 4, 5, 6 with right
      // angles, layer 0 has r = 6: 6 / 4 gives u from -2 to 2, and 6 / 5 gives v from -2 to 2.
      const int u1 = -(static_cast<int>((r - s2 * fw) / (a * sg)) + 1);
      const int u2 = static_cast<int>((r + s2 * fw) / (a * sg)) + 1;
      const int v1 = -(static_cast<int>((r - s1 * fw) / (b * sg)) + 1);
      const int v2 = static_cast<int>((r + s1 * fw) / (b * sg)) + 1;
      for (int u = u1; u <= u2; ++u)
        for (int v = v1; v <= v2; ++v)
          if (u != 0 || v != 0 || w != 0) fn(ivec{u, v, w});
    }
  };
  auto shortest = [&](auto&& admissible, ivec& best, float& len) {
    len = lmax + 1.0f;
    each_vector([&](const ivec& t) {
      if (!admissible(t)) return;
      const float l = g.length(t);
      // Strictly shorter, so among equal lengths the first vector visited wins; the visiting order
      // therefore affects which of several equivalent settings comes out.
      if (l < len) {
        len = l;
        best = t;
      }
    });
  };
  ivec t1, t2, t3;
  float ra, rb, rc;
  // The order is required: each test uses the vectors found before it. As each admissible set lies
  // inside the previous one, ra <= rb <= rc here.
  shortest([](const ivec&) { return true; }, t1, ra);
  shortest([&](const ivec& t) { return !parallel(t1, t); }, t2, rb);
  shortest([&](const ivec& t) { return triple(t1, t2, t) != 0; }, t3, rc);
  float rg = acosr(g.dot(t1, t2) / (ra * rb)) * rd;
  float ral = acosr(g.dot(t2, t3) / (rb * rc)) * rd;
  float rbe = acosr(g.dot(t1, t3) / (ra * rc)) * rd;

  // Moves a lone oblique angle to beta and makes it obtuse, exchanging edges to match: gamma 80
  // becomes beta 100 with b and c exchanged. Other cells pass unchanged.
  auto monoclinic_setting = [&] {
    if (is90(ral) && is90(rg) && not90(rbe)) {
      if (rbe < 90.0f) rbe = 180.0f - rbe;
    } else if (is90(rbe) && is90(rg) && not90(ral)) {
      if (ral < 90.0f) ral = 180.0f - ral;
      std::swap(ra, rb);
      std::swap(ral, rbe);
    } else if (is90(ral) && is90(rbe) && not90(rg)) {
      if (rg < 90.0f) rg = 180.0f - rg;
      std::swap(rb, rc);
      std::swap(rg, rbe);
    }
  };
  const bool all90 = is90(ral) && is90(rbe) && is90(rg);
  if (same_length(ra, rb) && same_length(ra, rc) && all90) {
  } else if (same_length(ra, rb) && all90) {
  } else if (same_length(ra, rc) && all90) {
    std::swap(rb, rc);
    monoclinic_setting();
  } else if (same_length(rb, rc) && all90) {
    // The odd edge goes to c: 4, 6, 6 becomes 6, 6, 4.
    std::swap(ra, rc);
    monoclinic_setting();
  } else if (same_length(ra, rb) && is90(ral) && is90(rbe) && std::fabs(rg - 120.0f) < ta) {
  } else if (same_length(ra, rc) && is90(ral) && is90(rg) && std::fabs(rbe - 120.0f) < ta) {
    std::swap(rb, rc);
    std::swap(rbe, rg);
    monoclinic_setting();
  } else if (same_length(rb, rc) && is90(rbe) && is90(rg) && std::fabs(ral - 120.0f) < ta) {
    std::swap(ra, rc);
    std::swap(ral, rg);
    monoclinic_setting();
  } else {
    // All acute or all obtuse: two angles replaced by their supplements.
    const bool ag = ral > 90.0f, al_ = ral < 90.0f, bg = rbe > 90.0f, bl = rbe < 90.0f, gg = rg > 90.0f,
               gl = rg < 90.0f;
    // Reversing one vector turns the two angles it takes part in into their supplements, so the
    // lattice is unchanged: 100, 95, 80 becomes 80, 85, 80. An angle of exactly 90 matches no case
    // and nothing is flipped.
    if ((ag && bg && gl) || (al_ && bl && gg)) {
      ral = 180.0f - ral;
      rbe = 180.0f - rbe;
    } else if ((ag && bl && gg) || (al_ && bg && gl)) {
      ral = 180.0f - ral;
      rg = 180.0f - rg;
    } else if ((ag && bl && gl) || (al_ && bg && gg)) {
      rbe = 180.0f - rbe;
      rg = 180.0f - rg;
    }
    monoclinic_setting();
  }
  out = cell6{ra, rb, rc, ral, rbe, rg};
  rv = ra * rb * rc * volume_factor(std::cos(ral * dr), std::cos(rbe * dr), std::cos(rg * dr));
}

namespace {

// Edges increasing, each angle moving with its edge (alpha with a, ...).
void sort_edges(cell6& x) {
  if (x.b < x.a) {
    std::swap(x.a, x.b);
    std::swap(x.alpha, x.beta);
  }
  if (x.c < x.a) {
    x = cell6{x.c, x.a, x.b, x.gamma, x.alpha, x.beta};
  } else if (x.c < x.b) {
    std::swap(x.b, x.c);
    std::swap(x.beta, x.gamma);
  }
}

}  // namespace

bool cmp_cel(const cell6& kept, const cell6& cand) {
  cell6 p = kept, q = cand;
  sort_edges(p);
  sort_edges(q);
  const float tl = err.tol_length, ta = err.tol_angle;
  auto el = [&](float x, float y) { return std::fabs(x - y) < tl; };
  auto ea = [&](float x, float y) { return std::fabs(x - y) < ta; };
  if (el(p.a, q.a) && el(p.b, q.b) && el(p.c, q.c) && ea(p.alpha, q.alpha) && ea(p.beta, q.beta) &&
      ea(p.gamma, q.gamma))
    return true;
  // Nearly equal edges may be sorted either way by a tiny difference, carrying their angles with
  // them, so the branches below also try the exchanged pairing.
  const bool ab = el(p.a, p.b), ac = el(p.a, p.c), bc = el(p.b, p.c);
  if (ab && !ac && !bc)
    return el(p.c, q.c) && ea(p.gamma, q.gamma) &&
           ((el(p.a, q.b) && el(p.b, q.a) && ea(p.alpha, q.beta) && ea(p.beta, q.alpha)) ||
            (el(p.a, q.a) && el(p.b, q.b) && ea(p.alpha, q.alpha) && ea(p.beta, q.beta)));
  if (ac && !ab && !bc)
    return el(p.b, q.b) && ea(p.beta, q.beta) &&
           ((el(p.a, q.c) && el(p.c, q.a) && ea(p.alpha, q.gamma) && ea(p.gamma, q.alpha)) ||
            (el(p.a, q.a) && el(p.c, q.c) && ea(p.alpha, q.alpha) && ea(p.gamma, q.gamma)));
  if (bc && !ab && !ac)
    return el(p.a, q.a) && ea(p.alpha, q.alpha) &&
           ((el(p.b, q.c) && el(p.c, q.b) && ea(p.beta, q.gamma) && ea(p.gamma, q.beta)) ||
            (el(p.b, q.b) && el(p.c, q.c) && ea(p.beta, q.beta) && ea(p.gamma, q.gamma)));
  if (ab && ac && bc) {
    if (!(el(p.a, q.a) && el(p.b, q.b) && el(p.c, q.c))) return false;
    const float x[3] = {p.alpha, p.beta, p.gamma};
    const float y[3] = {q.alpha, q.beta, q.gamma};
    // Entry i of a row is the angle of q set against angle i of p: 80, 85, 95 matches 95, 80, 85
    // through {1, 2, 0}.
    static constexpr int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& pm : perms)
      if (ea(x[0], y[pm[0]]) && ea(x[1], y[pm[1]]) && ea(x[2], y[pm[2]])) return true;
  }
  // Also reached when a is close to b and b to c but a is not close to c; such cells can match
  // only by the direct test above.
  return false;
}

}  // namespace dikhot
