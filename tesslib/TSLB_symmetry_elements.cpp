// crystallographic_symmetry: symmetry-element symbols of operators (kind,
// sense, glide or screw part and location, as "2 (0,0,1/2) 1/4,0,z").
#include "TSLB_math_3D.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace {

// Absolute tolerance on single components, used for zero vectors, vanishing or unit coefficients
// and glide matching. It suits values of order one, such as cell fractions.
constexpr float eps = 0.0002f;

// Solution set of w x = t as math_3d's solver writes it: component k
// is ts(k) + cf(k) * p(ix(k)), ix(k) = 0 for a fixed component, a free
// component named by its own parameter where it can be.
struct solution {
  rvec3 ts{0.0f, 0.0f, 0.0f};
  rvec3 cf{1.0f, 1.0f, 1.0f};
  std::array<int, 3> ix{0, 0, 0};
};

solution solve_3x3(const imat3& w, const rvec3& t) {
  solution s;
  math_3d::resolv_sist_3x3(w, t, s.ts, s.cf, s.ix);
  return s;
}

// ---------------------------------------------------------------------------
std::string fraction(float v) {
  std::string s(10, ' ');
  detail::get_fraction_2dig(v, s);
  return std::string(detail::trim_view(detail::adjustl(s)));
}

// Zero coefficients send each component down the constant branch of get_string_resolv, so only the
// numbers of v are printed.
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

// Takes the matrix by value, so the caller's rotation stays intact while the diagonal is lowered.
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
  // P and Q become the points of the axis at parameter 0 and 1. For the axis 1/4,0,z they are
  // (1/4,0,0) and (1/4,0,1), so Q - P is the direction of the axis.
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
  // The first positive component of Q is the divisor, and the component solved for makes D
  // perpendicular to Q. The unequal factors 0.5 and 0.7 fix the other two.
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
  // E is the image of D. The determinant of Q-P, D-P, E-P is positive when the turn from D to E is
  // right-handed about the axis. For -y,x,z, D is (0.5,1,1.5), E is (-1,0.5,1.5) and the
  // determinant 1.25, hence "+". A screw part only adds a multiple of the first row to the third,
  // so it cannot change the sign.
  const rvec3 E = add(detail::matvec(R, D), t0);
  const rmat3 m{{sub(Q, P), sub(D, P), sub(E, P)}};
  return math_3d::determ_a_r(m) > 0.0f;
}

}  // namespace

void get_string_resolv(const rvec3& t, const rvec3& x, const std::array<int, 3>& ix,
                       std::string& text) {
  // A coefficient of 1/2 is removed by doubling all three, which only rescales the free parameter:
  // x,x/2,0 becomes 2x,x,0. The constants in t must stay as they are, or the locus would move.
  rvec3 c = x;
  for (float v : x)
    if (fraction(v).find("1/2") != std::string::npos) {
      c = {2.0f * x[0], 2.0f * x[1], 2.0f * x[2]};
      break;
    }
  std::string out;
  for (std::size_t i = 0; i < 3; ++i) {
    // A component without a parameter is its constant alone, and a leading plus is dropped because
    // nothing stands before it.
    if (std::fabs(c[i]) <= eps) {
      std::string f = fraction(t[i]);
      if (!f.empty() && f[0] == '+') f.erase(0, 1);
      out += f;
    } else {
      std::string f = fraction(c[i]);
      // A unit coefficient is implied by the letter, so "+1" vanishes and "-1" keeps only its
      // sign.
      if (std::fabs(std::fabs(c[i]) - 1.0f) <= eps) {
        if (f == "+1") f.clear();
        else if (f == "-1") f = "-";
      } else if (!f.empty() && f[0] == '+') {
        f.erase(0, 1);
      }
      out += f;
      if (ix[i] >= 1 && ix[i] <= 3) out += "xyz"[ix[i] - 1];
      // The fraction keeps its sign here, because that sign joins it to the letter, as in x+1/4.
      if (std::fabs(t[i]) > 0.0f) out += fraction(t[i]);
    }
    if (i < 2) out += ", ";
  }
  // Dropping the blanks also closes up the ", " separators, giving 1/4,0,z.
  std::string packed;
  for (char ch : out)
    if (ch != ' ') packed += ch;
  detail::put_text(text, packed);
}

// The value n from axes_rotation selects the case, and the location is worked out from the reduced
// translation t0. An n that fits no case leaves the text empty, and symbol receives that.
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
    // The fixed point of -x + t0 is t0/2, so a translation of (1/2,0,0) puts the inversion at
    // 1/4,0,0.
    out = "-1 " + point_text({0.5f * t0[0], 0.5f * t0[1], 0.5f * t0[2]});
  } else if (n == -2) {
    // Applying the operator twice gives the pure translation u = t0 + R t0, which is twice the
    // glide. For x,-y+1/2,z+1/2, u is (0,0,1), the glide (0,0,1/2) and the plane x,1/4,z.
    const rvec3 u = add(t0, detail::matvec(rot, t0));
    const imat3 w = minus_identity(rot);
    if (small(u)) {
      out = "m " + locus_text(solve_3x3(w, neg(t0)));
    } else {
      const rvec3 g{0.5f * u[0], 0.5f * u[1], 0.5f * u[2]};
      // The glide lies in the plane and has to be taken out first: with it the operator has no
      // fixed point and the equations no solution.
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
      // Wraps each glide component into -1/2 to 1/2 so that equivalent quarters compare alike: 3/4
      // becomes 10.75, then 0.75, then -1/4. The offset of 10 keeps the truncated number positive
      // for small negative glides.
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
      // Each pattern needs components of 1/4 in size, so a glide already named a, b, c or n, which
      // has only zeros and halves, cannot be renamed here.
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
      // The letters a, b and c fix the glide vector by themselves; n, d and g do not, so the
      // vector is printed with them.
      if (letter == 'a' || letter == 'b' || letter == 'c')
        out = std::string(1, letter) + " " + plane;
      else
        out = std::string(1, letter) + " (" + point_text(g) + ") " + plane;
    }
  } else if (n == 2 || n == 3 || n == 4 || n == 6) {
    // Sums t0 + R t0 + ... over n terms, the translation of the n-th power of the operator. Its
    // n-th part is the screw vector: -y,x,z+1/4 sums to (0,0,1) and gives (0,0,1/4).
    rvec3 w = t0, v = t0;
    for (int k = 1; k < n; ++k) {
      v = detail::matvec(rot, v);
      w = add(w, v);
    }
    const imat3 rm = minus_identity(rot);
    const bool pure = small(w);
    const rvec3 s = pure ? rvec3{} : rvec3{w[0] / static_cast<float>(n), w[1] / static_cast<float>(n),
                                           w[2] / static_cast<float>(n)};
    // Without its screw part the operator is a plain rotation, and its fixed points are the axis.
    const solution axis = solve_3x3(rm, neg(sub(t0, s)));
    // This runs for n = 2 as well, where no sign is printed, and so still updates sense_point for
    // later calls.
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
    // The operator itself fixes only that point. Its square, with translation t0 + R t0, is a
    // proper rotation about the same axis, so the fixed points of the square give the line.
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
// Shared by all calls of symmetry_symbol_xyz, which therefore must not run at the same time.
symop_type work_operator;
}

void symmetry_symbol_xyz(std::string_view text, std::string& symbol) {
  read_xsym(text, 1, work_operator.rot, &work_operator.tr);
  symmetry_symbol_str(work_operator.rot, work_operator.tr, symbol);
}

}  // namespace crystallographic_symmetry
