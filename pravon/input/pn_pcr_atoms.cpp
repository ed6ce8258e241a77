// read_pcr_mod: the atom records of a phase in its five families (nuclear,
// rigid body, magnetic, nuclear and magnetic, modulated), the form-factor
// model lines and the multiple-cell transformation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TSLB_math_3D.h"
#include "pn_pcr.h"
#include "pn_pcr_detail.h"
#include "pravon_params.h"

namespace read_pcr_mod {

using namespace detail;

namespace {

namespace pp = pravon_params;
using atom = pp::atom_state;

// Reads the atoms of one phase from the control file into the run's atom list. read_phatom chooses
// a family reader by the absolute phase type and stops at the first atom that fails; the helpers
// pass failure up as false. Reading only goes forward, so each reader must consume exactly the
// lines its atom type has, even where numbers are then dropped, or every later record is misread.
// Values and codes share the numbered columns of atom_param. Magnetic readers also mark the
// propagation vectors in use in the phase, and rigid-body atoms need a second pass once all are
// read.
constexpr double rad_to_deg = 57.29577951308232;

// The atom's first line: the text from its first "#" on is the atom's
// comment and is cut off before the fields are read.
bool first_line(std::string& line, atom& at) {
  if (!next_data_line(line)) return false;
  if (const std::size_t hash = line.find('#'); hash != std::string::npos) {
    at.atom_comment = fortio::fixlen(line.substr(hash), 80);
    // The cut line is padded back to 256 characters, the length of the field reader's data line.
    line = fortio::fixlen(line.substr(0, hash), 256);
  } else {
    // Without this an atom slot that is read again would keep its former comment.
    at.atom_comment.clear();
  }
  return true;
}

// A line of codes for columns of the atom.
bool codes(atom& at, std::initializer_list<int> cols) {
  float v[16]{};
  // The codes are stored only after the whole line has been read, so a failed line leaves the
  // atom's codes untouched. The 16 places of v bound the length of the list.
  if (!reals(static_cast<int>(cols.size()), std::span<float>(v, cols.size()))) return false;
  int k = 0;
  for (int c : cols) at.atom_param(c).code = v[k++];
  return true;
}
// A line of values into columns of the atom, then the line of their codes.
bool columns(atom& at, std::initializer_list<int> cols, bool with_codes = true) {
  float v[16]{};
  const int n = static_cast<int>(cols.size());
  if (!reals(n, std::span<float>(v, cols.size()))) return false;
  int k = 0;
  // Fields follow the order of the list, not of the column numbers: magnetic atoms pass 9, 10, 11,
  // 13, 14, 15, 12, so their seventh field goes to column 12. The codes line uses the same list,
  // which keeps each code with its value.
  for (int c : cols) at.atom_param(c).value = v[k++];
  if (!with_codes) return true;
  return codes(at, cols);
}
// Seven consecutive columns from first, with their codes.
bool seven(atom& at, int first) {
  // With first = 19 this fills columns 19 to 25.
  return columns(at, {first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6});
}

float col(const atom& at, int c) { return at.atom_param(c).value; }

bool any_above(const atom& at, int from, int to, float limit) {
  // Both ends are included and the comparison is strict: against a limit of 1.2 a value of -1.25
  // counts, while one equal to the limit does not.
  for (int c = from; c <= to; ++c)
    if (std::fabs(col(at, c)) > limit) return true;
  return false;
}

// The warnings of an atom's first line.
void warn_first_line(const atom& at, std::string_view coord_text, std::string_view coord_limit, float limit) {
  // coord_limit is only the printed form of limit, so a caller must change the two together.
  // Warnings do not stop the reading.
  if (any_above(at, 1, 3, limit)) atom_warning(coord_text, at.label, coord_limit);
  if (col(at, 4) < -1.0f)
    atom_warning(" Warning!!, Isotropic temperature factor of atom ", at.label, " is strongly negative !");
  if (col(at, 5) < 0.0f) atom_warning(" Warning!!, Occupation factor of atom ", at.label, " is negative !");
}
constexpr std::string_view coordidate = " Warning!!, Fractional coordidate of atom ";
constexpr std::string_view coordinate = " Warning!!, Fractional coordinate of atom ";

void warn_moments(const atom& at) {
  // Column 12, the last of the seven that seven(at, 6) fills, is not part of this check.
  if (any_above(at, 6, 11, 14.0f))
    atom_warning(" Warning!!, Some magnetic moment component of atom ", at.label, " exceeds 14 muB!");
}
void warn_betas(const atom& at) {
  if (any_above(at, 13, 18, 0.5f)) atom_warning(" Warning!!, Some anisotropic Beta of atom ", at.label, " exceeds 0.5!");
}

bool betas(atom& at) {
  if (!columns(at, {13, 14, 15, 16, 17, 18})) return false;
  warn_betas(at);
  return true;
}

void mark_vector(pp::phase_state& ph, int v) {
  // A number outside 0 to N_EQ is dropped without a message, which keeps the write inside
  // kvec_used.
  if (v >= 0 && v <= pp::N_EQ) ph.kvec_used(v) = 1;
}

// Typ is brought to four characters first, so t must be given with exactly four.
bool is_type(const atom& at, std::string_view t) { return fortio::fixlen(at.Typ, 4) == t; }

// The label, type and the first n columns of an atom's first line.
void store_first(atom& at, const std::string& lab, const std::string& typ, const float* v, int n) {
  at.label = lab;
  at.Typ = typ;
  for (int c = 1; c <= n; ++c) at.atom_param(c).value = v[c - 1];
}

// The first line "44iifffffii" of the combined and modulated families, its
// warnings and its codes line: last receives the line's last integer (Spc or
// Nki).
bool mag_vek_first_line(atom& at, int& last, std::string_view coord_text) {
  std::string line;
  if (!first_line(line, at)) return false;
  std::string lab(4, ' '), typ(4, ' ');
  float v[5]{};
  if (!fields_in_hand(line, "44iifffffii", lab, typ, at.Mag[0], at.Vek[0], v[0], v[1], v[2], v[3], v[4], at.N_t, last))
    return false;
  // The label has to be stored before the warnings, which print it, and the values before they are
  // checked.
  store_first(at, lab, typ, v, 5);
  warn_first_line(at, coord_text, " exceeds 1.2!", 1.2f);
  return codes(at, {1, 2, 3, 4, 5});
}

// The SASH model of an atom: a new entry of the run's list.
bool sash_block(atom& at) {
  auto& rs = state();
  pp::sash_model_type m;
  std::string type(4, ' ');
  float f[9]{};
  if (!fields("4ifffffffff", type, m.n_terms, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8])) return false;
  float sum = 0.0f;
  for (int i = 0; i < 9; ++i) {
    m.local_frame[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = f[i];
    sum += std::fabs(f[i]);
  }
  // The rows of a true rotation matrix have unit length, so a sum below 1 means that no frame was
  // given: nine zeros become the identity.
  if (sum < 1.0f)
    for (int i = 0; i < 3; ++i) m.local_frame[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
  string_utilities::lcase(type);
  m.type = fortio::fixlen(type, 4);
  // The type is already lower-case and four characters long, hence the blank in "klj ". A ylmp
  // term has three indices, a klj term two, and 0 marks an unknown type.
  const int per_term = m.type == "ylmp" ? 3 : m.type == "klj " ? 2 : 0;
  if (per_term == 0) {
    error({" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  // This test must stay ahead of the index lines, because idx has room for MAX_SASH_TERMS terms
  // only.
  if (m.n_terms > pp::MAX_SASH_TERMS) {
    limit_error("terms of a SASH model", m.n_terms, pp::MAX_SASH_TERMS);
    return false;
  }
  // The writer writes no index line for a model without terms, and twelve
  // triples or eleven pairs on a line (a twelfth pair on the next).
  if (m.n_terms > 0) {
    std::array<int, 3 * pp::MAX_SASH_TERMS> idx{};
    const std::size_t n = static_cast<std::size_t>(per_term * m.n_terms);
    const std::size_t per_line = per_term == 3 ? 36 : 22;
    // Thirteen ylmp terms are 39 integers, read as 36 and then 3; twelve klj terms are 24, read as
    // 22 and then 2.
    for (std::size_t from = 0; from < n; from += per_line) {
      const std::size_t count = std::min(per_line, n - from);
      if (!fields(std::string(count, 'i'), std::span<int>(idx.data() + from, count))) return false;
    }
    // The indices lie term after term in idx: the third klj term (t = 2) takes places 4 and 5.
    for (int t = 0; t < m.n_terms; ++t)
      for (int j = 0; j < per_term; ++j)
        m.index(t + 1)[static_cast<std::size_t>(j)] = idx[static_cast<std::size_t>(per_term * t + j)];
  }
  rs.sash_model.push_back(m);
  // This replaces the Spc read from the atom's first line by the zero-based place of the new model
  // in the list.
  at.Spc = static_cast<int>(rs.sash_model.size()) - 1;
  return true;
}

// A named magnetic form-factor model: Slater exponents and the rotation to
// the local frame.
bool mag_ff_block(atom& at) {
  auto& rs = state();
  pp::mag_ff_model_type m;
  std::array<int, 6> s{};
  if (!fields("iiiiii", s)) return false;
  for (int i = 0; i < 6; ++i) m.slater(i + 1) = s[static_cast<std::size_t>(i)];
  if (!fields("ffff", m.angle, m.axis[0], m.axis[1], m.axis[2])) return false;
  // An axis of zero length gives no direction for the rotation, so z is taken.
  if (std::fabs(m.axis[0]) + std::fabs(m.axis[1]) + std::fabs(m.axis[2]) <= 1.0e-7f) m.axis = {0.0f, 0.0f, 1.0f};
  rs.mag_ff_model.push_back(m);
  // Here Spc is a place in mag_ff_model, while for SASH atoms it is one in sash_model; the atom's
  // type tells which list is meant.
  at.Spc = static_cast<int>(rs.mag_ff_model.size()) - 1;
  return true;
}

// Family A: nuclear and X-ray atoms.
bool nuclear_atom(atom& at, bool profile_matching) {
  std::string line;
  if (!first_line(line, at)) return false;
  std::string lab(4, ' '), typ(4, ' ');
  float v[5]{};
  if (!fields_in_hand(line, "44fffffiiii", lab, typ, v[0], v[1], v[2], v[3], v[4], at.In, at.Fin, at.N_t, at.Spc))
    return false;
  store_first(at, lab, typ, v, 5);
  warn_first_line(at, coordidate, " exceeds 1.2!", 1.2f);
  if (!codes(at, {1, 2, 3, 4, 5})) return false;
  if (at.N_t == 2 && !betas(at)) return false;
  // Both signs of 4 and 5 have the two blocks for columns 19 to 32, but only +5 is followed by
  // beta lines. The SASH block comes between them.
  if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
    if (!seven(at, 19) || !seven(at, 26)) return false;
    if (is_type(at, "SASH") && !sash_block(at)) return false;
    if (at.N_t == 5 && !betas(at)) return false;
  }
  // The codes lines still had to be read to reach the next atom; clearing them afterwards means
  // that no code from the file survives in such a phase.
  if (profile_matching)
    for (int c = 1; c <= pp::NAT_P; ++c) at.atom_param(c).code = 0.0f;
  return true;
}

// Conversion of rigid-body internal coordinates (columns 9-11) between the
// systems 0 spherical, 1 Cartesian, 2 cylindrical; returns the system they
// are in afterwards.
int convert_internal(atom& at, int kind, int deg) {
  if (kind >= 0) return kind;
  // The tens digit of -kind is the system to leave and the units digit the one to reach: -21 goes
  // from cylindrical to Cartesian, -2 from spherical to cylindrical.
  const int from = (-kind) / 10, to = (-kind) % 10;
  const bool known = kind == -1 || kind == -2 || kind == -10 || kind == -12 || kind == -20 || kind == -21;
  // Any other negative value, such as -11, comes back unchanged and converts nothing.
  if (!known) return kind;
  // Only a positive deg asks for degrees. For a negative one rigid_atom multiplies the resulting
  // angles by rad_to_deg itself, so "D" must not be set here.
  const math_3d::angle_code mode = deg > 0 ? math_3d::angle_code("D") : std::nullopt;
  auto& c9 = at.atom_param[9].value;
  auto& c10 = at.atom_param[10].value;
  auto& c11 = at.atom_param[11].value;
  // Every conversion passes through Cartesian xo, which is complete before columns 9 to 11 are
  // overwritten in place.
  math_3d::rvec3 xo{};
  if (from == 0)
    math_3d::get_cart_from_spher(c9, c10, c11, xo, mode);
  else if (from == 1)
    xo = {c9, c10, c11};
  else
    math_3d::get_cart_from_cylin(c9, c10, c11, xo, mode);
  if (to == 0)
    math_3d::get_spheric_coord(xo, c9, c10, c11, mode);
  else if (to == 1)
    c9 = xo[0], c10 = xo[1], c11 = xo[2];
  else
    math_3d::get_cylindr_coord(xo, c9, c10, c11, mode);
  return to;
}

void to_degrees(atom& at, int c) {
  auto& v = at.atom_param(c).value;
  // The product is formed in double and rounded once: 0.5 becomes about 28.6479.
  v = static_cast<float>(v * rad_to_deg);
}

// Family B: rigid-body atoms; head is the last group head (0: none yet).
bool rigid_atom(atom& at, int index, int& head) {
  auto& rs = state();
  std::string line;
  if (!first_line(line, at)) return false;
  std::string lab(4, ' '), typ(4, ' ');
  float v[8]{};
  if (!fields_in_hand(line, "44ffffffffi", lab, typ, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], at.Spc))
    return false;
  store_first(at, lab, typ, v, 8);
  warn_first_line(at, coordidate, " exceeds 2.0!", 2.0f);
  const bool free_atom = is_free(lab, 4);
  const bool opens_group = is_first(lab, 4);
  // These are references into the atom, so the signed kind and deg stay stored there for later
  // members of the group to copy.
  int& kind = at.Mag[0];
  int& deg = at.Vek[0];
  at.N_t = free_atom ? 2 : 0;
  if (free_atom || opens_group) {
    if (!codes(at, {1, 2, 3, 4, 5, 6, 7, 8})) return false;
    float w[8]{};
    if (!fields("ffffffffii", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], deg, kind)) return false;
    for (int c = 9; c <= 16; ++c) at.atom_param(c).value = w[c - 9];
    // The codes line has seven fields for eight values: column 16 gets a value but no code from
    // it.
    if (!codes(at, {9, 10, 11, 12, 13, 14, 15})) return false;
    // Zeros switch off both the conversion and the change to degrees for a free atom.
    if (free_atom) deg = kind = 0;
    // A free atom becomes the head too, so members that followed it would inherit its zeros.
    head = index;
  } else {
    if (head > 0) {
      kind = rs.atom[head].Mag[0];
      deg = rs.atom[head].Vek[0];
    }
    float c[8]{};
    if (!reals(8, std::span<float>(c, 8))) return false;
    // Members have lines of eight numbers like the head, but only five codes and, below, three
    // internal coordinates are kept.
    for (int k = 1; k <= 5; ++k) at.atom_param(k).code = c[k - 1];
    float w[8]{};
    if (!reals(8, std::span<float>(w, 8))) return false;
    for (int k = 9; k <= 11; ++k) at.atom_param(k).value = w[k - 9];
    if (!codes(at, {9, 10, 11})) return false;
  }
  const int target = convert_internal(at, kind, deg);
  if (deg < 0) {
    // Spherical coordinates hold angles in columns 10 and 11, cylindrical ones in column 10 only,
    // Cartesian ones none. The test uses the system reached, since the conversion has already been
    // done.
    if (target == 0 || target == 3) {
      to_degrees(at, 10);
      to_degrees(at, 11);
    } else if (target == 2) {
      to_degrees(at, 10);
    }
    if (opens_group && !free_atom) {
      to_degrees(at, 7);
      to_degrees(at, 8);
      to_degrees(at, 15);
    }
  }
  return true;
}

// Family C: magnetic atoms.
bool magnetic_atom(atom& at, pp::phase_state& ph) {
  std::string line;
  if (!first_line(line, at)) return false;
  std::string lab(4, ' '), typ(4, ' ');
  float v[8]{};
  if (!fields_in_hand(line, "44iiffffffff", lab, typ, at.Mag[0], at.Vek[0], v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                      v[7]))
    return false;
  store_first(at, lab, typ, v, 8);
  at.N_t = 1;
  warn_first_line(at, coordidate, " exceeds 1.2!", 1.2f);
  if (!codes(at, {1, 2, 3, 4, 5, 6, 7, 8})) return false;
  if (!columns(at, {9, 10, 11, 13, 14, 15, 12})) return false;
  // This reader is the fallback for phase types without one of their own, and the moment check
  // applies to type 1 or -1 only.
  if (std::abs(ph.Jbt) == 1) warn_moments(at);
  warn_betas(at);
  // For an atom with a nonzero Mag[0], a vector number of 0 or below counts as vector 1.
  if (at.Mag[0] != 0) mark_vector(ph, std::max(at.Vek[0], 1));
  return true;
}

// Family D: combined nuclear and magnetic atoms.
bool combined_atom(atom& at, pp::phase_state& ph) {
  if (!mag_vek_first_line(at, at.Spc, coordinate)) return false;
  // An atom with N_t = 3 has both blocks, the moments first and then the betas.
  if ((at.N_t == 1 || at.N_t == 3) && !seven(at, 6)) return false;
  if ((at.N_t == 2 || at.N_t == 3) && !betas(at)) return false;
  if (at.N_t == 4 || at.N_t == 5 || at.N_t == -5) {
    // The blocks follow each other from column 19: five reach column 53 for MULT, three reach 39
    // for HXAP, two reach 32 for the rest.
    const int pairs = is_type(at, "MULT") ? 5 : is_type(at, "HXAP") ? 3 : 2;
    for (int p = 0; p < pairs; ++p)
      if (!seven(at, 19 + 7 * p)) return false;
    if (is_type(at, "SASH") && !sash_block(at)) return false;
    if ((is_type(at, "MULT") || is_type(at, "DIPO") || is_type(at, "QUAD") || is_type(at, "HXAP") ||
         is_type(at, "DISP")) &&
        !mag_ff_block(at))
      return false;
    if (at.N_t == 5 && !betas(at)) return false;
  }
  if (at.Mag[0] != 0) mark_vector(ph, std::max(at.Vek[0], 1));
  return true;
}

// Family E: modulated atoms.
bool modulated_atom(atom& at, pp::phase_state& ph) {
  if (!mag_vek_first_line(at, at.Nki, coordidate)) return false;
  if (at.Mag[0] != 0) mark_vector(ph, std::max(at.Vek[0], 1));
  if (at.N_t == 4 || at.N_t == 5) {
    if (!seven(at, 19) || !seven(at, 26)) return false;
    if (at.N_t == 5 && !betas(at)) return false;
  } else if (at.N_t == 2) {
    if (!betas(at)) return false;
  } else if (at.N_t != 0) {
    if (!seven(at, 6)) return false;
    warn_moments(at);
  }
  // The test must precede the loop, because the wave number selects both the columns and the
  // places in Mag and Vek.
  if (at.Nki > pp::MAX_WAVES) {
    limit_error("modulation waves of an atom (Nki)", at.Nki, pp::MAX_WAVES);
    return false;
  }
  for (int m = 1; m <= at.Nki; ++m) {
    // Wave 1 starts at column 19, wave 2 at 26 and wave 3 at 33.
    const int first = 19 + 7 * (m - 1);
    float w[7]{};
    if (!fields("fffffffii", w[0], w[1], w[2], w[3], w[4], w[5], w[6], at.Mag(m),
                at.Vek(m)))
      return false;
    for (int j = 0; j < 7; ++j) at.atom_param(first + j).value = w[j];
    if (!codes(at, {first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6})) return false;
    // Unlike the vector of the first line, a wave's vector is not raised to 1, so 0 marks entry 0.
    if (at.Mag(m) != 0) mark_vector(ph, at.Vek(m));
  }
  return true;
}

}  // namespace

void read_phatom(int iph, int nat) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  const int base = atom_offset(iph);
  if (base + nat > pp::NATS) {
    limit_error("atoms (all phases)", base + nat, pp::NATS);
    return;
  }
  const int jbt = std::abs(ph.Jbt);
  if (jbt == 15) ph.kvec_used[0] = 1;
  // The head starts anew with each phase, so a rigid group cannot run across two phases.
  int head = 0;
  for (int i = 1; i <= nat; ++i) {
    atom& at = rs.atom[base + i];
    bool ok = false;
    if (jbt == 0 || jbt == 2)
      ok = nuclear_atom(at, jbt == 2);
    else if (jbt == 4)
      ok = rigid_atom(at, base + i, head);
    else if (jbt == 15)
      ok = modulated_atom(at, ph);
    else if (jbt == 10)
      ok = combined_atom(at, ph);
    else
      ok = magnetic_atom(at, ph);
    if (!ok) return;
  }
  // This pass must wait for the last atom: members copy the signed kind and deg from their head,
  // and a head tidied earlier would stop their conversion. Afterwards Mag[0] names the system
  // reached, so -21 becomes 1 and -10 becomes 0.
  if (jbt == 4) {
    for (int i = 1; i <= nat; ++i) {
      atom& at = rs.atom[base + i];
      at.Vek[0] = std::abs(at.Vek[0]);
      int& kind = at.Mag[0];
      if (kind == -1 || kind == -21)
        kind = 1;
      else if (kind == -2 || kind == -12)
        kind = 2;
      else if (kind == -10 || kind == -20)
        kind = 0;
    }
  }
  // Identity and zero origin are set first, so a phase without transformation lines does not keep
  // older ones.
  ph.cell_transform = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  ph.cell_origin = {0.0f, 0.0f, 0.0f};
  if (std::abs(ph.Jdi) == 2) {
    // Each line holds one row of the matrix and, as its fourth number, the matching origin
    // component.
    for (int r = 0; r < 3; ++r) {
      auto& row = ph.cell_transform[static_cast<std::size_t>(r)];
      if (!fields("ffff", row[0], row[1], row[2], ph.cell_origin[static_cast<std::size_t>(r)])) return;
    }
  }
}

}  // namespace read_pcr_mod
