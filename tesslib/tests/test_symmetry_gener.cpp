// Operator algebra and space groups from generators.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;
using cs::symop_type;

namespace {

symop_type op(const char* text) {
  symop_type s;
  cs::read_xsym(text, 1, s.rot, &s.tr);
  EXPECT_FALSE(cs::err_symm) << text;
  return s;
}

// Operators are compared through their text in these tests. The translation is written as it
// stands, so "x+1,y,z" and "x,y,z" remain distinct.
std::string text(const symop_type& s) {
  std::string t;
  cs::get_symsymbi(s.rot, s.tr, t);
  return t;
}

struct gener_result {
  // The starting values -5 and 9 are ones the tests never expect, so an output that was not set
  // shows up. In the results checked here, centre is 1 without inversion, 2 with it at the origin
  // and 0 with it at centre_at.
  int system = -5, centre = -5, lattice = -5, n = 0, ngen = -5;
  // Room for 48 operators. The library takes its capacity from the array size and refuses a larger
  // count.
  std::vector<imat3> rot = std::vector<imat3>(48);
  std::vector<rvec3> tr = std::vector<rvec3>(48);
  std::string symbol, letter = std::string(20, '#');
  rvec3 centre_at{9, 9, 9};
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (int k = 0; k < n; ++k) t.push_back(text({rot[k], tr[k]}));
    return t;
  }
};

gener_result gener(std::vector<const char*> gens) {
  gener_result r;
  // n goes in as the number of generators and comes back as the number of reduced operators.
  r.n = static_cast<int>(gens.size());
  for (int k = 0; k < r.n; ++k) {
    const symop_type s = op(gens[k]);
    r.rot[k] = s.rot;
    r.tr[k] = s.tr;
  }
  // The centring vectors are not part of the result. They are left in cs::lattice_vectors and
  // cs::lattice_count, where whole_group picks them up, so these belong to the latest group built.
  cs::get_so_from_gener(r.system, r.centre, r.lattice, r.n, r.rot, r.tr, r.symbol, r.centre_at,
                        r.ngen, r.letter);
  return r;
}

// reduced x {1, -1} x centrings, with translations in [0, 1).
std::set<std::string> whole_group(const gener_result& g) {
  std::vector<symop_type> ops;
  for (int i = 0; i < g.n; ++i) ops.push_back({g.rot[i], g.tr[i]});
  if (g.centre != 1)
    for (int i = 0; i < g.n; ++i) {
      symop_type s;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) s.rot[a][b] = -g.rot[i][a][b];
      // Inversion through c takes x to 2c - x, so (R, t) becomes (-R, 2c - t). With c = 1/4 and t
      // = 0 the translation is 1/2.
      for (int a = 0; a < 3; ++a) s.tr[a] = 2.0f * (g.centre == 0 ? g.centre_at[a] : 0.0f) - g.tr[i][a];
      ops.push_back(s);
    }
  // The size is fixed before ops grows. The centring loop starts at 1 because the operators
  // already listed stand for the zero translation.
  const std::size_t m0 = ops.size();
  for (int k = 1; k < cs::lattice_count; ++k)
    for (std::size_t i = 0; i < m0; ++i) {
      // A copy is needed, since push_back may move the vector's storage.
      symop_type s = ops[i];
      for (int a = 0; a < 3; ++a) s.tr[a] += cs::lattice_vectors[k][a];
      ops.push_back(s);
    }
  std::set<std::string> out;
  for (auto& s : ops) {
    // Bringing translations into one cell gives equivalent operators the same text, so the set
    // would merge them. The size check below thus shows that the reduced operators, inversion and
    // centrings give no operator twice.
    s.tr = math_gen::modulo_lat(s.tr);
    out.insert(text(s));
  }
  EXPECT_EQ(out.size(), ops.size()) << "an operator is listed twice";
  return out;
}

std::set<std::string> hall_group(const char* hall) {
  gener_result r;
  cs::get_so_from_hall(r.system, r.centre, r.lattice, r.n, r.rot, r.tr, r.symbol, r.centre_at,
                       r.ngen, hall);
  EXPECT_FALSE(cs::err_symm) << hall;
  return whole_group(r);
}

}  // namespace

TEST(OperatorAlgebra, ProductsAndComparisons) {
  // The translations add up to 1. product_symop keeps that whole cell, while sym_prod removes it
  // unless its last argument is false.
  EXPECT_EQ(text(cs::product_symop(op("x+1/2,y,z"), op("x+1/2,y,z"))), "x+1,y,z");
  EXPECT_EQ(text(cs::sym_prod(op("x+1/2,y,z"), op("x+1/2,y,z"))), "x,y,z");
  EXPECT_EQ(text(cs::sym_prod(op("x+1/2,y,z"), op("x+1/2,y,z"), false)), "x+1,y,z");
  // B is applied first.
  EXPECT_EQ(text(cs::product_symop(op("-y,x,z"), op("x,y,z+1/4"))), "-y,x,z+1/4");
  // This pair depends on the order: the shift moves x first, and the rotation carries it into y.
  // The other order would give -y+1/4,x,z. The shift along z above commutes with the rotation.
  EXPECT_EQ(text(cs::product_symop(op("-y,x,z"), op("x+1/4,y,z"))), "-y,x+1/4,z");

  EXPECT_FALSE(cs::equal_symop(op("x,y,z"), op("x+1,y,z")));
  EXPECT_TRUE(cs::equal_symop(op("x,y,z"), symop_type{op("x,y,z").rot, {0.0001f, 0, 0}}));
  // Equivalence is judged up to whole cells and the centring of the given letter. The shift
  // 1/2,1/2,0 belongs to C but not to A.
  EXPECT_TRUE(cs::equiv_symop(op("x,y,z"), op("x+1,y,z"), "P"));
  EXPECT_TRUE(cs::equiv_symop(op("-x,y,z"), op("-x+1/2,y+1/2,z"), "C"));
  EXPECT_FALSE(cs::equiv_symop(op("-x,y,z"), op("-x+1/2,y+1/2,z"), "A"));

  const std::vector<symop_type> list{op("x,y,z"), op("-x,-y,z")};
  // Only the given number of list entries is searched. The second operator is known when two are
  // searched and new when only one is.
  EXPECT_FALSE(cs::is_new_op(op("-x,-y,z"), 2, list));
  EXPECT_TRUE(cs::is_new_op(op("-x,-y,z"), 1, list));
  EXPECT_TRUE(cs::is_new_op(op("x,y,z"), 0, list));

  // The transformed point is not brought back into the cell, so negative coordinates remain.
  const rvec3 p = cs::applyso(op("-x,-y,z+1/2"), {0.1f, 0.2f, 0.3f});
  EXPECT_FLOAT_EQ(p[0], -0.1f);
  EXPECT_FLOAT_EQ(p[1], -0.2f);
  EXPECT_FLOAT_EQ(p[2], 0.8f);
}

TEST(OperatorAlgebra, Inverse) {
  imat3 ri;
  rvec3 ti;
  const symop_type a = op("-y,x,z+1/4");
  // The inverse of (R, t) is (R^-1, -R^-1 t). Here R^-1 is y,-x,z, which takes 1/4,0,0 to
  // 0,-1/4,0, and the sign change gives 0,1/4,0. The translation of a itself is not used.
  cs::inverse_symm(a.rot, {0.25f, 0, 0}, ri, ti);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(ri, op("y,-x,z").rot);
  EXPECT_FLOAT_EQ(ti[0], 0.0f);
  EXPECT_FLOAT_EQ(ti[1], 0.25f);
  cs::inverse_symm(imat3{}, {0, 0, 0}, ri, ti);
  EXPECT_TRUE(cs::err_symm);
  // Only the beginning of the message is compared. A failed inversion also leaves the zero matrix
  // in ri.
  EXPECT_EQ(cs::err_symm_mess.find("Inversion Matrix Failed"), 0u);
  EXPECT_EQ(ri, imat3{});
}

TEST(Generators, OrderOfTheClosure) {
  auto g = gener({"-y,x,z", "x,-y,-z"});
  EXPECT_EQ(g.n, 8);
  EXPECT_EQ(g.ngen, 2);
  // The order is part of the expectation: the identity, the generators as given, then their
  // products.
  EXPECT_EQ(g.texts(), (std::vector<std::string>{"x,y,z", "-y,x,z", "x,-y,-z", "-x,-y,z", "y,x,-z",
                                                 "y,-x,z", "-x,y,-z", "-y,-x,-z"}));
  EXPECT_EQ(g.centre, 1);
  EXPECT_EQ(g.symbol, "tP");
  EXPECT_EQ(g.letter, "P" + std::string(19, ' '));

  // The third screw axis comes from the product of the two generators: x+1/2,-y-1/2,-z+1, which
  // reduces to x+1/2,-y+1/2,-z.
  g = gener({"-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2"});
  EXPECT_EQ(g.texts(), (std::vector<std::string>{"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2",
                                                 "x+1/2,-y+1/2,-z"}));
  EXPECT_EQ(g.centre, 1);
  EXPECT_EQ(g.symbol, "oP");
}

TEST(Generators, InversionAndCentringGeneratorsAreTakenOff) {
  // The inversion is recorded in centre and no longer counted in n or ngen. The next case has its
  // inversion translation at 1/2, which puts the centre at half of that, 1/4,1/4,1/4.
  auto g = gener({"-x,-y,-z", "-x,y,-z"});
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.n, 2);
  EXPECT_EQ(g.ngen, 1);
  g = gener({"-x+1/2,-y+1/2,-z+1/2", "-x,y,-z"});
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.centre_at, (rvec3{0.25f, 0.25f, 0.25f}));

  g = gener({"x+1/2,y+1/2,z", "-x,y,-z"});
  EXPECT_EQ(g.lattice, 4);
  EXPECT_EQ(g.letter[0], 'C');
  EXPECT_EQ(cs::lattice_count, 2);
  EXPECT_EQ(g.n, 2);
  // The two face centrings imply the third: 1/2,1/2,0 plus 0,1/2,1/2 is 1/2,0,1/2 modulo the cell.
  // With the zero vector that makes four.
  g = gener({"x+1/2,y+1/2,z", "x,y+1/2,z+1/2"});
  EXPECT_EQ(g.lattice, 7);
  EXPECT_EQ(cs::lattice_count, 4);
  EXPECT_EQ(g.n, 1);
  EXPECT_EQ(g.ngen, 0);

  // A quarter shift is closed to 0, 1/4, 1/2 and 3/4 along x. It matches no standard centring and
  // gets the lattice code 8.
  g = gener({"x+1/4,y,z"});
  EXPECT_EQ(g.lattice, 8);
  EXPECT_EQ(cs::lattice_count, 4);
  EXPECT_EQ(cs::lattice_vectors[3], (rvec3{0.75f, 0, 0}));

  // Without generators the group is still the identity alone. An identity given as generator, as
  // in the next case, is not counted in ngen.
  g = gener({});
  EXPECT_EQ(g.n, 1);
  EXPECT_EQ(g.ngen, 0);
  g = gener({"x,y,z", "x,y,z"});
  EXPECT_EQ(g.n, 1);
  EXPECT_EQ(g.ngen, 0);
  g = gener({"x,y,z+1/8", "-x,-y,z+1/8"});  // an eighth is taken as 2/12
  EXPECT_FLOAT_EQ(g.tr[1][2], 0.16666667f);
}

TEST(Generators, ReducedSetIsASetOfCosetRepresentatives) {
  // 4/m: the closure reaches -1 as entry 7 of 8; the first half of the list
  // would hold both -x,-y,z and x,y,-z.
  auto g = gener({"-y,x,z", "x,y,-z"});
  EXPECT_EQ(g.centre, 2);
  ASSERT_EQ(g.n, 4);
  EXPECT_EQ(g.system, 4);
  const auto t = g.texts();
  EXPECT_EQ(t[0], "x,y,z");
  EXPECT_EQ(t[1], "-y,x,z");
  EXPECT_EQ(whole_group(g), hall_group("-P 4"));

  // With a translation: 4_2/n reached through its glide and screw.
  g = gener({"-y+1/2,x+1/2,z+1/2", "x+1/2,y+1/2,-z"});
  EXPECT_EQ(g.n, 4);
  // No generator is an inversion here, so it has to be found among the products. The square of the
  // first is -x,-y,z modulo the cell. Multiplied by the second it gives -x+1/2,-y+1/2,-z, an
  // inversion at 1/4,1/4,0.
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(whole_group(g), hall_group("-P 4bc (3 3 0)"));
}

TEST(Generators, MirrorsOfM3mAreAccepted) {
  auto g = gener({"-x,y,z", "z,x,y", "y,x,z"});
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  // The point group has 48 operators, of which 24 remain once the inversion is split off.
  EXPECT_EQ(g.n, 24);
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.system, 7);
  EXPECT_EQ(g.symbol, "cP");
  EXPECT_EQ(whole_group(g), hall_group("-P 4 2 3"));

  g = gener({"x+1/2,y+1/2,z", "x,y+1/2,z+1/2", "-x+1/2,y,z", "z,x,y", "y,x,z"});
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(g.n, 24);
  // The mirror now lies at x = 1/4, which moves the inversion found off the origin and changes the
  // centre code from 2 to 0.
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.symbol, "cF");
  EXPECT_EQ(whole_group(g), hall_group("-F 4 2 3 (3 3 3)"));
}

TEST(Generators, PairsWithEqualOrOppositeRotations) {
  // Equal rotations differ by a pure translation, opposite ones give an
  // inversion through the mean of their translations.
  auto g = gener({"-y,x,z+1/4", "-y+1/2,x+1/2,z+3/4"});
  // The two translations differ by 1/2,1/2,1/2, a body centring, so the second generator is taken
  // off and ngen is 1.
  EXPECT_EQ(g.lattice, 5);
  EXPECT_EQ(g.n, 4);
  EXPECT_EQ(g.ngen, 1);
  EXPECT_EQ(whole_group(g), hall_group("I 4w"));
  g = gener({"-x,-y,z+1/2", "x,y,-z"});
  EXPECT_EQ(g.centre, 0);
  // The product of the two is -x,-y,-z+1/2, and its centre lies at half of that translation,
  // 0,0,1/4.
  EXPECT_EQ(g.centre_at, (rvec3{0, 0, 0.25f}));
  EXPECT_EQ(g.n, 2);
  EXPECT_EQ(whole_group(g), hall_group("P 2c -1c"));
}

TEST(Generators, Capacities) {
  // Twelve pure translations do not fit the centring store.
  std::vector<const char*> many;
  const char* t[] = {"x+1/12,y,z", "x+2/12,y,z", "x+3/12,y,z", "x+4/12,y,z", "x+5/12,y,z",
                     "x+6/12,y,z", "x+7/12,y,z", "x+8/12,y,z", "x+9/12,y,z", "x+10/12,y,z",
                     "x+11/12,y,z", "x,y+1/2,z"};
  many.assign(std::begin(t), std::end(t));
  // Cleared so that the check after the call sees only an error raised by that call.
  cs::init_err_symm();
  auto g = gener(many);
  EXPECT_TRUE(cs::err_symm);
  // A count above the arrays is refused.
  int a, b, c, n = 5, ng;
  std::vector<imat3> rot(4);
  std::vector<rvec3> tr(4);
  std::string s, l;
  rvec3 centre;
  cs::get_so_from_gener(a, b, c, n, rot, tr, s, centre, ng, l);
  EXPECT_TRUE(cs::err_symm);
}

// A matrix that is no rotation of a crystal never closes into a group: it is
// refused instead of being multiplied until its elements overflow.
TEST(Generators, MatricesThatAreNoRotationsAreRefused) {
  // Determinant and trace alone would not catch them all. The first has determinant 2, but x+y,y,z
  // is a shear of determinant 1, and -x,-y,-z+x shares determinant -1 and trace -3 with the
  // inversion. Powers of these matrices never return to the identity.
  for (const char* bad : {"2x,y,z", "x+y,y,z", "x+y,x,z", "-x,-y,-z+x"}) {
    SCOPED_TRACE(bad);
    cs::init_err_symm();
    gener({"-x,-y,z", bad});
    EXPECT_TRUE(cs::err_symm);
    EXPECT_NE(cs::err_symm_mess.find("is not a rotation of a crystal"), std::string::npos)
        << cs::err_symm_mess;
  }
  // Rotations of hexagonal axes and improper rotations of every order are taken.
  cs::init_err_symm();
  // Threefold and twofold axes with the inversion make 12 operators, so 6 remain in the reduced
  // list.
  const auto g = gener({"-y,x-y,z", "y,x,-z", "-x,-y,-z"});
  EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(g.n, 6);
  for (const char* improper : {"y,-x,-z", "-x+y,-x,-z"}) {  // -4, -6
    cs::init_err_symm();
    gener({improper});
    EXPECT_FALSE(cs::err_symm) << improper << cs::err_symm_mess;
  }
}

TEST(FixedList, ClassifiedUnchanged) {
  std::vector<imat3> rot;
  std::vector<rvec3> tr;
  for (const char* s : {"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z"}) {
    const symop_type o = op(s);
    rot.push_back(o.rot);
    tr.push_back(o.tr);
  }
  int system = -1, centre = -1, lattice = -1;
  std::string symbol, letter(20, '#');
  rvec3 at{};
  // The list is classified as it stands, without forming products. The pure translation yields the
  // C lattice, and the last inversion, with translation 1/2,1/2,0, puts the centre at 1/4,1/4,0
  // although the list also has one at the origin.
  cs::get_so_from_fix(system, centre, lattice, 4, rot, tr, symbol, at, letter);
  EXPECT_EQ(lattice, 4);
  EXPECT_EQ(letter, "C" + std::string(19, ' '));
  EXPECT_EQ(centre, 0);  // the last -1 of the list decides
  EXPECT_EQ(at, (rvec3{0.25f, 0.25f, 0}));
  EXPECT_EQ(system, 1);
  EXPECT_EQ(symbol, "aC");
  EXPECT_EQ(cs::lattice_count, 2);
}

TEST(MultiplicationTable, OfAGroupRecord) {
  cs::spacegroup_type g;
  g.lattice_letter = "P";
  g.num_reduced_ops = 2;
  g.centre_kind = 2;
  g.multiplicity = 4;
  g.hm_symbol = "P 1 2/M 1";
  const char* ops[] = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
  for (int k = 0; k < 4; ++k) g.operators[k] = op(ops[k]);
  std::vector<std::vector<int>> table;
  cs::set_spg_mult_table(g, table);
  ASSERT_FALSE(cs::err_symm);
  // Entries are operator numbers counted from 1, whereas the operators array counts from 0. Row 2,
  // column 3 is -x,y,-z times -x,-y,-z, which is x,-y,z, number 4.
  const std::vector<std::vector<int>> want{{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 4, 1, 2}, {4, 3, 2, 1}};
  EXPECT_EQ(table, want);

  // Operator 2 times operator 3 is still x,-y,z, which the list no longer contains. The table
  // therefore stops at row 2, column 3, and that entry stays 0.
  g.operators[3] = op("x,-y,z+1/2");  // no longer a group
  cs::set_spg_mult_table(g, table);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.substr(0, 77),
            " Problems constructing the multiplication Table of the space group: P 1 2/M 1");
  EXPECT_EQ(table[0][3], 4);  // rows before the failing product stay
  EXPECT_EQ(table[1][1], 1);
  EXPECT_EQ(table[1][2], 0);
}

TEST(Generators, EveryStandardSettingFromItsOwnOperators) {
  // The reduced set of each standard Hall symbol, its inversion and its
  // centring translations, given as generators, give back the whole group.
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/hall_operators.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string hall = line.substr(0, line.find('|'));
    SCOPED_TRACE(hall);
    gener_result h;
    cs::get_so_from_hall(h.system, h.centre, h.lattice, h.n, h.rot, h.tr, h.symbol, h.centre_at,
                         h.ngen, hall);
    ASSERT_FALSE(cs::err_symm);
    // Must come before get_so_from_gener, which replaces the shared centring vectors that
    // whole_group reads.
    const auto want = whole_group(h);
    gener_result g;
    g.n = h.n;
    g.rot = h.rot;
    g.tr = h.tr;
    if (h.centre != 1) {
      for (int a = 0; a < 3; ++a) {
        // Only the diagonal is written, so this relies on the matrices beyond the first h.n still
        // being zero from their construction.
        g.rot[g.n][a][a] = -1;
        // The operator's translation is twice the position of the centre, the reverse of how
        // centre_at is obtained.
        g.tr[g.n][a] = h.centre == 0 ? 2.0f * h.centre_at[a] : 0.0f;
      }
      ++g.n;
    }
    // The vectors still come from the Hall symbol read above. The zero translation is left out, as
    // it would only repeat the identity.
    for (int k = 1; k < cs::lattice_count; ++k) {
      g.rot[g.n] = imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      g.tr[g.n] = cs::lattice_vectors[k];
      ++g.n;
    }
    cs::get_so_from_gener(g.system, g.centre, g.lattice, g.n, g.rot, g.tr, g.symbol, g.centre_at,
                          g.ngen, g.letter);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(g.n, h.n);
    // Only the presence of an inversion is compared, not its position, because a group has many
    // equivalent centres. The comparison of the whole operator sets below covers the rest.
    EXPECT_EQ(g.centre == 1, h.centre == 1);
    EXPECT_EQ(g.symbol, h.symbol);
    EXPECT_EQ(g.system, h.system);
    EXPECT_EQ(whole_group(g), want);
    ++count;
  }
  // An exact count, so a shortened data file fails instead of passing with fewer settings.
  EXPECT_EQ(count, 530);
}
