// The space-group record: its fresh state, its 68,764-byte image and the
// error pair.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;

namespace {

std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(b[off + k]) << (8 * k);
  return static_cast<std::int32_t>(v);
}
float f32_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(i32_at(b, off)));
}
std::string text_at(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data() + off), n);
}
std::string padded(const char* s, std::size_t n) {
  std::string r(s);
  r.resize(n, ' ');
  return r;
}

}  // namespace

TEST(SpacegroupRecord, FreshImageReadsFieldByField) {
  const cs::spacegroup_type g;
  const auto b = cs::write_image(g);
  ASSERT_EQ(b.size(), 68764u);
  std::size_t p = 0;
  auto i32 = [&] { auto v = i32_at(b, p); p += 4; return v; };
  auto f32 = [&] { auto v = f32_at(b, p); p += 4; return v; };
  auto text = [&](std::size_t n) { auto v = text_at(b, p, n); p += n; return v; };
  auto zero = [&] { EXPECT_EQ(b[p], 0) << "gap at " << p; ++p; };

  EXPECT_EQ(i32(), 0);
  EXPECT_EQ(text(20), padded("unknown", 20));
  EXPECT_EQ(text(16), padded("unknown", 16));
  EXPECT_EQ(text(12), padded("unknown", 12));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(text(5), padded("?", 5));
  EXPECT_EQ(text(80), padded("?", 80));
  zero();
  EXPECT_EQ(p, 148u);
  EXPECT_EQ(i32(), 0);  // hexagonal false
  EXPECT_EQ(text(1), "?");
  EXPECT_EQ(text(2), "? ");
  zero();
  EXPECT_EQ(i32(), 0);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(f32(), 0.0f);
  EXPECT_EQ(p, 304u);
  EXPECT_EQ(text(51), padded("?", 51));
  EXPECT_EQ(text(80), padded("?", 80));
  zero();
  EXPECT_EQ(p, 436u);
  EXPECT_EQ(i32(), -1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(f32(), 0.0f);
  EXPECT_EQ(i32(), 0);
  EXPECT_EQ(i32(), 0);
  EXPECT_EQ(i32(), 0);
  EXPECT_EQ(p, 464u);
  for (int k = 0; k < 192 * 12; ++k) ASSERT_EQ(i32(), 0);
  EXPECT_EQ(p, 9680u);
  for (int k = 0; k < 192; ++k) ASSERT_EQ(text(40), padded("?", 40));
  EXPECT_EQ(p, 17360u);
  EXPECT_EQ(i32(), 0);
  for (int k = 0; k < 26; ++k) {
    EXPECT_EQ(i32(), 0);
    EXPECT_EQ(text(6), "      ");
    zero();
    zero();
    EXPECT_EQ(i32(), 0);
    EXPECT_EQ(text(40), std::string(40, ' '));
    for (int t = 0; t < 48; ++t) ASSERT_EQ(text(40), std::string(40, ' '));
  }
  EXPECT_EQ(p, 68740u);
  const float au[6] = {0, 0, 0, 1, 1, 1};
  for (float v : au) EXPECT_EQ(f32(), v);
  EXPECT_EQ(p, 68764u);
}

TEST(SpacegroupRecord, FilledRecordRoundTripsAtItsOffsets) {
  cs::spacegroup_type g;
  g.number = 14;
  g.hm_symbol = padded("P 1 21/C 1", 20);
  g.hall_symbol = padded("-P 2ybc", 16);
  g.hexagonal = true;
  g.lattice_letter = "P";
  g.lattice_symbol = "mP";
  g.num_lattice_points = 1;
  g.centring_vectors[1] = {0.5f, 0.5f, 0.0f};
  g.centre_kind = 2;
  g.centre_coords = {0.25f, 0.0f, 0.125f};
  g.num_reduced_ops = 2;
  g.multiplicity = 4;
  g.operators[1].rot = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  g.operators[1].rot[0][2] = 7;  // row 1, column 3
  g.operators[1].tr = {0.0f, 0.5f, 0.5f};
  g.operator_texts[1] = padded("-x,y+1/2,-z+1/2", 40);
  g.wyckoff.num_orbits = 2;
  g.wyckoff.orbits[1].multiplicity = 2;
  g.wyckoff.orbits[1].num_positions = 2;
  g.wyckoff.orbits[1].orbit_texts[1] = padded("1/2,0,1/2", 40);
  g.asym_unit[1] = {1.0f, 0.25f, 1.0f};

  const auto b = cs::write_image(g);
  ASSERT_EQ(b.size(), cs::spacegroup_image_size);
  EXPECT_EQ(i32_at(b, 0), 14);
  EXPECT_EQ(text_at(b, 24, 7), "-P 2ybc");
  EXPECT_EQ(i32_at(b, 148), 1);
  EXPECT_EQ(text_at(b, 152, 3), "PmP");
  EXPECT_EQ(f32_at(b, 160 + 12), 0.5f);
  EXPECT_EQ(f32_at(b, 440 + 8), 0.125f);
  // Operator 2, column-major: element (1,3) is word 7, (2,2) word 5.
  const std::size_t op2 = 464 + 48;
  EXPECT_EQ(i32_at(b, op2), -1);
  EXPECT_EQ(i32_at(b, op2 + 4 * 6), 7);
  EXPECT_EQ(i32_at(b, op2 + 4 * 4), 1);
  EXPECT_EQ(f32_at(b, op2 + 40), 0.5f);
  EXPECT_EQ(text_at(b, 9680 + 40, 15), "-x,y+1/2,-z+1/2");
  const std::size_t w2 = 17364 + 1976;
  EXPECT_EQ(i32_at(b, 17360), 2);
  EXPECT_EQ(i32_at(b, w2), 2);
  EXPECT_EQ(text_at(b, w2 + 56 + 40, 9), "1/2,0,1/2");
  EXPECT_EQ(f32_at(b, 68740 + 16), 0.25f);

  cs::spacegroup_type back;
  cs::read_image(std::span<const std::uint8_t, cs::spacegroup_image_size>(b.data(), b.size()),
                 back);
  EXPECT_EQ(back, g);
}

TEST(SpacegroupRecord, TextsAreCutOrPaddedToTheirFields) {
  cs::spacegroup_type g;
  g.hm_symbol = "P 21/c";                          // short: padded
  g.setting_choice = "abcdefgh";                   // long: cut
  const auto b = cs::write_image(g);
  EXPECT_EQ(text_at(b, 4, 20), padded("P 21/c", 20));
  EXPECT_EQ(text_at(b, 62, 5), "abcde");
  EXPECT_EQ(text_at(b, 67, 1), "?");  // the next field is untouched
  cs::spacegroup_type back;
  cs::read_image(std::span<const std::uint8_t, cs::spacegroup_image_size>(b.data(), b.size()),
                 back);
  EXPECT_EQ(back.hm_symbol, padded("P 21/c", 20));
  EXPECT_EQ(back.setting_choice, "abcde");
}

TEST(SpacegroupRecord, InitErrSymmClearsTheErrorPair) {
  cs::latsym("X");
  ASSERT_TRUE(cs::err_symm);
  cs::init_err_symm();
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess, std::string(150, ' '));
}
