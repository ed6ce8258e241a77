// crystallographic_symmetry: symmetry-element symbols of operators (kind,
// sense, glide or screw part and location, as "2 (0,0,1/2) 1/4,0,z").
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace {

constexpr float eps = 0.0002f;

// ---------------------------------------------------------------------------
// Solution sets of small integer systems w*u = t, written component by
// component as u(k) = ts(k) + cf(k)*p(ix(k)), ix(k) = 0 for a fixed
// component; a free component is named by its own parameter where it can be.
// The rules (which equation is kept, which unknown is the parameter) are
// those of the library's linear-system solvers of math_3d, whose parametric
// form the symbols print.
struct solution {
  rvec3 ts{0.0f, 0.0f, 0.0f};
  rvec3 cf{1.0f, 1.0f, 1.0f};
  std::array<int, 3> ix{0, 0, 0};
  bool ok = true;
};

constexpr float solver_tol = 1.0e-5f;

using irow3 = std::array<int, 3>;

struct solution2 {
  std::array<float, 2> ts{0.0f, 0.0f};
  std::array<float, 2> cf{1.0f, 1.0f};
  std::array<int, 2> ix{0, 0};
  bool ok = true;
};

solution2 solve_1x2(int w1, int w2, float t) {
  solution2 s;
  if (w1 == 0 && w2 == 0) {
    if (std::fabs(t) < solver_tol)
      s.ix = {1, 2};
    else
      s.ok = false;
  } else if (w2 == 0) {
    s.ts[0] = t / static_cast<float>(w1);
    s.cf[0] = 0.0f;
    s.ix = {0, 2};
  } else if (w1 == 0) {
    s.ix = {1, 0};
    s.ts[1] = t / static_cast<float>(w2);
    s.cf[1] = 0.0f;
  } else {
    s.ix = {1, 1};
    s.ts[1] = t / static_cast<float>(w2);
    s.cf[1] = -static_cast<float>(w1) / static_cast<float>(w2);
  }
  return s;
}

solution2 solve_2x2(const std::array<std::array<int, 2>, 2>& w, const std::array<float, 2>& t) {
  solution2 s;
  const int det = w[0][0] * w[1][1] - w[1][0] * w[0][1];
  if (det != 0) {
    const float d = static_cast<float>(det);
    s.ts[0] = (t[0] * static_cast<float>(w[1][1]) - t[1] * static_cast<float>(w[0][1])) / d;
    s.ts[1] = (t[1] * static_cast<float>(w[0][0]) - t[0] * static_cast<float>(w[1][0])) / d;
    s.cf = {0.0f, 0.0f};
    s.ix = {0, 0};
    return s;
  }
  const bool zero0 = w[0][0] == 0 && w[0][1] == 0;
  const bool zero1 = w[1][0] == 0 && w[1][1] == 0;
  if (zero0 && zero1) {
    if (std::fabs(t[0]) <= solver_tol && std::fabs(t[1]) <= solver_tol)
      s.ix = {1, 2};
    else
      s.ok = false;
    return s;
  }
  if (zero0 || zero1) {
    const int r = zero0 ? 1 : 0;
    return solve_1x2(w[static_cast<std::size_t>(r)][0], w[static_cast<std::size_t>(r)][1],
                     t[static_cast<std::size_t>(r)]);
  }
  const bool zc0 = w[0][0] == 0 && w[1][0] == 0;
  const bool zc1 = w[0][1] == 0 && w[1][1] == 0;
  if (!zc0 && !zc1) return solve_1x2(w[0][0], w[0][1], t[0]);
  const std::size_t j = zc0 ? 1 : 0;  // the non-zero column
  const std::size_t o = 1 - j;
  s.ts[j] = w[0][j] != 0 ? t[0] / static_cast<float>(w[0][j]) : t[1] / static_cast<float>(w[1][j]);
  s.cf[j] = 0.0f;
  s.ix[j] = 0;
  s.ix[o] = static_cast<int>(o) + 1;
  return s;
}

// Copies a two-unknown solution into unknowns a and b (0-based) of s,
// renaming its parameters 1 and 2 after those unknowns.
void place(solution& s, const solution2& r, int a, int b) {
  const std::array<int, 2> var{a, b};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto v = static_cast<std::size_t>(var[k]);
    s.ts[v] = r.ts[k];
    s.cf[v] = r.cf[k];
    s.ix[v] = r.ix[k] == 0 ? 0 : var[static_cast<std::size_t>(r.ix[k] - 1)] + 1;
  }
  if (!r.ok) s.ok = false;
}

solution solve_1x3(const irow3& w, float t) {
  solution s;
  int zeros = 0;
  for (int v : w)
    if (v == 0) ++zeros;
  switch (zeros) {
    case 0: s.ok = false; break;
    case 1: {
      int k = 0;
      while (w[static_cast<std::size_t>(k)] != 0) ++k;
      const int a = k == 0 ? 1 : 0;
      const int b = k == 2 ? 1 : 2;
      s.ix[static_cast<std::size_t>(k)] = k + 1;
      place(s, solve_1x2(w[static_cast<std::size_t>(a)], w[static_cast<std::size_t>(b)], t), a, b);
      break;
    }
    case 2:
      for (int j = 0; j < 3; ++j) {
        const auto u = static_cast<std::size_t>(j);
        if (w[u] != 0) {
          s.ts[u] = t / static_cast<float>(w[u]);
          s.cf[u] = 0.0f;
          s.ix[u] = 0;
        } else {
          s.ix[u] = j + 1;
        }
      }
      break;
    default:
      if (std::fabs(t) < solver_tol)
        s.ix = {1, 2, 3};
      else
        s.ok = false;
      break;
  }
  return s;
}

solution solve_2x3(const std::array<irow3, 2>& w, const std::array<float, 2>& t) {
  solution s;
  auto W = [&](int r, int c) { return w[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; };
  auto fl = [](int v) { return static_cast<float>(v); };

  int zero_cols = 0;
  std::array<bool, 3> zc{};
  for (int c = 0; c < 3; ++c) {
    zc[static_cast<std::size_t>(c)] = W(0, c) == 0 && W(1, c) == 0;
    if (zc[static_cast<std::size_t>(c)]) ++zero_cols;
  }
  if (zero_cols == 3) {
    if (std::fabs(t[0]) <= solver_tol && std::fabs(t[1]) <= solver_tol)
      s.ix = {1, 2, 3};
    else
      s.ok = false;
    return s;
  }
  if (zero_cols == 2) {
    int h = 0;
    while (zc[static_cast<std::size_t>(h)]) ++h;
    for (int c = 0; c < 3; ++c) s.ix[static_cast<std::size_t>(c)] = c + 1;
    const auto u = static_cast<std::size_t>(h);
    s.ts[u] = W(0, h) != 0 ? t[0] / fl(W(0, h)) : t[1] / fl(W(1, h));
    s.cf[u] = 0.0f;
    s.ix[u] = 0;
    return s;
  }
  if (zero_cols == 1) {
    int h = 0;
    while (!zc[static_cast<std::size_t>(h)]) ++h;
    const int a = h == 0 ? 1 : 0;
    const int b = h == 2 ? 1 : 2;
    s.ix[static_cast<std::size_t>(h)] = h + 1;
    const std::array<std::array<int, 2>, 2> m{{{W(0, a), W(0, b)}, {W(1, a), W(1, b)}}};
    place(s, solve_2x2(m, t), a, b);
    return s;
  }

  const bool zr0 = W(0, 0) == 0 && W(0, 1) == 0 && W(0, 2) == 0;
  const bool zr1 = W(1, 0) == 0 && W(1, 1) == 0 && W(1, 2) == 0;
  if (zr0 || zr1) {
    const int r = W(0, 0) != 0 ? 0 : 1;
    return solve_1x3(w[static_cast<std::size_t>(r)], t[static_cast<std::size_t>(r)]);
  }

  auto zeros_of = [&](int r) {
    int z = 0;
    for (int c = 0; c < 3; ++c)
      if (W(r, c) == 0) ++z;
    return z;
  };
  const int ra = zeros_of(1) > zeros_of(0) ? 1 : 0;
  const int rb = 1 - ra;
  const irow3& A = w[static_cast<std::size_t>(ra)];
  const irow3& B = w[static_cast<std::size_t>(rb)];
  const float ta = t[static_cast<std::size_t>(ra)];
  const float tb = t[static_cast<std::size_t>(rb)];
  auto a = [&](int k) { return fl(A[static_cast<std::size_t>(k - 1)]); };
  auto b = [&](int k) { return fl(B[static_cast<std::size_t>(k - 1)]); };
  auto set = [&](int k, float ts, float cf, int ix) {
    s.ts[static_cast<std::size_t>(k - 1)] = ts;
    s.cf[static_cast<std::size_t>(k - 1)] = cf;
    s.ix[static_cast<std::size_t>(k - 1)] = ix;
  };
  const int za = zeros_of(ra), zb = zeros_of(rb);
  auto zero_at = [](const irow3& r) {
    for (int c = 0; c < 3; ++c)
      if (r[static_cast<std::size_t>(c)] == 0) return c + 1;
    return 0;
  };

  if (za == 0) return solve_1x3(A, ta);
  if (za == 2) {
    int p = 1;
    while (a(p) == 0.0f) ++p;
    const float up = ta / a(p);
    set(p, up, 0.0f, 0);
    const int u = p == 1 ? 2 : 1;
    const int v = p == 3 ? 2 : 3;
    place(s, solve_1x2(B[static_cast<std::size_t>(u - 1)], B[static_cast<std::size_t>(v - 1)],
                       tb - up * b(p)),
          u - 1, v - 1);
    return s;
  }
  const int p = zero_at(A);
  if (zb == 0) {
    s.ix = {1, 1, 1};
    set(1, 0.0f, 1.0f, 1);
    if (p == 2 || p == 3) {
      const int m = p == 2 ? 3 : 2;
      set(m, ta / a(m), -a(1) / a(m), 1);
      set(p, (tb - ta * b(m) / a(m)) / b(p), (a(1) * b(m) / a(m) - b(1)) / b(p), 1);
    } else {
      const float C = b(2) - a(2) * b(3) / a(3);
      if (std::fabs(C) > 1.0e-6f) {
        const float ts2 = (tb - ta * b(3) / a(3)) / C;
        const float cf2 = -b(1) / C;
        set(2, ts2, cf2, 1);
        set(3, ta / a(3) - (a(2) / a(3)) * ts2, -(a(2) / a(3)) * cf2, 1);
      } else {
        // The rows agree on (u2, u3) up to a factor: u1 is fixed, u2 free.
        const float lambda = b(3) / a(3);
        set(1, (tb - lambda * ta) / b(1), 0.0f, 0);
        set(2, 0.0f, 1.0f, 2);
        set(3, ta / a(3), -a(2) / a(3), 2);
      }
    }
    return s;
  }

  // One zero in each row: eliminate the unknown they share.
  const int q = zero_at(B);
  const int k = 6 - p - q;
  const int cq = A[static_cast<std::size_t>(q - 1)] / A[static_cast<std::size_t>(k - 1)];
  const int cp = -(B[static_cast<std::size_t>(p - 1)] / B[static_cast<std::size_t>(k - 1)]);
  const float r = ta / a(k) - tb / b(k);
  const int lo = std::min(p, q), hi = std::max(p, q);
  const int clo = lo == q ? cq : cp, chi = hi == q ? cq : cp;
  if (clo == 0 && chi == 0) {
    // Both truncated quotients vanish: eliminate in real arithmetic, with
    // u_q as the parameter (a holds u_q and u_k, b holds u_p and u_k).
    set(q, 0.0f, 1.0f, q);
    const float tsk = ta / a(k), cfk = -a(q) / a(k);
    set(k, tsk, cfk, q);
    set(p, (tb - b(k) * tsk) / b(p), -b(k) * cfk / b(p), q);
    return s;
  }
  place(s, solve_1x2(clo, chi, r), lo - 1, hi - 1);
  // The equation holding a reduced unknown: a holds u_q, b holds u_p.
  auto fix_k_from = [&](int var) {
    const bool in_a = var == q;
    const float tt = in_a ? ta : tb;
    const float ck = in_a ? a(k) : b(k);
    const float cv = in_a ? a(var) : b(var);
    set(k, tt / ck - s.ts[static_cast<std::size_t>(var - 1)] * cv / ck, 0.0f, 0);
  };
  if (s.ix[static_cast<std::size_t>(lo - 1)] == 0) {
    fix_k_from(lo);
  } else if (s.ix[static_cast<std::size_t>(hi - 1)] == 0) {
    fix_k_from(hi);
  } else {
    s.ix = {1, 1, 1};
    if (k != 1) {
      const int o = lo == 1 ? hi : lo;
      const int c1 = lo == 1 ? clo : chi;
      const int co = lo == 1 ? chi : clo;
      if (co != 0) set(o, r / static_cast<float>(co), -static_cast<float>(c1) / static_cast<float>(co), 1);
      const bool in_a = q == 1;  // the row that holds u1
      const float tt = in_a ? ta : tb;
      const float ck = in_a ? a(k) : b(k);
      const float c1k = in_a ? a(1) : b(1);
      set(k, tt / ck, -c1k / ck, 1);
    } else {
      set(1, 0.0f, 1.0f, 1);
      for (int v : {2, 3}) {
        const bool in_a = v == q;
        const float tt = in_a ? ta : tb;
        const float cv = in_a ? a(v) : b(v);
        const float c1v = in_a ? a(1) : b(1);
        set(v, tt / cv, -c1v / cv, 1);
      }
    }
  }
  return s;
}

float det_r(const rmat3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

solution solve_3x3(imat3 w, rvec3 t) {
  solution s;
  const int det = detail::determ_a_i(w);
  if (det != 0) {
    for (int j = 0; j < 3; ++j) {
      rmat3 m{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
              c == j ? t[static_cast<std::size_t>(r)]
                     : static_cast<float>(w[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      s.ts[static_cast<std::size_t>(j)] = det_r(m) / static_cast<float>(det);
    }
    s.cf = {0.0f, 0.0f, 0.0f};
    return s;
  }
  auto zero_row = [&](int r) { return w[static_cast<std::size_t>(r)] == irow3{0, 0, 0}; };
  int zeros = 0;
  for (int r = 0; r < 3; ++r)
    if (zero_row(r)) ++zeros;
  if (zeros == 3) {
    if (std::fabs(t[0]) < solver_tol && std::fabs(t[1]) < solver_tol && std::fabs(t[2]) < solver_tol)
      s.ix = {1, 2, 3};
    else
      s.ok = false;
    return s;
  }
  if (zeros == 2) {
    int r = 0;
    while (zero_row(r)) ++r;
    return solve_1x3(w[static_cast<std::size_t>(r)], t[static_cast<std::size_t>(r)]);
  }
  if (zeros == 1) {
    std::array<irow3, 2> m{};
    std::array<float, 2> tt{};
    int k = 0;
    for (int r = 0; r < 3; ++r)
      if (!zero_row(r)) {
        m[static_cast<std::size_t>(k)] = w[static_cast<std::size_t>(r)];
        tt[static_cast<std::size_t>(k)] = t[static_cast<std::size_t>(r)];
        ++k;
      }
    return solve_2x3(m, tt);
  }
  // Rows that are integer multiples of each other are made equal, the
  // smaller row being kept.
  auto scaled_equal = [](const irow3& big, const irow3& small, int f) {
    for (int c = 0; c < 3; ++c)
      if (big[static_cast<std::size_t>(c)] != f * small[static_cast<std::size_t>(c)]) return false;
    return true;
  };
  for (const auto& pr : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
    irow3& r1 = w[static_cast<std::size_t>(pr.first)];
    irow3& r2 = w[static_cast<std::size_t>(pr.second)];
    for (int j = 0; j < 3; ++j) {
      const int a1 = r1[static_cast<std::size_t>(j)], a2 = r2[static_cast<std::size_t>(j)];
      if (std::abs(a2) < std::abs(a1)) {
        const int f = a2 == 0 ? 0 : a1 / a2;
        if (f != 0 && scaled_equal(r1, r2, f)) {
          r1 = r2;
          t[static_cast<std::size_t>(pr.first)] = t[static_cast<std::size_t>(pr.second)];
          break;
        }
      } else {
        const int f = a1 == 0 ? 0 : a2 / a1;
        if (f != 0 && scaled_equal(r2, r1, f)) {
          r2 = r1;
          t[static_cast<std::size_t>(pr.second)] = t[static_cast<std::size_t>(pr.first)];
          break;
        }
      }
    }
  }
  if (w[0] == w[1] && w[1] == w[2]) return solve_1x3(w[0], t[0]);
  if (w[0] == w[1]) return solve_2x3({w[1], w[2]}, {t[1], t[2]});
  return solve_2x3({w[0], w[1]}, {t[0], t[1]});
}

// ---------------------------------------------------------------------------
std::string fraction(float v) {
  std::string s(10, ' ');
  detail::get_fraction_2dig(v, s);
  return std::string(detail::trim_view(detail::adjustl(s)));
}

std::string point_text(const rvec3& v) {
  std::string s;
  get_string_resolv(v, rvec3{}, {0, 0, 0}, s);
  return s;
}

std::string locus_text(const solution& s) {
  std::string text;
  get_string_resolv(s.ts, s.cf, s.ix, text);
  return text;
}

imat3 minus_identity(imat3 r) {
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] -= 1;
  return r;
}

rvec3 neg(const rvec3& v) { return {-v[0], -v[1], -v[2]}; }
rvec3 sub(const rvec3& a, const rvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
rvec3 add(const rvec3& a, const rvec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
bool small(const rvec3& v) {
  return std::fabs(v[0]) <= eps && std::fabs(v[1]) <= eps && std::fabs(v[2]) <= eps;
}

// The point off the axis used for the sense; kept from one call to the next
// (an axis with no positive component of its second point leaves it as the
// previous call set it).
rvec3 sense_point{0.0f, 0.0f, 0.0f};

// Sense of the rotation (R, t0) about the axis s: true for "+" (the
// rotation-inversion convention being the opposite).
bool positive_sense(const imat3& R, const rvec3& t0, const solution& s) {
  rvec3 P{0.0f, 0.0f, 0.0f}, Q{1.0f, 1.0f, 1.0f};
  for (std::size_t i = 0; i < 3; ++i) {
    if (s.ix[i] == 0) {
      P[i] = Q[i] = s.ts[i];
    } else {
      const auto j = static_cast<std::size_t>(s.ix[i] - 1);
      P[i] = P[j] * s.cf[i] + s.ts[i];
      Q[i] = Q[j] * s.cf[i] + s.ts[i];
    }
  }
  rvec3& D = sense_point;
  if (Q[0] > 0.0f) {
    D[2] = 0.5f * Q[2];
    D[1] = 0.7f * Q[1];
    D[0] = -(D[1] * Q[1] + D[2] * Q[2]) / Q[0];
  } else if (Q[1] > 0.0f) {
    D[0] = 0.5f * Q[0];
    D[2] = 0.7f * Q[2];
    D[1] = -(Q[0] * D[0] + D[2] * Q[2]) / Q[1];
  } else if (Q[2] > 0.0f) {
    D[0] = 0.5f * Q[0];
    D[1] = 0.7f * Q[1];
    D[2] = -(Q[0] * D[0] + D[1] * Q[1]) / Q[2];
  }
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(D[i] - P[i]) <= eps) D[i] = D[i] * D[i] + 0.5f * static_cast<float>(i + 1);
  const rvec3 E = add(detail::matvec(R, D), t0);
  const rmat3 m{{sub(Q, P), sub(D, P), sub(E, P)}};
  return det_r(m) > 0.0f;
}

}  // namespace

void get_string_resolv(const rvec3& t, const rvec3& x, const std::array<int, 3>& ix,
                       std::string& text) {
  rvec3 c = x;
  for (float v : x)
    if (fraction(v).find("1/2") != std::string::npos) {
      c = {2.0f * x[0], 2.0f * x[1], 2.0f * x[2]};
      break;
    }
  std::string out;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::fabs(c[i]) <= eps) {
      std::string f = fraction(t[i]);
      if (!f.empty() && f[0] == '+') f.erase(0, 1);
      out += f;
    } else {
      std::string f = fraction(c[i]);
      if (std::fabs(std::fabs(c[i]) - 1.0f) <= eps) {
        if (f == "+1") f.clear();
        else if (f == "-1") f = "-";
      } else if (!f.empty() && f[0] == '+') {
        f.erase(0, 1);
      }
      out += f;
      if (ix[i] >= 1 && ix[i] <= 3) out += "xyz"[ix[i] - 1];
      if (std::fabs(t[i]) > 0.0f) out += fraction(t[i]);
    }
    if (i < 2) out += ", ";
  }
  std::string packed;
  for (char ch : out)
    if (ch != ' ') packed += ch;
  detail::put_text(text, packed);
}

void symmetry_symbol_str(const imat3& rot, const rvec3& t, std::string& symbol) {
  const int n = axes_rotation(rot);
  const rvec3 t0 = detail::modulo_lat(t);
  std::string out;
  if (n == 1) {
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= 0.0006f)
      out = "1";
    else
      out = "t (" + point_text(t0) + ")";
  } else if (n == -1) {
    out = "-1 " + point_text({0.5f * t0[0], 0.5f * t0[1], 0.5f * t0[2]});
  } else if (n == -2) {
    const rvec3 u = add(t0, detail::matvec(rot, t0));
    const imat3 w = minus_identity(rot);
    if (small(u)) {
      out = "m " + locus_text(solve_3x3(w, neg(t0)));
    } else {
      const rvec3 g{0.5f * u[0], 0.5f * u[1], 0.5f * u[2]};
      const std::string plane = locus_text(solve_3x3(w, neg(sub(t0, g))));
      auto is = [&](const rvec3& v, float a, float b, float c) {
        return std::fabs(v[0] - a) <= eps && std::fabs(v[1] - b) <= eps && std::fabs(v[2] - c) <= eps;
      };
      char letter = 'g';
      if (is(g, 0.5f, 0.0f, 0.0f)) letter = 'a';
      if (is(g, 0.0f, 0.5f, 0.0f)) letter = 'b';
      if (is(g, 0.0f, 0.0f, 0.5f)) letter = 'c';
      constexpr float h_ = 0.5f;
      if (is(g, h_, h_, 0.0f) || is(g, 0.0f, h_, h_) || is(g, h_, 0.0f, h_) || is(g, h_, h_, h_) ||
          is(g, -h_, h_, h_) || is(g, h_, -h_, h_) || is(g, h_, h_, -h_))
        letter = 'n';
      rvec3 hh;
      for (std::size_t i = 0; i < 3; ++i) {
        float v = (10.0f + g[i]) - std::trunc(10.0f + g[i]);
        if (v > 0.5f) v -= 1.0f;
        hh[i] = v;
      }
      // Components: a value, or pm for "plus or minus 1/4".
      constexpr float pm = -9.0f;
      constexpr float q = 0.25f;
      constexpr std::array<std::array<float, 3>, 9> d_patterns{{{q, pm, 0.0f},
                                                                {0.0f, q, pm},
                                                                {pm, 0.0f, q},
                                                                {q, q, pm},
                                                                {pm, q, q},
                                                                {q, pm, q},
                                                                {-q, q, pm},
                                                                {pm, -q, q},
                                                                {q, pm, -q}}};
      for (const auto& pat : d_patterns) {
        bool match = true;
        for (std::size_t i = 0; i < 3 && match; ++i)
          match = pat[i] == pm ? std::fabs(std::fabs(hh[i]) - q) <= eps
                               : std::fabs(hh[i] - pat[i]) <= eps;
        if (match) {
          letter = 'd';
          break;
        }
      }
      if (letter == 'a' || letter == 'b' || letter == 'c')
        out = std::string(1, letter) + " " + plane;
      else
        out = std::string(1, letter) + " (" + point_text(g) + ") " + plane;
    }
  } else if (n == 2 || n == 3 || n == 4 || n == 6) {
    rvec3 w = t0, v = t0;
    for (int k = 1; k < n; ++k) {
      v = detail::matvec(rot, v);
      w = add(w, v);
    }
    const imat3 rm = minus_identity(rot);
    const bool pure = small(w);
    const rvec3 s = pure ? rvec3{} : rvec3{w[0] / static_cast<float>(n), w[1] / static_cast<float>(n),
                                           w[2] / static_cast<float>(n)};
    const solution axis = solve_3x3(rm, neg(sub(t0, s)));
    const bool plus = positive_sense(rot, t0, axis);
    out = std::to_string(n);
    if (n != 2) out += plus ? '+' : '-';
    if (pure)
      out += " " + locus_text(axis);
    else
      out += " (" + point_text(s) + ") " + locus_text(axis);
  } else if (n == -3 || n == -4 || n == -6) {
    const solution centre = solve_3x3(minus_identity(rot), neg(t0));
    const imat3 r2 = detail::matmul(rot, rot);
    const solution axis = solve_3x3(minus_identity(r2), neg(add(t0, detail::matvec(rot, t0))));
    const bool plus = !positive_sense(rot, t0, axis);
    out = std::to_string(n) + (plus ? "+" : "-") + " " + locus_text(axis) + "; " +
          point_text(centre.ts);
  }
  detail::put_text(symbol, out);
}

void symmetry_symbol_op(const symop_type& op, std::string& symbol) {
  symmetry_symbol_str(op.rot, op.tr, symbol);
}

namespace {
symop_type work_operator;
}

void symmetry_symbol_xyz(std::string_view text, std::string& symbol) {
  read_xsym(text, 1, work_operator.rot, &work_operator.tr);
  symmetry_symbol_str(work_operator.rot, work_operator.tr, symbol);
}

}  // namespace crystallographic_symmetry
