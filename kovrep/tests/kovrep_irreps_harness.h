// Test harness: the irreducible representations of G_k for a space group and
// a propagation vector, computed in process as the reader does at a KVEC
// line, with the data as the construction leaves them and as the listing
// corrects them; and the checks every set of allowable irreducible
// representations must pass.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_sym_table.h"
#include "fortio.h"
#include "kovrep_state.h"
#include "kovrep_stop.h"
#include "mod_kovrep.h"

namespace kovrep_test {

using cplx = std::complex<double>;
using rvec3 = crystallographic_symmetry::rvec3;
using imat3 = crystallographic_symmetry::imat3;
using cmatrix = std::vector<std::vector<cplx>>;

// One set of elements with their representation matrices.
struct irrep_set {
  int ngk = 0;
  std::vector<imat3> rot;
  std::vector<std::array<double, 3>> trans;
  std::vector<int> dim;
  std::vector<std::vector<cmatrix>> d;  // [irrep][element]
};

struct irreps_result {
  bool ok = false;
  std::vector<std::string> listing;  // what the construction and the listing wrote
  int status = 0;
  rvec3 k{};
  irrep_set raw;        // as the construction leaves them
  irrep_set corrected;  // after the standard form of the listing
  std::vector<std::vector<cplx>> characters;  // [irrep][element], from the listing's preparation
};

// A fraction of a fixture ("1/3", "0.5") as a real.
inline float fraction(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stof(s);
  return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

// The fields of a fixture's operator: the rotation row by row, then the
// translation in 24ths.
inline void read_operator(std::istream& is, imat3& r, std::array<int, 3>& t24) {
  for (auto& row : r)
    for (auto& x : row) is >> x;
  for (auto& x : t24) is >> x;
}
// The same, appended to the lists of a fixture's group.
inline void read_operator(std::istream& is, std::vector<imat3>& rot, std::vector<std::array<int, 3>>& t24) {
  rot.emplace_back();
  t24.emplace_back();
  read_operator(is, rot.back(), t24.back());
}

// The characters of the run's irreps as the listing left them.
inline std::vector<std::vector<cplx>> run_characters(const kovrep::kovrep_state& ks) {
  std::vector<std::vector<cplx>> ch;
  for (int j = 0; j < ks.sym.nirr; ++j) {
    std::vector<cplx> row;
    for (int g = 0; g < ks.sym.ngk; ++g)
      row.emplace_back(ks.sym.char_mod[j][g], ks.sym.char_phase[j][g]);
    ch.push_back(row);
  }
  return ch;
}

inline irrep_set snapshot(const kovrep::kovrep_state& ks) {
  namespace kp = karep_proc;
  irrep_set s;
  s.ngk = ks.sym.ngk;
  for (int g = 0; g < s.ngk; ++g) {
    s.rot.push_back(ks.rep.gk_rot[g]);
    s.trans.push_back({ks.rep.gk_trans[g][0], ks.rep.gk_trans[g][1], ks.rep.gk_trans[g][2]});
  }
  for (int j = 0; j < ks.sym.nirr; ++j) {
    const int dd = ks.rep.irrep_dim[j];
    s.dim.push_back(dd);
    std::vector<cmatrix> mats;
    for (int g = 0; g < s.ngk; ++g) {
      cmatrix m(dd, std::vector<cplx>(dd));
      for (int r = 0; r < dd; ++r)
        for (int c = 0; c < dd; ++c)
          m[r][c] = std::polar(static_cast<double>(ks.rep.irrep_mod[j][g][r][c]),
                               2.0 * std::numbers::pi * ks.rep.irrep_phase[j][g][r][c]);
      mats.push_back(m);
    }
    s.d.push_back(mats);
  }
  return s;
}

// The representations of G_k for the group (symbol or number) and k, with
// the listing they write.
inline irreps_result compute(const std::string& symbol, const rvec3& k) {
  irreps_result res;
  const auto state = std::make_unique<kovrep::kovrep_state>();
  kovrep::kovrep_state& ks = *state;
  math_gen::set_epsg(0.001f);
  ks.kov.kvec = k;
  res.k = k;
  std::ostringstream text;
  fortio::redirect_unit(mod_kovrep::listing_unit, text);
  try {
    std::string gens(120, ' ');
    symmetry_tables::get_generators(symbol, gens);
    const std::string sym = fortio::fixlen(symbol, 20);
    if (!symmetry_tables::err_symtab)
      karep_proc::karep(ks, mod_kovrep::listing_unit, k, "GP", sym, false, sym);
    else
      karep_proc::karep(ks, mod_kovrep::listing_unit, k, "GP", sym, false);
    res.raw = snapshot(ks);
    mod_kovrep::write_ireps(ks);
    res.corrected = snapshot(ks);
    res.characters = run_characters(ks);
    res.ok = true;
  } catch (const kovrep::program_stop& s) {
    res.status = s.status;
  }
  fortio::restore_unit(mod_kovrep::listing_unit);
  std::istringstream lines(text.str());
  for (std::string l; std::getline(lines, l);) res.listing.push_back(l);
  return res;
}

inline cmatrix multiply(const cmatrix& a, const cmatrix& b) {
  const std::size_t n = a.size();
  cmatrix c(n, std::vector<cplx>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t l = 0; l < n; ++l) c[i][j] += a[i][l] * b[l][j];
  return c;
}

inline double distance(const cmatrix& a, const cmatrix& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j) d = std::max(d, std::abs(a[i][j] - b[i][j]));
  return d;
}

inline imat3 product(const imat3& a, const imat3& b) {
  imat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int l = 0; l < 3; ++l) c[i][j] += a[i][l] * b[l][j];
  return c;
}

// The largest deviation from D(g) D(h) = exp(2 pi i k.tau) D(f) over every
// pair, where {R_g|t_g}{R_h|t_h} = {R_f|t_f + tau}.
inline double product_law_error(const irrep_set& s, const rvec3& k) {
  double worst = 0.0;
  for (int g = 0; g < s.ngk; ++g)
    for (int h = 0; h < s.ngk; ++h) {
      const imat3 r = product(s.rot[g], s.rot[h]);
      int f = -1;
      for (int e = 0; e < s.ngk; ++e)
        if (s.rot[e] == r) f = e;
      if (f < 0) return 1e9;  // not closed
      double kt = 0.0;
      for (int i = 0; i < 3; ++i) {
        double t = s.trans[g][i] - s.trans[f][i];
        for (int l = 0; l < 3; ++l) t += s.rot[g][i][l] * s.trans[h][l];
        kt += k[i] * t;
      }
      const cplx phase = std::polar(1.0, 2.0 * std::numbers::pi * kt);
      for (std::size_t j = 0; j < s.dim.size(); ++j) {
        cmatrix rhs = s.d[j][f];
        for (auto& row : rhs)
          for (auto& x : row) x *= phase;
        worst = std::max(worst, distance(multiply(s.d[j][g], s.d[j][h]), rhs));
      }
    }
  return worst;
}

inline std::vector<std::vector<cplx>> traces(const irrep_set& s) {
  std::vector<std::vector<cplx>> ch;
  for (std::size_t j = 0; j < s.dim.size(); ++j) {
    std::vector<cplx> row;
    for (int g = 0; g < s.ngk; ++g) {
      cplx t{};
      for (int i = 0; i < s.dim[j]; ++i) t += s.d[j][g][i][i];
      row.push_back(t);
    }
    ch.push_back(row);
  }
  return ch;
}

// The largest deviation from sum_g chi_i(g) conj(chi_j(g)) = |G_k/T| delta_ij.
inline double orthogonality_error(const std::vector<std::vector<cplx>>& ch, int ngk) {
  double worst = 0.0;
  for (std::size_t i = 0; i < ch.size(); ++i)
    for (std::size_t j = 0; j < ch.size(); ++j) {
      cplx s{};
      for (int g = 0; g < ngk; ++g) s += ch[i][g] * std::conj(ch[j][g]);
      worst = std::max(worst, std::abs(s - cplx(i == j ? ngk : 0, 0)));
    }
  return worst;
}

// For each of our irreps (characters ours[j][g] at the elements of elems),
// the index of the oracle's irrep with the same characters, or -1. The
// oracle lists G_k by rotation and translation in 24ths; its element of the
// same rotation may differ from ours by a lattice vector tau, which
// multiplies its characters by exp(2 pi i k.tau). Each oracle irrep is
// matched once; -1 also when an element has no oracle counterpart.
inline std::vector<int> match_irreps(const std::vector<std::vector<cplx>>& ours, const irrep_set& elems,
                                     const rvec3& k, const std::vector<imat3>& oracle_rot,
                                     const std::vector<std::array<int, 3>>& oracle_t24,
                                     const std::vector<std::vector<cplx>>& oracle_chi) {
  std::vector<int> match(ours.size(), -1);
  std::vector<std::vector<cplx>> expected(oracle_chi.size(), std::vector<cplx>(static_cast<std::size_t>(elems.ngk)));
  for (int g = 0; g < elems.ngk; ++g) {
    int e = -1;
    for (std::size_t i = 0; i < oracle_rot.size(); ++i)
      if (oracle_rot[i] == elems.rot[g]) e = static_cast<int>(i);
    if (e < 0) return match;
    double kt = 0.0;
    for (int i = 0; i < 3; ++i) kt += k[i] * (elems.trans[g][i] - oracle_t24[e][i] / 24.0);
    for (std::size_t j = 0; j < oracle_chi.size(); ++j)
      expected[j][g] = oracle_chi[j][e] * std::polar(1.0, 2.0 * std::numbers::pi * kt);
  }
  std::vector<bool> used(oracle_chi.size(), false);
  for (std::size_t i = 0; i < ours.size(); ++i)
    for (std::size_t j = 0; j < expected.size() && match[i] < 0; ++j) {
      if (used[j]) continue;
      bool same = true;
      for (int g = 0; g < elems.ngk && same; ++g) same = std::abs(ours[i][g] - expected[j][g]) < 2e-3;
      if (same) {
        used[j] = true;
        match[i] = static_cast<int>(j);
      }
    }
  return match;
}

}  // namespace kovrep_test
