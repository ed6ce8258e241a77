// crystallographic_symmetry: changes of setting, translationengleiche
// subgroups and the equality of two groups.
//
// A change of setting x' = A x + a is carried out on the whole group: the
// lattice of the new cell (the images of the old lattice points, which must
// include every integer vector of the new cell), every operator conjugated
// by the change, and a new build from those operators; the result is checked
// to hold exactly the images of the old operators. A change that the group
// does not allow is an error, never a group with fewer operators.
#include <cmath>
#include <cctype>

#include "TSLB_string_util.h"
#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace {

using dmat = std::array<std::array<double, 3>, 3>;
using dvec = std::array<double, 3>;

constexpr double tol = 2.0e-4;

dmat to_d(const imat3& m) {
  dmat d{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d[i][j] = m[i][j];
  return d;
}

dmat mul(const dmat& a, const dmat& b) {
  dmat c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

dvec mul(const dmat& a, const dvec& v) {
  dvec r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
  return r;
}

double det(const dmat& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool inverse(const dmat& m, dmat& inv) {
  const double d = det(m);
  if (std::fabs(d) < 1.0e-6) return false;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const std::size_t j1 = (j + 1) % 3, j2 = (j + 2) % 3, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      inv[i][j] = (m[j1][i1] * m[j2][i2] - m[j1][i2] * m[j2][i1]) / d;
    }
  return true;
}

double frac(double v) {
  double f = v - std::floor(v);
  if (f > 1.0 - tol) f = 0.0;
  return f;
}
dvec frac(const dvec& v) { return {frac(v[0]), frac(v[1]), frac(v[2])}; }

bool integral(double v) { return std::fabs(v - std::nearbyint(v)) < tol; }
bool integral(const dvec& v) { return integral(v[0]) && integral(v[1]) && integral(v[2]); }

dvec sub(const dvec& a, const dvec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
dvec add(const dvec& a, const dvec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
dvec to_d(const rvec3& v) { return {v[0], v[1], v[2]}; }
rvec3 to_f(const dvec& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

bool same_point_mod1(const dvec& a, const dvec& b) { return integral(sub(a, b)); }

// A change of coordinates x' = A x + a.
struct change {
  dmat A{}, Ainv{};
  dvec a{};
};

// The group after the change of coordinates, built anew. letter, when given,
// must name the lattice found. On failure the error pair is set and false
// returned.
bool transform_group(const spacegroup_type& old, const change& c, spacegroup_type& out,
                     std::optional<char> letter) {
  const int L = std::clamp(old.num_lattice_points, 1, max_lattice_points);
  std::vector<dvec> old_points;
  for (int k = 0; k < L; ++k) old_points.push_back(to_d(old.centring_vectors[static_cast<std::size_t>(k)]));

  // Every integer vector of the new cell must be a lattice vector.
  for (std::size_t i = 0; i < 3; ++i) {
    const dvec v{c.Ainv[0][i], c.Ainv[1][i], c.Ainv[2][i]};
    bool found = false;
    for (const dvec& p : old_points) found = found || integral(sub(v, p));
    if (!found) {
      detail::set_error(" The new cell is not a cell of the lattice of the group");
      return false;
    }
  }
  // Lattice points of the new cell: images of the old points and of the old
  // cell edges, closed under addition modulo 1.
  std::vector<dvec> points{{0, 0, 0}}, gens;
  for (const dvec& p : old_points) gens.push_back(frac(mul(c.A, p)));
  for (std::size_t i = 0; i < 3; ++i) gens.push_back(frac(dvec{c.A[0][i], c.A[1][i], c.A[2][i]}));
  for (std::size_t k = 0; k < points.size(); ++k)
    for (const dvec& g : gens) {
      const dvec s = frac(add(points[k], g));
      bool known = false;
      for (const dvec& q : points) known = known || same_point_mod1(q, s);
      if (known) continue;
      if (static_cast<int>(points.size()) == max_lattice_points) {
        detail::set_error(" Too many lattice points in the new cell (at most 12)");
        return false;
      }
      points.push_back(s);
    }

  // One operator per rotation, conjugated by the change.
  std::vector<std::string> texts;
  for (std::size_t k = 1; k < points.size(); ++k) {
    std::string t(40, ' ');
    get_symsymbi(imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, to_f(points[k]), t);
    texts.push_back(t);
  }
  std::vector<std::pair<imat3, dvec>> images;  // every old operator, transformed
  std::vector<imat3> seen;
  const int m = std::clamp(old.multiplicity, 0, max_operators);
  for (int j = 0; j < m; ++j) {
    const symop_type& op = old.operators[static_cast<std::size_t>(j)];
    const dmat R = mul(mul(c.A, to_d(op.rot)), c.Ainv);
    imat3 Ri{};
    for (std::size_t p = 0; p < 3; ++p)
      for (std::size_t q = 0; q < 3; ++q) {
        if (!integral(R[p][q])) {
          detail::set_error(" The change of basis does not keep the operators of the group integral");
          return false;
        }
        Ri[p][q] = static_cast<int>(std::nearbyint(R[p][q]));
      }
    const dvec t = frac(sub(add(mul(c.A, to_d(op.tr)), c.a), mul(R, c.a)));
    images.emplace_back(Ri, t);
    if (std::find(seen.begin(), seen.end(), op.rot) != seen.end()) continue;
    seen.push_back(op.rot);
    if (detail::is_identity(Ri)) continue;
    std::string s(40, ' ');
    get_symsymbi(Ri, to_f(t), s);
    texts.push_back(s);
  }
  // Groups are built with translations in twelfths of the cell edges.
  auto twelfths = [](const dvec& t) { return integral(dvec{12 * t[0], 12 * t[1], 12 * t[2]}); };
  bool whole = true;
  for (const dvec& p : points) whole = whole && twelfths(p);
  for (const auto& im : images) whole = whole && twelfths(im.second);
  if (!whole) {
    detail::set_error(" The new setting has translations that are not multiples of 1/12");
    return false;
  }
  if (texts.empty()) texts.emplace_back("x,y,z");
  set_spacegroup(" ", out, std::span<const std::string>(texts), static_cast<int>(texts.size()), "GEN");
  if (err_symm) return false;

  // The new group holds the images of the old operators and nothing else.
  const int Lnew = std::max(out.num_lattice_points, 1);
  bool complete = out.num_lattice_points == static_cast<int>(points.size()) &&
                  static_cast<long>(out.multiplicity) * L == static_cast<long>(m) * Lnew;
  for (std::size_t k = 0; complete && k < images.size(); ++k) {
    bool found = false;
    for (int j = 0; j < out.multiplicity && !found; ++j) {
      const symop_type& op = out.operators[static_cast<std::size_t>(j)];
      found = op.rot == images[k].first && integral(sub(to_d(op.tr), images[k].second));
    }
    complete = found;
  }
  if (!complete) {
    detail::set_error(" The group cannot be written in the new setting without changing its symmetry");
    return false;
  }
  if (letter && *letter != 'Z' && !fortio::equal(out.lattice_letter, std::string(1, *letter))) {
    detail::set_error(" The lattice " + std::string(1, *letter) +
                      " is not the lattice of the transformed group (" +
                      std::string(detail::trim_view(out.lattice_letter)) + ")");
    return false;
  }
  return true;
}

// Change of coordinates of an x,y,z transformation text.
change change_of_text(std::string_view text, bool& ok) {
  imat3 M{};
  rvec3 t{};
  read_xsym(text, 1, M, &t);
  init_err_symm();
  change c;
  c.A = to_d(M);
  c.a = to_d(t);
  ok = inverse(c.A, c.Ainv);
  return c;
}

change compose(const change& second, const change& first) {  // second after first
  change c;
  c.A = mul(second.A, first.A);
  c.a = add(mul(second.A, first.a), second.a);
  inverse(c.A, c.Ainv);
  return c;
}

change inverted(const change& c) {
  change r;
  r.A = c.Ainv;
  r.Ainv = c.A;
  const dvec v = mul(c.Ainv, c.a);
  r.a = {-v[0], -v[1], -v[2]};
  return r;
}

std::string text_of_change(const change& c) {
  rmat3 M{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) M[i][j] = static_cast<float>(c.A[i][j]);
  std::string s(40, ' ');
  get_symsymbr(M, to_f(c.a), s);
  return s;
}

std::string upper2(std::string_view w) {
  std::string s = detail::fixlen(w, 2);
  string_utilities::ucase(s);
  return s;
}

// The Hall symbol of a built group and, when the settings table knows it,
// the table's fields. A group whose operators do not fit a Hall symbol of
// at most four matrix symbols, or whose symbol written from its operators
// gives another group, keeps "unknown": that is no error of the group.
void name_group(spacegroup_type& g) {
  get_hallsymb_from_gener(g);  // writes g.hall_symbol
  if (err_symm) init_err_symm();
  if (!detail::hall_symbol_describes(g, g.hall_symbol)) g.hall_symbol = detail::fixlen("unknown", 16);
}

// Sorted operator texts of a group, for comparisons.
std::vector<std::string_view> sorted_texts(const spacegroup_type& g) {
  std::vector<std::string_view> v;
  const int m = std::clamp(g.multiplicity, 0, max_operators);
  for (int i = 0; i < m; ++i) v.push_back(detail::trim_view(g.operator_texts[static_cast<std::size_t>(i)]));
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

void get_setting_info(const rmat3& matrix, const rvec3& origin, std::string& text,
                      std::optional<std::string_view> kind) {
  rmat3 W = matrix;
  if (kind && upper2(*kind) == "IT")
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) W[i][j] = matrix[j][i];
  std::string s(80, ' ');
  get_symsymbr(W, rvec3{}, s);
  s = std::string(detail::trim_view(s));
  const auto i = s.find(',');
  if (i != std::string::npos) s = "a'=" + s.substr(0, i + 1) + " b'=" + s.substr(i + 1);
  const auto j = s.rfind(',');
  if (j != std::string::npos) s = s.substr(0, j + 1) + " c'=" + s.substr(j + 1);
  for (char& ch : s) {
    if (ch == 'x') ch = 'a';
    else if (ch == 'y') ch = 'b';
    else if (ch == 'z') ch = 'c';
  }
  std::string o(22, ' ');
  string_utilities::frac_trans_2dig(std::span<const float, 3>(origin.data(), 3), o);
  s += " ";
  s += " -> Origin: ";
  s += detail::trim_view(o);
  detail::put_text(text, s);
}

void setting_change(std::string_view from_word, std::string_view to_word, spacegroup_type& group,
                    std::string& text1, std::string& text2) {
  init_err_symm();
  symmetry_tables::set_system_equiv();
  if (text1.empty()) text1.assign(35, ' ');
  if (text2.empty()) text2.assign(35, ' ');
  text1.assign(text1.size(), ' ');
  text2.assign(text2.size(), ' ');
  const std::string f = upper2(from_word), t = upper2(to_word);
  if (detail::len_trim(f) == 0 || detail::len_trim(t) == 0) {
    detail::set_error(" Blank Option");
    return;
  }
  if (group.number < 1 || group.number > 230 || !symmetry_tables::System_Equiv.allocated()) {
    detail::set_error(" Space Group Not Defined...");
    return;
  }
  const auto& eq = symmetry_tables::System_Equiv(group.number);
  auto text_of_word = [&](const std::string& w) -> std::optional<std::string> {
    if (w == "IT") return std::string();
    if (w == "ML") return eq.ml_transform;
    if (w == "KO") return eq.ko_transform;
    if (w == "BC") return eq.bc_transform;
    if (w == "ZA") return eq.za_transform;
    return std::nullopt;
  };
  const auto ftext = text_of_word(f), ttext = text_of_word(t);
  if (!ftext || !ttext) {
    detail::set_error(" Unknown setting option: " + (ftext ? t : f));
    return;
  }
  const std::string setting = detail::fixlen("Changed from " + f + " to " + t, 80);
  if (f == t) {
    group.setting_type = setting;
    return;
  }
  // x(X) = P x(IT) + p and x(Y) = Q x(IT) + q: x(Y) = Q P^-1 (x(X) - p) + q.
  change P, Q;
  P.A = P.Ainv = Q.A = Q.Ainv = dmat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool ok = true;
  if (f != "IT") {
    P = change_of_text(*ftext, ok);
    detail::put_text(text1, detail::trim_view(*ftext));
  }
  if (ok && t != "IT") {
    Q = change_of_text(*ttext, ok);
    detail::put_text(text1, detail::trim_view(*ttext));
  }
  if (!ok) {
    detail::set_error("Inversion Matrix Failed");
    return;
  }
  const change c = compose(Q, inverted(P));
  detail::put_text(text2, detail::trim_view(text_of_change(inverted(c))));

  spacegroup_type out;
  if (!transform_group(group, c, out, std::nullopt)) return;
  out.number = group.number;
  name_group(out);
  if (out.number == group.number && fortio::equal(out.hm_symbol, "unknown")) {
    // Not a setting of the table: the group is named after its source, and
    // its asymmetric unit is the image of the old one.
    std::string packed(detail::trim_view(string_utilities::pack_string(group.hm_symbol)));
    out.hm_symbol = detail::fixlen("From(" + packed.substr(0, 15) + ")", 20);
    dvec lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (int corner = 0; corner < 8; ++corner) {
      dvec x;
      for (std::size_t i = 0; i < 3; ++i) x[i] = group.asym_unit[(corner >> i) & 1][i];
      const dvec y = add(mul(c.A, x), c.a);
      for (std::size_t i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], y[i]);
        hi[i] = std::max(hi[i], y[i]);
      }
    }
    out.asym_unit = {to_f(lo), to_f(hi)};
  }
  // The Wyckoff positions of the old setting, carried over.
  out.wyckoff = wyckoff_type{};
  const int nw = std::clamp(group.wyckoff.num_orbits, 0, max_wyckoff_orbits);
  for (int k = 0; k < nw; ++k) {
    imat3 W{};
    rvec3 w{};
    read_xsym(group.wyckoff.orbits[static_cast<std::size_t>(k)].orbit_texts[0], 1, W, &w);
    init_err_symm();
    change p;
    p.A = mul(c.A, to_d(W));
    p.a = frac(add(mul(c.A, to_d(w)), c.a));
    wyckoff_pos_type& pos = out.wyckoff.orbits[static_cast<std::size_t>(k)];
    int count = 0;
    wyckoff_orbit(out, text_of_change(p), count, pos.orbit_texts);
    if (err_symm) return;
    pos.num_positions = count;
    pos.multiplicity = count * out.num_lattice_points;
  }
  out.wyckoff.num_orbits = nw;
  out.setting_type = setting;
  group = out;
}

void similar_transf_sg(const rmat3& matrix, const rvec3& origin, const spacegroup_type& group,
                       spacegroup_type& new_group, std::optional<std::string_view> kind,
                       std::optional<std::string_view> lattice) {
  init_err_symm();
  std::string setting(80, ' ');
  get_setting_info(matrix, origin, setting, kind);
  const std::string packed(detail::trim_view(string_utilities::pack_string(group.hm_symbol)));
  const bool it = kind && upper2(*kind) == "IT";
  dmat P{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) P[i][j] = it ? matrix[i][j] : matrix[j][i];
  change c;
  if (!inverse(P, c.Ainv)) {
    detail::set_error("Inversion Matrix Failed on: similar_SG");
    return;
  }
  // x' = P^-1 (x - p)
  c.A = c.Ainv;
  c.Ainv = P;
  const dvec shifted = mul(c.A, to_d(origin));
  c.a = {-shifted[0], -shifted[1], -shifted[2]};
  std::optional<char> letter;
  std::string suffix = ")";
  if (lattice && !lattice->empty()) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*lattice)[0])));
    suffix = ") Lat:" + std::string(*lattice);
  }
  spacegroup_type out;
  if (!transform_group(group, c, out, letter)) return;
  out.hm_symbol = detail::fixlen("From(" + packed.substr(0, 15) + suffix, 20);
  name_group(out);
  out.setting_type = setting;
  new_group = out;
}

bool spgr_equal(const spacegroup_type& g1, const spacegroup_type& g2) {
  if (g1.multiplicity <= 0 || g1.multiplicity != g2.multiplicity) return false;
  const auto a = sorted_texts(g1), b = sorted_texts(g2);
  for (const auto& s : a)
    if (!std::binary_search(b.begin(), b.end(), s)) return false;
  return true;
}

void get_t_subgroups(const spacegroup_type& group, std::span<spacegroup_type> subgroups,
                     int& count) {
  count = 0;
  const int extent = static_cast<int>(subgroups.size());
  int n = group.num_reduced_ops;
  if (group.centre_kind != 1) n *= 2;
  n = std::clamp(n, 0, std::clamp(group.multiplicity, 0, max_operators));
  const int L = std::clamp(group.num_lattice_points, 1, max_lattice_points);
  auto text30 = [&](int index) {  // operator index 1-based
    return detail::fixlen(std::string_view(group.operator_texts[static_cast<std::size_t>(index - 1)]).substr(0, 30), 30);
  };
  std::vector<std::string> lattice;
  for (int k = 1; k < L && k * n + 1 <= group.multiplicity; ++k) lattice.push_back(text30(1 + k * n));
  const bool centric = group.centre_kind != 1;
  const std::string inversion =
      centric && group.num_reduced_ops + 1 <= group.multiplicity ? text30(group.num_reduced_ops + 1) : std::string();

  // Fingerprints of the kept groups: their sorted operator texts.
  std::vector<std::vector<std::string_view>> kept;
  bool full = false;
  auto try_candidate = [&](std::vector<std::string> gens) -> bool {
    if (count + 1 > extent) {
      count = extent;
      full = true;
      return false;
    }
    spacegroup_type& slot = subgroups[static_cast<std::size_t>(count)];
    set_spacegroup(" ", slot, std::span<const std::string>(gens), static_cast<int>(gens.size()), "gen");
    if (err_symm) {
      full = true;  // stop: the error stays for the caller
      return false;
    }
    auto texts = sorted_texts(slot);
    for (std::size_t k = 0; k < kept.size(); ++k)
      if (subgroups[k].multiplicity == slot.multiplicity && kept[k] == texts) return false;
    name_group(slot);
    kept.push_back(sorted_texts(slot));
    ++count;
    return true;
  };
  auto candidate = [&](std::initializer_list<int> ops) {
    std::vector<std::string> gens = lattice;
    for (int op : ops) gens.push_back(text30(op));
    if (try_candidate(gens) && centric && !full) {
      gens.push_back(inversion);
      try_candidate(gens);
    }
  };
  init_err_symm();
  for (int i = 2; i <= n && !full; ++i) candidate({i});
  for (int i = 2; i <= n - 1 && !full; ++i)
    for (int j = i + 1; j <= n && !full; ++j) candidate({i, j});
}

}  // namespace crystallographic_symmetry
