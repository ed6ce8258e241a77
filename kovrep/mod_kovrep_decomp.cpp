// mod_kovrep: the representation GAMMA carried by vectors on the atoms of a
// site. For every element of G_k: the images of the atoms with the lattice
// vectors that bring them back into the list and the phases k gives them
// (the permutation representation), the matrix that turns a vector (the
// vector representation), and the characters of both; then the number of
// times each irreducible representation of G_k occurs in GAMMA and in the
// permutation representation.
//
// Multiplicities are <chi_nu, chi_GAMMA> = (1/n) sum_g conj(chi_nu(g))
// chi_GAMMA(g). Both characters take the factor exp(2 pi i k.tau) when the
// coset representative g moves by a lattice vector tau, so each term, and
// the sum, is independent of the representatives chosen.
#include <cmath>
#include <numbers>

#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "kovrep_host.h"
#include "karep_proc.h"
#include "kovrep_lines.h"
#include "kovrep_state.h"
#include "kovrep_stop.h"
#include "mod_kovrep.h"
#include "mod_kovrep_detail.h"

namespace mod_kovrep {

namespace {

using namespace symmetry_var;
namespace kp = karep_proc;

void write(const std::string& text) { fortio::write(listing_unit, "(a)", text); }

// A value for the listing: what is left of a zero by single-precision
// rounding is shown as 0, not as -0.0.
double shown(double x) { return std::fabs(x) < 5e-6 ? 0.0 : x; }

// The lines of images, phases and returning vectors of atoms first..last
// (0-based, at most four) under element g.
void write_atom_group(const kovrep::kovrep_state& ks, int g, int first, int last) {
  std::string atoms = first == 0 ? "       Atoms:" : std::string(11, ' ');
  std::string phases = "       Phase:";
  std::string vectors = "      Vector:";
  for (int j = first; j <= last; ++j) {
    const char* w = j > first ? "(i16)" : (first == 0 ? "(i11)" : "(i13)");
    atoms += fortio::write_str(w, ks.kov.site_image[g][j]);
    phases += fortio::write_str("(f13.4,a)", ks.kov.site_phase[g][j], "   ");
    vectors += fortio::write_str("(a,3f4.1)", "    ", ks.kov.site_return[g][j]);
  }
  write(atoms);
  write(phases);
  write(vectors);
}

// "+ N Irep_k( n)" for every representation, under the prefix, in lines of
// 70 characters.
void write_decomposition(const kovrep::kovrep_state& ks, std::string_view prefix,
                         const std::array<int, max_irreps>& n) {
  std::string text;
  for (int nu = 0; nu < ks.sym.nirr; ++nu)
    text += fortio::write_str("(a,i2,a,i2,a)", "+", n[nu], " Irep_k(", nu + 1, ")");
  write("");
  const int length = fortio::len_trim(text);
  if (length < 70) {
    write(std::string(prefix) + fortio::trim(text));
    return;
  }
  text = fortio::fixlen(text, static_cast<std::size_t>(70 * (length / 70 + 1)));
  write(std::string(prefix) + text.substr(0, 70));
  for (int i = 1; i <= length / 70; ++i) write(std::string(11, ' ') + text.substr(static_cast<std::size_t>(70 * i), 70));
}

// Characters of GAMMA (label "  GAMMA") or of one irrep, eight elements to
// a group of two lines.
void write_characters(const kovrep::kovrep_state& ks, const std::string& label,
                      const std::vector<cplx>& chi) {
  for (int g0 = 0; g0 < ks.sym.ngk; g0 += 8) {
    std::string head = label, values(7, ' ');
    for (int g = g0; g < std::min(ks.sym.ngk, g0 + 8); ++g) {
      head += fortio::write_str("(a,i2,a)", "    G(", g + 1, ")");
      values += fortio::write_str("(a,2f4.1)", " ", shown(chi[static_cast<std::size_t>(g)].real()),
                                  shown(chi[static_cast<std::size_t>(g)].imag()));
    }
    write(head);
    write(values);
  }
  write(" ");
}

void warn_if(bool condition, const std::string& text, double value) {
  if (condition) kovrep::say("(a,f8.5)", text, value);
}

}  // namespace

bool ret_per(const kovrep::kovrep_state& ks, int site, const rvec3& x, int& p, rvec3& a) {
  const int i = site - 1;
  const std::string lat = fortio::fixlen(ks.rep.spg.lattice_letter, 1);
  for (int j = 0; j < ks.kov.natoms[i]; ++j) {
    const rvec3& xj = ks.kov.site_xyz[i][j];
    const rvec3 d = {xj[0] - x[0], xj[1] - x[1], xj[2] - x[2]};
    if (!crystallographic_symmetry::lattice_trans(d, lat)) continue;
    p = j + 1;
    // The lattice vector recognised, free of the rounding of the positions
    // (every lattice vector is a multiple of 1/24).
    for (int c = 0; c < 3; ++c) a[c] = static_cast<float>(std::round(d[c] * 24.0) / 24.0);
    return true;
  }
  return false;
}

void trans(kovrep::kovrep_state& ks, int site) {
  const int i = site - 1;
  const int n = ks.kov.natoms[i];
  math_gen::set_epsg(analysis_tolerance);
  const std::string rule(80, '=');
  kovrep::write_lines(listing_unit, {"", ""});
  fortio::write(listing_unit, "(a,i2)", "     CALCULATIONS FOR SITE :", site);
  kovrep::write_lines(listing_unit, {"", rule, "       Sym.Op.     Atoms Numbers, phases and returning Vectors",
                                     "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ", rule});
  for (int g = 0; g < ks.sym.ngk; ++g) {
    const imat3& r = ks.rep.gk_rot[g];
    const int s = ks.kov.polar ? 1 : ks.kov.gk_det[g];
    imat3& v = ks.kov.vector_rep[g];
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) v[row][col] = s * r[row][col];
    ks.kov.chi_v[g] = v[0][0] + v[1][1] + v[2][2];
    ks.kov.chi_p[g] = 0.0;
    for (int j = 0; j < n; ++j) {
      const rvec3 xp = detail::gk_image(ks, g, ks.kov.site_xyz[i][j]);
      int p = 0;
      rvec3 a{};
      if (!ret_per(ks, site, xp, p, a)) {
        const std::string what = fortio::write_str(
            "(a,3f8.4,a,i2,a,i2,a,a,a)", " => No returning vector: the image (", xp, ") of atom ",
            j + 1, " of site ", site, " by ",
            fortio::trim(ks.sym.gk_name[g]) + " " + fortio::trim(ks.kov.gk_symbol[g]),
            " is no atom of the site");
        {
          kovrep::say("(a)", what);
          fortio::write(listing_unit, "(a)", what);
        }
        write(" => Check the list of atoms in your input file!");
        kovrep::say("(a)", " => The program has finished with errors!");
        kovrep::stop_program(1);
      }
      ks.kov.site_image[g][j] = p;
      ks.kov.site_return[g][j] = a;
      const double phi = ks.kov.kvec[0] * static_cast<double>(a[0]) +
                         ks.kov.kvec[1] * static_cast<double>(a[1]) +
                         ks.kov.kvec[2] * static_cast<double>(a[2]);
      ks.kov.site_phase[g][j] = phi;
      if (p == j + 1) ks.kov.chi_p[g] += std::polar(1.0, -2.0 * std::numbers::pi * phi);
    }
    std::string kov(30, ' ');
    crystallographic_symmetry::get_symkov(r, kov);
    fortio::write(listing_unit, "(a,a10,a,a30,a,a30)", " ", ks.sym.gk_name[g], ": ",
                  fortio::fixlen(ks.kov.gk_symbol[g], 30), " : ", kov);
    for (int first = 0; first < n; first += 4)
      write_atom_group(ks, g, first, std::min(n, first + 4) - 1);
    std::string text(19, ' ');
    crystallographic_symmetry::decodmatmag(v, text);
    write("      Vector Representation: " + fortio::fixlen(text, 19));
    const cplx t = ks.kov.chi_v[g] * ks.kov.chi_p[g];
    fortio::write(listing_unit, "(a,a,f6.3,a,f6.3,a,f6.3,a,f6.3,a,f6.3)", "     ",
                  " Ch(V): ", ks.kov.chi_v[g], " Chr(P): ", shown(ks.kov.chi_p[g].real()),
                  " Chi(P): ", shown(ks.kov.chi_p[g].imag()), " Chr(T): ", shown(t.real()),
                  " Chi(T): ", shown(t.imag()));
    write(std::string(80, '-'));
  }
}

void decomp(kovrep::kovrep_state& ks) {
  const double order = ks.sym.ngk;
  for (int nu = 0; nu < ks.sym.nirr; ++nu) {
    cplx t{}, p{};
    for (int g = 0; g < ks.sym.ngk; ++g) {
      const cplx chi_nu(ks.sym.char_mod[nu][g], ks.sym.char_phase[nu][g]);
      p += std::conj(chi_nu) * ks.kov.chi_p[g];
      t += std::conj(chi_nu) * ks.kov.chi_p[g] * ks.kov.chi_v[g];
    }
    t /= order;
    p /= order;
    warn_if(!math_gen::zbelongn(static_cast<float>(t.real())), " => Warning! Non-integer N_nu! ->", t.real());
    warn_if(std::fabs(t.imag()) > 0.0002, " => Warning! Imaginary N_nu! ->", t.imag());
    warn_if(!math_gen::zbelongn(static_cast<float>(p.real())), " => Warning! Non-integer N_nu(Perm)! ->",
            p.real());
    warn_if(std::fabs(p.imag()) > 0.0002, " => Warning! Imaginary N_nu(Perm)! ->", p.imag());
    ks.kov.n_nu[nu] = static_cast<int>(std::lround(t.real()));
    ks.kov.n_nu_perm[nu] = static_cast<int>(std::lround(p.real()));
  }

  kovrep::write_lines(listing_unit, {"", " => Decomposition of the Magnetic/Mechanic representation:", "",
                                     " -> Characters of GAMMA and IRreps:", ""});
  std::vector<cplx> chi(static_cast<std::size_t>(ks.sym.ngk));
  for (int g = 0; g < ks.sym.ngk; ++g)
    chi[static_cast<std::size_t>(g)] = ks.kov.chi_v[g] * ks.kov.chi_p[g];
  write_characters(ks, "  GAMMA", chi);
  for (int nu = 0; nu < ks.sym.nirr; ++nu) {
    for (int g = 0; g < ks.sym.ngk; ++g)
      chi[static_cast<std::size_t>(g)] = cplx(ks.sym.char_mod[nu][g], ks.sym.char_phase[nu][g]);
    write_characters(ks, fortio::write_str("(a,i2,a)", "Ire(", nu + 1, ")"), chi);
  }
  write_decomposition(ks, " -> GAMMA: ", ks.kov.n_nu);
  kovrep::write_lines(listing_unit, {"  ", std::string(80, '-'), "",
                                     " => Decomposition of the Permutational Representation:"});
  write_decomposition(ks, " -> PermP: ", ks.kov.n_nu_perm);
  kovrep::write_lines(listing_unit, {"  ", std::string(80, '-')});
}

}  // namespace mod_kovrep
