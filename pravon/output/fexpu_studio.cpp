// The structure-viewer file (.pst) of one phase: cell, display box, atoms with
// their display options, bonds, and for magnetic phases the magnetic block
// with the propagation vectors, the symmetry and the Fourier components of
// every moment.
#include <algorithm>
#include <cmath>

#include "TSLB_string_util.h"
#include "fexpu.h"
#include "fortio.h"
#include "pnmath.h"
#include "pravon_params.h"

namespace pp = pravon_params;

namespace {

using fortio::fixlen;
using fortio::trim;
using vec3 = std::array<float, 3>;

// Turns the refined state of one phase into text records for a structure viewer. pravon_studio
// fills a phase_view with the phase, its atom offset, the output unit and the cell data, and the
// block writers work from that view, so the order of calls is the order of records. The mode picks
// the blocks: 0 gives header and atoms, -10 adds the moments of the magnetic atoms, -1 gives
// header and magnetic block, and 1 or more the magnetic block alone. Display options are cut out
// of free comment text by keyword. The unit is neither opened nor closed here; that is left to the
// caller.
struct colour {
  const char* name;  // 9 characters with their trailing blanks
  float r, g, b;
};
// Names that end in a shorter name (DARKGREEN and SEAGREEN, DEEPPINK) must stay in later rows than
// GREEN and PINK: the search runs from the last row upwards and stops at the first hit, so
// DEEPPINK would otherwise be read as PINK.
const colour colour_table[19] = {
    {"BLACK    ", 0.00f, 0.00f, 0.00f}, {"WHITE    ", 1.00f, 1.00f, 1.00f}, {"YELLOW   ", 1.00f, 1.00f, 0.00f},
    {"RED      ", 1.00f, 0.00f, 0.00f}, {"GREEN    ", 0.00f, 1.00f, 0.00f}, {"BLUE     ", 0.00f, 0.00f, 1.00f},
    {"GREY     ", 0.50f, 0.50f, 0.50f}, {"VIOLET   ", 0.90f, 0.50f, 0.90f}, {"CYAN     ", 0.00f, 1.00f, 1.00f},
    {"BROWN    ", 0.54f, 0.27f, 0.07f}, {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN ", 0.18f, 0.54f, 0.34f},
    {"ORANGE   ", 1.00f, 0.64f, 0.00f}, {"SALMON   ", 0.97f, 0.50f, 0.44f}, {"PINK     ", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK ", 1.00f, 0.08f, 0.57f}, {"MAGENTA  ", 1.00f, 0.00f, 1.00f}, {"PURPLE   ", 0.63f, 0.12f, 0.94f},
    {"GOLD     ", 1.00f, 0.84f, 0.00f}};

// 1-based position of what in text, 0 when absent.
std::size_t pos(std::string_view text, std::string_view what) {
  const std::size_t p = text.find(what);
  return p == std::string_view::npos ? 0 : p + 1;
}
// Characters from..to (1-based, inclusive) of text; empty when to < from.
std::string part(const std::string& text, std::size_t from, std::size_t to) {
  // The upper end is limited first, so a start beyond the text ends up greater than it and gives
  // an empty string, where substr alone would throw.
  to = std::min(to, text.size());
  if (from < 1 || to < from) return {};
  return text.substr(from - 1, to - from + 1);
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The first colour name found in search (rows 19 down to 1) turns text into
// the colour's four values (4F5.2): written from the position of the name
// (at_name) or from the start of text; false when none is found.
bool colour_values(const std::string& search, std::string& text, bool at_name) {
  for (int k = 18; k >= 0; --k) {
    // The trailing blanks of the name take part in the match: RED must be followed by six blanks.
    // The callers pad their text to 132 characters, which supplies them when the name comes last.
    const std::size_t p = pos(search, colour_table[k].name);
    if (p == 0) continue;
    // With at_name the words in front of the name survive, as in COLOR RED; without it the values
    // replace the text from its first character.
    const std::size_t from = at_name ? p : 1;
    const colour& c = colour_table[k];
    const std::string v = fortio::write_str("(4F5.2)", c.r, c.g, c.b, 1.0f);
    // Everything from the start position on is blanked and the 20 characters of values are laid
    // over it, cut if they do not fit, so the text keeps its length. The caller may pass one
    // string as both search and text, because search is not read again after this point.
    text.replace(from - 1, text.size() - (from - 1), std::string(text.size() - (from - 1), ' '));
    text.replace(from - 1, std::min(v.size(), text.size() - (from - 1)), v.substr(0, text.size() - (from - 1)));
    return true;
  }
  return false;
}

// What the writers need of one phase. Atom i of the phase (from 1) is atom offset + i of the whole
// run, ph points into the refinement state and is not owned, and abc and orth serve the conversion
// of Cartesian moments.
struct phase_view {
  int n = 0, offset = 0, unit = 0;
  const pp::phase_state* ph = nullptr;
  vec3 abc{};
  crystal_types::rmat3 orth{};
  char lattice = 'P';
  int irf = 0;
};

const pp::atom_state& atom(const phase_view& v, int i) {
  return pp::refinement_state.atom(v.offset + i);
}
// Column k of the atom's parameters, counted from 1: 1 to 3 are the coordinates, 6 to 11 the
// moment terms and 12 a phase. The meaning of 6 to 11 changes with the type of phase.
float col(const pp::atom_state& a, int k) { return a.atom_param(k).value; }
vec3 xyz(const pp::atom_state& a) { return {col(a, 1), col(a, 2), col(a, 3)}; }

vec3 times(const crystal_types::rmat3& m, const vec3& v) {
  vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
float sind(float x) { return std::sin(x * 0.017453292f); }
float cosd(float x) { return std::cos(x * 0.017453292f); }

// The components along the unit cell vectors of a Cartesian vector, as the
// structure factors take moments: its crystal coordinates times the cell
// lengths.
vec3 along_axes(const phase_view& v, const vec3& c) {
  const vec3 x = times(v.orth, c);
  return {v.abc[0] * x[0], v.abc[1] * x[1], v.abc[2] * x[2]};
}

// The same for a vector of modulus m and spherical angles phi, theta
// (degrees) in the phase's cell.
vec3 spherical(const phase_view& v, float m, float phi, float theta) {
  const crystal_types::rmat3 unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  vec3 out{};
  // The identity matrix and unit lengths keep the cell out of this call; along_axes then brings it
  // in, once.
  pn_math::spherx_mat(m, phi, theta, unit, {1, 1, 1}, out);
  return along_axes(v, out);
}

// The atom's display text: what follows its "#" up to BOND or CONN, with a
// COLOR name replaced by its values.
std::string display_text(const pp::atom_state& a) {
  const std::string text = fixlen(a.atom_comment, 80);
  const std::string up = string_utilities::u_case(text);
  const std::size_t b = pos(up, "BOND"), c = pos(up, "CONN"), h = pos(up, "#");
  // BOND takes precedence over CONN when both are present. Without a "#" h is 0, so the text
  // starts at column 1. For "# COLOR RED BOND ..." h is 1 and BOND stands at 13, so columns 2 to
  // 12 are kept.
  const std::size_t end = b != 0 ? b - 1 : c != 0 ? c - 1 : 80;
  // Padding after the cut puts blanks behind a colour name that stood just before BOND, which the
  // colour search needs.
  std::string d = fixlen(part(text, h + 1, end), 132);
  const std::string dup = string_utilities::u_case(d);
  // The search uses the upper-case copy and the replacement goes into the original, so the rest of
  // the text keeps its case.
  if (pos(dup, "COLOR") != 0) colour_values(dup, d, true);
  return d;
}

// Takes characters 2 and 3 of the type and drops a digit in the second place: MFE3 gives FE, MO2
// gives O. The result has four characters, as the A4 field expects.
std::string element_symbol(const pp::atom_state& a) {
  std::string e = fixlen(fixlen(a.Typ, 4).substr(1, 2), 4);
  if (std::isdigit(static_cast<unsigned char>(e[1]))) e.replace(1, 3, "   ");
  return e;
}

void line(const phase_view& v, std::string_view text) { fortio::write_record(v.unit, text); }

// The wide form has room for the eight-character labels made when an atom is repeated for each
// symmetry operator; the other callers pass four characters.
void matom(const phase_view& v, const std::string& label, const pp::atom_state& a, const vec3& r, bool wide_label) {
  line(v, fortio::write_str(wide_label ? "(A,A8,2X,A4,2X,3F9.5,1X,A,A)" : "(A,A4,2X,A4,2X,3F9.5,1X,A,A)", "MATOM ",
                            fixlen(label, wide_label ? 8 : 4), element_symbol(a), r[0], r[1], r[2], trim(display_text(a)), "  GROUP"));
}

// One Fourier component of the moment of the MATOM before it. i1 counts the K records from 1, so
// it must follow the order in which they were written.
void skp(const phase_view& v, int i1, int i2, const vec3& re, const vec3& im, float phase) {
  line(v, fortio::write_str("(A,2I3,3F9.5,2X,3F9.5,2X,F9.5)", "SKP         ", i1, i2, re[0], re[1], re[2], im[0],
                            im[1], im[2], phase));
}

void k_record(const phase_view& v, const vec3& k) { line(v, fortio::write_str("(A,3F10.5)", "K  ", k[0], k[1], k[2])); }

// The three components sit at elements 1 to 3, not 0 to 2.
vec3 kvector(const phase_view& v, int i) {
  const auto& k = v.ph->phase_kvectors(i);
  return {k[1].value, k[2].value, k[3].value};
}

void opening(const phase_view& v) {
  line(v, " ");
  line(v, "{");
  line(v, std::string("LATTICE ") + v.lattice);
}

void k_records(const phase_view& v) {
  int nk = v.ph->Nvk;
  if (nk <= 0) {
    line(v, "K     0.00000   0.00000   0.00000");
    return;
  }
  // With this flag half of the vectors are written: Nvk = 4 gives two K records.
  if (v.ph->nvk_negative == 'Y') nk /= 2;
  for (int i = 1; i <= std::min(nk, pp::N_EQ); ++i) k_record(v, kvector(v, i));
}

// The plain form writes the identity alone, for atoms that are already expanded by symmetry or a
// phase that has no symmetry text.
void symmetry_records(const phase_view& v, bool plain) {
  if (plain || v.ph->symm_text_count < 1) {
    line(v, "SYMM  x,y,z");
    line(v, "MSYM  u,v,w,0.0");
    return;
  }
  for (int i = 0; i < std::min<int>(v.ph->symm_text_count, static_cast<int>(v.ph->symm_text.size())); ++i)
    line(v, fixlen(v.ph->symm_text[static_cast<std::size_t>(i)], 132));
}

// The moment of an atom, real and imaginary Fourier components.
void moment(const phase_view& v, const pp::atom_state& a, bool spherical_form, vec3& re, vec3& im) {
  if (v.ph->Hel == 2) {
    const float chi = col(a, 8), phi = col(a, 9), th = col(a, 10);
    // u and w are perpendicular unit vectors in the plane normal to the direction (phi, th), and
    // chi turns the pair within that plane. With all three angles 0, u is (1,0,0) and w is
    // (0,1,0), so the real part lies along x with size mr and the imaginary part along y with size
    // mi.
    const vec3 u{cosd(phi) * cosd(th) * cosd(chi) - sind(phi) * sind(chi),
                 sind(phi) * cosd(th) * cosd(chi) + cosd(phi) * sind(chi), -sind(th) * cosd(chi)};
    const vec3 w{-cosd(phi) * cosd(th) * sind(chi) - sind(phi) * cosd(chi),
                 -sind(phi) * cosd(th) * sind(chi) + cosd(phi) * cosd(chi), sind(th) * sind(chi)};
    const float mr = col(a, 6), mi = col(a, 7);
    re = along_axes(v, {mr * u[0], mr * u[1], mr * u[2]});
    im = along_axes(v, {mi * w[0], mi * w[1], mi * w[2]});
  } else if (spherical_form) {
    // Here columns 6 to 8 and 9 to 11 each hold a modulus, phi and theta; in the last case the
    // same columns are already components along the axes.
    re = spherical(v, col(a, 6), col(a, 7), col(a, 8));
    im = spherical(v, col(a, 9), col(a, 10), col(a, 11));
  } else {
    re = {col(a, 6), col(a, 7), col(a, 8)};
    im = {col(a, 9), col(a, 10), col(a, 11)};
  }
}

// Tells whether an earlier atom of the phase has the same position, so that several components on
// one site share a MATOM. The coordinates are compared as stored, without lattice translations: x
// = 0 and x = 1 are different sites.
bool same_site_before(const phase_view& v, int i) {
  const vec3 r = xyz(atom(v, i));
  for (int j = 1; j < i; ++j) {
    const vec3 s = xyz(atom(v, j));
    if (std::abs(r[0] - s[0]) + std::abs(r[1] - s[1]) + std::abs(r[2] - s[2]) < 0.001f) return true;
  }
  return false;
}

// Conical phases.
void block_cone(const phase_view& v) {
  opening(v);
  // This record makes the zero vector number 1 and k1 number 2, which the SKP indices below rely
  // on. With any other irf, k1 is number 1.
  if (v.irf == 0) line(v, "K     0.00000   0.00000   0.00000");
  const vec3 k1 = kvector(v, 1);
  k_record(v, k1);
  line(v, "SYMM  x,y,z");
  line(v, "MSYM  u,v,w,0.0");
  const int nat = v.ph->Nat;
  // The cone axis is read from atom 1, so a phase without atoms must not get here.
  if (nat >= 1) {
    const pp::atom_state& a1 = atom(v, 1);
    const float phi = col(a1, 9), th = col(a1, 10);
    // u, w and z are perpendicular unit vectors, z along the cone axis (phi, th). The angles of
    // atom 1 serve for the whole phase; those of the other atoms are not read.
    const vec3 u{cosd(phi) * cosd(th), sind(phi) * cosd(th), -sind(th)};
    const vec3 w{-sind(phi), cosd(phi), 0.0f};
    const vec3 z{cosd(phi) * sind(th), sind(phi) * sind(th), cosd(th)};
    for (int i = 1; i <= nat; ++i) {
      const pp::atom_state& a = atom(v, i);
      const float mom = col(a, 6), phic = col(a, 7);
      // Splits the moment into a part that turns in the plane of u and w and a part along the
      // axis: a moment of 4 with a cone angle of 30 degrees gives s = 2 and c = 3.46, and 90
      // degrees leaves nothing along the axis.
      const float s = mom * sind(phic), c = mom * cosd(phic);
      const vec3 re = along_axes(v, {s * u[0], s * u[1], s * u[2]});
      const vec3 im = along_axes(v, {s * w[0], s * w[1], s * w[2]});
      const vec3 r = xyz(a);
      // The phase includes k.r of the atom itself, without a factor of 2 pi, besides the two
      // refined phases in columns 12 and 8.
      const float phase = k1[0] * r[0] + k1[1] * r[1] + k1[2] * r[2] + col(a, 12) + col(a, 8);
      matom(v, fixlen(a.label, 4), a, r, false);
      if (v.irf == 0) {
        skp(v, 1, 1, along_axes(v, {c * z[0], c * z[1], c * z[2]}), vec3{}, 0.0f);
        skp(v, 2, 1, re, im, phase);
      } else {
        skp(v, 1, 1, re, im, phase);
      }
    }
  }
  line(v, "}");
}

// Other magnetic phases (variant C: magnetic atoms of a phase of type 10).
void block_moments(const phase_view& v, bool combined) {
  const auto& rs = pp::refinement_state;
  opening(v);
  k_records(v);
  // With Isy = -2 the loop below applies every operator itself, so the file must carry the
  // identity only or the atoms would be multiplied twice.
  symmetry_records(v, !combined && v.ph->Isy == -2);
  const int nat = v.ph->Nat;
  if (!combined && v.ph->Isy == -2) {
    int s = 0;
    // The basis vectors of the phases are stored one after another, so the numbers used by earlier
    // phases are added to the atom's own representation number. The SKP record still prints the
    // atom's own number.
    for (int q = 1; q < v.n; ++q) s += std::abs(rs.phase(q).MagMat);
    const auto& spg = v.ph->phase_spacegroup;
    for (int i = 1; i <= nat; ++i) {
      const pp::atom_state& a = atom(v, i);
      if (a.N_t == 0 || a.N_t == 2) continue;
      const vec3 r = xyz(a);
      const int rep = a.Mag[0] + s;
      for (int m = 1; m <= v.ph->Nsym; ++m) {
        const auto& op = spg.operators[static_cast<std::size_t>(m - 1)];
        vec3 rp{};
        for (int c = 0; c < 3; ++c)
          rp[c] = static_cast<float>(op.rot[c][0]) * r[0] + static_cast<float>(op.rot[c][1]) * r[1] +
                  static_cast<float>(op.rot[c][2]) * r[2] + op.tr[c];
        vec3 re{}, im{};
        // A number outside the table leaves the moment at zero; the atom and its SKP record are
        // still written.
        if (rep >= 1 && rep <= pp::NIREPS)
          for (int j = 1; j <= std::min(v.ph->N_Bas, 9); ++j) {
            // Coefficients 1 to 6 come from columns 6 to 11 and 7 to 9 from columns 13 to 15;
            // column 12 is passed over because it holds the phase.
            const float cj = col(a, j <= 6 ? 5 + j : 6 + j);
            const float f = static_cast<float>(v.ph->coef_im_flag(j));
            const auto& b = rs.basis_vectors(m)(rep)
                                            [static_cast<std::size_t>(j)];
            for (int c = 0; c < 3; ++c) {
              // f = 0 takes the coefficient as real, f = 1 as purely imaginary, that is, the basis
              // vector times i. For b = 1 + 2i, cj = 0.5 and f = 1 the sum gains -1 in re and 0.5
              // in im.
              re[c] += cj * ((1.0f - f) * b[c].real() - f * b[c].imag());
              im[c] += cj * ((1.0f - f) * b[c].imag() + f * b[c].real());
            }
          }
        const std::string label =
            string_utilities::pack_string(trim(a.label) + "_" + fortio::edit("I3", m)).substr(0, 8);
        matom(v, label, a, rp, true);
        skp(v, std::max(1, std::abs(a.Vek[0])), a.Mag[0], re, im, col(a, 12));
      }
    }
  } else {
    const bool spherical_form = v.ph->Jbt == (combined ? -10 : -1);
    for (int i = 1; i <= nat; ++i) {
      const pp::atom_state& a = atom(v, i);
      // In the combined file the remaining atoms have already been written as ATOM records.
      if (combined && a.N_t != 1 && a.N_t != 3) continue;
      vec3 re{}, im{};
      moment(v, a, spherical_form, re, im);
      // The SKP record is written even when the MATOM is not, so further components attach to the
      // site.
      if (!same_site_before(v, i)) matom(v, fixlen(a.label, 4), a, xyz(a), false);
      skp(v, std::max(1, std::abs(a.Vek[0])), a.Mag[0], re, im, col(a, 12));
    }
  }
  line(v, "}");
}

void header(const phase_view& v, int mode, std::string& view_text, std::string& bkg_text) {
  const pp::phase_state& ph = *v.ph;
  line(v, "!   FILE for Pravon Studio: generated automatically by Pravon ");
  line(v, "!Title: " + fixlen(ph.phase_name, 164));
  if (mode == -10 && ph.Isy == -1) {
    for (int i = 0; i < std::min<int>(ph.symm_text_count, static_cast<int>(ph.symm_text.size())); ++i) {
      const std::string s = fixlen(ph.symm_text[static_cast<std::size_t>(i)], 132);
      // Drops the four-character keyword of the stored line and keeps the operator; the MSYM lines
      // are left out.
      if (pos(s, "MSYM") == 0) line(v, "GENR " + s.substr(4));
    }
    if (ph.Cen == 2) line(v, "GENR -x,-y,-z");
    switch (v.lattice) {
      case 'A': line(v, "GENR x,y+1/2,z+1/2"); break;
      case 'B': line(v, "GENR x+1/2,y,z+1/2"); break;
      case 'C': line(v, "GENR x+1/2,y+1/2,z"); break;
      case 'I': line(v, "GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R':
        line(v, "GENR x+2/3,y+1/3,z+1/3");
        line(v, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      case 'F':
        // Two generators are enough: their sum is (1, 1/2, 1/2), the third centring (0, 1/2, 1/2)
        // up to a lattice translation.
        line(v, "GENR x+1/2,y+1/2,z");
        line(v, "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
  } else {
    line(v, fortio::write_str("(A,A20)", "SPACEG ", ph.spgr_symbol));
  }
  const std::string info = fixlen(ph.phase_comment, 80);
  const std::string up = string_utilities::u_case(info);
  const std::size_t b = pos(up, "BOX"), h = pos(up, "#");
  const auto& cell = ph.phase_cell;
  const auto cell_record = [&](const std::string& tail) {
    line(v, fortio::write_str("(A,3F12.6,3F9.4,2X,A)", "CELL ", cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0],
                              cell.ang[1], cell.ang[2], tail));
  };
  if (b == 0) {
    cell_record(h == 0 ? " DISPLAY MULTIPLE" : part(info, h + 1, 80));
    line(v, "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
  } else {
    // The cell options are the text between "#" and BOX: in "# DISPLAY BOX 0 1 ..." columns 2 to
    // 10. A "#" behind BOX belongs to the box text, so the cell gets none.
    cell_record(h > b ? std::string() : part(info, h + 1, b - 1));
    line(v, part(info, b, 80));
  }
  if (!blank(view_text)) line(v, trim(view_text));
  if (!blank(bkg_text)) {
    // A background without a known colour name stays as typed, so numeric values pass through.
    colour_values(bkg_text, bkg_text, false);
    line(v, "BKG " + trim(bkg_text));
  }
}

}  // namespace

void pravon_studio(int n, int atom_offset, int unit, int studio_mode) {
  const auto& rs = pp::refinement_state;
  phase_view v;
  v.n = n;
  v.offset = atom_offset;
  v.unit = unit;
  v.ph = &rs.phase(n);
  v.abc = v.ph->phase_cell.cell;
  v.orth = v.ph->phase_cell.Orth_Cr_cel;
  const std::string symbol = fixlen(v.ph->spgr_symbol, 20);
  v.lattice = symbol[0];
  v.irf = rs.phase_pattern(n)[1].Irf;

  // The display commands of the phase name: the last view keyword found, and
  // the background colour.
  const std::string name = fixlen(v.ph->phase_name, 164);
  const std::string up = string_utilities::u_case(name.substr(0, 132));
  std::string view_text(132, ' '), bkg_text(132, ' ');
  // Later keywords overwrite earlier ones, and VIEW must come before SVIEW: it also matches inside
  // SVIEW, one character late, and the next pass restores the full keyword.
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"}) {
    const std::size_t p = pos(up, key);
    if (p != 0) view_text = fixlen(part(name, p, 164), 132);
  }
  if (blank(view_text)) {
    const std::size_t p = pos(up, "BKG");
    if (p != 0) bkg_text = fixlen(part(up, p + 3, 132), 132);
  } else {
    // The view text runs to the end of the name, so a BKG behind it is split off here. The colour
    // is taken before the view text is shortened, since both come from the same string.
    const std::size_t p = pos(view_text, "BKG");
    if (p != 0) {
      bkg_text = fixlen(part(view_text, p + 3, 132), 132);
      view_text = fixlen(part(view_text, 1, p - 1), 132);
    }
  }

  if (studio_mode <= 0) header(v, studio_mode, view_text, bkg_text);
  if (studio_mode == 0 || studio_mode == -10) {
    for (int i = 1; i <= v.ph->Nat; ++i) {
      const pp::atom_state& a = atom(v, i);
      const std::string type = studio_mode == -10 && (a.N_t == 1 || a.N_t == 3) ? element_symbol(a) : fixlen(a.Typ, 4);
      const vec3 r = xyz(a);
      line(v, fortio::write_str("(A,A4,2X,A4,2X,3F9.5,2X,A)", "ATOM ", fixlen(a.label, 4), type, r[0], r[1], r[2],
                                display_text(a)));
    }
    // A second pass puts the bond records behind the complete atom list.
    for (int i = 1; i <= v.ph->Nat; ++i) {
      const std::string text = fixlen(atom(v, i).atom_comment, 80);
      if (blank(text)) continue;
      const std::string u = string_utilities::u_case(text);
      if (const std::size_t p = pos(u, "BOND"); p != 0) line(v, part(text, p, 80));
      if (const std::size_t q = pos(u, "CONN"); q != 0) line(v, part(text, q, 80));
    }
  }
  if (studio_mode == -10) block_moments(v, true);
  else if (studio_mode == -1 || studio_mode >= 1) {
    if (std::abs(v.ph->Jbt) == 5) block_cone(v);
    else block_moments(v, false);
  }
}
