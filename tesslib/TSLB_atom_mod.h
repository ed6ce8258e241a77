// Tesslib module atom_module: the atom record and its byte image, growable
// atom lists, the extended atom record and its list, the equivalent
// isotropic displacement of a list and the pair labels of the distance
// listing.
//
// Conventions of this module
// - Texts of the records are std::string, blank-padded to their field widths
//   by init_atom_type (lab 10, chem_symb 2, aux_symb 4, utype 4, thtype 5);
//   a text assigned at another length is padded or cut to its width in the
//   byte image. Comparisons of texts ignore trailing blanks.
// - Vectors and tensors are std::array; tensors of displacement values in the
//   order (11, 22, 33, 12, 13, 23).
// - A list's array counts from 1 at the interface: list.atom(i) is atom i,
//   1 <= i <= list.atom.size(); an index outside that range throws
//   std::out_of_range (a caller's fault). natoms is the count in use, set by
//   the caller or by allocate_atom_list, and never above the allocated size
//   for the procedures that loop over a list.
// - Error pair err_atmd / err_atmd_mess (150 characters, blank-padded),
//   cleared by init_err_atmd.
// - Single-threaded: the error pair is module data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_cryst_types.h"

namespace atom_module {

// ---------------------------------------------------------------- records
struct atom_type {
  std::string lab = std::string(10, ' ');       // atom label
  std::string chem_symb = std::string(2, ' ');  // chemical symbol
  std::string aux_symb = std::string(4, ' ');   // auxiliary symbol text
  bool active = true;                           // takes part in the cell expansion
  int z = 0;                                    // atomic number
  int mult = 1;                                 // site multiplicity
  std::array<float, 3> x{};                     // fractional coordinates
  std::array<float, 3> x_std{};
  std::array<float, 3> mx{};                    // refinement multipliers
  std::array<int, 3> lx{};                      // refinement codes
  float occ = 0.0f;
  float occ_std = 0.0f;
  float mocc = 0.0f;
  int locc = 0;
  float biso = 0.0f;  // isotropic B, angstrom^2
  float biso_std = 0.0f;
  float mbiso = 0.0f;
  int lbiso = 0;
  std::string utype = "none";    // "none", "beta", "u_ij" or "b_ij"
  std::string thtype = "isotr";  // "isotr" or "aniso"
  std::array<float, 6> u{};      // anisotropic values of the kind utype
  std::array<float, 6> u_std{};
  float ueq = 0.0f;              // equivalent isotropic U, angstrom^2
  std::array<float, 6> mu{};
  std::array<int, 6> lu{};
  float charge = 0.0f;
  float moment = 0.0f;
  std::array<int, 5> ind{};      // work indices of the caller
  int nvar = 0;                  // free variables in use
  std::array<float, 10> varf{};  // free variables
};

// The extended atom: an atom followed by fields no procedure of the library
// reads; they keep their places in the 1352-byte image.
struct matom_type : atom_type {
  int ext_count = 0;                                   // one 32-bit word
  std::array<int, 12> ext_index{};                     // 12 words
  std::array<std::array<float, 3 * 12>, 6> ext_vec{};  // six 3 x 12 reals, by columns
  std::array<std::array<int, 12>, 3> ext_code{};       // three arrays of 12 words
};

// Byte images: little-endian, IEEE single reals, 32-bit integers, logicals as
// 32-bit 1 or 0 (any non-zero word reads as true), texts blank-padded without
// terminator; padding bytes are written as zeros and ignored on reading.
inline constexpr std::size_t atom_image_size = 292;
inline constexpr std::size_t matom_image_size = 1352;
void write_image(const atom_type& atom, std::span<std::uint8_t, atom_image_size> out);
std::array<std::uint8_t, atom_image_size> write_image(const atom_type& atom);
void read_image(std::span<const std::uint8_t, atom_image_size> in, atom_type& atom);
void write_image(const matom_type& atom, std::span<std::uint8_t, matom_image_size> out);
std::array<std::uint8_t, matom_image_size> write_image(const matom_type& atom);
void read_image(std::span<const std::uint8_t, matom_image_size> in, matom_type& atom);

// A growable array that counts from 1 and remembers whether it is allocated
// (an allocated array may be empty).
template <class T>
class atom_array {
 public:
  bool allocated() const { return allocated_; }
  int size() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  // Allocates n (at least 0) default records; an allocated array is released first.
  void allocate(int n) {
    items_.clear();
    items_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    allocated_ = true;
  }
  void deallocate() {
    items_.clear();
    items_.shrink_to_fit();
    allocated_ = false;
  }
  // Grows (or shrinks) keeping the first records; new records are defaults.
  void resize(int n) {
    items_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    allocated_ = true;
  }
  void push_back(const T& item) {
    items_.push_back(item);
    allocated_ = true;
  }
  T& operator()(int i) { return items_.at(static_cast<std::size_t>(i - 1)); }
  const T& operator()(int i) const { return items_.at(static_cast<std::size_t>(i - 1)); }
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T> items_;
  bool allocated_ = false;
};

struct atom_list_type {
  int natoms = 0;
  atom_array<atom_type> atom;
};

struct matom_list_type {
  int natoms = 0;
  atom_array<matom_type> Atom;
};

// ---------------------------------------------------------------- error pair
extern bool err_atmd;
extern std::string err_atmd_mess;  // 150 characters, blank-padded
inline constexpr std::size_t err_atmd_mess_len = 150;

void init_err_atmd();

// ---------------------------------------------------------------- procedures
// Every field to its default (blank texts, active, multiplicity 1, "none",
// "isotr", zero numbers); the extension of matom_type to zero.
void init_atom_type(atom_type& a);
void init_matom_type(matom_type& a);

// natoms = n; the array (released first when allocated) gets max(n, 0)
// default records.
void allocate_atom_list(int n, atom_list_type& list);
void allocate_matom_list(int n, matom_list_type& list);
// Releases the array when allocated; natoms is left as it is.
void deallocate_atom_list(atom_list_type& list);
void deallocate_matom_list(matom_list_type& list);

// ueq = crystal_types::u_equiv(cell, u) for atoms 1..natoms, u taken as U_ij
// whatever utype says. A natoms above the allocated size sets err_atmd; the
// allocated atoms are still done.
void atom_uequi_list(const crystal_types::crystal_cell_type& cell, atom_list_type& list);

// Pair labels of the distance listing. The base of a label is its part
// before the first "_". wrt_lab: 8 characters, the first label's base (its
// first 4 characters when it has no "_") in positions 1-4 and the second's
// in 5-8, each blank-padded or cut to its half.
std::string wrt_lab(std::string_view nam1, std::string_view nam2);
// True when the bases of the two labels (both must contain "_") begin the
// two halves of the 8-character key, in either order. A comparison that
// would reach past the key's 8 characters does not match.
bool equiv_atm(std::string_view nam1, std::string_view nam2, std::string_view nam_eq);

}  // namespace atom_module
