// Tesslib module reflections_utilities: reflection records and lists, the
// image of a reflection under an operator, equivalence, systematic absence,
// multiplicity and the list of equivalents, sin(theta)/lambda, the reciprocal
// asymmetric unit of every Laue class, the generation of unique reflections
// and the search of reflection conditions from the operators of a group.
//
// Conventions of this module
// - Miller indices are std::array<int,3> (ivec3) or std::array<float,3>
//   (rvec3). Rotations are the row-major matrices of crystallographic_symmetry
//   (rot[i][j] is element (i+1, j+1)); a reflection maps as the row vector
//   h' = h * rot.
// - Space groups are crystallographic_symmetry::spacegroup_type records, read
//   as the builder fills them: operators 1..num_reduced_ops the reduced set
//   (identity first), for a centric group (centre_kind 0 or 2) operators
//   n+1..2n the reduced set times the inversion, then the centring blocks, up
//   to multiplicity. Counts beyond the record's arrays are cut to the arrays.
// - Optional arguments are std::optional (std::nullopt when absent).
// - Indices at the interface count from 1 where they are values (reflection
//   i of a list is Ref[i-1]).
// - Printing goes to fortio units (6 is standard output).
// - Error pair err_refl / err_refl_mess (150 characters, blank-padded),
//   cleared by init_err_refl. Routines set the pair and return; they never
//   print (apart from the listings), exit or throw.
// - Multiplicities are orbit sizes: with Friedel's law, or in a centric group,
//   the reflections h*R and -h*R of every operator count; without it in an
//   acentric group only h*R, so h and -h count as two unless an operator
//   relates them.
// - The reciprocal asymmetric unit selects exactly one reflection of every
//   class of equivalents (the Laue class orbit), for every setting of the
//   tables, rhombohedral axes included (their rule is that of the hexagonal
//   indices h-k, k-l, h+k+l).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace reflections_utilities {

using ivec3 = std::array<int, 3>;
using rvec3 = std::array<float, 3>;
using imat3 = crystallographic_symmetry::imat3;
using crystal_types::crystal_cell_type;
using crystallographic_symmetry::spacegroup_type;
using crystallographic_symmetry::symop_type;

// ------------------------------------------------------------------ records
// One reflection of a list: fourteen 32-bit words in this order.
struct reflection_type {
  ivec3 h{};          // Miller indices
  int mult = 0;       // multiplicity
  float fo = 0.0f;    // observed |F|
  float fc = 0.0f;    // calculated |F|
  float sfo = 0.0f;   // standard uncertainty of fo
  float s = 0.0f;     // sin(theta)/lambda (1/angstrom)
  std::array<float, 6> reserved{};  // zero in every reflection made here
  bool operator==(const reflection_type&) const = default;
};

// A reflection list: Ref holds exactly nref entries (reflection i is Ref[i-1]).
struct reflist_type {
  int nref = 0;
  std::vector<reflection_type> Ref;
};

// The short record of the generators: indices, multiplicity, sin(theta)/lambda.
struct reflect_type {
  ivec3 h{};
  int mult = 0;
  float s = 0.0f;
  bool operator==(const reflect_type&) const = default;
};

// ------------------------------------------------------------- module state
inline constexpr std::size_t err_refl_mess_len = 150;
extern bool err_refl;
extern std::string err_refl_mess;  // 150 characters, blank-padded

void init_err_refl();

// ------------------------------------------------------ lists and listing
// Drops the list's entries. Without n the list is empty (nref 0); with n it
// gets nref = n and, when n >= 1, n entries with every field zero.
void init_reflist(reflist_type& list, std::optional<int> n = std::nullopt);

// Upper estimate of the number of reflections with smin <= sin(theta)/lambda
// <= smax in a cell of volume vol, divided by mult (at least 1) when given.
int get_maxnumref(float smax, float vol, std::optional<float> smin = std::nullopt,
                  std::optional<int> mult = std::nullopt);

// Prints the list (title chosen by the first three characters of mode: "NUC"
// or "nuc" neutrons, anything else X-rays) on unit (6 when absent).
void write_reflist_info(const reflist_type& list, std::optional<int> unit = std::nullopt,
                        std::optional<std::string_view> mode = std::nullopt);

// ------------------------------------- equivalence, absence, multiplicity
inline constexpr float refl_tolerance = 1.0e-4f;

// Image h * rot.
ivec3 hr_i(const ivec3& h, const imat3& rot);
rvec3 hr_r(const rvec3& h, const imat3& rot);
inline ivec3 hr(const ivec3& h, const imat3& rot) { return hr_i(h, rot); }
inline rvec3 hr(const rvec3& h, const imat3& rot) { return hr_r(h, rot); }

// Equality (real triples within 1.0e-4 per component).
bool hkl_equali(const ivec3& h, const ivec3& k);
bool hkl_equalr(const rvec3& h, const rvec3& k);
inline bool hkl_equal(const ivec3& h, const ivec3& k) { return hkl_equali(h, k); }
inline bool hkl_equal(const rvec3& h, const rvec3& k) { return hkl_equalr(h, k); }

// True when k is h * R for an operator R of the reduced set, or of the
// reduced set times the inversion in a centric group; with friedel also when
// k is -(h * R).
bool hkl_equivi(const ivec3& h, const ivec3& k, const spacegroup_type& sg,
                std::optional<bool> friedel = std::nullopt);
bool hkl_equivr(const rvec3& h, const rvec3& k, const spacegroup_type& sg,
                std::optional<bool> friedel = std::nullopt);
inline bool hkl_equiv(const ivec3& h, const ivec3& k, const spacegroup_type& sg,
                      std::optional<bool> friedel = std::nullopt) {
  return hkl_equivi(h, k, sg, friedel);
}
inline bool hkl_equiv(const rvec3& h, const rvec3& k, const spacegroup_type& sg,
                      std::optional<bool> friedel = std::nullopt) {
  return hkl_equivr(h, k, sg, friedel);
}

// True when some operator (centring ones included) keeps h while h.t is not
// an integer (within 1.0e-4).
bool hkl_absenti(const ivec3& h, const spacegroup_type& sg);
bool hkl_absentr(const rvec3& h, const spacegroup_type& sg);
inline bool hkl_absent(const ivec3& h, const spacegroup_type& sg) { return hkl_absenti(h, sg); }
inline bool hkl_absent(const rvec3& h, const spacegroup_type& sg) { return hkl_absentr(h, sg); }

// Multiplicity: the number of distinct equivalents of h (see the module notes).
int hkl_multi(const ivec3& h, const spacegroup_type& sg, bool friedel);
int hkl_multr(const rvec3& h, const spacegroup_type& sg, bool friedel);
inline int hkl_mult(const ivec3& h, const spacegroup_type& sg, bool friedel) {
  return hkl_multi(h, sg, friedel);
}
inline int hkl_mult(const rvec3& h, const spacegroup_type& sg, bool friedel) {
  return hkl_multr(h, sg, friedel);
}

// The distinct equivalents of h in list[0..mul-1]; with the inversion (a
// centric group or friedel) the first half are one of each +- pair and the
// second half their opposites in the same order. The first 2*num_reduced_ops
// entries are cleared first; a list shorter than that is refused through the
// error pair (mul 0, list untouched).
void hkl_equiv_listi(const ivec3& h, const spacegroup_type& sg, bool friedel, int& mul,
                     std::span<ivec3> list);
void hkl_equiv_listr(const rvec3& h, const spacegroup_type& sg, bool friedel, int& mul,
                     std::span<rvec3> list);
inline void hkl_equiv_list(const ivec3& h, const spacegroup_type& sg, bool friedel, int& mul,
                           std::span<ivec3> list) {
  hkl_equiv_listi(h, sg, friedel, mul, list);
}
inline void hkl_equiv_list(const rvec3& h, const spacegroup_type& sg, bool friedel, int& mul,
                           std::span<rvec3> list) {
  hkl_equiv_listr(h, sg, friedel, mul, list);
}

// Image k = h * rot of h and its phase: phi' = phi - 360 h.tr, in [0, 360)
// for ordinary phases (degrees).
void hkl_rpi(const ivec3& h, float phi, const symop_type& op, ivec3& k, float& phi_k);
void hkl_rpr(const rvec3& h, float phi, const symop_type& op, rvec3& k, float& phi_k);
inline void hkl_rp(const ivec3& h, float phi, const symop_type& op, ivec3& k, float& phi_k) {
  hkl_rpi(h, phi, op, k, phi_k);
}
inline void hkl_rp(const rvec3& h, float phi, const symop_type& op, rvec3& k, float& phi_k) {
  hkl_rpr(h, phi, op, k, phi_k);
}

// sin(theta)/lambda = 0.5 sqrt(h GR h).
float hs_i(const ivec3& h, const crystal_cell_type& cell);
float hs_r(const rvec3& h, const crystal_cell_type& cell);
inline float hs(const ivec3& h, const crystal_cell_type& cell) { return hs_i(h, cell); }
inline float hs(const rvec3& h, const crystal_cell_type& cell) { return hs_r(h, cell); }

// Unit vector along the reciprocal vector h in the cell's Cartesian frame
// (h must not be zero).
rvec3 unit_cart_hkli(const ivec3& h, const crystal_cell_type& cell);
rvec3 unit_cart_hklr(const rvec3& h, const crystal_cell_type& cell);
inline rvec3 unit_cart_hkl(const ivec3& h, const crystal_cell_type& cell) {
  return unit_cart_hkli(h, cell);
}
inline rvec3 unit_cart_hkl(const rvec3& h, const crystal_cell_type& cell) {
  return unit_cart_hklr(h, cell);
}

// ---------------------------------------------- reciprocal asymmetric unit
// Each returns h or -h when that triple is the representative of its class
// of equivalents, (0,0,0) otherwise (also for h = 0 and unknown classes).
// asu_hkl chooses the class from the group number (1..230), else from its
// Laue class text: "-1", "2/m", "mmm", "4/m", "4/mmm", "-3", "-3m" (= -3m1),
// "-3m1", "-31m", "-3 R", "-3m R", "6/m", "6/mmm", "m-3", "m3", "m-3m", "m3m".
// Trigonal groups on rhombohedral axes (no operator of hexagonal form) use
// the rhombohedral rules.
ivec3 asu_hkl(const ivec3& h, const spacegroup_type& sg);
ivec3 asu_hkl_triclinic(const ivec3& h);
// Unique axis "b" (also when absent or blank), "c" or "a"; only the first
// character of the left-adjusted text counts.
ivec3 asu_hkl_monoclinic(const ivec3& h, std::optional<std::string_view> axis = std::nullopt);
ivec3 asu_hkl_orthorhombic(const ivec3& h);
// Class texts, left-adjusted and in any case: "4/m", "4/mmm".
ivec3 asu_hkl_tetragonal(const ivec3& h, std::string_view laue);
// "-3", "-3m" (or "-3m1"), "-31m" on hexagonal axes; "-3 R", "-3m R" on
// rhombohedral axes.
ivec3 asu_hkl_trigonal(const ivec3& h, std::string_view laue);
// "6/m", "6/mmm".
ivec3 asu_hkl_hexagonal(const ivec3& h, std::string_view laue);
// "m-3", "m-3m".
ivec3 asu_hkl_cubic(const ivec3& h, std::string_view laue);

// Prints " => Reciprocal Asymmetric Unit " and the region's definition on
// unit (6 when absent). A group whose class is not known sets the error pair
// (" SpaceGroup Laue Wrong") and prints nothing.
void write_asu(const spacegroup_type& sg, std::optional<int> unit = std::nullopt);

// ------------------------------------------------------------- generation
// The unique reflections (one per class of equivalents, in the reciprocal
// asymmetric unit, absences removed) with value1 <= sin(theta)/lambda <=
// value2 (either order), in generation order. The array's size is the
// largest count; a full array ends the generation (count = size).
void hkl_gen(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
             float value1, float value2, int& num_ref, std::span<reflect_type> reflex);
// The same set sorted by increasing sin(theta)/lambda; code "r" or "R" reads
// the values as d-spacings (angstrom).
void hkl_uni_reflect(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                     float value1, float value2, char code, int& num_ref,
                     std::span<reflect_type> reflex);
// Writes only h, mult and s of the first num_ref entries.
void hkl_uni_reflection(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                        float value1, float value2, char code, int& num_ref,
                        std::span<reflection_type> reflex);
// Replaces the list's entries by the num_ref reflections found (at most maxref).
void hkl_uni_refllist(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                      float value1, float value2, char code, int maxref, reflist_type& list);

// --------------------------------------------------- reflection conditions
// The 58 condition texts (80 characters each), numbers 1-20, 21-39 and 40-58,
// filled by init_ref_cond; ref_cond_ready tells whether it has run.
extern std::array<std::string, 20> ref_cond_tab1;
extern std::array<std::string, 19> ref_cond_tab2;
extern std::array<std::string, 19> ref_cond_tab3;
extern bool ref_cond_ready;

void init_ref_cond();
// Text n (1..58) of the tables; blanks for any other n.
std::string ref_cond_text(int n);

// Finds the integral, zonal and serial reflection conditions of the group by
// testing sample reflections with hkl_absent, and prints those that hold on
// unit. Without a unit nothing is printed. search_extinctions fills the texts
// on its first call; the three others need init_ref_cond first.
void search_extinctions(const spacegroup_type& sg, std::optional<int> unit = std::nullopt);
void integral_conditions(const spacegroup_type& sg, std::optional<int> unit = std::nullopt);
void glide_planes_conditions(const spacegroup_type& sg, std::optional<int> unit = std::nullopt);
void screw_axis_conditions(const spacegroup_type& sg, std::optional<int> unit = std::nullopt);

// ------------------------------------------------ shared by the sources
namespace detail {
void set_error(std::string_view message);
int reduced_count(const spacegroup_type& sg);   // num_reduced_ops cut to 0..48
bool centric(const spacegroup_type& sg);        // centre_kind 0 or 2
int rotation_count(const spacegroup_type& sg);  // reduced set, doubled when centric
int operator_count(const spacegroup_type& sg);  // multiplicity cut to 0..192

// Class of the reciprocal asymmetric unit chosen for a group.
enum class asu_class {
  none, triclinic, mono_b, mono_c, mono_a, ortho, tetra_4m, tetra_4mmm, trig_3, trig_3m1,
  trig_31m, trig_3_r, trig_3m_r, hexa_6m, hexa_6mmm, cubic_m3, cubic_m3m
};
asu_class class_of(const spacegroup_type& sg);
ivec3 asu_of_class(const ivec3& h, asu_class c);

// hkl_absenti for a run of reflections of one group, which looks at the
// layout of its operators once.
struct absence_test {
  explicit absence_test(const spacegroup_type& group);
  bool operator()(const ivec3& h) const;
  const spacegroup_type& sg;
  bool layout;
};
}  // namespace detail

}  // namespace reflections_utilities
