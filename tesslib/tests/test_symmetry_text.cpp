// Operator texts: reading and writing x,y,z forms, magnetic operators,
// symmetry codes and products of texts.
#include <gtest/gtest.h>

#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;

namespace {

// Takes operator texts apart into an integer rotation and a translation, and puts them together
// again, mostly by walking a local table of cases. Readers report failure in the shared err_symm
// flag and message, which the tests inspect after the call. Writers look at the string they are
// given: an empty one grows to the length of the text, while one that already has a width keeps
// it, padded with blanks or cut. The last test joins both directions by reading back what was
// written.
imat3 rows(std::array<int, 3> a, std::array<int, 3> b, std::array<int, 3> c) { return {a, b, c}; }

// Starts from an empty string, so the text comes back at its natural length and can be compared
// without trimming.
std::string write(const imat3& r, const rvec3& t) {
  std::string s;
  cs::get_symsymbi(r, t, s);
  return s;
}

const imat3 ident = rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});

}  // namespace

TEST(ReadXsym, Table) {
  struct row {
    const char* text;
    imat3 rot;
    rvec3 tr;
  };
  // The less obvious rows fix the reader's rules. A repeated letter does not add up: x+x gives 1,
  // not 2. A digit directly before a letter is its factor, but with a blank between them it is a
  // translation, so "2 x" means x+2. Whatever follows a star or a third comma has no effect.
  const row table[] = {
      {"x,y,z", ident, {0, 0, 0}},
      {"-x+1/2, y , -z+1/4", rows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), {0.5f, 0, 0.25f}},
      {"X,Y,Z", ident, {0, 0, 0}},
      {"x+x,y,z", ident, {0, 0, 0}},
      {"2x,y,z", rows({2, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0}},
      {"2 x,y,z", ident, {2, 0, 0}},
      {"x,y,z*1/2,0,0", ident, {0, 0, 0}},
      {"x,y,z,-1", ident, {0, 0, 0}},
      {"0.5+x,y,z", ident, {0.5f, 0, 0}},
      {".25+x,y,z", ident, {0.25f, 0, 0}},
      {"1/2+x,y,z", ident, {0.5f, 0, 0}},
      {"1/12+x,y,z", ident, {1.0f / 12.0f, 0, 0}},
      {"-1/4+x,y,z", ident, {-0.25f, 0, 0}},
      {"1/2-2x,y,z", rows({-2, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0.5f, 0, 0}},
      {"-y,x-y,z+1/3", rows({0, -1, 0}, {1, -1, 0}, {0, 0, 1}), {0, 0, 1.0f / 3.0f}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.text);
    imat3 rot{};
    // Starts at 9 so that a component the reader left alone cannot pass for a zero translation.
    rvec3 tr{9, 9, 9};
    cs::read_xsym(r.text, 1, rot, &tr);
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(rot, r.rot);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(tr[i], r.tr[i]);
  }
  // Starting position and the optional translation.
  imat3 rot{};
  // The position counts from 1: "op: " fills places 1 to 4, so reading starts at the minus sign in
  // place 5.
  cs::read_xsym("op: -x,-y,z", 5, rot);
  EXPECT_EQ(rot, rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}));
}

TEST(ReadXsym, Errors) {
  struct row {
    const char* text;
    std::string message;
  };
  const row table[] = {
      {"x,y", " The above operator is wrong: x,y"},
      {"x,,z", " Blank operator field "},
      {"x,y,q", " Invalid character... q in Sym. Op."},
      {"x;y;z", " Invalid character... ; in Sym. Op."},
      // Translations that are no fraction or decimal number.
      {"x,y,z+1/0", " Malformed translation in field 3 of Sym. Op.: x,y,z+1/0"},
      {"x+1/,y,z", " Malformed translation in field 1 of Sym. Op.: x+1/,y,z"},
      {"x,y+/2,z", " Malformed translation in field 2 of Sym. Op.: x,y+/2,z"},
      {"x,y,z+1//2", " Malformed translation in field 3 of Sym. Op.: x,y,z+1//2"},
      {"x+0.5.5,y,z", " Malformed translation in field 1 of Sym. Op.: x+0.5.5,y,z"},
      {"x+1/2.5,y,z", " Malformed translation in field 1 of Sym. Op.: x+1/2.5,y,z"},
  };
  for (const row& r : table) {
    imat3 rot{};
    cs::read_xsym(r.text, 1, rot);
    EXPECT_TRUE(cs::err_symm) << r.text;
    EXPECT_EQ(cs::err_symm_mess.size(), 150u);
    // The message has a fixed width, so the expected text is padded to 150. As the messages in the
    // table all differ, a match also shows that the error belongs to this row and not to the one
    // before.
    EXPECT_EQ(cs::err_symm_mess, r.message + std::string(150 - r.message.size(), ' '));
  }
}

TEST(GetSymsymbi, Examples) {
  struct row {
    imat3 rot;
    rvec3 tr;
    const char* text;
  };
  // Translations are written as fractions: 0.01 fits none and becomes stars, while 0.00019 counts
  // as zero and is dropped. A zero row with a translation shows the translation alone, without a
  // plus sign. With no translation its field stays empty, as in "x,,z", a text that read_xsym
  // rejects as a blank field.
  const row table[] = {
      {ident, {0, 0, 0}, "x,y,z"},
      {rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), {0, 0, 0.5f}, "-x,-y,z+1/2"},
      {rows({0, -1, 0}, {1, -1, 0}, {0, 0, 1}), {0, 0, 1.0f / 3}, "-y,x-y,z+1/3"},
      {rows({-1, 1, 0}, {0, 1, 0}, {0, 0, -1}), {0.5f, 0, 1.0f / 12}, "-x+y+1/2,y,-z+1/12"},
      {rows({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), {-0.25f, 0.75f, 1}, "y-1/4,x+3/4,z+1"},
      {rows({2, -1, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0}, "2x-y,y,z"},
      {ident, {0.00019f, 0, 0}, "x,y,z"},
      {ident, {0.5f, 0, 0}, "x+1/2,y,z"},
      {ident, {1.0f, 0, 0}, "x+1,y,z"},
      {ident, {0.01f, 0, 0}, "x***/**,y,z"},
      {rows({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0.5f, 0, 0}, "1/2,y,z"},
      {rows({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), {0, 0, 0}, "x,,z"},
      {rows({0, 2, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0}, "2y,y,z"},
      // A row longer than the historical 15-character work field keeps its comma.
      {rows({-2, -2, -2}, {0, 1, 0}, {0, 0, 1}), {-11.0f / 12, 0, 0}, "-2x-2y-2z-11/12,y,z"},
  };
  for (const row& r : table) EXPECT_EQ(write(r.rot, r.tr), r.text);
  // The caller's width is kept.
  std::string fixed(40, '#');
  // The text takes 9 of the 40 places, which leaves 31 blanks.
  cs::get_symsymbi(ident, {0, 0, 0.5f}, fixed);
  EXPECT_EQ(fixed, "x,y,z+1/2" + std::string(31, ' '));
  std::string shortw(4, '#');
  cs::get_symsymbi(ident, {0, 0, 0.5f}, shortw);
  EXPECT_EQ(shortw, "x,y,");
}

TEST(GetSymsymbr, Examples) {
  struct row {
    cs::rmat3 rot;
    rvec3 tr;
    const char* text;
  };
  // A fractional coefficient is split around its letter: 2/3 of y becomes 2y/3, and -1/3 of x
  // becomes -x/3. Unlike get_symsymbi, a zero row without translation is written as 0.
  const row table[] = {
      {{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x-y,x+y,z"},
      {{{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}}, {0, 0, 0.5f}, "x/2+y/2,-x/2+y/2,z+1/2"},
      {{{{-1.0f / 3, 2.0f / 3, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "-x/3+2y/3,y,z"},
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "0,y,z"},
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, "1/2,y,z"},
      {{{{2, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0.25f, 0}, "2x,-y+1/4,-z"},
  };
  for (const row& r : table) {
    std::string s;
    cs::get_symsymbr(r.rot, r.tr, s);
    EXPECT_EQ(s, r.text);
  }
}

TEST(ReadMsymm, Forms) {
  struct row {
    const char* text;
    imat3 rot;
    int phase;
  };
  // The leading keyword is optional and case does not matter. The fourth field is the phase; one
  // that is no number, such as x, gives 0 without an error.
  const row table[] = {
      {"msym -u,-v,w,+1", rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), 1},
      {"MSYM U,-V,W,-1", rows({1, 0, 0}, {0, -1, 0}, {0, 0, 1}), -1},
      {"u,v,w,+1", ident, 1},
      {"u,v,w,x", ident, 0},
      {"  -v,u,w,1", rows({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), 1},
  };
  for (const row& r : table) {
    imat3 rot{};
    int phase = 99;
    cs::read_msymm(r.text, rot, phase);
    EXPECT_FALSE(cs::err_symm) << r.text << cs::err_symm_mess;
    EXPECT_EQ(rot, r.rot) << r.text;
    EXPECT_EQ(phase, r.phase) << r.text;
  }
  imat3 rot{};
  int phase = 0;
  // A factor is refused here, although read_xsym accepts 2x.
  cs::read_msymm("2u,v,w,1", rot, phase);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.find(" Invalid character... 2 in Sym. Op."), 0u);
  cs::read_msymm("u,v,w", rot, phase);  // no phase: the last field is read twice
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.find(" The above operator is wrong u,v,w"), 0u);
  cs::read_msymm("u,,w,1", rot, phase);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.find(" Blank operator field u,,w,1"), 0u);
}

TEST(SymmetryCodes, WriteAndReadBack) {
  struct row {
    int n;
    rvec3 tr;
    const char* code;
  };
  // After the point comes one digit per axis, 5 plus the translation: (1,-1,0) gives 645. That
  // leaves room for -5 to 4, the limits used in the last row. A zero translation drops the digits,
  // and operator 1 without translation gives an empty code, which must read back as 1.
  const row table[] = {
      {1, {0, 0, 0}, ""},       {1, {0, 0, 1}, "_1.556"}, {3, {0, 0, 0}, "_3"},
      {2, {1, -1, 0}, "_2.645"}, {2, {1, 0, -1}, "_2.654"}, {192, {0, 0, 0}, "_192"}, {12, {-5, 4, 0}, "_12.095"},
  };
  for (const row& r : table) {
    std::string code;
    cs::write_symtrans_code(r.n, r.tr, code);
    EXPECT_EQ(code, r.code);
    int n = 0;
    rvec3 tr{9, 9, 9};
    cs::read_symtrans_code(code, n, tr);
    EXPECT_EQ(n, r.n) << r.code;
    EXPECT_EQ(tr, r.tr) << r.code;
  }
  std::string code(8, '#');
  // Operator number 0 blanks the whole field, even with a translation.
  cs::write_symtrans_code(0, {1, 0, 0}, code);
  EXPECT_EQ(code, std::string(8, ' '));
  cs::write_symtrans_code(1000, {0, 0, 0}, code);
  EXPECT_EQ(code, "_***    ");
  // 5+6 is 11, too wide for one digit, so a star takes its place.
  cs::write_symtrans_code(2, {6, 0, 0}, code);
  EXPECT_EQ(code, "_2.*55  ");
}

TEST(SymmetryCodes, UnreadableCodeIsReported) {
  int n = 0;
  rvec3 tr{};
  cs::init_err_symm();
  cs::read_symtrans_code("_a.555", n, tr);
  EXPECT_TRUE(cs::err_symm);
  // n was 0 before the call, so the reader itself falls back to operator 1 when the number is
  // unreadable.
  EXPECT_EQ(n, 1);
}

TEST(SymProdSt, ReducedAndNot) {
  std::string out;
  // The second operator acts first: -(x+1/2) is -x-1/2, and reduction into the cell turns -1/2
  // into +1/2. Passing false below keeps the -1/2.
  cs::sym_prod_st("-x,-y,z+1/2", "x+1/2,y,z", out);
  EXPECT_EQ(out, "-x+1/2,-y,z+1/2");
  out.clear();
  cs::sym_prod_st("-x,-y,z+1/2", "x+1/2,y,z", out, false);
  EXPECT_EQ(out, "-x-1/2,-y,z+1/2");
  out.clear();
  cs::sym_prod_st("x,y,z", "-y,x-y,z-2/3", out);
  EXPECT_EQ(out, "-y,x-y,z+1/3");
}

TEST(OperatorTexts, WriterAndReaderRoundTrip) {
  // Every operator of the Hall builder's lists reads back to itself.
  const char* symbols[] = {"-P 4 2 3", "-R 3 2\"", "-P 6c 2c", "-I 4bd 2c 3", "P 61 2 (0 0 -1)"};
  for (const char* s : symbols) {
    int a, b, c, n, g;
    std::vector<imat3> rot(48);
    std::vector<rvec3> tr(48);
    std::string sym;
    rvec3 centre;
    cs::get_so_from_hall(a, b, c, n, rot, tr, sym, centre, g, s);
    ASSERT_FALSE(cs::err_symm) << s;
    for (int k = 0; k < n; ++k) {
      const std::string t = write(rot[k], tr[k]);
      imat3 r2{};
      rvec3 t2{};
      cs::read_xsym(t, 1, r2, &t2);
      EXPECT_EQ(r2, rot[k]) << t;
      // Rotations are integers and must match exactly. Translations such as 1/3 have no exact
      // float value, so they get a small tolerance.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(t2[i], tr[k][i], 1e-6) << t;
    }
  }
}
