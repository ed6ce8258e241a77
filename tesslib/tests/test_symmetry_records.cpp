// The space-group record: its fresh state, its 68,764-byte image, the error
// pair, and the records of every setting as an earlier build wrote them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;

namespace {

// Puts the value together from its four bytes, lowest byte first, so the tests pin the image as
// little-endian whatever the host's byte order. The offset is not checked here: off + 4 must not
// pass the end of b, which is why the tests that use it first assert the image size.
std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(b[off + k]) << (8 * k);
  return static_cast<std::int32_t>(v);
}
// Takes the four bytes as the float's bit pattern, not as a number to convert. The tests'
// comparisons are exact, so their filled values (0.5, 0.25, 0.125) are ones a binary float holds
// without rounding.
float f32_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(i32_at(b, off)));
}
std::string text_at(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data() + off), n);
}
// Fills with blanks up to n, but resize also cuts a longer text, so a mistyped expectation is
// shortened without notice.
std::string padded(const char* s, std::size_t n) {
  std::string r(s);
  r.resize(n, ' ');
  return r;
}

}  // namespace

// Walks the whole image with one cursor, p. The order and widths of the reads below are therefore
// the layout itself, and the checks on p show in which block a shift began.
TEST(SpacegroupRecord, FreshImageReadsFieldByField) {
  const cs::spacegroup_type g;
  const auto b = cs::write_image(g);
  ASSERT_EQ(b.size(), 68764u);
  std::size_t p = 0;
  // Each reader moves p past what it read, so a call left out or added shifts every later check.
  auto i32 = [&] { auto v = i32_at(b, p); p += 4; return v; };
  auto f32 = [&] { auto v = f32_at(b, p); p += 4; return v; };
  auto text = [&](std::size_t n) { auto v = text_at(b, p, n); p += n; return v; };
  // Alignment gaps must hold zero bytes, since the image is also hashed byte for byte further
  // down.
  auto zero = [&] { EXPECT_EQ(b[p], 0) << "gap at " << p; ++p; };

  EXPECT_EQ(i32(), 0);
  EXPECT_EQ(text(20), padded("unknown", 20));
  EXPECT_EQ(text(16), padded("unknown", 16));
  EXPECT_EQ(text(12), padded("unknown", 12));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(text(5), padded("?", 5));
  EXPECT_EQ(text(80), padded("?", 80));
  // The number and the texts take 4 + 20 + 16 + 12 + 3*5 + 80 = 147 bytes; one gap byte brings the
  // next integer to 148.
  zero();
  EXPECT_EQ(p, 148u);
  EXPECT_EQ(i32(), 0);  // hexagonal false
  EXPECT_EQ(text(1), "?");
  EXPECT_EQ(text(2), "? ");
  zero();
  EXPECT_EQ(i32(), 0);
  // Twelve vectors of three floats: 144 bytes from 160 to 304, whether or not the lattice uses
  // them.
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
  // 192 operators of 12 words (nine of rotation, three of translation): 464 + 192*48 = 9680.
  // ASSERT stops at the first bad word instead of reporting up to 2304 of them.
  for (int k = 0; k < 192 * 12; ++k) ASSERT_EQ(i32(), 0);
  EXPECT_EQ(p, 9680u);
  for (int k = 0; k < 192; ++k) ASSERT_EQ(text(40), padded("?", 40));
  EXPECT_EQ(p, 17360u);
  EXPECT_EQ(i32(), 0);
  // One orbit takes 4 + 6 + 2 + 4 + 40 + 48*40 = 1976 bytes, and 26 of them run from 17364 to
  // 68740.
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

// Sets mostly the second element of each array, so the checks prove the stride between elements as
// well as the start of the array. Texts are given at full field width because reading returns them
// so; a shorter one would break the final comparison.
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
  // Makes the matrix unsymmetric, and no real rotation, so that a swap of rows and columns shows.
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
  // Zero-based, rot[0][2] falls at word 2*3 + 0 = 6; stored row by row it would be at word 2.
  EXPECT_EQ(i32_at(b, op2 + 4 * 6), 7);
  EXPECT_EQ(i32_at(b, op2 + 4 * 4), 1);
  // The nine rotation words fill 36 bytes, so +40 is the second of the three floats after them.
  EXPECT_EQ(f32_at(b, op2 + 40), 0.5f);
  EXPECT_EQ(text_at(b, 9680 + 40, 15), "-x,y+1/2,-z+1/2");
  // The orbit count at 17360 is followed by the first orbit at 17364. Within an orbit the texts
  // start at 4 + 6 + 2 + 4 + 40 = 56.
  const std::size_t w2 = 17364 + 1976;
  EXPECT_EQ(i32_at(b, 17360), 2);
  EXPECT_EQ(i32_at(b, w2), 2);
  EXPECT_EQ(text_at(b, w2 + 56 + 40, 9), "1/2,0,1/2");
  EXPECT_EQ(f32_at(b, 68740 + 16), 0.25f);

  cs::spacegroup_type back;
  // A span of fixed extent requires exactly this many bytes; the size assertion above guarantees
  // it.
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
  // The three five-character fields start at 52, 57 and 62, so the cut text ends right before the
  // 80-character field at 67.
  EXPECT_EQ(text_at(b, 62, 5), "abcde");
  EXPECT_EQ(text_at(b, 67, 1), "?");  // the next field is untouched
  cs::spacegroup_type back;
  cs::read_image(std::span<const std::uint8_t, cs::spacegroup_image_size>(b.data(), b.size()),
                 back);
  EXPECT_EQ(back.hm_symbol, padded("P 21/c", 20));
  EXPECT_EQ(back.setting_choice, "abcde");
}

// Uses a lattice symbol that is refused to raise the error first; without the assertion the test
// could pass on a flag that was clear all along. A cleared message is 150 blanks, not an empty
// string.
TEST(SpacegroupRecord, InitErrSymmClearsTheErrorPair) {
  cs::latsym("X");
  ASSERT_TRUE(cs::err_symm);
  cs::init_err_symm();
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess, std::string(150, ' '));
}

// Every record the builder writes, byte for byte: each settings-table entry
// built from its Hall symbol and from its Hermann-Mauguin symbol, digested
// (the record's image, which holds every operator and Wyckoff text, and the
// length of every text as held) and compared with the digests recorded by an
// earlier build in tests/data/symmetry/record_digests.txt. Setting
// TESS_WRITE_RECORD_DIGESTS to a path writes the digests of this build there.
namespace {

// Takes the running hash as an argument, so several pieces can be chained into one digest. The
// multiplication wraps modulo 2^64, which unsigned arithmetic defines.
std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 1099511628211ull;
  return h;
}

std::uint64_t digest(const cs::spacegroup_type& g) {
  const auto image = cs::write_image(g);
  std::uint64_t h = fnv1a(1469598103934665603ull, image.data(), image.size());
  // The image pads and cuts texts, so "P 21/c" held short or padded to 20 gives the same bytes;
  // hashing the length tells the two apart.
  const auto len = [&](std::string_view t) {
    const std::uint32_t n = static_cast<std::uint32_t>(t.size());
    h = fnv1a(h, &n, sizeof n);
  };
  // The order of these texts is part of the digest: moving, adding or dropping one changes every
  // recorded value.
  for (std::string_view t : {std::string_view(g.hm_symbol), std::string_view(g.hall_symbol),
                             std::string_view(g.crystal_system), std::string_view(g.laue_class),
                             std::string_view(g.point_group), std::string_view(g.setting_choice),
                             std::string_view(g.setting_type), std::string_view(g.lattice_letter),
                             std::string_view(g.lattice_symbol), std::string_view(g.centring_text),
                             std::string_view(g.centrosymmetry)})
    len(t);
  // Covers the whole array, not just the operators in use, so a text left over from a larger group
  // changes the digest.
  for (const auto& t : g.operator_texts) len(t);
  for (const auto& p : g.wyckoff.orbits) {
    len(p.site);
    len(p.origin_text);
    for (const auto& t : p.orbit_texts) len(t);
  }
  return h;
}

std::string hex(std::uint64_t v) {
  // Sixteen hex digits and the terminating null. Zero padding keeps every digest the same width.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

TEST(SpacegroupRecord, EverySettingIsTheRecordAnEarlierBuildWrote) {
  namespace st = symmetry_tables;
  // Fills the settings table; its entry count and Spgr_Info are read only after this.
  st::set_spgr_info();
  ASSERT_GT(st::num_spgr_info, 0);
  std::vector<std::string> rows;
  // One record object for every build, as callers reuse theirs: the reset of
  // a record from a larger group is part of what is checked.
  cs::spacegroup_type g;
  for (int i = 1; i <= st::num_spgr_info; ++i) {
    const auto& e = st::Spgr_Info(i);
    cs::set_spacegroup(e.sg_hall, g, std::nullopt, std::nullopt, "HAL");
    // The "!" records that the build raised the error flag, so a symbol that starts or stops being
    // refused changes the row too.
    const std::string by_hall = hex(digest(g)) + (cs::err_symm ? "!" : "");
    cs::set_spacegroup(e.sg_hm, g);
    const std::string by_hm = hex(digest(g)) + (cs::err_symm ? "!" : "");
    rows.push_back(std::to_string(i) + "\t" + by_hall + "\t" + by_hm);
  }
  // Writing comes before the comparison, which still runs against the stored digests; a run that
  // writes changed digests therefore also fails.
  if (const char* out = std::getenv("TESS_WRITE_RECORD_DIGESTS")) {
    std::ofstream os(out);
    os << "# digests of the space-group records of every settings entry (FNV-1a 64 of the image"
          " and the text lengths): entry, from the Hall symbol, from the Hermann-Mauguin symbol\n";
    for (const auto& r : rows) os << r << "\n";
  }
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/record_digests.txt");
  ASSERT_TRUE(in.good()) << "missing fixture symmetry/record_digests.txt";
  std::vector<std::string> want;
  // Skips the "#" heading that the writing branch puts first, so a file written there can serve as
  // the fixture unchanged.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') want.push_back(line);
  // Must stop on a mismatch, because the loop below indexes want by the positions of rows.
  ASSERT_EQ(want.size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k)
    EXPECT_EQ(rows[k], want[k]) << "entry " << k + 1 << ": " << st::Spgr_Info(static_cast<int>(k) + 1).sg_hall;
}
