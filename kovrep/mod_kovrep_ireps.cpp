// mod_kovrep: the elements of G_k brought to standard form (translations in
// [0, 1)) with the representation matrices corrected by the phase of the
// lattice vector that was added, and their listing: numeric matrices, the
// same in symbolic form with a table of phase constants, then the
// characters of the corrected matrices for the analysis.
#include <cmath>
#include <numbers>
#include <vector>

#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "karep_proc.h"
#include "karep_proc_detail.h"
#include "kovrep_lines.h"
#include "kovrep_state.h"
#include "mod_kovrep.h"

namespace mod_kovrep {

namespace {

using namespace symmetry_var;
namespace kp = karep_proc;

// Shared tolerance: an imaginary part up to this size counts as zero, two phases this close count
// as one constant, and a component of k must exceed it before exact_form divides by it.
constexpr float small = 0.001f;
// The length, 20, is the limit of the constants table, and an entry named i or after its opposite
// also uses up a place. The letter i is left out because it stands for the imaginary unit.
constexpr std::string_view constant_letters = "abcdefghkmnopqrstuvw";
constexpr std::array<float, 11> fraction_values = {1.f / 2, 1.f / 3, 2.f / 3, 1.f / 4, 3.f / 4, 1.f / 6,
                                                   5.f / 6, 1.f / 8, 3.f / 8, 5.f / 8, 7.f / 8};
// Must keep the order and length of fraction_values: exact_form finds a value at index j and
// prints the text at the same j.
constexpr std::array<std::string_view, 11> fraction_texts = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                             "5/6", "1/8", "3/8", "5/8", "7/8"};

// A phase is held in turns, so 0.25 means exp(2 pi i/4). The first character of the name is a
// blank or a minus sign, the second the letter, and register_phase relies on this to build the
// name of the opposite factor.
struct phase_constant {
  float phase;
  std::string name;  // 2 characters
};

float two_pi() { return 2.0f * std::numbers::pi_v<float>; }

// Real and imaginary part of modulus . exp(2 pi i phase).
void parts(float modulus, float phase, float& a, float& b) {
  a = modulus * std::cos(two_pi() * phase);
  b = modulus * std::sin(two_pi() * phase);
}

// Rounds whatever it gets, so callers first check with zbelongn that the value is an integer.
std::string int_text(float x) { return std::to_string(static_cast<int>(std::lround(x))); }

std::string f4(float x) { return fortio::trim(fortio::adjustl(fortio::write_str("(f12.4)", x))); }

// The numeric text of a + ib: integers as integers, otherwise 4 decimals.
std::string numeric_text(float a, float b) {
  const bool a_int = math_gen::zbelongn(a), a_small = math_gen::negligibler(a);
  const bool b_int = math_gen::zbelongn(b);
  std::string t;
  // With no imaginary part only the real part is written: -0.5 gives -0.5000 and -1 gives -1.
  if (std::fabs(b) <= small) {
    t = a_int ? int_text(a) : f4(a);
  } else if (a_int) {
    // A zero real part is dropped altogether, and a nonzero one needs an explicit plus only before
    // a positive b, since a negative b brings its own sign.
    if (!a_small) t = int_text(a) + (b > 0.0f ? "+" : "");
    else if (b > 0.0f) t = "";
    const int nb = static_cast<int>(std::lround(b));
    // The integer test has to come before the tests on nb: b = 0.8660 also rounds to 1 and would
    // otherwise be written as a bare i.
    if (!b_int) t += f4(b) + "i";
    else if (nb == 1) t += "i";
    else if (nb == -1) t += "-i";
    else t += std::to_string(nb) + "i";
  } else {
    t = f4(a) + (b > 0.0f ? "+" : "") + f4(b) + "i";
  }
  t = fortio::trim(string_utilities::pack_string(t));
  // A text without a minus sign gets a leading blank, so that signed and unsigned entries begin
  // alike. The empty test protects the access to t[0].
  if (t.empty() || t[0] != '-') t = " " + t;
  return t;
}

bool near(float x, float y) { return std::fabs(x - y) <= small; }

// Registers a phase in the table of constants; false when the table is full.
bool register_phase(std::vector<phase_constant>& table, float phi) {
  // A phase within tolerance of a known one adds nothing, so the first value met remains the one
  // listed for that constant.
  for (const auto& c : table)
    if (near(c.phase, phi)) return true;
  // The letter follows from the position in the table, not from the number of letters in use, so
  // letters can be skipped. Phases 0.125, 0.625, 0.375 and 0.875, in that order, are named a, -a,
  // c and -c.
  const std::size_t n = table.size() + 1;
  if (n > constant_letters.size()) return false;
  std::string name = std::string(" ") + constant_letters[n - 1];
  if (near(phi, 0.25f)) name = " i";
  if (near(phi, 0.75f)) name = "-i";
  // Phases half a turn apart give factors of opposite sign, so the new one takes the letter of the
  // other with the sign flipped. This agrees with the names i and -i set above: whichever of 0.25
  // and 0.75 comes second gets the same name from both rules.
  for (const auto& c : table)
    if (near(std::fabs(c.phase - phi), 0.5f)) {
      name = c.name[0] == ' ' ? std::string("-") + c.name[1] : std::string(" ") + c.name[1];
      break;
    }
  table.push_back({phi, name});
  return true;
}

// Uses the same tolerance as register_phase, so a registered phase is found again. The result
// refers into the table, or to a static pair of blanks when nothing matches, and holds only while
// the table is not changed.
const std::string& constant_name(const std::vector<phase_constant>& table, float phi) {
  for (const auto& c : table)
    if (near(c.phase, phi)) return c.name;
  static const std::string none = "  ";
  return none;
}

// Right-justified in w characters (never cut).
std::string rjust(const std::string& s, int w) {
  const int n = static_cast<int>(s.size());
  return n >= w ? s : std::string(static_cast<std::size_t>(w - n), ' ') + s;
}

// An exact form of a phase: a fraction, a fraction of a component of k, or
// that plus one of the fractions of the table; empty when none is found.
// A form is exact only to the precision of the phase itself: with the
// reader's tolerance of 0.001 a phase such as 0.685 would pass for 13/19.
constexpr float exact_tolerance = 1e-5f;

std::string exact_form(float phi, const rvec3& k) {
  // The tolerance is a global of math_gen. It is tightened for the fraction searches and put back
  // before the function returns, so an early return added in between would leave later integer
  // tests with the wrong tolerance.
  const float kept = math_gen::math_gen_tolerance;
  math_gen::set_epsg(exact_tolerance);
  // A star in the text from get_fraction_2dig is taken to mean that no fraction fits.
  auto fraction = [](float x, std::string& out) {
    std::string t;
    string_utilities::get_fraction_2dig(x, t);
    out = fortio::trim(t);
    return out.find('*') == std::string::npos;
  };
  static const std::array<std::string_view, 3> kname = {"kx", "ky", "kz"};
  std::string f, form;
  if (fraction(phi, f)) {
    form = f;
  } else {
    // With kx = 0.37 and a phase of 0.185 the quotient is 1/2, so the phase is reported as half of
    // kx. The loop ends at the first component that fits, so kx is preferred to ky and kz.
    for (int i = 0; i < 3 && form.empty(); ++i)
      if (std::fabs(k[i]) > small && fraction(phi / k[i], f)) form = f + "." + std::string(kname[i]);
    // Last resort, a multiple of a component plus a tabulated fraction: if the earlier tries fail
    // for a phase of 0.685 with kx = 0.37, then (0.685 - 1/2) / 0.37 = 1/2 gives half of kx plus
    // 1/2.
    for (int i = 0; i < 3 && form.empty(); ++i)
      for (std::size_t j = 0; j < fraction_values.size() && form.empty(); ++j)
        if (std::fabs(k[i]) > small && fraction((phi - fraction_values[j]) / k[i], f))
          form = f + "." + std::string(kname[i]) + "+" + std::string(fraction_texts[j]);
  }
  math_gen::set_epsg(kept);
  if (!form.empty() && form[0] == '+') form[0] = ' ';
  return form;
}

// The matrices in symbolic form and the list of the constants they use.
void write_symbolic(const kovrep::kovrep_state& ks, const std::vector<phase_constant>& constants) {
  const int lun = listing_unit;
  const std::string_view rule =
      "    =============================================================================";
  kovrep::write_lines(
      lun, {"", "", rule,
            "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)",
            "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ",
            rule, "   ",
            "   In this section the translations associated to Seitz symbols are simplified as"});
  fortio::write(lun, "(6x,11(a3,2x))", fraction_texts);
  const std::array<std::string_view, 11> fraction_letters = {"p", "q", "r", "s", "t", "u",
                                                             "v", "w", "x", "y", "z"};
  fortio::write(lun, "(6x,11(a3,2x))", fraction_letters);
  const std::string hyphens(static_cast<std::size_t>(14 * (ks.sym.ngk + 1)), '-');
  kovrep::write_lines(
      lun,
      {"   ",
       "    The rotational part of Seitz symbols contains information about the orientation as ",
       "   defined in Kovalev. The international symbols may be truncated (for format reasons) in",
       "   the table below. The complete international symbols can be found in the previous list.",
       hyphens, "  Ireps               Symmetry operators ->"});
  std::string l1 = "    v     ", l2 = "    v     ", l3 = "    v     ";
  // Each element takes 14 columns in all three heading lines, the third being 8 + 2 + 4
  // characters. The matrix rows below are laid out to the same pitch.
  for (int g = 0; g < ks.sym.ngk; ++g) {
    l1 += fortio::fixlen(ks.kov.gk_int_symbol[g], 14);
    l2 += fortio::fixlen(ks.kov.gk_seitz[g], 14);
    l3 += fortio::write_str("(a,i2,a)", "   Symm(", g + 1, ")   ");
  }
  kovrep::write_lines(lun, {l1, l2, l3, hyphens});
  for (int nu = 0; nu < ks.sym.nirr; ++nu) {
    kovrep::write_lines(lun, {"", ""});
    const int d = ks.rep.irrep_dim[nu];
    // Entry width s and justification width w, chosen so that a block of d entries plus two blanks
    // fills the 14 columns of the heading: d = 1 gives 12 + 2, d = 2 gives 2 x 6 + 2, d = 3 gives
    // 3 x 4 + 2. The divisions need d to be at least 1.
    const int s = 11 / d + 1, w = (11 / d) / 2 + 1;
    for (int r = 0; r < d; ++r) {
      // Fixed buffer filled by position. 48 elements at 14 columns take 672 characters; a position
      // beyond the end would make replace throw.
      std::string text(800, ' ');
      std::size_t pos = 0;
      for (int g = 0; g < ks.sym.ngk; ++g) {
        for (int c = 0; c < d; ++c) {
          const float m = ks.rep.irrep_mod[nu][g][r][c], phi = ks.rep.irrep_phase[nu][g][r][c];
          float a = 0.0f, b = 0.0f;
          parts(m, phi, a, b);
          std::string entry;
          // The same test decides in write_ireps which phases are registered, so each entry that
          // reaches this branch has a name. A real entry is written as a number that already
          // includes its sign: modulus 1 with phase 0.5 gives -1.
          if (std::fabs(b) > small) {
            const std::string& name = constant_name(constants, phi);
            entry = math_gen::zbelongn(m) ? rjust(name, w)
                                          : fortio::write_str("(f4.1,a,a)", m, ":", name);
          } else {
            entry = math_gen::zbelongn(a) ? rjust(int_text(a), w) : fortio::write_str("(f6.3)", a);
          }
          // Replaces exactly s characters by s characters, so the buffer keeps its length and
          // later entries stay in their columns.
          text.replace(pos, static_cast<std::size_t>(s), fortio::fixlen(entry, static_cast<std::size_t>(s)));
          pos += static_cast<std::size_t>(s);
        }
        pos += 2;
      }
      // The label of the first row is 11 characters long, which the 11x of the other rows matches.
      if (r == 0)
        fortio::write(lun, "(a,i2,a,a)", " IRrep(", nu + 1, "):", fortio::trim(text));
      else
        fortio::write(lun, "(11x,a)", fortio::trim(text));
    }
  }

  // The constants and their values.
  kovrep::write_lines(lun, {" ", " ", " --------------------------------------------------------------",
                            " List of constants and phase factors defined in the above table",
                            " --------------------------------------------------------------", " "});
  fortio::write(lun, "(a,f8.5,a,f8.5,a,f8.5,a)", " The propagation vector is k=(", ks.kov.kvec[0],
                ",", ks.kov.kvec[1], ",", ks.kov.kvec[2], ")");
  for (const auto& c : constants) {
    const std::string form = exact_form(c.phase, ks.kov.kvec);
    const float re = std::cos(two_pi() * c.phase), im = std::sin(two_pi() * c.phase);
    if (form.empty())
      fortio::write(lun, "(a,a,a,f8.5,a,f8.5,a,f8.5,a)", "  Phase factor: ", c.name, " = exp{2.pi.i.",
                    c.phase, "} = (", re, ",", im, ")  ");
    else
      fortio::write(lun, "(a,a,a,f8.5,a,f8.5,a,f8.5,a,a)", "  Phase factor: ", c.name,
                    " = exp{2.pi.i.", c.phase, "} = (", re, ",", im,
                    ")     Exponent(fraction 2pi) = ", form);
  }
}

}  // namespace

// Works in place on the results of karep: translations and irrep phases are overwritten, and trans
// and decomp later use the reduced translations and the characters left here. A second call would
// find the translations already reduced, and so would leave the phases alone but reset phase_k to
// 0.
void write_ireps(kovrep::kovrep_state& ks) {
  const int lun = listing_unit;
  kovrep::write_lines(lun, {"", " ---------------------------------------------------------- "});
  fortio::write(lun, "(a,i3)", " => Number of elements of G_k: ", ks.sym.ngk);
  fortio::write(lun, "(a,i3)", " => Number of irreducible representations of G_k: ", ks.sym.nirr);
  fortio::write(
      lun, "(a,24i2)", " => Dimensions: ",
      std::span<const int>(ks.rep.irrep_dim.data(), static_cast<std::size_t>(ks.sym.nirr)));
  kovrep::write_lines(
      lun, {"", " => Symmetry elements of G_k and ireps:",
            "    Symmetry elements reduced to the standard form (positive translations < 1) ",
            "    The matrices of IRreps have been multiplied by the appropriate phase factor", ""});

  crystallographic_symmetry::hexa_reference = ks.rep.spg.hexagonal;
  // Filled in the order the entries are listed, by element, irrep, row and column, so the letters
  // depend on that order.
  std::vector<phase_constant> constants;
  bool too_many = false;  // more phases than names: no symbolic table
  for (int g = 0; g < ks.sym.ngk; ++g) {
    // Standard form: the translation into [0, 1) by the lattice vector L_g.
    rvec3& t = ks.rep.gk_trans[g];
    std::array<int, 3> lat{};
    for (int c = 0; c < 3; ++c) {
      // A translation of -0.25 has floor -1 and becomes 0.75 with lat = 1; 1.25 has floor 1 and
      // becomes 0.25 with lat = -1. lat is thus the vector added, not the one removed.
      int whole = static_cast<int>(std::floor(t[c]));
      t[c] -= static_cast<float>(whole);
      // A tiny negative value such as -1e-9 rounds to exactly 1.0 in single precision when 1 is
      // added. It is brought to 0 and whole goes back to 0, so no lattice vector is counted and
      // the interval stays open at 1.
      if (t[c] >= 1.0f) {
        t[c] -= 1.0f;
        ++whole;
      }
      lat[c] = -whole;
    }
    // k.L_g in turns, added below to the phase of each matrix entry of this element. For k = (0.5,
    // 0, 0) and L_g = (1, 0, 0) it is 0.5, which changes the sign of the matrices.
    ks.rep.phase_k[g] = ks.kov.kvec[0] * lat[0] + ks.kov.kvec[1] * lat[1] + ks.kov.kvec[2] * lat[2];
    ks.kov.gk_symbol[g] = std::string(30, ' ');
    crystallographic_symmetry::get_symsymbi(ks.rep.gk_rot[g], t, ks.kov.gk_symbol[g]);
    std::string kov(30, ' ');
    crystallographic_symmetry::get_symkov(ks.rep.gk_rot[g], kov);
    ks.kov.gk_seitz[g] = std::string(15, ' ');
    ks.kov.gk_int_symbol[g] = std::string(40, ' ');
    // Comes after the two symbol calls because it takes both of their texts, the first built from
    // the reduced translation.
    seitz_symb(ks.kov.gk_symbol[g], ks.kov.gk_seitz[g], kov, ks.kov.gk_int_symbol[g]);
    fortio::write(lun, "(a,a10,a,a25,a,a30,a,a)", " -> ", ks.sym.gk_name[g], ":  ",
                  fortio::fixlen(ks.kov.gk_symbol[g], 25), ": ", kov,
                  "  Int. symbol: ", fortio::trim(ks.kov.gk_int_symbol[g]));
    fortio::write(lun, "(a,f8.4)",
                  "    Phase factor for correcting input data:", ks.rep.phase_k[g]);
    for (int nu = 0; nu < ks.sym.nirr; ++nu) {
      fortio::write(lun, "(a,i2,a)", "    Matrix of IRrep(", nu + 1, "):");
      const int d = ks.rep.irrep_dim[nu];
      auto& mod = ks.rep.irrep_mod[nu][g];
      auto& pha = ks.rep.irrep_phase[nu][g];
      for (int r = 0; r < d; ++r) {
        std::string row(20, ' ');
        // fmod keeps the sign of its dividend, so 10 is added to make sums above -10 positive
        // before the whole turns are dropped: -0.25 becomes 9.75 and then 0.75.
        for (int c = 0; c < d; ++c) {
          // In double precision: at 10 a float keeps only six decimals.
          pha[r][c] = static_cast<float>(
              std::fmod(static_cast<double>(pha[r][c]) + ks.rep.phase_k[g] + 10.0, 1.0));
          // The conversion to float can round a value just below 1 up to 1.0, which is the same
          // factor as phase 0.
          if (pha[r][c] >= 1.0f) pha[r][c] = 0.0f;
          float a = 0.0f, b = 0.0f;
          parts(mod[r][c], pha[r][c], a, b);
          // Only entries with an imaginary part need a name. When the table is full the numeric
          // listing still runs to its end, and only the symbolic table is dropped.
          if (std::fabs(b) > small && !register_phase(constants, pha[r][c])) too_many = true;
          row += " " + fortio::trim(numeric_text(a, b)) + " ";
        }
        fortio::write(lun, "(a)", row);
      }
    }
  }

  // The same matrices in symbolic form, when every phase has a name.
  if (too_many)
    kovrep::write_lines(lun, {"", "", " => More than " + std::to_string(constant_letters.size()) +
                                          " phase constants: the limit of the symbolic table is " +
                                          std::to_string(constant_letters.size()) +
                                          ", the irreps are given in numeric form only"});
  else
    write_symbolic(ks, constants);

  // For the analysis: determinants and the characters of the corrected matrices.
  for (int g = 0; g < ks.sym.ngk; ++g) ks.kov.gk_det[g] = math_3d::determ_a_i(ks.rep.gk_rot[g]);
  // Must follow the loop above, since the trace has to be taken from the corrected phases.
  // Diagonal phases 1/3 and 2/3 with modulus 1 add up to -0.5 - 0.5 = -1, their imaginary parts
  // cancelling.
  for (int nu = 0; nu < ks.sym.nirr; ++nu)
    for (int g = 0; g < ks.sym.ngk; ++g) {
      float re = 0.0f, im = 0.0f;
      for (int i = 0; i < ks.rep.irrep_dim[nu]; ++i) {
        float a = 0.0f, b = 0.0f;
        parts(ks.rep.irrep_mod[nu][g][i][i], ks.rep.irrep_phase[nu][g][i][i], a, b);
        re += a;
        im += b;
      }
      // From here on char_mod holds the real part and char_phase the imaginary part of the
      // character, not modulus and phase; decomp builds its complex numbers from them on that
      // understanding.
      ks.sym.char_mod[nu][g] = re;
      ks.sym.char_phase[nu][g] = im;
    }
}

}  // namespace mod_kovrep
