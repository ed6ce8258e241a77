// atom_module: atom records, their byte images, atom lists, the equivalent
// isotropic U of a list and the pair labels of the distance listing.
#include "TSLB_atom_mod.h"


#include "fortio.h"
#include "fortio_binary.h"

namespace atom_module {

// Converts atom records to and from fixed-size little-endian images, sizes the lists that hold
// them, fills in their equivalent isotropic U and builds and matches the pair keys of distances.
// One writer and one reader handle the fields common to both record kinds; the extended record
// runs them first and then appends its own words. Failures are reported through the module-wide
// error pair, which stays set until init_err_atmd clears it, so a caller clears it before a call
// whose outcome it wants to test.
bool err_atmd = false;
std::string err_atmd_mess(err_atmd_mess_len, ' ');

void init_err_atmd() {
  err_atmd = false;
  err_atmd_mess.assign(err_atmd_mess_len, ' ');
}

namespace {

// The order and widths of these calls are the image layout, and get_atom must mirror them step by
// step. They add up to atom_image_size, 292 bytes, so a field added here changes that constant and
// the reader too.
void put_atom(fortio::le_writer& w, const atom_type& a) {
  w.text(a.lab, 10);
  w.text(a.chem_symb, 2);
  w.text(a.aux_symb, 4);
  w.logical(a.active);
  w.i32(a.z);
  w.i32(a.mult);
  w.reals(a.x);
  w.reals(a.x_std);
  w.reals(a.mx);
  w.ints(a.lx);
  w.f32(a.occ);
  w.f32(a.occ_std);
  w.f32(a.mocc);
  w.i32(a.locc);
  w.f32(a.biso);
  w.f32(a.biso_std);
  w.f32(a.mbiso);
  w.i32(a.lbiso);
  w.text(a.utype, 4);
  w.text(a.thtype, 5);
  // The texts and words so far end at byte 117; three padding bytes put the tensor at 120, a
  // multiple of four.
  w.gap(3);
  w.reals(a.u);
  w.reals(a.u_std);
  w.f32(a.ueq);
  w.reals(a.mu);
  w.ints(a.lu);
  w.f32(a.charge);
  w.f32(a.moment);
  w.ints(a.ind);
  w.i32(a.nvar);
  w.reals(a.varf);
}

void get_atom(fortio::le_reader& r, atom_type& a) {
  a.lab = r.text(10);
  a.chem_symb = r.text(2);
  a.aux_symb = r.text(4);
  a.active = r.logical();
  a.z = r.i32();
  a.mult = r.i32();
  r.reals(a.x);
  r.reals(a.x_std);
  r.reals(a.mx);
  r.ints(a.lx);
  a.occ = r.f32();
  a.occ_std = r.f32();
  a.mocc = r.f32();
  a.locc = r.i32();
  a.biso = r.f32();
  a.biso_std = r.f32();
  a.mbiso = r.f32();
  a.lbiso = r.i32();
  a.utype = r.text(4);
  a.thtype = r.text(5);
  r.gap(3);
  r.reals(a.u);
  r.reals(a.u_std);
  a.ueq = r.f32();
  r.reals(a.mu);
  r.ints(a.lu);
  a.charge = r.f32();
  a.moment = r.f32();
  r.ints(a.ind);
  a.nvar = r.i32();
  r.reals(a.varf);
}

// The part of a label before its first "_"; npos when it has none.
std::size_t base_length(std::string_view label) { return label.find('_'); }

}  // namespace

// ---------------------------------------------------------------- images

void write_image(const atom_type& atom, std::span<std::uint8_t, atom_image_size> out) {
  fortio::le_writer w(out);
  put_atom(w, atom);
}

std::array<std::uint8_t, atom_image_size> write_image(const atom_type& atom) {
  std::array<std::uint8_t, atom_image_size> img{};
  write_image(atom, std::span<std::uint8_t, atom_image_size>(img));
  return img;
}

void read_image(std::span<const std::uint8_t, atom_image_size> in, atom_type& atom) {
  fortio::le_reader r(in);
  get_atom(r, atom);
}

void write_image(const matom_type& atom, std::span<std::uint8_t, matom_image_size> out) {
  fortio::le_writer w(out);
  // The atom binds as its atom_type base, so the first 292 bytes equal a plain atom's image; the
  // 265 words that follow (1 + 12 + 216 + 36) bring it to 1352.
  put_atom(w, atom);
  w.i32(atom.ext_count);
  w.ints(atom.ext_index);
  for (const auto& v : atom.ext_vec) w.reals(v);
  for (const auto& v : atom.ext_code) w.ints(v);
}

std::array<std::uint8_t, matom_image_size> write_image(const matom_type& atom) {
  std::array<std::uint8_t, matom_image_size> img{};
  write_image(atom, std::span<std::uint8_t, matom_image_size>(img));
  return img;
}

void read_image(std::span<const std::uint8_t, matom_image_size> in, matom_type& atom) {
  fortio::le_reader r(in);
  get_atom(r, atom);
  atom.ext_count = r.i32();
  r.ints(atom.ext_index);
  for (auto& v : atom.ext_vec) r.reals(v);
  for (auto& v : atom.ext_code) r.ints(v);
}

// ---------------------------------------------------------------- records

void init_atom_type(atom_type& a) { a = atom_type{}; }

void init_matom_type(matom_type& a) { a = matom_type{}; }

void allocate_atom_list(int n, atom_list_type& list) {
  // The count is stored as given, so a negative n stays in natoms although the array is then
  // empty.
  list.natoms = n;
  list.atom.allocate(n);  // default records are those of init_atom_type
}

void allocate_matom_list(int n, matom_list_type& list) {
  list.natoms = n;
  list.Atom.allocate(n);
}

void deallocate_atom_list(atom_list_type& list) {
  if (list.atom.allocated()) list.atom.deallocate();
}

void deallocate_matom_list(matom_list_type& list) {
  if (list.Atom.allocated()) list.Atom.deallocate();
}

void atom_uequi_list(const crystal_types::crystal_cell_type& cell, atom_list_type& list) {
  int n = list.natoms;
  // Clamping n keeps the loop inside the array, whose accessor throws beyond its size; natoms
  // itself is not corrected.
  if (n > list.atom.size()) {
    err_atmd = true;
    err_atmd_mess = fortio::fixlen(" The number of atoms exceeds the size of the atom list", err_atmd_mess_len);
    n = list.atom.size();
  }
  for (int i = 1; i <= n; ++i) list.atom(i).ueq = crystal_types::u_equiv(cell, list.atom(i).u);
}

// ----------------------------------------------------------- pair labels

std::string wrt_lab(std::string_view nam1, std::string_view nam2) {
  const auto base = [](std::string_view s) {
    const std::size_t j = base_length(s);
    return j == std::string_view::npos ? s.substr(0, 4) : s.substr(0, j);
  };
  std::string key = fortio::fixlen(base(nam1), 8);
  // Overwriting positions 5-8 also removes the tail of a first base longer than four characters.
  // "Fe1_2" and "O1_3" give "Fe1 O1  ".
  key.replace(4, 4, fortio::fixlen(base(nam2), 4));
  return key;
}

bool equiv_atm(std::string_view nam1, std::string_view nam2, std::string_view nam_eq) {
  const std::size_t i1 = base_length(nam1), i2 = base_length(nam2);
  // Unlike wrt_lab, which falls back on the first four characters, a label without "_" never
  // matches here.
  if (i1 == std::string_view::npos || i2 == std::string_view::npos) return false;
  const std::string key = fortio::fixlen(nam_eq, 8);
  const std::string_view k(key);
  // The n characters of the key from 0-based position p, when they exist.
  const auto part_is = [k](std::size_t p, std::string_view base) {
    // Only the base's own length is compared, so "O1" also matches a half holding "O12". A
    // five-character base at position 4 would need nine characters and fails.
    return p + base.size() <= k.size() && k.substr(p, base.size()) == base;
  };
  const std::string_view b1 = nam1.substr(0, i1), b2 = nam2.substr(0, i2);
  // With key "Fe1 O1  ", the labels "O1_2" and "Fe1_1" fail the first order and match in the
  // second.
  return (part_is(0, b1) && part_is(4, b2)) || (part_is(4, b1) && part_is(0, b2));
}

}  // namespace atom_module
