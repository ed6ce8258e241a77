// atom_module: record defaults, byte images, list allocation, the equivalent
// isotropic U of a list and the pair labels.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"

namespace am = atom_module;
namespace ct = crystal_types;

namespace {

// Puts four bytes together with the lowest first, by shifts, so the check does not depend on the
// byte order of the machine running it. The caller must keep off + 3 inside the image.
template <std::size_t N>
std::uint32_t word_at(const std::array<std::uint8_t, N>& img, std::size_t off) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(img[off + k]) << (8 * k);
  return v;
}
template <std::size_t N>
float real_at(const std::array<std::uint8_t, N>& img, std::size_t off) {
  // Reinterprets the bits without converting the value, so reals can be compared exactly.
  return std::bit_cast<float>(word_at(img, off));
}
template <std::size_t N>
int int_at(const std::array<std::uint8_t, N>& img, std::size_t off) {
  return static_cast<int>(word_at(img, off));
}
template <std::size_t N>
std::string text_at(const std::array<std::uint8_t, N>& img, std::size_t off, std::size_t n) {
  // Takes exactly n characters, so the blanks that pad a field stay in the result and are
  // compared.
  return std::string(reinterpret_cast<const char*>(img.data() + off), n);
}

// An atom with a distinct value in every field.
am::atom_type full_atom() {
  am::atom_type a;
  // Padded to the full ten characters because read_image returns padded texts; a shorter label
  // would not compare equal after the round trip.
  a.lab = "Fe1_3     ";
  a.chem_symb = "FE";
  a.aux_symb = "Fe3+";
  a.active = false;
  a.z = 26;
  a.mult = 4;
  a.x = {0.125f, 0.25f, 0.375f};
  a.x_std = {0.001f, 0.002f, 0.003f};
  a.mx = {1.0f, -1.0f, 0.5f};
  a.lx = {11, 21, 31};
  a.occ = 0.5f;
  a.occ_std = 0.01f;
  a.mocc = 1.0f;
  a.locc = 41;
  a.biso = 0.75f;
  a.biso_std = 0.05f;
  a.mbiso = 1.0f;
  a.lbiso = 51;
  a.utype = "u_ij";
  a.thtype = "aniso";
  a.u = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  a.u_std = {0.001f, 0.002f, 0.003f, 0.0004f, 0.0005f, 0.0006f};
  a.ueq = 0.02f;
  a.mu = {1, 2, 3, 4, 5, 6};
  a.lu = {61, 62, 63, 64, 65, 66};
  a.charge = 3.0f;
  a.moment = 4.5f;
  a.ind = {1, 2, 3, 4, 5};
  a.nvar = 2;
  // Gives 0.1 up to 1.0, which the layout test looks for at bytes 252 and 288.
  for (int k = 0; k < 10; ++k) a.varf[k] = 0.1f * (k + 1);
  return a;
}

// Compares field by field so that a failure names the field. Reals are compared exactly, since the
// image carries their bits. A matom_type passed here is seen only as its atom_type part, so its
// ext_ fields need checks of their own.
void expect_same(const am::atom_type& a, const am::atom_type& b) {
  EXPECT_EQ(a.lab, b.lab);
  EXPECT_EQ(a.chem_symb, b.chem_symb);
  EXPECT_EQ(a.aux_symb, b.aux_symb);
  EXPECT_EQ(a.active, b.active);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(a.mult, b.mult);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.x_std, b.x_std);
  EXPECT_EQ(a.mx, b.mx);
  EXPECT_EQ(a.lx, b.lx);
  EXPECT_EQ(a.occ, b.occ);
  EXPECT_EQ(a.occ_std, b.occ_std);
  EXPECT_EQ(a.mocc, b.mocc);
  EXPECT_EQ(a.locc, b.locc);
  EXPECT_EQ(a.biso, b.biso);
  EXPECT_EQ(a.biso_std, b.biso_std);
  EXPECT_EQ(a.mbiso, b.mbiso);
  EXPECT_EQ(a.lbiso, b.lbiso);
  EXPECT_EQ(a.utype, b.utype);
  EXPECT_EQ(a.thtype, b.thtype);
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.u_std, b.u_std);
  EXPECT_EQ(a.ueq, b.ueq);
  EXPECT_EQ(a.mu, b.mu);
  EXPECT_EQ(a.lu, b.lu);
  EXPECT_EQ(a.charge, b.charge);
  EXPECT_EQ(a.moment, b.moment);
  EXPECT_EQ(a.ind, b.ind);
  EXPECT_EQ(a.nvar, b.nvar);
  EXPECT_EQ(a.varf, b.varf);
}

}  // namespace

TEST(AtomRecord, Defaults) {
  // Starting from a filled atom shows that init_atom_type really resets the fields, which a
  // freshly built one could not.
  am::atom_type a = full_atom();
  am::init_atom_type(a);
  EXPECT_EQ(a.lab, std::string(10, ' '));
  EXPECT_EQ(a.chem_symb, "  ");
  EXPECT_EQ(a.aux_symb, "    ");
  EXPECT_TRUE(a.active);
  EXPECT_EQ(a.z, 0);
  EXPECT_EQ(a.mult, 1);
  EXPECT_EQ(a.occ, 0.0f);
  EXPECT_EQ(a.utype, "none");
  EXPECT_EQ(a.thtype, "isotr");
  EXPECT_EQ(a.u, (std::array<float, 6>{}));
  EXPECT_EQ(a.lu, (std::array<int, 6>{}));
  EXPECT_EQ(a.varf, (std::array<float, 10>{}));
  // Every byte of the image of a default atom: blanks, true, 1, the two kind
  // texts, zeros elsewhere.
  const auto img = am::write_image(a);
  // Built by hand from zeros, so any byte not set below, such as z at 20 or the padding at 117 to
  // 119, is expected to be zero.
  std::array<std::uint8_t, am::atom_image_size> want{};
  // Covers the three leading texts: 10 + 2 + 4 = 16 characters.
  std::memset(want.data(), ' ', 16);
  // The logical and, at 24, the multiplicity are four-byte words with the low byte first, so
  // setting one byte gives the value 1.
  want[16] = 1;
  want[24] = 1;
  // The two kind texts lie side by side, four characters at 108 and five at 112.
  std::memcpy(want.data() + 108, "noneisotr", 9);
  EXPECT_EQ(img, want);
}

TEST(AtomRecord, ImageHasTheDocumentedLayout) {
  const am::atom_type a = full_atom();
  const auto img = am::write_image(a);
  // Checked at compile time: a change of the image size stops the build before any offset is
  // tested.
  static_assert(sizeof(img) == 292);
  EXPECT_EQ(text_at(img, 0, 10), "Fe1_3     ");
  EXPECT_EQ(text_at(img, 10, 2), "FE");
  EXPECT_EQ(text_at(img, 12, 4), "Fe3+");
  EXPECT_EQ(int_at(img, 16), 0);
  EXPECT_EQ(int_at(img, 20), 26);
  EXPECT_EQ(int_at(img, 24), 4);
  struct Real {
    std::size_t off;
    float v;
  };
  // For arrays, mostly the first and last elements are probed, which pins both start and length: x
  // runs from 28 to 36 and u from 120 to 140.
  for (const Real& r : {Real{28, 0.125f}, Real{36, 0.375f}, Real{40, 0.001f}, Real{52, 1.0f}, Real{60, 0.5f},
                        Real{76, 0.5f}, Real{80, 0.01f}, Real{84, 1.0f}, Real{92, 0.75f}, Real{96, 0.05f},
                        Real{100, 1.0f}, Real{120, 0.01f}, Real{140, 0.006f}, Real{144, 0.001f}, Real{164, 0.0006f},
                        Real{168, 0.02f}, Real{172, 1.0f}, Real{192, 6.0f}, Real{220, 3.0f}, Real{224, 4.5f},
                        Real{252, 0.1f}, Real{288, 1.0f}})
    EXPECT_EQ(real_at(img, r.off), r.v) << "offset " << r.off;
  struct Int {
    std::size_t off;
    int v;
  };
  for (const Int& i : {Int{64, 11}, Int{72, 31}, Int{88, 41}, Int{104, 51}, Int{196, 61}, Int{216, 66}, Int{228, 1},
                       Int{244, 5}, Int{248, 2}})
    EXPECT_EQ(int_at(img, i.off), i.v) << "offset " << i.off;
  EXPECT_EQ(text_at(img, 108, 4), "u_ij");
  EXPECT_EQ(text_at(img, 112, 5), "aniso");
  // The five-character text ends at 117; three zero bytes bring the reals of u to 120. The OR is
  // zero only if all three are.
  EXPECT_EQ(img[117] | img[118] | img[119], 0);

  am::atom_type b;
  am::read_image(img, b);
  expect_same(b, a);
  // Writing the copy again must give the same bytes, so nothing is lost or altered on the way
  // through the record.
  EXPECT_EQ(am::write_image(b), img);
}

TEST(AtomRecord, ImageTextsAndLogicals) {
  // Texts shorter than their fields are blank-padded, longer ones cut; any
  // non-zero logical word reads as true; padding bytes are ignored.
  am::atom_type a;
  a.lab = "O1";
  a.chem_symb = "O";
  a.utype = "beta_long";
  auto img = am::write_image(a);
  // Twelve characters from 0 span the label and the chemical symbol, so the padding of both is
  // checked at once.
  EXPECT_EQ(text_at(img, 0, 12), "O1        O ");
  EXPECT_EQ(text_at(img, 108, 4), "beta");
  // Neither this value nor the padding below is what write_image produces; they test what
  // read_image tolerates.
  img[16] = 7;
  img[117] = img[118] = img[119] = 'x';
  am::atom_type b;
  am::read_image(img, b);
  EXPECT_TRUE(b.active);
  EXPECT_EQ(b.lab, "O1        ");
  EXPECT_EQ(b.utype, "beta");
  // Back to the writer's own form before comparing: a true logical is written as 1 and the padding
  // as zeros, whatever was read.
  img[16] = 1;
  img[117] = img[118] = img[119] = 0;
  EXPECT_EQ(am::write_image(b), img);
}

TEST(ExtendedAtom, ImageAndDefaults) {
  am::matom_type m;
  // Assigns just the atom_type part of m; the ext_ fields are filled separately below.
  static_cast<am::atom_type&>(m) = full_atom();
  m.ext_count = 3;
  for (int k = 0; k < 12; ++k) m.ext_index[k] = 100 + k;
  for (int v = 0; v < 6; ++v)
    for (int k = 0; k < 36; ++k) m.ext_vec[v][k] = 0.5f * v + 0.01f * k;
  // The thousands give the row and the rest the column, so ext_code[2][11] is 3011 and a swap of
  // the two indices would show.
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 12; ++k) m.ext_code[v][k] = 1000 * (v + 1) + k;
  const auto img = am::write_image(m);
  static_assert(sizeof(img) == 1352);
  // The extended image begins with the plain atom's 292 bytes unchanged.
  EXPECT_EQ(std::memcmp(img.data(), am::write_image(full_atom()).data(), 292), 0);
  EXPECT_EQ(int_at(img, 292), 3);
  EXPECT_EQ(int_at(img, 296), 100);
  EXPECT_EQ(int_at(img, 340), 111);
  EXPECT_EQ(real_at(img, 344), m.ext_vec[0][0]);
  // A row of ext_vec has 36 reals, 144 bytes, so this is row 1, element 1. Six rows fill 344 to
  // 1208, where ext_code starts.
  EXPECT_EQ(real_at(img, 344 + 144 + 4), m.ext_vec[1][1]);
  EXPECT_EQ(real_at(img, 1204), m.ext_vec[5][35]);
  EXPECT_EQ(int_at(img, 1208), 1000);
  EXPECT_EQ(int_at(img, 1348), 3011);

  am::matom_type b;
  am::read_image(img, b);
  // Covers the shared fields only; the three arrays are compared in the lines that follow.
  expect_same(b, m);
  EXPECT_EQ(b.ext_index, m.ext_index);
  EXPECT_EQ(b.ext_vec, m.ext_vec);
  EXPECT_EQ(b.ext_code, m.ext_code);

  am::init_matom_type(b);
  const auto def = am::write_image(b);
  EXPECT_EQ(std::memcmp(def.data(), am::write_image(am::atom_type{}).data(), 292), 0);
  // ASSERT stops at the first wrong byte instead of reporting up to a thousand of them.
  for (std::size_t k = 292; k < def.size(); ++k) ASSERT_EQ(def[k], 0) << k;
}

TEST(AtomList, Allocation) {
  am::atom_list_type list;
  EXPECT_FALSE(list.atom.allocated());
  am::allocate_atom_list(3, list);
  EXPECT_EQ(list.natoms, 3);
  ASSERT_EQ(list.atom.size(), 3);
  // The list counts from 1, and 0 or one past the end throws, as checked below.
  for (int i = 1; i <= 3; ++i) {
    // Comparing images covers all the stored fields of an element in one step.
    EXPECT_EQ(am::write_image(list.atom(i)), am::write_image(am::atom_type{}));
    EXPECT_TRUE(list.atom(i).active);
  }
  EXPECT_THROW(list.atom(0), std::out_of_range);
  EXPECT_THROW(list.atom(4), std::out_of_range);

  // A second allocation starts again from defaults.
  list.atom(2).lab = "Cu1       ";
  am::allocate_atom_list(2, list);
  EXPECT_EQ(list.atom.size(), 2);
  EXPECT_EQ(list.atom(2).lab, std::string(10, ' '));

  // A count of zero gives an array that is allocated but empty, which is not the same state as one
  // never allocated.
  am::allocate_atom_list(0, list);
  EXPECT_TRUE(list.atom.allocated());
  EXPECT_EQ(list.atom.size(), 0);
  EXPECT_EQ(list.natoms, 0);
  // A negative count also gives an empty array, yet natoms keeps the -2 as passed, so natoms and
  // the array's size can differ.
  am::allocate_atom_list(-2, list);
  EXPECT_TRUE(list.atom.allocated());
  EXPECT_EQ(list.atom.size(), 0);
  EXPECT_EQ(list.natoms, -2);

  am::allocate_atom_list(5, list);
  am::deallocate_atom_list(list);
  EXPECT_FALSE(list.atom.allocated());
  // Release leaves natoms as it was; whether atoms exist has to be asked of the array.
  EXPECT_EQ(list.natoms, 5);
  am::deallocate_atom_list(list);  // nothing to release
  EXPECT_FALSE(list.atom.allocated());

  am::matom_list_type mlist;
  am::allocate_matom_list(2, mlist);
  EXPECT_EQ(mlist.natoms, 2);
  ASSERT_EQ(mlist.Atom.size(), 2);
  EXPECT_EQ(mlist.Atom(2).thtype, "isotr");
  // The last element of the last row, to show that the defaults reach the end of the extended
  // part.
  EXPECT_EQ(mlist.Atom(2).ext_code[2][11], 0);
  am::deallocate_matom_list(mlist);
  EXPECT_FALSE(mlist.Atom.allocated());
  EXPECT_EQ(mlist.natoms, 2);
}

TEST(AtomList, EquivalentIsotropicU) {
  ct::crystal_cell_type cubic;
  // With right angles the equivalent value is the mean of the first three components, so atom 2
  // gives (0.01 + 0.02 + 0.03) / 3 = 0.02.
  ct::set_crystal_cell({4, 4, 4}, {90, 90, 90}, cubic);
  am::atom_list_type list;
  am::allocate_atom_list(3, list);
  list.atom(1).u = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  list.atom(2).u = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  list.atom(2).utype = "beta";  // the values are taken as U whatever the kind
  // Non-zero on purpose: if atom 3 were processed despite natoms being 2, its ueq would be 0.05
  // and not 0.
  list.atom(3).u = {0.05f, 0.05f, 0.05f, 0, 0, 0};
  list.natoms = 2;  // atom 3 is not in use
  am::init_err_atmd();
  am::atom_uequi_list(cubic, list);
  EXPECT_FALSE(am::err_atmd);
  // The tolerance is about one step of a float of this size, so the match is all but exact.
  EXPECT_NEAR(list.atom(1).ueq, 0.01f, 1e-9);
  EXPECT_NEAR(list.atom(2).ueq, 0.02f, 1e-9);
  EXPECT_EQ(list.atom(3).ueq, 0.0f);

  // A count beyond the array: the allocated atoms are done and the pair says so.
  list.natoms = 7;
  am::atom_uequi_list(cubic, list);
  EXPECT_TRUE(am::err_atmd);
  EXPECT_NEAR(list.atom(3).ueq, 0.05f, 1e-9);
  am::init_err_atmd();
  EXPECT_FALSE(am::err_atmd);
  // Clearing restores 150 blanks, not an empty text.
  EXPECT_EQ(am::err_atmd_mess, std::string(150, ' '));
}

TEST(PairLabels, WrtLab) {
  struct Case {
    const char *l1, *l2, *key;
  };
  // The key is two halves of four characters, each the label up to its "_", or the whole label if
  // it has none, padded or cut to fit: "Ca123_1" gives "Ca12" and "_1" gives four blanks. The
  // order of the labels is kept.
  for (const Case& c : {Case{"Fe1_3", "O2_1", "Fe1 O2  "}, Case{"Fe1       ", "O2        ", "Fe1 O2  "},
                        Case{"Fe1_3     ", "O2_1      ", "Fe1 O2  "}, Case{"Mn12_2", "O1_1", "Mn12O1  "},
                        Case{"Ca123_1", "O_4", "Ca12O   "}, Case{"O1_2", "Ca12345_1", "O1  Ca12"},
                        Case{"_1", "O1_1", "    O1  "}, Case{"Fe1_3", "_7", "Fe1     "}, Case{"Na", "Cl", "Na  Cl  "}}) {
    SCOPED_TRACE(std::string(c.l1) + " / " + c.l2);
    EXPECT_EQ(am::wrt_lab(c.l1, c.l2), c.key);
  }
}

TEST(PairLabels, EquivAtm) {
  struct Case {
    const char *l1, *l2, *key;
    bool eq;
  };
  // Unlike wrt_lab, the match requires a "_" in both labels and accepts them in either order. The
  // bases are compared only over their own length, so "O1" fits the half "O12 " while "Mn123" does
  // not fit "Mn12".
  for (const Case& c : {
           Case{"Fe1_3", "O2_1", "Fe1 O2  ", true},
           Case{"O2_1", "Fe1_3", "Fe1 O2  ", true},   // reversed order
           Case{"O2", "Fe1_3", "Fe1 O2  ", false},    // no "_"
           Case{"O2_1", "Fe1", "Fe1 O2  ", false},
           Case{"O2_1", "Fe2_3", "Fe1 O2  ", false},
           Case{"O1_1", "Fe1_3", "Fe1 O12 ", true},   // a base matches a half it begins
           Case{"_1", "Fe1_3", "Fe1 O2  ", true},     // an empty base matches any half
           Case{"Fe1_3", "O2_1", "Fe1 O2", true},     // a short key counts as blank-padded
           Case{"Mn123_1", "O1_1", "Mn12O1  ", false},  // a base longer than its half
           Case{"O1_1", "Mn123_1", "O1  Mn12", false},  // would reach past the key
       }) {
    SCOPED_TRACE(std::string(c.l1) + " / " + c.l2 + " / " + c.key);
    EXPECT_EQ(am::equiv_atm(c.l1, c.l2, c.key), c.eq);
  }
  // A key built by wrt_lab matches its own labels in either order.
  const std::string key = am::wrt_lab("Cu10_2", "O3_5");
  EXPECT_TRUE(am::equiv_atm("Cu10_2", "O3_5", key));
  // The key is "Cu10O3  ", so what follows the "_" plays no part: other suffixes and the reversed
  // order still match.
  EXPECT_TRUE(am::equiv_atm("O3_1", "Cu10_9", key));
}
