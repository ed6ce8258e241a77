// reflections_utilities: records, lists and their listing; images,
// equivalence, absences, multiplicities and lists of equivalents.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "test_groups.h"

namespace ru = reflections_utilities;
namespace cs = crystallographic_symmetry;
using ru::ivec3;
using ru::rvec3;

namespace {

using test_groups::group;

// No unit is passed to the listing, and it then goes to unit 6, so unit 6 has to be captured
// before the call. The lines are read back while the capture is still alive.
std::vector<std::string> listing(const ru::reflist_type& list, std::optional<std::string_view> mode) {
  fortio::capture_output out(6);
  ru::write_reflist_info(list, std::nullopt, mode);
  return out.lines();
}

// The orbit of h under every operator of the full list, with -h images too
// when friedel.
std::set<ivec3> orbit(const ivec3& h, const cs::spacegroup_type& g, bool friedel) {
  std::set<ivec3> o;
  // Centring copies repeat rotations already met, and the set drops repeated images, so its size
  // is the number of distinct reflections. In P 1 2 1 the reflection (1,0,3) gives itself and
  // (-1,0,-3), size 2, and its Friedel opposites add nothing.
  for (int i = 0; i < g.multiplicity; ++i) {
    const ivec3 k = ru::hr_i(h, g.operators[i].rot);
    o.insert(k);
    if (friedel) o.insert({-k[0], -k[1], -k[2]});
  }
  return o;
}

}  // namespace

TEST(ReflRecords, ErrorStateAndEmptyOrZeroedLists) {
  // Both globals are dirtied first so that the checks prove a real reset. The cleared message is
  // 150 blanks, not an empty string.
  ru::err_refl = true;
  ru::err_refl_mess = "x";
  ru::init_err_refl();
  EXPECT_FALSE(ru::err_refl);
  EXPECT_EQ(ru::err_refl_mess, std::string(150, ' '));

  ru::reflist_type list;
  ru::init_reflist(list, 3);
  ASSERT_EQ(list.nref, 3);
  ASSERT_EQ(list.Ref.size(), 3u);
  for (const ru::reflection_type& r : list.Ref) EXPECT_EQ(r, ru::reflection_type{});
  list.Ref[0].s = 0.5f;
  ru::init_reflist(list);
  EXPECT_EQ(list.nref, 0);
  EXPECT_TRUE(list.Ref.empty());
  // A negative count is stored in nref as given, but the list stays empty. Here nref is -2 and
  // Ref.size() is 0, so the two agree only for counts of zero or more.
  ru::init_reflist(list, -2);
  EXPECT_EQ(list.nref, -2);
  EXPECT_TRUE(list.Ref.empty());
}

TEST(ReflRecords, MaximumNumberEstimate) {
  // The value agrees with 1.05 times the volume of a sphere of radius 2 * 0.5, times the cell
  // volume 100: 418.88 * 1.05 = 439.8, cut to 439. A lower limit takes off its own sphere without
  // the 1.05, so equal limits still leave 20.9, cut to 20.
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f), 439);
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f, 0.5f), 20);
  // The multiplicity divides the estimate, 439.8 / 4 = 109.9, cut to 109. Values of 0 and below
  // leave it undivided, which also avoids a division by zero.
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f, std::nullopt, 4), 109);
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f, std::nullopt, 0), 439);
  EXPECT_EQ(ru::get_maxnumref(0.5f, 100.0f, std::nullopt, -3), 439);
}

TEST(ReflRecords, ListingLayout) {
  ru::reflist_type list;
  ru::init_reflist(list, 2);
  // The initialiser runs h, mult, fo, fc, sfo, s, while the columns print s before the amplitudes
  // and the sigma before the calculated value. Delta is fo - fc, 10.5 - 9.25 = 1.25 in the first
  // row. The extremes are taken index by index, so H_max and L_max come from different
  // reflections.
  list.Ref[0] = {{1, -2, 3}, 4, 10.5f, 9.25f, 0.5f, 0.123456f, {}};
  list.Ref[1] = {{-10, 0, 12}, 12, 1.0f, 2.0f, 0.1f, 0.5f, {}};
  const std::vector<std::string> lines = listing(list, std::nullopt);
  const std::vector<std::string> want = {
      "",
      "",
      "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)",
      "    =================================================",
      "",
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta",
      "",
      "   1  -2   3    4     0.12346    10.50000     0.50000     9.25000     1.25000",
      " -10   0  12   12     0.50000     1.00000     0.10000     2.00000    -1.00000",
      " ",
      " ",
      " => Number of Reflections:      2",
      " => H_max:    1    K_max:    0    L_max:   12",
      " => H_min:  -10    K_min:   -2    L_min:    3",
      " ",
  };
  EXPECT_EQ(lines, want);
}

TEST(ReflRecords, ListingTitlesAndEmptyList) {
  ru::reflist_type empty;
  std::vector<std::string> lines = listing(empty, "NUCLEAR");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
  EXPECT_EQ(lines[3], "    " + std::string(51, '='));
  EXPECT_EQ(lines[7], " ");  // no rows
  EXPECT_EQ(lines[9], " => Number of Reflections:      0");
  // With no rows there are no extremes to show, and the four-column fields print as stars, the
  // Fortran sign for a number too wide for its field.
  EXPECT_EQ(lines[10], " => H_max: ****    K_max: ****    L_max: ****");
  EXPECT_EQ(lines[11], " => H_min: ****    K_min: ****    L_min: ****");
  // None of these selects the neutron title, although "NUCLEAR" and "nuc" do: mixed case is not
  // recognised, "NU" is too short, and "neutrons" is a different word. Such a mode falls back to
  // the X-ray title without an error.
  for (std::string_view mode : {"neutrons", "Nuc", "NU", ""}) {
    lines = listing(empty, mode);
    EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)") << mode;
  }
  EXPECT_EQ(listing(empty, "nuc")[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
}

TEST(ReflEquiv, ImagesEqualityAndPhases) {
  const cs::imat3 four{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // x' = -y, y' = x
  // The index is a row vector multiplied from the left, h * R: 2 * 1 = 2, then 1 * -1 = -1, then
  // 3. The product R * h would give (-2,1,3), so this pins the convention on which orbits,
  // equivalents and absences rest.
  EXPECT_EQ(ru::hr(ivec3{1, 2, 3}, four), (ivec3{2, -1, 3}));
  EXPECT_EQ(ru::hr(rvec3{1.5f, 2.0f, 3.0f}, four), (rvec3{2.0f, -1.5f, 3.0f}));
  // A difference of 0.9e-4 still counts as equal and one of 3e-4 does not, which brackets the
  // tolerance for real indices.
  EXPECT_TRUE(ru::hkl_equal(rvec3{1.0f, 2.0f, 3.0f}, rvec3{1.0f + 0.9e-4f, 2.0f, 3.0f}));
  EXPECT_FALSE(ru::hkl_equal(rvec3{1.0f, 2.0f, 3.0f}, rvec3{1.0f, 2.0f, 3.0003f}));

  cs::symop_type op;
  op.rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  op.tr = {0.25f, 0.0f, 0.0f};
  ivec3 k{};
  float phi = -1.0f;
  // The shift 360 * h.t is subtracted and the result is brought back into the range from 0: 10 -
  // 360 * 0.25 = -80 becomes 280.
  ru::hkl_rp(ivec3{1, 0, 0}, 10.0f, op, k, phi);
  EXPECT_EQ(k, (ivec3{1, 0, 0}));
  EXPECT_FLOAT_EQ(phi, 280.0f);
  // The phase shift uses the given h, not its image.
  op.rot = four;
  op.tr = {0.0f, 0.5f, 0.0f};
  rvec3 kr{};
  // Here h.t = 0, so the phase stays 0, whereas the image (0,-1,0) would have given 180. In the
  // next call h.t = 0.5 gives 180, whereas its image (1,0,0) would have given 0.
  ru::hkl_rp(rvec3{1.0f, 0.0f, 0.0f}, 0.0f, op, kr, phi);
  EXPECT_EQ(kr, (rvec3{0.0f, -1.0f, 0.0f}));
  EXPECT_FLOAT_EQ(phi, 0.0f);
  ru::hkl_rp(rvec3{0.0f, 1.0f, 0.0f}, 0.0f, op, kr, phi);
  EXPECT_FLOAT_EQ(phi, 180.0f);
}

TEST(ReflEquiv, MultiplicitiesOfTheMonoclinicZones) {
  const cs::spacegroup_type p2m = group("P 1 2/M 1");
  const cs::spacegroup_type p2 = group("P 1 2 1");
  // These codes steer the counts below: 2 is the centric group with its centre at the origin, 1
  // the acentric one. The test after this one meets 0, a centre away from the origin.
  ASSERT_EQ(p2m.centre_kind, 2);
  ASSERT_EQ(p2.centre_kind, 1);
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 2, 3}, p2m, false), 4);
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 0, 3}, p2m, false), 2);
  EXPECT_EQ(ru::hkl_mult(ivec3{0, 2, 0}, p2m, false), 2);
  // Without Friedel's law in P2, h0l is carried onto -h by the twofold: the
  // pair {h0l, -h0-l} is one orbit of two reflections.
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 0, 3}, p2, false), 2);
  EXPECT_EQ(ru::hkl_mult(rvec3{1.0f, 0.0f, 3.0f}, p2, false), 2);
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 2, 3}, p2, false), 2);
  // The reflection lies on the twofold axis, which maps it onto itself, so its orbit has one
  // member. In P 1 2/M 1 the centre adds the opposite and makes it 2.
  EXPECT_EQ(ru::hkl_mult(ivec3{0, 2, 0}, p2, false), 1);
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 2, 3}, p2, true), 4);
  // Friedel's law must not simply double the count. The twofold already carries (1,0,3) onto its
  // opposite, so the answer stays 2, while the general (1,2,3) goes from 2 to 4.
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 0, 3}, p2, true), 2);

  EXPECT_TRUE(ru::hkl_equiv(ivec3{1, 0, 3}, ivec3{-1, 0, -3}, p2));
  EXPECT_FALSE(ru::hkl_equiv(ivec3{1, 2, 3}, ivec3{-1, -2, -3}, p2));
  EXPECT_TRUE(ru::hkl_equiv(ivec3{1, 2, 3}, ivec3{-1, -2, -3}, p2, true));
  EXPECT_TRUE(ru::hkl_equiv(ivec3{1, 2, 3}, ivec3{-1, -2, -3}, p2m));
  EXPECT_TRUE(ru::hkl_equiv(rvec3{1.0f, 2.0f, 3.0f}, rvec3{-1.0f, 2.0f, -3.0f}, p2));
  EXPECT_FALSE(ru::hkl_equiv(ivec3{1, 2, 3}, ivec3{1, 2, -3}, p2m, true));
}

TEST(ReflEquiv, CentreOffTheOriginCountsTheInversion) {
  // Origin choice 1 of P n n n: centric, inversion centre at 1/4,1/4,1/4.
  const cs::spacegroup_type g = group("P N N N:1");
  ASSERT_EQ(g.centre_kind, 0);
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 2, 3}, g, false), 8);
  EXPECT_EQ(ru::hkl_mult(ivec3{1, 2, 0}, g, false), 4);
  EXPECT_TRUE(ru::hkl_equiv(ivec3{1, 2, 3}, ivec3{-1, -2, -3}, g));
  EXPECT_TRUE(ru::hkl_equiv(ivec3{1, 2, 3}, ivec3{1, -2, -3}, g));
  // The list routine has to count the off-origin inversion just as hkl_mult does, or the two would
  // disagree on the same reflection.
  int mul = 0;
  std::vector<ivec3> list(2 * g.num_reduced_ops);
  ru::hkl_equiv_list(ivec3{1, 2, 3}, g, false, mul, list);
  EXPECT_EQ(mul, 8);
}

TEST(ReflEquiv, ListOfEquivalents) {
  const cs::spacegroup_type g = group("P 4/M M M");
  // The filler 9s make the unused tail visible: entries from mul onwards must come back as zeros,
  // not keep what the caller had there.
  std::vector<ivec3> list(2 * g.num_reduced_ops, ivec3{9, 9, 9});
  int mul = 0;
  ru::hkl_equiv_list(ivec3{1, 0, 0}, g, false, mul, list);
  ASSERT_EQ(mul, 4);
  const std::set<ivec3> want{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  EXPECT_EQ(std::set<ivec3>(list.begin(), list.begin() + mul), want);
  EXPECT_EQ(list[0], (ivec3{1, 0, 0}));
  for (int i = 0; i < mul / 2; ++i)  // second half: opposites of the first, in order
    EXPECT_EQ(list[mul / 2 + i], (ivec3{-list[i][0], -list[i][1], -list[i][2]}));
  for (std::size_t i = mul; i < list.size(); ++i) EXPECT_EQ(list[i], (ivec3{0, 0, 0}));

  // Acentric without Friedel's law: every distinct image, no opposites added.
  const cs::spacegroup_type p4 = group("P 4");
  std::vector<rvec3> rl(2 * p4.num_reduced_ops);
  ru::hkl_equiv_list(rvec3{1.0f, 2.0f, 3.0f}, p4, false, mul, rl);
  EXPECT_EQ(mul, 4);
  for (int i = 0; i < mul; ++i) EXPECT_FLOAT_EQ(rl[i][2], 3.0f);
  ru::hkl_equiv_list(rvec3{1.0f, 2.0f, 3.0f}, p4, true, mul, rl);
  EXPECT_EQ(mul, 8);

  // A list shorter than twice the reduced set is refused.
  ru::init_err_refl();
  // Four equivalents would fit here, yet the call is refused: the length is judged against twice
  // the reduced set, not against the count found. On refusal mul becomes 0 and the caller's
  // entries stay untouched.
  std::vector<ivec3> shortl(2 * g.num_reduced_ops - 1, ivec3{7, 7, 7});
  ru::hkl_equiv_list(ivec3{1, 0, 0}, g, false, mul, shortl);
  EXPECT_TRUE(ru::err_refl);
  EXPECT_EQ(mul, 0);
  EXPECT_EQ(shortl[0], (ivec3{7, 7, 7}));
  ru::init_err_refl();
}

TEST(ReflEquiv, SystematicAbsences) {
  const cs::spacegroup_type c2m = group("C 1 2/M 1");
  EXPECT_TRUE(ru::hkl_absent(ivec3{1, 0, 0}, c2m));
  EXPECT_FALSE(ru::hkl_absent(ivec3{2, 0, 0}, c2m));
  EXPECT_TRUE(ru::hkl_absent(rvec3{1.0f, 0.0f, 0.0f}, c2m));
  const cs::spacegroup_type p21c = group("P 1 21/C 1");
  EXPECT_TRUE(ru::hkl_absent(ivec3{0, 1, 0}, p21c));
  EXPECT_FALSE(ru::hkl_absent(ivec3{0, 2, 0}, p21c));
  // The screw axis restricts 0k0 and the glide plane h0l. In (1,1,0) both h and k differ from
  // zero, so no operator but the identity keeps it in place and it is present.
  EXPECT_FALSE(ru::hkl_absent(ivec3{1, 1, 0}, p21c));
  EXPECT_TRUE(ru::hkl_absent(ivec3{1, 0, 1}, p21c));  // c glide
  EXPECT_FALSE(ru::hkl_absent(ivec3{1, 0, 2}, p21c));
  // Real indices within the tolerance of integers behave alike.
  EXPECT_TRUE(ru::hkl_absent(rvec3{0.0f, 1.00005f, 0.0f}, p21c));
}

// Multiplicities and equivalence against the orbits under the full operator
// list, for one setting of every space-group type and a few more.
TEST(ReflEquiv, MultiplicityIsTheOrbitSizeInEveryGroupType) {
  symmetry_tables::set_spgr_info();
  std::set<int> numbers_done;
  int groups = 0;
  for (int e = 1; e <= symmetry_tables::Spgr_Info.size(); ++e) {
    const int number = symmetry_tables::Spgr_Info(e).sg_number;
    const std::string code = fortio::trim(symmetry_tables::Spgr_Info(e).setting_code);
    const bool extra = code == "1" || code == "R";  // origin choice 1, rhombohedral axes
    // The first table entry of a space-group number stands for its type. Later entries pass only
    // for origin choice 1 or rhombohedral axes, where the centre or the rotation matrices differ.
    if (numbers_done.count(number) && !extra) continue;
    numbers_done.insert(number);
    bool ok = false;
    const cs::spacegroup_type g = test_groups::from_table(e, &ok);
    ASSERT_TRUE(ok) << e;
    ++groups;
    for (int h = -2; h <= 2; ++h)
      for (int k = -2; k <= 2; ++k)
        for (int l = -2; l <= 2; ++l) {
          const ivec3 v{h, k, l};
          if (v == ivec3{0, 0, 0}) continue;
          for (bool friedel : {false, true}) {
            const std::set<ivec3> o = orbit(v, g, friedel);
            ASSERT_EQ(ru::hkl_mult(v, g, friedel), static_cast<int>(o.size()))
                << g.hm_symbol << " " << h << k << l << " friedel " << friedel;
            const ivec3 m{-h, -k, -l};
            // The opposite -h is the telling partner: it belongs to the orbit of a centric group,
            // of any group under Friedel's law, and of special zones such as h0l in P 1 2 1.
            EXPECT_EQ(ru::hkl_equiv(v, m, g, friedel), o.count(m) == 1)
                << g.hm_symbol << " " << h << k << l;
          }
        }
  }
  EXPECT_GT(groups, 230);
}
