// Lattice kinds, the lattice state, lattice translations and centring
// vectors.
#include <gtest/gtest.h>

#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;
using cs::rvec3;

// Leading blanks, a minus sign and the letter's case do not affect the result: "-F d -3 m" gives F
// and "c 2/c" gives C. The results are read from namespace-level state that the next latsym call
// overwrites, so each row is checked right after its own call. The count includes the origin,
// hence 2 for C and 4 for F.
TEST(Latsym, LetterFromTheSymbol) {
  struct row {
    const char* symbol;
    const char* letter;
    int kind, count;
  };
  const row rows[] = {{"P 21/c", "P", 1, 1},   {"-F d -3 m", "F", 7, 4}, {"c 2/c", "C", 4, 2},
                      {"  I 41/a", "I", 5, 2}, {"R -3 c", "R", 6, 3},    {"a", "A", 2, 2},
                      {"B", "B", 3, 2}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.symbol);
    cs::latsym(r.symbol);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(cs::lattice_char, r.letter);
    EXPECT_EQ(cs::lattice_kind, r.kind);
    EXPECT_EQ(cs::lattice_count, r.count);
    EXPECT_EQ(cs::lattice_vectors[0], (rvec3{0, 0, 0}));
  }
  cs::latsym("R");
  EXPECT_EQ(cs::lattice_vectors[1], (rvec3{0.6666667f, 0.33333334f, 0.33333334f}));
  EXPECT_EQ(cs::lattice_vectors[2], (rvec3{0.33333334f, 0.6666667f, 0.6666667f}));
  cs::latsym("F");
  EXPECT_EQ(cs::lattice_vectors[1], (rvec3{0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(cs::lattice_vectors[3], (rvec3{0.0f, 0.5f, 0.5f}));
}

// The first call is needed: a blank symbol leaves the state as it was, so the outcome depends on
// the call before.
TEST(Latsym, BlankSymbolKeepsThePreviousLetter) {
  cs::latsym("I 2 2 2");
  cs::latsym("   ");
  EXPECT_EQ(cs::lattice_char, "I");
  EXPECT_EQ(cs::lattice_count, 2);
}

TEST(Latsym, ZKeepsAtMostElevenVectors) {
  std::vector<rvec3> v(20);
  for (int k = 0; k < 20; ++k) v[k] = {0.05f * static_cast<float>(k + 1), 0, 0};
  cs::latsym("Z", 20, std::span<const rvec3>(v));
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(cs::lattice_char, "Z");
  EXPECT_EQ(cs::lattice_kind, 8);
  // The origin plus the first 11 of the 20 vectors, so index 11 holds v[10], whose x is 0.55.
  EXPECT_EQ(cs::lattice_count, 12);
  EXPECT_EQ(cs::lattice_vectors[11], v[10]);
  // A count above the vectors given reads only those given.
  cs::latsym("z", 9, std::span<const rvec3>(v.data(), 3));
  // Nine are announced but the span holds three: 1 + 3 = 4.
  EXPECT_EQ(cs::lattice_count, 4);
}

TEST(Latsym, Failures) {
  // Puts known values in the state, so that the checks below show which ones a failing call leaves
  // untouched.
  cs::latsym("C");
  cs::latsym("X 2");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.substr(0, 23), "Wrong Lattice Symbol X ");
  EXPECT_EQ(cs::err_symm_mess.size(), 150u);
  EXPECT_EQ(cs::lattice_char, "X");
  EXPECT_EQ(cs::lattice_count, 1);
  EXPECT_EQ(cs::lattice_kind, 4);  // code of the call before
  EXPECT_EQ(cs::lattice_vectors[1], (rvec3{0.5f, 0.5f, 0}));

  cs::latsym("z");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.find("Unconventional Lattice Symbol Z needs centring vectors"), 0u);
  EXPECT_EQ(cs::lattice_char, "z");
  EXPECT_EQ(cs::lattice_count, 1);
}

TEST(LatticeTrans, ByLetter) {
  const rvec3 integer{1, -2, 0}, c{0.5f, 0.5f, 0};
  for (const char* l : {"P", "A", "B", "C", "I", "R", "F", "Z", "q"})
    EXPECT_TRUE(cs::lattice_trans(integer, l)) << l;
  for (const char* l : {"C", "c", "F", "f"}) EXPECT_TRUE(cs::lattice_trans(c, l)) << l;
  // C2 fails because the whole string has to match, not just its first letter.
  for (const char* l : {"P", "A", "I", "C2"}) EXPECT_FALSE(cs::lattice_trans(c, l)) << l;
  // Whole cells are removed before comparing: (5/3, 1/3, -5/3) reduces to (2/3, 1/3, 1/3).
  EXPECT_TRUE(cs::lattice_trans({2.0f / 3.0f + 1.0f, 1.0f / 3.0f, 1.0f / 3.0f - 2.0f}, "R"));
  // "Z" uses the lattice state; lower-case "z" never does.
  const std::vector<rvec3> z{{0.25f, 0, 0}};
  cs::latsym("Z", 1, std::span<const rvec3>(z));
  EXPECT_TRUE(cs::lattice_trans({0.25f, 1, 0}, "Z"));
  EXPECT_FALSE(cs::lattice_trans({0.25f, 1, 0}, "z"));
  // Twice the stored vector is still refused: the test compares with the listed vectors and does
  // not form their sums.
  EXPECT_FALSE(cs::lattice_trans({0.5f, 0, 0}, "Z"));
}

TEST(CentringVectors, Completion) {
  // L is both input and output and leaves out the origin, unlike lattice_count.
  std::vector<rvec3> v(11);
  int L = 1;
  v[0] = {1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
  cs::get_centring_vectors(L, v);
  EXPECT_EQ(L, 2);
  EXPECT_NEAR(v[1][0], 2.0f / 3.0f, 1e-6);

  // Clears what the previous completion wrote behind v[0].
  v.assign(11, rvec3{});
  v[0] = {0.5f, 0.5f, 0};
  L = 1;
  cs::get_centring_vectors(L, v);
  EXPECT_EQ(L, 1);

  v.assign(11, rvec3{});
  v[0] = {0.5f, 0.5f, 0};
  v[1] = {0, 0.5f, 0.5f};
  L = 2;
  cs::get_centring_vectors(L, v);
  ASSERT_EQ(L, 3);
  // The sum (1/2, 1, 1/2) reduced modulo 1.
  EXPECT_EQ(v[2], (rvec3{0.5f, 0, 0.5f}));

  v.assign(11, rvec3{});
  v[0] = {0.25f, 0, 0};
  L = 1;
  cs::get_centring_vectors(L, v);
  ASSERT_EQ(L, 3);
  EXPECT_EQ(v[1], (rvec3{0.5f, 0, 0}));
  EXPECT_EQ(v[2], (rvec3{0.75f, 0, 0}));
}

TEST(CentringVectors, NeverWritesPastTheArray) {
  // A component of 0.01 asks for 99 vectors.
  std::vector<rvec3> v(11);
  v[0] = {0.01f, 0, 0};
  int L = 1;
  // Resets the error flag, so that a true value below comes from this call.
  cs::init_err_symm();
  cs::get_centring_vectors(L, v);
  EXPECT_TRUE(cs::err_symm);
  // Refused before anything is stored: both the count and the array stay as given.
  EXPECT_EQ(L, 1);
  EXPECT_EQ(v[1], (rvec3{0, 0, 0}));

  // Three generating vectors whose lattice has more points than the array.
  std::vector<rvec3> w(4);
  w[0] = {0.5f, 0, 0};
  w[1] = {0, 0.5f, 0};
  w[2] = {0, 0, 0.5f};
  L = 3;
  cs::init_err_symm();
  cs::get_centring_vectors(L, w);
  EXPECT_TRUE(cs::err_symm);
  // The three halves generate 7 non-zero points, but the array holds 4. Here, unlike above, the
  // count has grown to the full extent when the error is raised.
  EXPECT_EQ(L, 4);

  // A count above the extent is refused.
  L = 5;
  cs::init_err_symm();
  cs::get_centring_vectors(L, w);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(L, 5);
}

TEST(LatticeType, Classification) {
  struct row {
    std::vector<rvec3> v;
    const char* plain;
    const char* largest;
  };
  const float h = 0.5f;
  const row rows[] = {
      {{{h, h, 0}, {0, h, h}, {h, 0, h}}, "F", "F"},
      {{{h, h, 0}, {h, h, h}}, "I", "I"},
      {{{0.25f, 0, 0}}, "Z", "P"},
      {{{0.25f, 0, 0}, {h, h, h}}, "Z", "I"},
      {{{h, h, -h}}, "Z", "P"},  // not reduced modulo 1
      {{{2.0f / 3, 1.0f / 3, 1.0f / 3}}, "R", "R"},
      {{{0, h, h}}, "A", "A"},
      {{{h, 0, h}}, "B", "B"},
      {{{h, h, 0}, {2.0f / 3, 1.0f / 3, 1.0f / 3}}, "R", "R"},
      {{{h, h, 0}, {h, 0, h}, {0, h, h}, {h, h, h}}, "Z", "F"},
  };
  for (const row& r : rows) {
    // The two outputs differ in length on purpose: the three-character string is filled with the
    // letter and two blanks, the empty one becomes just the letter.
    std::string a(3, '#'), b;
    cs::get_lattice_type(static_cast<int>(r.v.size()), r.v, a);
    cs::max_conv_lattice_type(static_cast<int>(r.v.size()), r.v, b);
    EXPECT_EQ(a, std::string(r.plain) + "  ");
    EXPECT_EQ(b, r.largest);
  }
  std::string a;
  cs::get_lattice_type(0, {}, a);
  EXPECT_EQ(a, "P");
}

TEST(LatticeTexts, CentringTexts) {
  // Shorter texts are padded to 51 characters, the full length of the F text; the C text itself
  // takes 26.
  EXPECT_EQ(cs::centring_text_of(4).size(), 51u);
  EXPECT_EQ(cs::centring_text_of(4).substr(0, 26), "  C: { 000; 1/2 1/2  0  }+");
  EXPECT_EQ(cs::centring_text_of(7).substr(0, 51),
            "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+");
  EXPECT_EQ(cs::lattice_letter_of(6), 'R');
}
