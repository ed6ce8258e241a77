// mod_kovrep: the atoms of a site (one orbit of G_k in the primitive cell)
// and, for each, the element of G_k that carries the site's first atom onto
// it; generated from one position, or assigned to positions listed in full.
#include <cmath>
#include <vector>

#include "TSLB_string_util.h"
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

namespace cs = crystallographic_symmetry;
namespace kp = karep_proc;

rvec3 minus(const rvec3& a, const rvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Callers compare the result with "P", so the letter is cut to exactly one character here.
std::string lattice_letter(const kovrep::kovrep_state& ks) {
  return fortio::fixlen(ks.rep.spg.lattice_letter, 1);
}

// x,y,z form of (R_g, t_g + shift) without blanks, 60 characters.
std::string op_symbol(const kovrep::kovrep_state& ks, int g, const rvec3& shift) {
  // The shift goes into a copy of t_g before the text is made, so the stored element keeps its own
  // translation and the symbol describes the complete operation that gives the listed position.
  rvec3 t = ks.rep.gk_trans[g];
  for (int i = 0; i < 3; ++i) t[i] += shift[i];
  std::string text(60, ' ');
  cs::get_symsymbi(ks.rep.gk_rot[g], t, text);
  return fortio::fixlen(string_utilities::pack_string(text), 60);
}

std::string bracketed(const kovrep::kovrep_state& ks, int g) {
  return "(" + fortio::trim(ks.kov.gk_symbol[g]) + ")";
}

std::string with_shift(const kovrep::kovrep_state& ks, int g, const rvec3& shift) {
  std::string frac(16, ' ');
  string_utilities::frac_trans_1dig(shift, frac);
  return fortio::fixlen(bracketed(ks, g) + " + " + frac, 60);
}

std::string atom_label(std::string_view label, int n) {
  return fortio::fixlen(fortio::trim(label) + "_" + std::to_string(n), 8);
}

}  // namespace

// Runs through G_k once and keeps an image only when it differs from the stored ones by more than
// a lattice translation, so each atom keeps the first element that reaches it. The given x is
// stored unreduced as atom 1 under element 0, which is why element 0 has to be the identity and
// the loop starts at 1.
void genatoms(kovrep::kovrep_state& ks, bool cell, std::string_view label, const rvec3& x,
              int site) {
  const int i = site - 1;
  const std::string lat = lattice_letter(ks);
  const int nlat = ks.rep.spg.num_lattice_points;
  int count = 1;
  ks.kov.site_xyz[i][0] = x;
  ks.kov.site_label[i][0] = atom_label(label, 1);
  ks.kov.site_op_text[i][0] = fortio::fixlen(bracketed(ks, 0), 60);
  ks.kov.site_op_symbol[i][0] = fortio::fixlen(fortio::trim(ks.kov.gk_symbol[0]), 60);
  for (int g = 1; g < ks.sym.ngk; ++g) {
    rvec3 xp = detail::gk_image(ks, g, x);
    rvec3 shift{};
    for (int c = 0; c < 3; ++c) {
      // Into [0, 1) by whole periods, the same amounts added to the shift.
      float whole = std::floor(xp[c]);
      // An image such as -1e-9 has floor -1, and adding 1 rounds to exactly 1.0f in single
      // precision. The next test brings it back to 0 and corrects whole to match.
      xp[c] -= whole;
      if (xp[c] >= 1.0f) {
        xp[c] -= 1.0f;
        whole += 1.0f;
      }
      // Keeps the relation xp = image + shift: an image coordinate of 1.25 gives whole 1, xp 0.25
      // and shift -1.
      shift[c] -= whole;
    }
    // In a centred cell the first centring vector that leaves no negative coordinate is taken off
    // as well, and off the shift too, so xp = image + shift still holds. With (1/2,1/2,1/2), the
    // point (0.75,0.5,0.6) becomes (0.25,0,0.1).
    if (lat != "P" && nlat > 1) {
      for (int m = 1; m < nlat; ++m) {
        const rvec3 y = minus(xp, ks.rep.spg.centring_vectors[static_cast<std::size_t>(m)]);
        if (y[0] >= 0.0f && y[1] >= 0.0f && y[2] >= 0.0f) {
          shift = minus(shift, ks.rep.spg.centring_vectors[static_cast<std::size_t>(m)]);
          xp = y;
          break;
        }
      }
    }
    // The test is modulo the lattice, so it also works when cell is false and the stored positions
    // are unreduced.
    bool known = false;
    for (int j = 0; j < count && !known; ++j)
      known = cs::lattice_trans(minus(xp, ks.kov.site_xyz[i][j]), lat);
    if (known) continue;
    // Tested before anything is written, so count stays a valid index into the site arrays.
    if (count >= max_site_atoms) break;
    if (cell) {
      ks.kov.site_xyz[i][count] = xp;
      ks.kov.site_op_text[i][count] = with_shift(ks, g, shift);
      ks.kov.site_op_symbol[i][count] = op_symbol(ks, g, shift);
    } else {
      // Taking the shift off again undoes the reduction and gives back the plain image, so the
      // operation is recorded with a zero shift.
      ks.kov.site_xyz[i][count] = minus(xp, shift);
      ks.kov.site_op_text[i][count] = fortio::fixlen(bracketed(ks, g), 60);
      ks.kov.site_op_symbol[i][count] = op_symbol(ks, g, rvec3{});
    }
    ks.kov.site_label[i][count] = atom_label(label, count + 1);
    ++count;
  }
  ks.kov.natoms[i] = count;
}

// Does the reverse of genatoms: the positions are given and the elements are looked for. Every
// atom must be reached from the first one, otherwise the program stops with code 1.
void determ_symmops(kovrep::kovrep_state& ks, int site) {
  const int i = site - 1;
  const int n = ks.kov.natoms[i];
  const std::string lat = lattice_letter(ks);
  // A position listed twice (equal modulo the lattice) would be one atom
  // counted twice: the element that reaches the copy is a second element of
  // the stabiliser, and the representation would be wrong.
  for (int j = 1; j < n; ++j)
    for (int l = 0; l < j; ++l)
      if (cs::lattice_trans(minus(ks.kov.site_xyz[i][j], ks.kov.site_xyz[i][l]), lat)) {
        kovrep::write_lines(listing_unit, {"", ""});
        fortio::write(listing_unit, "(a,i2)", " Fatal error: analysis for site ", site);
        const std::string text =
            fortio::write_str("(a,3f8.4,a,3f8.4,a)", " => The atom at (", ks.kov.site_xyz[i][j],
                              ") repeats the atom at (", ks.kov.site_xyz[i][l], ")");
        fortio::write(listing_unit, "(a)", text);
        kovrep::say("(a)", text);
        kovrep::say("(a)", " => The program has finished with errors!");
        kovrep::stop_program(1);
      }
  // Once an atom is assigned it is passed over, so it keeps the lowest-numbered element that
  // reaches it; later elements with the same image find nothing to match.
  std::vector<bool> assigned(static_cast<std::size_t>(n), false);
  int left = n;
  for (int g = 0; g < ks.sym.ngk && left > 0; ++g) {
    const rvec3 xp = detail::gk_image(ks, g, ks.kov.site_xyz[i][0]);
    for (int j = 0; j < n; ++j) {
      if (assigned[j]) continue;
      // Listed position minus image, the same sign as the shift in genatoms: an image at 1.25 and
      // a listed atom at 0.25 give -1, the translation to be added to the element.
      const rvec3 d = minus(ks.kov.site_xyz[i][j], xp);
      if (!cs::lattice_trans(d, lat)) continue;
      assigned[j] = true;
      --left;
      ks.kov.site_op_text[i][j] = with_shift(ks, g, d);
      ks.kov.site_op_symbol[i][j] = op_symbol(ks, g, d);
      // The check above has made the positions distinct modulo the lattice, so an image can match
      // just one of them.
      break;
    }
  }
  if (left == 0) return;
  fortio::write(listing_unit, "(a)", "");
  fortio::write(listing_unit, "(a)", "");
  fortio::write(listing_unit, "(a,i2)", " Fatal error: analysis for site ", site);
  for (int j = 0; j < n; ++j)
    if (!assigned[j])
      fortio::write(listing_unit, "(a,3f8.4,a,3f8.4,a)", " => The atom at (", ks.kov.site_xyz[i][j],
                    ") does not belong to the same sublattice as that of (", ks.kov.site_xyz[i][0],
                    ")");
  kovrep::say("(a)", " => The program has finished with errors!");
  kovrep::stop_program(1);
}

}  // namespace mod_kovrep
