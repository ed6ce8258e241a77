// crystallographic_symmetry: module state, default records and byte images.
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"
#include "fortio_binary.h"

namespace crystallographic_symmetry {

// The flag and its text are namespace-wide state, set and cleared as a pair. The text starts as
// detail::mess_len blanks, not as an empty string, so a reader that wants the bare message has to
// trim it.
bool err_symm = false;
std::string err_symm_mess(detail::mess_len, ' ');
bool hexa_reference = false;

// Restores the start state of both variables; the text goes back to its full width of blanks.
void init_err_symm() {
  err_symm = false;
  err_symm_mess.assign(detail::mess_len, ' ');
}

wyckoff_pos_type::wyckoff_pos_type() { orbit_texts.fill(text40(40, ' ')); }

// The head fields and the operator texts are filled in two steps because put_fresh_head leaves the
// texts alone.
spacegroup_type::spacegroup_type() {
  detail::put_fresh_head(*this);
  operator_texts.fill(detail::fresh_operator_text());
}

namespace detail {

// The padded "?" is built on the first call and then shared, so the returned reference stays valid
// until the program ends.
const text40& fresh_operator_text() {
  static const text40 fresh(fixlen("?", 40));
  return fresh;
}

// Resets the descriptive fields of a record that may already be in use. It does not touch
// multiplicity, the operators, their texts or the Wyckoff table, so a caller that reuses a record
// must deal with those itself. The widths given here have to equal the ones in write_image and
// read_image below.
void put_fresh_head(spacegroup_type& g) {
  g.number = 0;
  put_fixlen(g.hm_symbol, "unknown", 20);
  put_fixlen(g.hall_symbol, "unknown", 16);
  put_fixlen(g.crystal_system, "unknown", 12);
  put_fixlen(g.laue_class, "?", 5);
  put_fixlen(g.point_group, "?", 5);
  put_fixlen(g.setting_choice, "?", 5);
  put_fixlen(g.setting_type, "?", 80);
  g.hexagonal = false;
  g.lattice_letter = "?";
  // Two characters, the full width of this field in the image.
  g.lattice_symbol = "? ";
  g.num_lattice_points = 0;
  g.centring_vectors = {};
  put_fixlen(g.centring_text, "?", 51);
  put_fixlen(g.centrosymmetry, "?", 80);
  // A fresh record holds -1 here, not 0, so zero-filling a record is not the same as this reset.
  g.centre_kind = -1;
  g.centre_coords = {};
  g.num_reduced_ops = 0;
  g.num_generators = 0;
  // The first triple holds the lower limits and the second the upper ones: 0 to 1 on each axis,
  // the whole cell.
  g.asym_unit = {{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}};
}

}  // namespace detail


// The image takes 48 bytes: nine 4-byte integers, then three 4-byte reals from byte 36.
void write_image(const symop_type& op, std::span<std::uint8_t, symop_image_size> out) {
  fortio::le_writer w(out);
  // The row index runs fastest, so rot[1][0] lands at byte 4 and rot[0][1] at byte 12. Swapping
  // the loops would store the transposed matrix.
  for (int j = 0; j < 3; ++j)  // column-major
    for (int i = 0; i < 3; ++i) w.i32(op.rot[i][j]);
  w.reals(op.tr);
}

void read_image(std::span<const std::uint8_t, symop_image_size> in, symop_type& op) {
  fortio::le_reader r(in);
  // Same loop order as in write_image; the two must change together.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) op.rot[i][j] = r.i32();
  r.reals(op.tr);
}

void write_image(const wyckoff_pos_type& pos,
                 std::span<std::uint8_t, wyckoff_pos_image_size> out) {
  fortio::le_writer w(out);
  w.i32(pos.multiplicity);
  w.text(pos.site, 6);
  // Pads the six-character text, which ends at byte 10, so that the next integer starts at byte
  // 12, a multiple of four.
  w.gap(2);
  w.i32(pos.num_positions);
  w.text(pos.origin_text, 40);
  // Each text is written whatever num_positions says, which keeps the image at a fixed size: 56
  // bytes, then 40 per text.
  for (const auto& t : pos.orbit_texts) w.text(t, 40);
}

void read_image(std::span<const std::uint8_t, wyckoff_pos_image_size> in,
                wyckoff_pos_type& pos) {
  // The fields carry no tags, so they are recognised by position alone: the reads must follow the
  // writer's order and widths, the gap included.
  fortio::le_reader r(in);
  pos.multiplicity = r.i32();
  pos.site = r.text(6);
  r.gap(2);
  pos.num_positions = r.i32();
  pos.origin_text = r.text(40);
  for (auto& t : pos.orbit_texts) t = r.text(40);
}

void write_image(const wyckoff_type& wyck, std::span<std::uint8_t, wyckoff_image_size> out) {
  fortio::le_writer w(out);
  w.i32(wyck.num_orbits);
  // Unused orbits are written too. The call to first gives the block from sub the compile-time
  // length that the nested write_image asks for.
  for (const auto& p : wyck.orbits)
    write_image(p, w.sub(wyckoff_pos_image_size).first<wyckoff_pos_image_size>());
}

void read_image(std::span<const std::uint8_t, wyckoff_image_size> in, wyckoff_type& wyck) {
  fortio::le_reader r(in);
  wyck.num_orbits = r.i32();
  for (auto& p : wyck.orbits)
    read_image(r.sub(wyckoff_pos_image_size).first<wyckoff_pos_image_size>(), p);
}

// The trailing numbers are byte offsets from the start of the image. A changed width or a moved
// field shifts all that follow, and read_image must be changed in step.
void write_image(const spacegroup_type& g, std::span<std::uint8_t, spacegroup_image_size> out) {
  fortio::le_writer w(out);
  w.i32(g.number);                 // 0
  w.text(g.hm_symbol, 20);         // 4
  w.text(g.hall_symbol, 16);       // 24
  w.text(g.crystal_system, 12);    // 40
  w.text(g.laue_class, 5);         // 52
  w.text(g.point_group, 5);        // 57
  w.text(g.setting_choice, 5);     // 62
  w.text(g.setting_type, 80);      // 67
  // 67 + 80 = 147, so one byte of padding brings the logical to 148, a multiple of four. The gaps
  // at 155 and 435 do the same for the integers behind them.
  w.gap(1);                        // 147
  w.logical(g.hexagonal);          // 148
  w.text(g.lattice_letter, 1);     // 152
  w.text(g.lattice_symbol, 2);     // 153
  w.gap(1);                        // 155
  w.i32(g.num_lattice_points);     // 156
  // Twelve vectors of three 4-byte reals: 160 + 144 = 304.
  for (const auto& v : g.centring_vectors) w.reals(v);  // 160
  w.text(g.centring_text, 51);     // 304
  w.text(g.centrosymmetry, 80);    // 355
  w.gap(1);                        // 435
  w.i32(g.centre_kind);            // 436
  w.reals(g.centre_coords);     // 440
  w.i32(g.num_reduced_ops);        // 452
  w.i32(g.multiplicity);           // 456
  w.i32(g.num_generators);         // 460
  // The whole array goes out, not just the operators in use: (9680 - 464) / 48 = 192 records,
  // matched by 192 texts of 40 bytes up to 17360.
  for (const auto& op : g.operators)  // 464
    write_image(op, w.sub(symop_image_size).first<symop_image_size>());
  for (const auto& t : g.operator_texts) w.text(t, 40);  // 9680
  write_image(g.wyckoff, w.sub(wyckoff_image_size).first<wyckoff_image_size>());  // 17360
  // The two triples of limits take 24 bytes and end the image at 68764.
  w.reals(g.asym_unit[0]);      // 68740
  w.reals(g.asym_unit[1]);
}

void read_image(std::span<const std::uint8_t, spacegroup_image_size> in, spacegroup_type& g) {
  // Mirrors write_image call for call; a skipped gap would misplace the fields behind it.
  fortio::le_reader r(in);
  g.number = r.i32();
  g.hm_symbol = r.text(20);
  g.hall_symbol = r.text(16);
  g.crystal_system = r.text(12);
  g.laue_class = r.text(5);
  g.point_group = r.text(5);
  g.setting_choice = r.text(5);
  g.setting_type = r.text(80);
  r.gap(1);
  g.hexagonal = r.logical();
  g.lattice_letter = r.text(1);
  g.lattice_symbol = r.text(2);
  r.gap(1);
  g.num_lattice_points = r.i32();
  for (auto& v : g.centring_vectors) r.reals(v);
  g.centring_text = r.text(51);
  g.centrosymmetry = r.text(80);
  r.gap(1);
  g.centre_kind = r.i32();
  r.reals(g.centre_coords);
  g.num_reduced_ops = r.i32();
  g.multiplicity = r.i32();
  g.num_generators = r.i32();
  for (auto& op : g.operators)
    read_image(r.sub(symop_image_size).first<symop_image_size>(), op);
  for (auto& t : g.operator_texts) t = r.text(40);
  read_image(r.sub(wyckoff_image_size).first<wyckoff_image_size>(), g.wyckoff);
  r.reals(g.asym_unit[0]);
  r.reals(g.asym_unit[1]);
}

std::vector<std::uint8_t> write_image(const spacegroup_type& group) {
  std::vector<std::uint8_t> bytes(spacegroup_image_size);
  // A fixed-length span demands that the size passed equals its extent, which holds because the
  // vector was made with that same constant.
  write_image(group, std::span<std::uint8_t, spacegroup_image_size>(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace crystallographic_symmetry
