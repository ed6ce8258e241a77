// Tesslib module crystallographic_symmetry: the space-group record and the
// symmetry types, lattices and centring vectors, operators from generators,
// Hall symbols, operator texts (x,y,z forms, magnetic operators, symmetry
// codes) and the rotation kind and crystal system of operator lists.
//
// Conventions of this module
// - Matrices are std::array rows: m[i][j] is row i, column j (0-based in the
//   code, element (i+1, j+1) of the crystallographic matrix). An operator
//   maps x to rot*x + tr; the product A*B applies B first.
// - Arrays of operators, matrices or vectors are spans whose size is the
//   caller's extent. A count that asks for more than the extent is refused
//   through the error pair; nothing is read or written past an array.
// - Fixed-length texts are std::string, those of the records fixed_chars of
//   their field's length (the same rules). An input text may have any length.
//   An output text (std::string&) keeps the length it has on entry, the
//   result being blank-padded or cut to it; an output text that is empty on
//   entry receives the result at its natural length.
// - Optional inputs are std::optional (std::nullopt when absent); optional
//   outputs are pointers (nullptr when absent).
// - Indices at the interface count from 1; 0 means none.
// - Error pair err_symm / err_symm_mess (150 characters, blank-padded),
//   cleared by init_err_symm. Routines set the pair and return; they never
//   print, exit or throw.
// - Nothing here is re-entrant: the lattice state, the error pair and the work
//   values of the text readers are module data, used from one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fortio_fixed_chars.h"

namespace crystallographic_symmetry {

using imat3 = std::array<std::array<int, 3>, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;
using rvec3 = std::array<float, 3>;

// ------------------------------------------------------------------ records
// Byte images: little-endian, integers and logicals 32-bit (logical 0 or 1),
// reals IEEE single precision, texts blank-padded bytes, matrices and arrays
// of vectors column-major, gap bytes zero.
inline constexpr std::size_t symop_image_size = 48;
inline constexpr std::size_t wyckoff_pos_image_size = 1976;
inline constexpr std::size_t wyckoff_image_size = 51380;
inline constexpr std::size_t spacegroup_image_size = 68764;

inline constexpr int max_reduced_ops = 48;     // capacity of a reduced set
inline constexpr int max_operators = 192;      // capacity of the full list
inline constexpr int max_lattice_points = 12;  // centring vectors, origin included
inline constexpr int max_wyckoff_orbits = 26;
inline constexpr int max_orbit_points = 48;

// The texts of the records: at most their field's length, held in place
// (the records are trivially copyable).
using text6 = fortio::fixed_chars<6>;
using text40 = fortio::fixed_chars<40>;

// One symmetry operator x' = rot*x + tr (tr in fractions of the cell edges).
struct symop_type {
  imat3 rot{};
  rvec3 tr{};
  bool operator==(const symop_type&) const = default;
};

// One special position (Wyckoff orbit).
struct wyckoff_pos_type {
  int multiplicity = 0;
  text6 site = text6(6, ' ');
  int num_positions = 0;
  text40 origin_text = text40(40, ' ');
  std::array<text40, max_orbit_points> orbit_texts;  // 40 blanks each
  wyckoff_pos_type();
  bool operator==(const wyckoff_pos_type&) const = default;
};

// The special positions of a space group.
struct wyckoff_type {
  int num_orbits = 0;
  std::array<wyckoff_pos_type, max_wyckoff_orbits> orbits{};
  bool operator==(const wyckoff_type&) const = default;
};

// The space-group record. A default-constructed record is the fresh record
// that set_spacegroup starts from.
struct spacegroup_type {
  int number = 0;
  fortio::fixed_chars<20> hm_symbol;
  fortio::fixed_chars<16> hall_symbol;
  fortio::fixed_chars<12> crystal_system;
  fortio::fixed_chars<5> laue_class;
  fortio::fixed_chars<5> point_group;
  fortio::fixed_chars<5> setting_choice;
  fortio::fixed_chars<80> setting_type;
  bool hexagonal = false;
  fortio::fixed_chars<1> lattice_letter;
  fortio::fixed_chars<2> lattice_symbol;
  int num_lattice_points = 0;
  std::array<rvec3, max_lattice_points> centring_vectors{};
  fortio::fixed_chars<51> centring_text;
  fortio::fixed_chars<80> centrosymmetry;
  int centre_kind = -1;         // 0 centric off origin, 1 acentric, 2 centric at origin
  rvec3 centre_coords{};
  int num_reduced_ops = 0;
  int multiplicity = 0;
  int num_generators = 0;
  std::array<symop_type, max_operators> operators{};
  std::array<text40, max_operators> operator_texts;
  wyckoff_type wyckoff;
  std::array<rvec3, 2> asym_unit{};  // [0] lower bounds x,y,z; [1] upper bounds
  spacegroup_type();
  bool operator==(const spacegroup_type&) const = default;
};
// Records are copied as plain bytes: no text of theirs lives on the heap.
static_assert(std::is_trivially_copyable_v<spacegroup_type>);

// Byte images of the records (sizes above). Texts longer than their field
// are cut, shorter ones blank-padded; reading gives every text its field
// width and recomputes nothing.
void write_image(const symop_type& op, std::span<std::uint8_t, symop_image_size> out);
void read_image(std::span<const std::uint8_t, symop_image_size> in, symop_type& op);
void write_image(const wyckoff_pos_type& pos, std::span<std::uint8_t, wyckoff_pos_image_size> out);
void read_image(std::span<const std::uint8_t, wyckoff_pos_image_size> in, wyckoff_pos_type& pos);
void write_image(const wyckoff_type& wyck, std::span<std::uint8_t, wyckoff_image_size> out);
void read_image(std::span<const std::uint8_t, wyckoff_image_size> in, wyckoff_type& wyck);
void write_image(const spacegroup_type& group, std::span<std::uint8_t, spacegroup_image_size> out);
void read_image(std::span<const std::uint8_t, spacegroup_image_size> in, spacegroup_type& group);
std::vector<std::uint8_t> write_image(const spacegroup_type& group);

// ------------------------------------------------------------- module state
extern bool err_symm;
extern std::string err_symm_mess;  // 150 characters, blank-padded
// False: reference operators for symbols are those of P m -3 m; true: those
// of P 6/m m m. Set by callers, read by the symbol routines.
extern bool hexa_reference;

void init_err_symm();

// ------------------------------------------------------------------ lattice
// Lattice state of the last latsym call.
extern int lattice_kind;                 // 1..8 of "PABCIRFZ"
extern std::string lattice_char;         // 1 character
extern std::array<rvec3, max_lattice_points> lattice_vectors;  // [0] = origin
extern int lattice_count;                // lattice points per cell, 1..12

// The 51-character centring text of a lattice-kind code 1..8 (blanks for any
// other code) and the letter of a code ('?' for any other code).
std::string centring_text_of(int lattice_code);
char lattice_letter_of(int lattice_code);

// Sets the lattice state from the first character of symbol that is neither
// a blank nor "-". For Z, num_vectors and vectors give the centring vectors
// (at most 11 are read, never more than the span holds).
void latsym(std::string_view symbol, std::optional<int> num_vectors = std::nullopt,
            std::optional<std::span<const rvec3>> vectors = std::nullopt);

// True when v is a lattice translation of the lattice letter lat ("Z": the
// vectors of the lattice state).
bool lattice_trans(const rvec3& v, std::string_view lat);

// Completes a partial list of L centring vectors (the span's size is the
// array's extent). A completion that needs more vectors than the span holds
// is refused through the error pair, with L and the vectors unchanged.
void get_centring_vectors(int& L, std::span<rvec3> vectors);

// Lattice letter of L centring vectors ("Z" when one is unconventional).
void get_lattice_type(int L, std::span<const rvec3> vectors, std::string& lattype);
// The largest conventional lattice found among L centring vectors.
void max_conv_lattice_type(int L, std::span<const rvec3> vectors, std::string& lattype);

// ------------------------------------------------------- operator algebra
symop_type product_symop(const symop_type& a, const symop_type& b);
symop_type sym_prod(const symop_type& a, const symop_type& b,
                    std::optional<bool> reduce = std::nullopt);
bool equal_symop(const symop_type& a, const symop_type& b);
bool equiv_symop(const symop_type& a, const symop_type& b, std::string_view lat);
bool is_new_op(const symop_type& a, int n, std::span<const symop_type> list);
void inverse_symm(const imat3& r, const rvec3& t, imat3& rinv, rvec3& tinv);
rvec3 applyso(const symop_type& a, const rvec3& x);
// Multiplication table of the group: table[i-1][j-1] = k when operator i
// times operator j is operator k (modulo the lattice). The table grows to at
// least n x n; every element is cleared first.
void set_spg_mult_table(const spacegroup_type& group, std::vector<std::vector<int>>& table,
                        std::optional<bool> full = std::nullopt);

// --------------------------------------------------- operators from generators
// Completes n generators (rot, tr slots 1..n) by closure. Out: crystal system
// 1..7, centre code (0 centric off origin, 1 acentric, 2 centric at origin),
// lattice code 1..8, n the number of reduced operators, the closed list in the
// slots (the reduced set first, then the rest of the list), lattice symbol,
// inversion centre, number of generators kept and the lattice letter.
void get_so_from_gener(int& crystal_system, int& centre_code, int& lattice_code, int& n,
                       std::span<imat3> rot, std::span<rvec3> tr, std::string& lattice_symbol,
                       rvec3& centre, int& num_generators, std::string& lattice_letter);
// Classifies a complete list of n operators, unchanged.
void get_so_from_fix(int& crystal_system, int& centre_code, int& lattice_code, int n,
                     std::span<const imat3> rot, std::span<const rvec3> tr,
                     std::string& lattice_symbol, rvec3& centre, std::string& lattice_letter);

// ------------------------------------------------------------- Hall symbols
// Reduced operator list of a Hall symbol (the first 16 characters are read).
// The spans must hold at least 24 operators.
void get_so_from_hall(int& crystal_system, int& centre_code, int& lattice_index, int& n,
                      std::span<imat3> rot, std::span<rvec3> tr, std::string& lattice_symbol,
                      rvec3& centre, int& num_generators, std::string_view symbol);

// ----------------------------------------------------------- operator texts
bool is_xyz(char c);
// Reads an x,y,z text from position istart (1-based).
void read_xsym(std::string_view text, int istart, imat3& rot, rvec3* tr = nullptr);
// x,y,z text of an integer rotation and a translation (fractions up to 1/24).
void get_symsymbi(const imat3& rot, const rvec3& tr, std::string& text);
// x,y,z text of a real matrix and a translation (one-digit denominators).
void get_symsymbr(const rmat3& rot, const rvec3& tr, std::string& text);
// Magnetic operator text ("msym -u,-v,w,+1") to rotation and phase: the
// text lower-cased and left-adjusted, decoded from its sixth character when
// it begins with "msym", else from its first. In the bond-valence front
// end's build the text is taken as 80 characters as written (u, v, w in
// either case) and always decoded from its sixth character.
void read_msymm(std::string_view text, imat3& rot, int& phase);
// Symmetry codes _n and _n.abc.
void write_symtrans_code(int n, const rvec3& tr, std::string& code);
void read_symtrans_code(std::string_view code, int& n, rvec3& tr);
// Text of the product text1*text2.
void sym_prod_st(std::string_view text1, std::string_view text2, std::string& text3,
                 std::optional<bool> reduce = std::nullopt);

// ----------------------------------------------- rotation kind, crystal system
// 1, 2, 3, 4, 6 proper rotations; -1, -2, -3, -4, -6 improper; 0 neither.
int axes_rotation(const imat3& r);
// Crystal system 1..7 and its code (a m o t h h c) of n reduced rotations.
void get_crystal_system_r_op(int n, std::span<const imat3> rot, int& crystal_system,
                             std::string& code);
void get_crystal_system_r_st(int n, std::span<const std::string> texts, int& crystal_system,
                             std::string& code);

// ---- Hermann-Mauguin symbols, Laue classes, reference operators, symmetry-element symbols

// ----------------------------------------------------- Hermann-Mauguin symbols
// One-character tests (an upper-case plane letter only for is_plane).
bool is_axis(char c);   // "1" .. "6"
bool is_plane(char c);  // "A" "B" "C" "D" "M" "N"
bool is_digit(char c);  // "0" .. "9"

// Direction grid of a Hermann-Mauguin symbol: grid[d][p] is the character at
// position p+1 of symmetry direction d+1, blank when empty.
using hm_grid = std::array<std::array<char, 4>, 3>;

// Checks a direction grid against the syntax rules; the first broken rule
// sets the error pair.
void check_symbol_hm(const hm_grid& grid);

// Replaces the translations 1..n by their fractional parts (modulo_lat);
// code, when given, receives 2 - flag. A count beyond the span is refused.
void mod_trans(int n, int flag, std::span<rvec3> tr, int* code = nullptr);

// Reduced operator list of a Hermann-Mauguin symbol (its left-adjusted first
// 20 characters, upper-cased): crystal system 1..7, centrosymmetry code (1
// acentric, 2 centric with -1 at the origin), lattice code 1..7 of "PABCIRF"
// (0 until the letter is read), nops, rotations and translations (the spans
// must hold at least 24 operators), the two-character lattice symbol. Sets
// the lattice state through latsym. Every symbol of the settings table gives
// the group of the table's Hall symbol for the same entry, with the inversion
// at the origin for a centric group and hexagonal axes for R lattices.
void get_so_from_hms(int& crystal_system, int& centre_code, int& lattice_code, int& nops,
                     std::span<imat3> rot, std::span<rvec3> tr, std::string& lattice_symbol,
                     std::string_view symbol);

// ------------------------------------------------ Laue class and point group
// The Laue-class list (16 symbols, numbered 1..16; 15 and 16 are the
// alternative forms of 13 and 14) and the point-group list (39 symbols), each
// symbol blank-padded to 5 characters.
extern const std::array<std::string_view, 16> laue_class_symbols;
extern const std::array<std::string_view, 39> point_group_symbols;

// Laue class and point group of the reduced operators of a group (reads
// num_reduced_ops, the first num_reduced_ops rotations, centre_kind and
// hexagonal). Every Laue class it writes is an entry of the Laue-class list:
// on hexagonal axes the trigonal classes are "-3", "-3m1" and "-31m", on
// rhombohedral axes "-3 R" and "-3m R", as the settings table numbers them.
void get_laue_pg(const spacegroup_type& group, std::string& laue, std::string& point_group);
// Number of a Laue-class symbol (its left-adjusted first five characters,
// compared exactly), 1..14 (m3 and m3m fold onto 13 and 14); 0 when unknown.
int get_laue_num(std::string_view laue);
// Five-character symbol of a Laue class 1..16; other numbers set the error
// pair and leave text unchanged.
void get_laue_str(int number, std::string& text);
// Number 1..39 of a point-group symbol; 0 when unknown.
int get_pointgroup_num(std::string_view point_group);
// Five-character symbol of a point group 1..39; other numbers set the error
// pair and leave text unchanged.
void get_pointgroup_str(int number, std::string& text);

// ------------------------------------------------------- reference operators
// The 24 proper rotations of P m -3 m (rows 1..24) and the 12 of P 6/m m m
// (rows 25..36), in International Tables order.
extern const std::array<imat3, 36> ref_rotations;
// Texts of the 48 operators of m-3m (proper first, then their products with
// -1) and of the 24 of 6/mmm, in International Tables order.
extern const std::array<std::string_view, 48> element_texts_cubic;  // 14 characters
extern const std::array<std::string_view, 24> element_texts_hexa;   // 14 characters
extern const std::array<std::string_view, 48> kovalev_cubic;        // 3 characters
extern const std::array<std::string_view, 24> kovalev_hexa;         // 3 characters
// Action on a magnetic moment: rows 1..48 cubic, 49..72 hexagonal.
extern const std::array<std::string_view, 72> magnetic_texts;       // 19 characters
extern const std::array<std::string_view, 48> seitz_rot_cubic;      // 10 characters
extern const std::array<std::string_view, 24> seitz_rot_hexa;       // 14 characters
// Translation values of the Seitz texts and their 3-character forms.
struct seitz_fraction {
  float value;
  std::string_view text;
};
extern const std::array<seitz_fraction, 16> seitz_fractions;

// Finds rot among ref_rotations first..last (1 <= first <= last <= 36):
// isym = +k when rot is row k, -k when it is minus row k. Not found, or a
// range outside the list: isym = 0 and the error pair is set.
void searchop(const imat3& rot, int first, int last, int& isym);
// Element text ("  2 ( 0, 0, z)"), element text + " -> " + Kovalev symbol, and
// moment text of a rotation, from the cubic or the hexagonal lists as
// hexa_reference selects. A rotation outside the lists gives a blank text,
// with the error pair set by searchop.
void get_symel(const imat3& rot, std::string& text);
void get_symkov(const imat3& rot, std::string& text);
void decodmatmag(const imat3& rot, std::string& text);
// Seitz-like text {rotation|t1 t2 t3} of row n (1..48 cubic, 1..24
// hexagonal) with translation t, written from position 1; characters after
// the closing brace are kept. A row outside the list sets the error pair and
// leaves text unchanged.
void get_seitz(int n, const rvec3& t, std::string& text);

// --------------------------------------------------- symmetry-element symbols
// Text of the solution set v(i) = t(i) + x(i)*p(ix(i)) (ix(i) = 0: fixed) in
// the form "x,-x+1/2,1/4", without blanks.
void get_string_resolv(const rvec3& t, const rvec3& x, const std::array<int, 3>& ix,
                       std::string& text);
// Symmetry element of the operator (rot, t): "1", "t (1/2,1/2,0)",
// "-1 1/4,1/4,1/4", "m x,y,0", "a x,y,1/4", "n (1/2,1/2,0) x,y,0",
// "2 (0,0,1/2) 1/4,0,z", "3+ x,x,x", "-4+ 0,0,z; 0,0,0", ...; blank for a
// matrix that is no crystallographic rotation.
void symmetry_symbol_str(const imat3& rot, const rvec3& t, std::string& symbol);
void symmetry_symbol_op(const symop_type& op, std::string& symbol);
// The same for an x,y,z text (read with read_xsym from position 1).
void symmetry_symbol_xyz(std::string_view text, std::string& symbol);

// ==== Building a space group, orbits and Wyckoff positions, printing, Hall
// ==== symbols from operators, settings and subgroups
// (TSLB_symmetry_build.cpp, _orbits.cpp, _print.cpp, _hallops.cpp, _settings.cpp)
//
// Optional arguments of this block: optional inputs are std::optional;
// optional output arrays are std::optional<std::span<...>> (absent, or the
// caller's array); a switch that counts by its presence alone is a bool,
// true meaning present. Output units default to 6 (standard output).

// ----------------------------------------------------- building a space group
// Builds group from a number, a Hermann-Mauguin symbol, a Hall symbol or
// operator texts. mode: "HMS", "ITC", "HAL", "GEN" or "FIX" (first three
// characters, any case); generators and num_texts: the operator texts (at
// most 192); force_hall: a table Hermann-Mauguin symbol is built from the
// table's Hall symbol. A symbol gives its own group (the table entry kept
// under a number its symbols do not have is passed over); Wyckoff positions
// come from the row of the entry's setting (short monoclinic symbols,
// origin choice 2 as ":2"). Hermann-Mauguin symbols are also read as users
// write them: without blanks, with the e glide, with the suffixes ":1",
// ":2", ":H", ":R" (a blank before them or not; a suffix the group does not
// have is an error). A group whose text names no entry (operators, a Hall
// symbol spelled otherwise) takes number, symbols, classes, Wyckoff
// positions and asymmetric unit from the table's setting with the same
// operators, when there is one. The settings and Wyckoff tables exist after the
// call and are built only when absent. On failure the error pair is set and
// group holds the fresh record plus what was filled before.
void set_spacegroup(std::string_view symbol, spacegroup_type& group,
                    std::optional<std::span<const std::string>> generators = std::nullopt,
                    std::optional<int> num_texts = std::nullopt,
                    std::optional<std::string_view> mode = std::nullopt,
                    bool force_hall = false);
// True when one of the rotations 2..n has a first or second column whose
// absolute values sum to more than 1 (operators on hexagonal axes).
bool is_hexa(int n, std::span<const imat3> rot);

// ------------------------------------ orbits, stabilisers, Wyckoff positions
// Orbit of x: count points (the first is x itself, the others reduced into
// [0,1)); op_indices(k) the operator that gave point k; site_ops the
// operators that fix x. centring_once: points related by a centring vector
// count once. Arrays must hold the group's multiplicity entries; a smaller
// array is refused through the error pair.
void get_orbit(const rvec3& x, const spacegroup_type& group, int& count, std::span<rvec3> orbit,
               std::optional<std::span<int>> op_indices = std::nullopt,
               std::optional<std::span<int>> site_ops = std::nullopt,
               bool centring_once = false);
// Multiplicity of x in the conventional cell, and that over the multiplicity
// of the group.
int get_multip_pos(const rvec3& x, const spacegroup_type& group);
float get_occ_site(const rvec3& x, const spacegroup_type& group);
// Site-symmetry operators of x among the operators without centring
// translation (indices into the operator list, the identity first).
void get_stabilizer(const rvec3& x, const spacegroup_type& group, int& order,
                    std::span<int> indices);
// Orbit of x (centring copies once, all of them when primitive) and the
// number of the suborbit of each point under the subgroup whose operator
// indices are subgroup_ops (read up to the first 0).
void get_suborbits(const rvec3& x, const spacegroup_type& group, std::span<const int> subgroup_ops,
                   int& count, std::span<rvec3> orbit, std::span<int> suborbit,
                   bool primitive = false);
// Coordinate triplets (40-character texts) of the Wyckoff position whose
// representative text is given, centring translations excluded.
void wyckoff_orbit(const spacegroup_type& group, std::string_view representative, int& count,
                   std::span<std::string> texts);
void wyckoff_orbit(const spacegroup_type& group, std::string_view representative, int& count,
                   std::span<text40> texts);
// Listing of the special Wyckoff positions, from the last stored down to the
// first, the i-th stored taking the i-th letter.
void write_wyckoff(const wyckoff_type& wyckoff, std::string_view symbol, int unit = 6);
#ifndef TSLB_GVALENZO_BUILD
// The same, the positions first put in order of their number of
// representative coordinates when sort is true (the bond-valence front end's
// build has no ordering option).
void write_wyckoff(const wyckoff_type& wyckoff, std::string_view symbol, int unit, bool sort);
#endif
// Relations imposed by a site-symmetry rotation on beta11, beta22, beta33,
// beta12, beta13, beta23: coefficient i = factor(i) x coefficient index(i)
// (index(i) = i: free with factor 1, fixed at zero with factor 0). Every
// relation of the invariant subspace is given; a coefficient that would need
// two free ones sets the error pair.
void sym_b_relations_op(const imat3& rot, std::array<int, 6>& index, std::array<float, 6>& factor);
void sym_b_relations_st(std::string_view text, std::array<int, 6>& index,
                        std::array<float, 6>& factor);

// --------------------------------------------------------- printing a group
// Description of the group; full: every operator with its symbol, then the
// Wyckoff positions.
void write_spacegroup(const spacegroup_type& group, int unit = 6, bool full = false);
// One operator with its text, reference element, Kovalev label and Seitz
// symbol; magnetic: a second line with its action on a moment and the phase.
void write_sym(int unit, int op_number, const imat3& rot, const rvec3& tr, float phase,
               bool magnetic);

// ------------------------------------------------ Hall symbol from operators
// Writes the Hall symbol of the reduced operators, centrosymmetry and lattice
// of group into hall_symbol (and symbol, when given) and, when the settings
// table knows it, the table's number, symbols, classes, setting and
// asymmetric unit.
void get_hallsymb_from_gener(spacegroup_type& group, std::string* symbol = nullptr);

// ----------------------------------------------------- settings and subgroups
// Re-expresses the group in another setting ("IT", "ML", "KO", "BC", "ZA").
// text1: the transformation read last; text2: the change back from the new
// setting to the old one. The result is a complete group in the new setting
// (lattice, symbols, Wyckoff positions and asymmetric unit included), or an
// error with the group unchanged (unknown or blank words, a group of no
// table number, a transformation that cannot be inverted or that names no
// cell of the group's lattice).
void setting_change(std::string_view from_word, std::string_view to_word, spacegroup_type& group,
                    std::string& text1, std::string& text2);
// The group after a change of basis and origin (matrix in the International
// Tables convention when kind is "IT", else its rows are the new axes). Every
// operator of the group is kept; a change under which that is impossible is
// an error.
void similar_transf_sg(const rmat3& matrix, const rvec3& origin, const spacegroup_type& group,
                       spacegroup_type& new_group,
                       std::optional<std::string_view> kind = std::nullopt,
                       std::optional<std::string_view> lattice = std::nullopt);
// "a'=..., b'=..., c'=...  -> Origin: (...)" text of a change of basis.
void get_setting_info(const rmat3& matrix, const rvec3& origin, std::string& text,
                      std::optional<std::string_view> kind = std::nullopt);
// Translationengleiche subgroups generated by one or two operators with the
// lattice (and the inversion of a centric group); the extent of subgroups
// bounds their number.
void get_t_subgroups(const spacegroup_type& group, std::span<spacegroup_type> subgroups,
                     int& count);
// True when both groups hold the same operator texts.
bool spgr_equal(const spacegroup_type& g1, const spacegroup_type& g2);

namespace detail {
// Settings-table entry (1-based) whose 16-character Hall symbol equals
// symbol(1:16) exactly, or 0. Entries whose symbols belong to another group
// than their number are passed over.
int spgr_entry_of_hall(std::string_view symbol);
// Copies the number, symbols (the Hall symbol when with_hall), Laue class,
// point group, setting code and asymmetric unit of a settings entry.
void fill_from_spgr_entry(spacegroup_type& group, int entry, bool with_hall);
// True when the Hall symbol gives exactly the operators of group (modulo
// lattice translations). The lattice state and the error pair are kept.
bool hall_symbol_describes(const spacegroup_type& group, std::string_view symbol);
// Settings-table entry (1-based) whose complete operator list is the group's
// (operators 1..multiplicity, translations modulo the cell, in any order),
// or 0. The module lattice state and the error pair are kept.
int setting_of_operators(const spacegroup_type& group);
// Unique axis 'a', 'b' or 'c' of a monoclinic group from its operators (the
// cell axis along its twofold rotation or mirror normal); ' ' when no
// twofold operation lies along a cell axis.
char unique_axis_of_operators(const spacegroup_type& group);
// The fresh record's values of every field but the operators, their texts,
// the multiplicity and the Wyckoff positions.
void put_fresh_head(spacegroup_type& group);
// The fresh record's operator text ("?", blank-padded).
const text40& fresh_operator_text();
}  // namespace detail

}  // namespace crystallographic_symmetry
