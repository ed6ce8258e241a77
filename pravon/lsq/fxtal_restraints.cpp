// Restraints added to the normal equations of a cycle: linear restraints
// between refined parameters, and the distances, angles and moment
// magnitudes of each phase. A restraint with target t, standard deviation
// sigma and current value v has the weight w = chi2 / sigma^2 and adds
// w dv/dp_a dv/dp_b to RJAC(a, b) (a <= b), w (t - v) dv/dp_a to VX(a) and
// w (t - v)^2 to its penalty.
#include <cmath>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"
#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

constexpr double rad_to_deg = 57.29577951308232;

// One coordinate of a restraint: its refined parameter number, multiplier
// and the derivative of the restrained value with respect to it.
struct term {
  int number = 0;
  float multiplier = 0.0f;
  double derivative = 0.0;
};

// The terms of one restraint, kept from restraint to restraint and handed
// out cleared, not freed: once grown, a cycle allocates nothing for them.
std::vector<term>& work_terms() {
  static std::vector<term> t;
  t.clear();
  return t;
}

// Adds w dv/dp_a dv/dp_b (scale^2 applied) and w delta dv/dp_a for the terms
// with refined numbers 1..n_refined.
void add_to_equations(const std::vector<term>& terms, double w, double delta, double scale) {
  const int nref = pp::refinement_state.n_refined;
  for (const term& a : terms) {
    if (a.number < 1 || a.number > nref) continue;
    const double da = a.multiplier * a.derivative * scale;
    pp::VX(a.number) += static_cast<float>(w * delta * da);
    for (const term& b : terms) {
      if (b.number < a.number || b.number > nref) continue;
      pp::RJAC(a.number, b.number) += static_cast<float>(w * da * b.multiplier * b.derivative * scale);
    }
  }
}

// The three coordinate terms of an atom.
void coordinate_terms(int atom, const real3& d, std::vector<term>& terms) {
  for (std::size_t m = 0; m < 3; ++m) {
    const pp::coded_value& c = pp::refinement_state.atom(atom).atom_param[m + 1];
    terms.push_back({c.number, c.multiplier, d[m]});
  }
}

real3 position_of(int atom) {
  const auto& p = pp::refinement_state.atom(atom).atom_param;
  return {p[1].value, p[2].value, p[3].value};
}

// The sign and rotation of a signed standard-rotation number (0: identity).
struct operation {
  int sign = 1;
  crystallographic_symmetry::imat3 rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};
operation operation_of(int code) {
  operation op;
  const int k = std::abs(code);
  if (k >= 1 && k <= static_cast<int>(crystallographic_symmetry::ref_rotations.size()))
    op.rot = crystallographic_symmetry::ref_rotations[static_cast<std::size_t>(k - 1)];
  op.sign = code < 0 ? -1 : 1;
  return op;
}
std::array<double, 3> apply(const operation& op, const real3& x, const real3& t) {
  std::array<double, 3> y{};
  for (std::size_t i = 0; i < 3; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < 3; ++j) s += op.rot[i][j] * static_cast<double>(x[j]);
    y[i] = op.sign * s + t[i];
  }
  return y;
}
// (s R)^T g: the derivative with respect to x of a function of s R x + t.
real3 pull_back(const operation& op, const std::array<double, 3>& g) {
  real3 r{};
  for (std::size_t j = 0; j < 3; ++j) {
    double s = 0.0;
    for (std::size_t i = 0; i < 3; ++i) s += op.rot[i][j] * g[i];
    r[j] = static_cast<float>(op.sign * s);
  }
  return r;
}

// The metric of the phase's cell with unit diagonal (the cosines of the cell
// angles) and the cell lengths.
struct cell_metric {
  std::array<std::array<double, 3>, 3> cosines{};
  std::array<double, 3> length{};
};
cell_metric metric_of(int ph) {
  const crystal_types::crystal_cell_type& c = pp::refinement_state.phase(ph).phase_cell;
  cell_metric g;
  const double ca = math_gen::cosd_dp(c.ang[0]), cb = math_gen::cosd_dp(c.ang[1]), cg = math_gen::cosd_dp(c.ang[2]);
  g.cosines = {{{1.0, cg, cb}, {cg, 1.0, ca}, {cb, ca, 1.0}}};
  for (std::size_t i = 0; i < 3; ++i) g.length[i] = c.cell[i];
  return g;
}
// The direct metric G_mn = a_m a_n cos(gamma_mn) applied to u.
std::array<double, 3> direct_metric_times(const cell_metric& g, const std::array<double, 3>& u) {
  std::array<double, 3> r{};
  for (std::size_t m = 0; m < 3; ++m)
    for (std::size_t n = 0; n < 3; ++n) r[m] += g.length[m] * g.length[n] * g.cosines[m][n] * u[n];
  return r;
}
double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void finish_statistics(pp::restraint_statistics& st, double penalty, double squares) {
  if (st.count > 0) {
    st.mean_weighted = static_cast<float>(penalty / st.count);
    st.rms = static_cast<float>(std::sqrt(squares / st.count));
  } else {
    st.mean_weighted = st.rms = 0.0f;
  }
}

void not_applied(const char* kind, int j) {
  std::string line(80, ' ');
  fortio::write_internal(line, "(a,a,a,i3,a)", " => Warning ", kind, " constraint: ", j, " not applied!");
  pravon_inout::mess_cons(line);
}

// Atoms whose labels begin with the restraint's prefix (its blanks cut).
bool label_matches(const std::string& label, const std::string& prefix) {
  const std::string_view p = fortio::trim_view(prefix);
  return !p.empty() && std::string_view(label).substr(0, p.size()) == p;
}

}  // namespace

void distan2(const real3& x1, const real3& x2, float& distance, real3& d1, real3& d2, int ph, int j) {
  const pp::distance_constraint& r = pp::refinement_state.phase(ph).dist_constraints[static_cast<std::size_t>(j - 1)];
  const operation op = operation_of(r.ITnum);
  const std::array<double, 3> y = apply(op, x2, r.T);
  const cell_metric g = metric_of(ph);
  std::array<double, 3> delta{};
  for (std::size_t m = 0; m < 3; ++m) delta[m] = (x1[m] - y[m]) * g.length[m];
  std::array<double, 3> gd{};
  for (std::size_t m = 0; m < 3; ++m)
    for (std::size_t n = 0; n < 3; ++n) gd[m] += g.cosines[m][n] * delta[n];
  distance = static_cast<float>(std::sqrt(std::max(0.0, dot(delta, gd))));
  std::array<double, 3> g1{}, g2{};
  for (std::size_t m = 0; m < 3; ++m) {
    g1[m] = g.length[m] * gd[m];
    g2[m] = -g1[m];
    d1[m] = static_cast<float>(g1[m]);
  }
  d2 = pull_back(op, g2);
}

void angle2(const real3& x1, const real3& x2, const real3& x3, float& angle, real3& d1, real3& d2, real3& d3, int ph,
            int j) {
  const pp::angle_constraint& r = pp::refinement_state.phase(ph).angle_constraints[static_cast<std::size_t>(j - 1)];
  const operation op2 = operation_of(r.ITnum[0]), op3 = operation_of(r.ITnum[1]);
  const std::array<double, 3> y2 = apply(op2, x2, r.T[0]), y3 = apply(op3, x3, r.T[1]);
  std::array<double, 3> u{}, v{};
  for (std::size_t m = 0; m < 3; ++m) {
    u[m] = x1[m] - y2[m];
    v[m] = y3[m] - y2[m];
  }
  const cell_metric g = metric_of(ph);
  const std::array<double, 3> gu = direct_metric_times(g, u), gv = direct_metric_times(g, v);
  const double uu = dot(u, gu), vv = dot(v, gv), uv = dot(u, gv);
  const double lu = std::sqrt(uu), lv = std::sqrt(vv);
  const double c = lu > 0.0 && lv > 0.0 ? uv / (lu * lv) : 1.0;
  angle = static_cast<float>(math_gen::acosd_dp(std::clamp(c, -1.0, 1.0)));
  const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
  std::array<double, 3> du{}, dv{}, dy2{};
  // d(theta)/d(cos) in degrees; collinear atoms (sin = 0) give no derivative.
  const double f = s > 1.0e-12 && lu > 0.0 && lv > 0.0 ? -rad_to_deg / s : 0.0;
  for (std::size_t m = 0; m < 3; ++m) {
    if (f != 0.0) {
      du[m] = f * (gv[m] / (lu * lv) - c * gu[m] / uu);
      dv[m] = f * (gu[m] / (lu * lv) - c * gv[m] / vv);
    }
    dy2[m] = -(du[m] + dv[m]);
    d1[m] = static_cast<float>(du[m]);
  }
  d2 = pull_back(op2, dy2);
  d3 = pull_back(op3, dv);
}

void slack(float chi2) {
  pp::refinement_state_type& rs = pp::refinement_state;
  for (int k = 1; k <= rs.Nph; ++k) {
    pp::phase_state& ph = rs.phase(k);
    for (auto& st : ph.restraint_stats) st = pp::restraint_statistics{};
    // Distances.
    double penalty = 0.0, squares = 0.0;
    pp::restraint_statistics& sd = ph.restraint_stats[pp::distance_restraints];
    for (std::size_t j = 0; j < ph.dist_constraints.size(); ++j) {
      pp::distance_constraint& r = ph.dist_constraints[j];
      if (r.atom[0] == 0 || r.atom[1] == 0) {
        not_applied("distance", static_cast<int>(j + 1));
        continue;
      }
      float d = 0.0f;
      real3 D1{}, D2{};
      distan2(position_of(r.atom[0]), position_of(r.atom[1]), d, D1, D2, k, static_cast<int>(j + 1));
      r.calc = d;
      const double w = chi2 / (static_cast<double>(r.SIGMA) * r.SIGMA), delta = static_cast<double>(r.DIST) - d;
      penalty += w * delta * delta;
      squares += delta * delta;
      ++sd.count;
      if (d > 0.0f) {
        std::vector<term>& terms = work_terms();
        coordinate_terms(r.atom[0], D1, terms);
        coordinate_terms(r.atom[1], D2, terms);
        add_to_equations(terms, w, delta, 1.0 / d);
      }
    }
    finish_statistics(sd, penalty, squares);
    // Angles.
    penalty = squares = 0.0;
    pp::restraint_statistics& sa = ph.restraint_stats[pp::angle_restraints];
    for (std::size_t j = 0; j < ph.angle_constraints.size(); ++j) {
      pp::angle_constraint& r = ph.angle_constraints[j];
      if (r.atom[0] == 0 || r.atom[1] == 0 || r.atom[2] == 0) {
        not_applied("angle", static_cast<int>(j + 1));
        continue;
      }
      float theta = 0.0f;
      real3 D1{}, D2{}, D3{};
      angle2(position_of(r.atom[0]), position_of(r.atom[1]), position_of(r.atom[2]), theta, D1, D2, D3, k,
             static_cast<int>(j + 1));
      r.calc = theta;
      const double w = chi2 / (static_cast<double>(r.sigma) * r.sigma), delta = static_cast<double>(r.angle) - theta;
      penalty += w * delta * delta;
      squares += delta * delta;
      ++sa.count;
      std::vector<term>& terms = work_terms();
      coordinate_terms(r.atom[0], D1, terms);
      coordinate_terms(r.atom[1], D2, terms);
      coordinate_terms(r.atom[2], D3, terms);
      add_to_equations(terms, w, delta, 1.0);
    }
    finish_statistics(sa, penalty, squares);
    // Moment magnitudes.
    penalty = squares = 0.0;
    pp::restraint_statistics& sm = ph.restraint_stats[pp::moment_restraints];
    if (!ph.moment_constraints.empty()) {
      const bool components = ph.Jbt == 1 || ph.Jbt == 10 || ph.Jbt == 15;
      const cell_metric g = metric_of(k);
      const int offset = pp::atom_offset(k);
      for (int i = 1; i <= ph.Nat; ++i) {
        pp::atom_state& at = rs.atom(offset + i);
        if (at.N_t == 0 || at.N_t == 2) continue;
        for (const pp::moment_constraint& r : ph.moment_constraints) {
          if (!label_matches(at.label, r.label)) continue;
          const double w = chi2 / (static_cast<double>(r.sigma) * r.sigma);
          std::vector<term>& terms = work_terms();
          double mu = 0.0;
          if (components) {
            const std::array<double, 3> M = {at.atom_param[6].value, at.atom_param[7].value, at.atom_param[8].value};
            std::array<double, 3> GM{};
            for (std::size_t a = 0; a < 3; ++a)
              for (std::size_t b = 0; b < 3; ++b) GM[a] += g.cosines[a][b] * M[b];
            mu = std::sqrt(std::max(0.0, dot(M, GM)));
            if (mu > 0.0)
              for (std::size_t a = 0; a < 3; ++a)
                terms.push_back({at.atom_param[6 + a].number, at.atom_param[6 + a].multiplier, GM[a] / mu});
          } else {
            mu = at.atom_param[6].value;
            terms.push_back({at.atom_param[6].number, at.atom_param[6].multiplier, 1.0});
          }
          const double delta = static_cast<double>(r.value) - mu;
          add_to_equations(terms, w, delta, 1.0);
          penalty += w * delta * delta;
          squares += delta * delta;
          ++sm.count;
        }
      }
    }
    finish_statistics(sm, penalty, squares);
  }
}

void l_restrain(float chi2) {
  pp::refinement_state_type& rs = pp::refinement_state;
  double penalty = 0.0;
  const int nref = rs.n_refined;
  for (int i = 1; i <= rs.NLI; ++i) {
    pp::linear_restraint& r = rs.lin_restraint(i);
    const double w = chi2 / (static_cast<double>(r.sigma) * r.sigma);
    double v = 0.0;
    bool unnumbered = false;
    for (int j = 1; j <= r.n_coef; ++j) {
      const int n = r.param(j);
      // A term without a parameter number has no value of its own: it adds
      // nothing (VALX(0) holds whatever an unnumbered slot left there).
      if (n < 1 || n > rs.MaxPARAM) {
        unnumbered = true;
        continue;
      }
      v += r.coef(j) * static_cast<double>(pp::VALX[static_cast<std::size_t>(n)]);
    }
    if (unnumbered && r.unnumbered_reported == 0) {
      r.unnumbered_reported = 1;
      const std::string line = fortio::write_str(
          "(a,i2,a)", " => Warning linear restraint: ", i, " has a term without parameter number: the term adds nothing");
      lsd::warn_both(line);
    }
    r.current = static_cast<float>(v);
    const double delta = static_cast<double>(r.value) - v;
    penalty += w * delta * delta;
    for (int j = 1; j <= r.n_coef; ++j) {
      const int nj = r.param(j);
      if (nj < 1 || nj > nref) continue;
      const double cj = r.coef(j);
      pp::VX(nj) += static_cast<float>(cj * w * delta);
      for (int k = 1; k <= r.n_coef; ++k) {
        const int nk = r.param(k);
        if (nk < 1 || nk > nref || nk < nj) continue;
        pp::RJAC(nj, nk) += static_cast<float>(r.coef(k) * w * cj);
      }
    }
  }
  rs.linear_restraint_penalty = static_cast<float>(penalty);
}
