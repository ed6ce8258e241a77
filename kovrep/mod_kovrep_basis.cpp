// mod_kovrep: basis functions of the irreducible representations contained
// in GAMMA of a site, by projection operators applied to unit vectors on the
// site's first atom; their scaling to a readable form with the real
// constants that remain; the listing section of the site and its blocks of
// lines for the refinement program's control file.
//
// Vectors are complex lists of 3n components, atom by atom, held in double
// precision; independence is tested incrementally (kovrep::span_builder).
// The basis list, the coefficient letters and the constant names have fixed
// capacities: a representation that would need more is refused with a
// message naming the limit, and the other representations go on.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "fortio.h"
#include "kovrep_host.h"
#include "karep_proc.h"
#include "kovrep_lines.h"
#include "kovrep_span.h"
#include "kovrep_state.h"
#include "mod_kovrep.h"

namespace mod_kovrep {

namespace {

using namespace symmetry_var;
namespace kp = karep_proc;

constexpr int max_basis = static_cast<int>(coefficient_letters.size());  // 36
constexpr int max_line = 256;     // a coefficient expression
constexpr int reader_basis = 12;  // basis functions the refinement program takes
constexpr double zero_threshold = 0.002;
constexpr double imaginary_threshold = 0.002;
constexpr double rational_scale = 6.0;
constexpr double divisor_floor = 0.02;
constexpr double constant_match = 0.001;

const std::string rule_plus = "   " + std::string(87, '+');
const std::string rule_minus(80, '-');

void list(const std::string& text) { fortio::write(listing_unit, "(a)", text); }
void block(const std::string& text) { fortio::write(block_unit, "(a)", text); }
void out(const std::string& text) { kovrep::say("(a)", text); }

bool is_integer(double x) { return math_gen::zbelongn(static_cast<float>(x)); }
int nearest(double x) { return static_cast<int>(std::lround(x)); }

// The basis functions of one representation of one site.
struct basis_set {
  int n = 0;                              // atoms
  basis_vectors vec;                      // N_Bas vectors of 3n components
  std::vector<bool> imaginary;            // noticeable imaginary part when found
  std::vector<double> constants;          // values of r0, r1, ...
  std::string refused;                    // the limit that was exceeded, if any

  double value(int b, int a, int c, bool imag) const {
    const cplx z = vec[static_cast<std::size_t>(b)][static_cast<std::size_t>(3 * a + c)];
    return imag ? z.imag() : z.real();
  }
  // Every real (or imaginary) part of vector b is an integer.
  bool integral(int b, bool imag) const {
    for (int k = 0; k < 3 * n; ++k)
      if (!is_integer(value(b, k / 3, k % 3, imag))) return false;
    return true;
  }
  bool atom_integral(int b, int a, bool imag) const {
    for (int c = 0; c < 3; ++c)
      if (!is_integer(value(b, a, c, imag))) return false;
    return true;
  }
};

// Candidates P_ij e_alpha on atom 1, in the order i, j, alpha; the first
// independent ones form the basis.
void build(const kovrep::kovrep_state& ks, int nu, basis_set& bs) {
  const int d = ks.rep.irrep_dim[nu];
  const std::size_t size = static_cast<std::size_t>(3 * bs.n);
  kovrep::span_builder span;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int alpha = 0; alpha < 3; ++alpha) {
        std::vector<cplx> psi(size);
        for (int g = 0; g < ks.sym.ngk; ++g) {
          const double m = ks.rep.irrep_mod[nu][g][i][j];
          if (m == 0.0) continue;
          const double theta =
              -2.0 * std::numbers::pi * (ks.rep.irrep_phase[nu][g][i][j] + ks.kov.site_phase[g][0]);
          const cplx w = std::polar(m, theta);
          const std::size_t p = static_cast<std::size_t>(ks.kov.site_image[g][0] - 1);
          for (int c = 0; c < 3; ++c)
            psi[3 * p + static_cast<std::size_t>(c)] += w * double(ks.kov.vector_rep[g][c][alpha]);
        }
        double s1 = 0.0, s2 = 0.0;
        for (const auto& z : psi) {
          s1 += std::abs(z);
          s2 += std::fabs(z.imag());
        }
        if (s1 <= zero_threshold && s2 <= zero_threshold) continue;
        if (!span.add(psi)) continue;
        if (static_cast<int>(bs.vec.size()) == max_basis) {
          bs.refused = "more than " + std::to_string(max_basis) +
                       " basis functions are needed: the limit is " + std::to_string(max_basis) +
                       " (one coefficient letter each)";
          return;
        }
        bs.vec.push_back(std::move(psi));
        bs.imaginary.push_back(s2 > imaginary_threshold);
      }
}

// The BASR (or BASI) line of atom a: one field per basis vector, three I3
// when the three parts are integers, else three F8.4. The line has room for
// every field (36 real fields need 905 columns).
std::string block_line(const basis_set& bs, int a, bool imag) {
  std::string line = imag ? "BASI" : "BASR";
  for (int b = 0; b < static_cast<int>(bs.vec.size()); ++b) {
    line += " ";
    if (bs.atom_integral(b, a, imag)) {
      std::array<int, 3> n{};
      for (int c = 0; c < 3; ++c) n[c] = nearest(bs.value(b, a, c, imag));
      line += fortio::write_str("(3i3)", n);
    } else {
      std::array<double, 3> x{};
      for (int c = 0; c < 3; ++c) x[c] = bs.value(b, a, c, imag);
      line += fortio::write_str("(3f8.4)", x);
    }
  }
  return fortio::trim(line);
}

// ------------------------------------------------------------------ output

void write_component_table(const kovrep::kovrep_state& ks, const basis_set& bs, int site) {
  const int i = site - 1;
  for (int first = 0; first < bs.n; first += 4) {
    const int last = std::min(bs.n, first + 4);
    std::string symm = " SYMM  ", atoms = " Atoms:    ";
    for (int a = first; a < last; ++a) {
      symm += fortio::trim(ks.kov.site_op_symbol[i][a]) + "   ";
      atoms += "  " + fortio::fixlen(ks.kov.site_label[i][a], 8) + std::string(8, ' ');
    }
    list(symm);
    list(atoms);
    for (int b = 0; b < static_cast<int>(bs.vec.size()); ++b) {
      auto parts = [&](bool imag) {
        const bool whole = bs.integral(b, imag);
        std::string s;
        for (int a = first; a < last; ++a) {
          s += "(";
          for (int c = 0; c < 3; ++c)
            s += whole ? fortio::write_str("(i5)", nearest(bs.value(b, a, c, imag)))
                       : fortio::write_str("(f5.2)", bs.value(b, a, c, imag));
          s += ") ";
        }
        return s;
      };
      list(fortio::write_str("(i3,a)", b + 1, ":Re ") + parts(false));
      if (bs.imaginary[static_cast<std::size_t>(b)]) list("    Im " + parts(true));
    }
    list(" ");
  }
}

void write_constants(const basis_set& bs) {
  if (bs.constants.empty()) return;
  kovrep::write_lines(listing_unit, {"", "", "        Values of real constants r0,r1,..."});
  for (std::size_t k0 = 0; k0 < bs.constants.size(); k0 += 10) {
    std::string line(10, ' ');
    for (std::size_t k = k0; k < std::min(bs.constants.size(), k0 + 10); ++k)
      line += "    " + constant_name(static_cast<int>(k)) + " = " + fortio::write_str("(f10.6)", bs.constants[k]);
    list(line);
  }
  kovrep::write_lines(
      listing_unit,
      {"", "        Check combinations of values by pairs: usually these real constants are related to k-vector",
       "        They can constitute real and/or imaginary parts of exp{2.pi.i.K.T },",
       "        being T the translation associated to a symmetry operator",
       "        In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...", "", "", " "});
}

// The space-group line of the block: the lattice of the group as built,
// with -1, so that the refinement program takes its centring from it and
// generates reflections of every class.
std::string group_line(const kovrep::kovrep_state& ks) {
  const std::string symbol = fortio::fixlen(ks.rep.spg.lattice_letter, 1) + " -1";
  return fortio::fixlen(symbol, 20) + "     <--Space group symbol for hkl generation";
}

void write_representation(const kovrep::kovrep_state& ks, int site, int nu, basis_set& bs) {
  const int i = site - 1;
  const int n = bs.n;
  const int d = ks.rep.irrep_dim[nu];
  const int n_bas = static_cast<int>(bs.vec.size());
  const std::string head = fortio::write_str(
      "(a,i2,a,i2,a,i2,a)", " => Basis functions of Representation IRrep(", nu + 1,
      ") of dimension ", d, " contained", ks.kov.n_nu[nu], " times in GAMMA");
  kovrep::write_lines(listing_unit, {"", rule_plus, head, rule_plus, ""});
  if (nu == 0) {
    fortio::write(block_unit, "(a,i2)", "                 X       Y       Z           for site: ", site);
    for (int a = 0; a < n; ++a)
      fortio::write(block_unit, "(a,a8,a,3f8.4,a,a60)", " -> ", ks.kov.site_label[i][a], ": ",
                    ks.kov.site_xyz[i][a], "  : ", ks.kov.site_op_text[i][a]);
  }
  block("");
  block(head);
  fortio::write(block_unit, "(a,i2,a,i2)", "    Representation number    : ", nu + 1, " for Site: ", site);
  if (!bs.refused.empty()) {
    const std::string text = fortio::write_str("(a,i2,a,i2,a)", " => IRrep(", nu + 1, ") of site ", site,
                                               ": " + bs.refused + "; its basis functions are not given");
    out(text);
    list(text);
    block(text);
    return;
  }
  fortio::write(block_unit, "(a,i2)", "    Number of basis functions: ", n_bas);

  const int expected = d * ks.kov.n_nu[nu];
  if (n_bas > expected) {
    const std::string w = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
    out(w);
    kovrep::write_lines(listing_unit, {"", w});
    block(w);
  } else if (n_bas < expected) {
    const std::string w = " => Warning! less basis functions than expected ... continue ...";
    out(w);
    kovrep::write_lines(listing_unit, {"", w});
    block(" => Warning! less basis functions than allowed! ");
  }

  write_component_table(ks, bs, site);
  kovrep::write_lines(listing_unit,
                      {"", " ----- LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....",
                       "       General expressions of the Fourier coefficients Sk(i) i=1,2,...nat "});

  if (n_bas > reader_basis) {
    const std::string w = fortio::write_str("(a,i2,a,i2,a)", " => Warning! ", n_bas,
                                            " basis functions: the refinement program takes at most ", reader_basis,
                                            " per representation");
    out(w);
    block(w);
  }
  kovrep::write_lines(block_unit, {"", " ----- Block-of-lines for PCR start just below this line",
                                   group_line(ks), "! Nsym   Cen  Laue Ireps N_Bas "});
  fortio::write(block_unit, "(5i6)", std::array<int, 5>{n, 1, 1, -1, n_bas});
  block("! Real(0)-Imaginary(1) indicator for Ci");
  // Twelve to a line, as the refinement program reads them (one line).
  if (n_bas == 0) block("");
  for (int b0 = 0; b0 < n_bas; b0 += 12)
    fortio::write(block_unit, "(12i3)", std::vector<int>(static_cast<std::size_t>(std::min(12, n_bas - b0)), 0));

  for (int a = 0; a < n; ++a) {
    block("SYMM " + fortio::fixlen(ks.kov.site_op_symbol[i][a], 60));
    list("");
    fortio::write(listing_unit, "(a,a60,a,a8,3f8.4)", "       SYMM ", ks.kov.site_op_symbol[i][a],
                  "   Atom: ", ks.kov.site_label[i][a], ks.kov.site_xyz[i][a]);
    block(block_line(bs, a, false));
    block(block_line(bs, a, true));
    const std::string x = sk_expression(a + 1, bs.vec, bs.constants);
    if (static_cast<int>(x.size()) <= max_line)
      list(std::string(7, ' ') + fortio::fixlen(x, static_cast<std::size_t>(max_line)));
    else
      list(fortio::write_str("(a,i2,a)", "       Sk(", a + 1, "): the expression is longer than ") +
           std::to_string(max_line) + " characters, the limit of its line: see the components above");
  }
  write_constants(bs);
  block(" ----- End-of-block of lines for PCR ");
}

}  // namespace

std::string constant_name(int m) { return std::string(1, "rpqst"[m / 10]) + static_cast<char>('0' + m % 10); }

void scale_basis(basis_vectors& basis, std::vector<double>& constants) {
  for (auto& v : basis) {
    bool rational = true;
    for (const auto& z : v)
      rational = rational && is_integer(rational_scale * z.real()) && is_integer(rational_scale * z.imag());
    double divisor = 1.0;
    if (rational) {
      double m = 0.0;
      for (const auto& z : v)
        for (const double x : {std::fabs(z.real()), std::fabs(z.imag())})
          if (x > divisor_floor && (m == 0.0 || x < m)) m = x;
      if (m > 0.0) divisor = m;
    } else {
      for (const auto& z : v)
        for (const double x : {std::fabs(z.real()), std::fabs(z.imag())})
          if (is_integer(x)) divisor = std::max(divisor, x);
    }
    for (auto& z : v) {
      z /= divisor;
      // What single-precision representation matrices leave on parts that
      // are zero (far below the four decimals written).
      if (std::fabs(z.real()) < 1e-5) z.real(0.0);
      if (std::fabs(z.imag()) < 1e-5) z.imag(0.0);
    }
    // A rational vector can keep parts that are not integers (0.5 and 1/3
    // give 1.5 and 1): they are named like any other, so that every
    // coefficient text carries its value.
    for (const bool imag : {false, true})
      for (const auto& z : v) {
        const double x = imag ? z.imag() : z.real();
        if (is_integer(x)) continue;
        const double c = std::fabs(x);
        if (std::none_of(constants.begin(), constants.end(),
                         [c](double k) { return std::fabs(c - k) < constant_match; }))
          constants.push_back(c);
      }
  }
}

void projection_operators(const kovrep::kovrep_state& ks, int site) {
  const int i = site - 1;
  list("");
  list(rule_minus);
  list("");
  list(" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  fortio::write(listing_unit, "(a,i2)", "                    Calculation for SITE number: ", site);
  list("                (Only non-null functions are written) ");
  list("");
  math_gen::set_epsg(analysis_tolerance);
  for (int nu = 0; nu < ks.sym.nirr; ++nu) {
    if (ks.kov.n_nu[nu] == 0) continue;
    basis_set bs;
    bs.n = ks.kov.natoms[i];
    build(ks, nu, bs);
    if (bs.refused.empty()) {
      scale_basis(bs.vec, bs.constants);
      if (static_cast<int>(bs.constants.size()) > max_constants)
        bs.refused = "more than " + std::to_string(max_constants) + " real constants are needed: the limit is " +
                     std::to_string(max_constants) + " (names r0 ... t9)";
    }
    write_representation(ks, site, nu, bs);
  }
  list(rule_minus);
}

}  // namespace mod_kovrep
