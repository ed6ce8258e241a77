// Anomalous-dispersion, X-ray and magnetic form-factor tables: rows against
// the published sources and the rows users rely on, key order and positions,
// life cycle, and the form factors the coefficients give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "test_chem_scatt_fixture.h"

namespace sct = scattering_chemical_tables;

namespace {

// Splits at whitespace, so the key lists can be written as joined string literals. Each piece of
// such a literal needs a blank at its end, or the keys on both sides of the seam would merge.
std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The keys in these tables are four characters wide and compared blanks included, so "fe" has to
// become "fe  " first.
std::string padded(const std::string& text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// First entry whose key equals the text over all its characters; 0 for none.
template <class Table>
int search(const Table& table, const std::string& key) {
  // Entries count from 1, which leaves 0 free to mean "not found". The scan returns the first
  // match, and that matters for repeated keys: JHO2 stands at 108 and 109 and gives 108.
  for (int i = 1; i <= table.size(); ++i)
    if (table(i).symb == key) return i;
  return 0;
}

// --------------------------------------------------------- X-ray form factors
const char* xray_keys =
    "h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl "
    "cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 "
    "fe fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr "
    "rb rb+1 sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd "
    "pd+2 pd+4 ag ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 "
    "la la+3 ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy "
    "dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 "
    "ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn "
    "fr ra ra+2 ac ac+3 th th+4 pa u u+3 u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf "
    "o-2 ze d";

// Expected entry with the coefficients of four Gaussians and a constant: a[i] is the height and
// b[i] the exponent factor of the same term, c the constant.
struct xray_row {
  int entry;
  const char* key;
  int z;
  std::array<float, 4> a, b;
  float c;
};

// Rows compared exactly, among them the special ones: 2 and 13 are anions, 10 is a second carbon
// entry, and 212 to 214 are the entries after the element list. The entry o-2 has two Gaussians
// and fills the other places with zeros.
const xray_row xray_telling[] = {
    {1, "h", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f},
     0.003038f},
    {2, "h-1", 1, {0.897661f, 0.565616f, 0.415815f, 0.116973f}, {53.1368f, 15.187f, 186.576f, 3.56709f},
     0.002389f},
    {10, "cv", 6, {2.26069f, 1.56165f, 1.05075f, 0.839259f}, {22.6907f, 0.656665f, 9.75618f, 55.5949f},
     0.286977f},
    {13, "o-1", 8, {4.1916f, 1.63969f, 1.52673f, -20.307f}, {12.8573f, 4.17236f, 47.0179f, -0.01404f},
     21.9412f},
    {52, "fe", 26, {11.7695f, 7.3573f, 3.5222f, 2.3045f}, {4.7611f, 0.3072f, 15.3535f, 76.8805f},
     1.0369f},
    {54, "fe+3", 26, {11.1764f, 7.3863f, 3.3948f, 0.0724f}, {4.6147f, 0.3005f, 11.6729f, 38.5566f},
     0.9707f},
    {211, "cf", 98, {36.9185f, 25.1995f, 18.3317f, 4.24391f}, {0.437533f, 3.00775f, 12.4044f, 83.7881f},
     13.2674f},
    {212, "o-2", 8, {4.758f, 3.637f, 0, 0}, {7.831f, 30.05f, 0, 0}, 1.594f},
    {213, "ze", 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {214, "d", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f},
     0.003038f},
};

// f0(s) = c + sum of a[i] exp(-b[i] s^2). At s = 0 the exponentials are 1 and the coefficients
// simply add up; for h this is 0.493002 + 0.322912 + 0.140191 + 0.04081 + 0.003038 = 0.999953.
double f0(const sct::xray_form_type& e, double s) {
  double f = e.c;
  for (int i = 0; i < 4; ++i) f += e.a[i] * std::exp(-e.b[i] * s * s);
  return f;
}

// The form-factor table is global, so it is released around a test to give the life-cycle checks a
// known start.
class XrayForm : public ::testing::Test {
 protected:
  void SetUp() override { sct::remove_xray_form(); }
  void TearDown() override { sct::remove_xray_form(); }
};

TEST_F(XrayForm, KeysTellingRowsAndSource) {
  sct::set_xray_form();
  // The sizes are fatal checks because the loop indexes both the table and the key list up to 214.
  ASSERT_EQ(sct::Xray_Form.size(), 214);
  const auto keys = words(xray_keys);
  ASSERT_EQ(keys.size(), 214u);
  for (int i = 1; i <= 214; ++i) EXPECT_EQ(sct::Xray_Form(i).symb, padded(keys[i - 1], 4)) << i;

  for (const auto& t : xray_telling) {
    SCOPED_TRACE(t.key);
    const auto& e = sct::Xray_Form(t.entry);
    EXPECT_EQ(e.symb, padded(t.key, 4));
    EXPECT_EQ(e.z, t.z);
    EXPECT_EQ(e.a, t.a);
    EXPECT_EQ(e.b, t.b);
    EXPECT_EQ(e.c, t.c);
  }

  using namespace chem_scatt_fixture;
  const auto rows = read("xray_form_source.txt");
  // The source has 211 rows for 214 entries; the last three entries are held by xray_telling.
  ASSERT_EQ(rows.size(), 211u);
  for (const auto& r : rows) {
    // Thirteen words: entry, key, a label used for the trace, z, four a (4 to 7), four b (8 to 11)
    // and c (12).
    ASSERT_EQ(r.size(), 13u);
    const auto& e = sct::Xray_Form(std::stoi(r[0]));
    SCOPED_TRACE(r[2]);
    EXPECT_EQ(e.symb, padded(r[1], 4));
    EXPECT_EQ(e.z, std::stoi(r[3]));
    for (int k = 0; k < 4; ++k) {
      // The tolerance is taken from the text of the number itself, so a source value with more
      // decimals is checked more strictly.
      EXPECT_TRUE(within(e.a[k], std::stod(r[4 + k]), half_unit(r[4 + k]))) << "a" << k + 1;
      EXPECT_TRUE(within(e.b[k], std::stod(r[8 + k]), half_unit(r[8 + k]))) << "b" << k + 1;
    }
    EXPECT_TRUE(within(e.c, std::stod(r[12]), half_unit(r[12])));
  }
}

TEST_F(XrayForm, FormFactors) {
  sct::set_xray_form();
  const auto& h = sct::Xray_Form(1);
  EXPECT_NEAR(f0(h, 0), 0.99995, 5e-6);
  // The sum is 4.1916 + 1.63969 + 1.52673 - 20.307 + 21.9412 = 8.99222, close to the nine
  // electrons of the ion. The large negative term and the constant nearly cancel, so a slip in
  // either would show at once.
  EXPECT_NEAR(f0(sct::Xray_Form(13), 0), 8.99222, 5e-6);  // o-1, with its negative fourth term
  EXPECT_NEAR(f0(sct::Xray_Form(52), 0), 25.9904, 5e-5);
  EXPECT_NEAR(f0(h, 0.5), 0.10303, 5e-6);
  // The first entry tested has zero coefficients and scatters nothing at all three s. The second
  // has the same coefficients as hydrogen, so its results agree exactly and no tolerance is
  // needed.
  for (double s : {0.0, 0.3, 1.2}) {
    EXPECT_EQ(f0(sct::Xray_Form(213), s), 0.0);
    EXPECT_EQ(f0(sct::Xray_Form(214), s), f0(h, s));
  }
}

// Callers search by the lower-case name over all four characters.
TEST_F(XrayForm, SearchByKey) {
  sct::set_xray_form();
  // The comparison respects case, so a caller has to lower its key before searching this table.
  EXPECT_EQ(search(sct::Xray_Form, "FE  "), 0);
  EXPECT_EQ(search(sct::Xray_Form, "fe  "), 52);
  EXPECT_EQ(search(sct::Xray_Form, "fe+2"), 53);
  EXPECT_EQ(search(sct::Xray_Form, "o   "), 12);
  EXPECT_EQ(search(sct::Xray_Form, "siv "), 24);
  // Ions share the anomalous-dispersion row of their element.
  EXPECT_EQ(sct::Xray_Form(search(sct::Xray_Form, "cu+2")).z, 29);
  EXPECT_EQ(sct::Xray_Form(search(sct::Xray_Form, "u+6 ")).z, 92);
}

TEST_F(XrayForm, LifeCycle) {
  // SetUp has already released the table; further calls on an empty table must be harmless.
  sct::remove_xray_form();
  sct::remove_xray_form();
  EXPECT_FALSE(sct::Xray_Form.allocated());
  sct::set_xray_form();
  // The address shows that a repeated set_xray_form refills the storage in place, while the
  // altered constant below shows that the values really are written again.
  const auto* first = &sct::Xray_Form(1);
  sct::Xray_Form(52).c = 99;
  sct::set_xray_form();
  EXPECT_EQ(sct::Xray_Form.size(), 214);
  EXPECT_EQ(&sct::Xray_Form(1), first);
  EXPECT_EQ(sct::Xray_Form(52).c, 1.0369f);
  sct::remove_xray_form();
  EXPECT_FALSE(sct::Xray_Form.allocated());
}

// ------------------------------------------------- anomalous-dispersion table
struct anomalous_row {
  // Position in the table, which for the first 97 entries is also the atomic number.
  int entry;
  const char* symb;
  // Five columns, one per radiation, in the same order for f' and f''. Index 1 is Fe K-alpha and
  // index 2 is Cu K-alpha, as the cobalt check below uses them.
  std::array<float, 5> fp, fpp;
};

const anomalous_row anomalous_telling[] = {
    {1, "h ", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {8, "o ", {0.09f, 0.069f, 0.047f, 0.008f, 0.003f}, {0.073f, 0.052f, 0.032f, 0.006f, 0.004f}},
    {26, "fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
    {40, "zr", {0.007f, -0.061f, -0.314f, -2.965f, -0.639f}, {4.422f, 3.329f, 2.245f, 0.56f, 2.63f}},
    {97, "bk", {-14.827f, -10.539f, -6.498f, -7.99f, -7.485f},
     {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
    {98, "ze", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
};

class AnomalousScFac : public ::testing::Test {
 protected:
  void SetUp() override { sct::remove_delta_fp_fpp(); }
  // The key test also loads Chem_Info to compare symbols, so both global tables are released here.
  void TearDown() override {
    sct::remove_delta_fp_fpp();
    sct::remove_chem_info();
  }
};

TEST_F(AnomalousScFac, KeysTellingRowsAndSource) {
  sct::set_delta_fp_fpp();
  ASSERT_EQ(sct::Anomalous_ScFac.size(), 98);
  // Entry k is the element of atomic number k, in lower case.
  sct::set_chem_info();
  // Stops at 97 because entry 98 is the zero scatterer and has no counterpart at the same position
  // in Chem_Info.
  for (int k = 1; k <= 97; ++k) {
    std::string lower = sct::Chem_Info(k).symb;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and a plain char may be negative.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(sct::Anomalous_ScFac(k).symb, lower) << k;
  }
  for (const auto& t : anomalous_telling) {
    SCOPED_TRACE(t.symb);
    const auto& e = sct::Anomalous_ScFac(t.entry);
    EXPECT_EQ(e.symb, t.symb);
    EXPECT_EQ(e.f_prime, t.fp);
    EXPECT_EQ(e.f_double_prime, t.fpp);
  }
  EXPECT_EQ(sct::Anomalous_ScFac(2).f_prime, (std::array<float, 5>{}));  // helium: none
  EXPECT_EQ(sct::Anomalous_ScFac(2).f_double_prime, (std::array<float, 5>{}));
  // Lithium and beryllium hold a few thousandths.
  for (int k : {3, 4}) {
    // Collects the largest magnitude over the ten values of an element. It has to lie above 0 and
    // below 0.01, so the row is neither empty nor out by a power of ten.
    float largest = 0;
    for (int c = 0; c < 5; ++c) {
      largest = std::max({largest, std::fabs(sct::Anomalous_ScFac(k).f_prime[c]),
                          std::fabs(sct::Anomalous_ScFac(k).f_double_prime[c])});
    }
    EXPECT_GT(largest, 0.0f);
    EXPECT_LT(largest, 0.01f);
  }

  // The other rows are the sources' values rounded to three decimals.
  using namespace chem_scatt_fixture;
  const auto rows = read("anomalous_source.txt");
  ASSERT_EQ(rows.size(), 95u);  // Li to Bk
  int compared = 0;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 13u);
    const int z = std::stoi(r[0]);
    // These four rows are compared exactly through anomalous_telling and are left out here.
    if (z == 8 || z == 26 || z == 40 || z == 97) continue;
    const auto& e = sct::Anomalous_ScFac(z);
    for (int c = 0; c < 5; ++c) {
      // The limit is half a unit in the third decimal of the table, not of the source, because the
      // table holds the source values rounded to three decimals.
      EXPECT_TRUE(within(e.f_prime[c], std::stod(r[3 + c]), 0.0005)) << r[1] << " f' " << c + 1;
      EXPECT_TRUE(within(e.f_double_prime[c], std::stod(r[8 + c]), 0.0005))
          << r[1] << " f'' " << c + 1;
      compared += 2;
    }
  }
  // 95 rows less the 4 pinned ones, times 5 columns, times 2 values gives 91 * 10 = 910, so no row
  // was passed over unnoticed.
  EXPECT_EQ(compared, 910);
  // Every element from B to Cm scatters anomalously (Pu at Cu K-alpha: f' -4.67,
  // f'' 14.81).
  for (int z = 5; z <= 96; ++z) EXPECT_NE(sct::Anomalous_ScFac(z).f_double_prime[2], 0.0f) << z;
  EXPECT_NEAR(sct::Anomalous_ScFac(94).f_prime[2], -4.674f, 1e-6f);
  EXPECT_NEAR(sct::Anomalous_ScFac(94).f_double_prime[2], 14.808f, 1e-6f);
  // The columns fall where the lines say: the Co K edge lies between Fe
  // K-alpha and Cu K-alpha, so f'' of cobalt jumps in the Cu column.
  EXPECT_GT(sct::Anomalous_ScFac(27).f_double_prime[2], 5 * sct::Anomalous_ScFac(27).f_double_prime[1]);
}

TEST_F(AnomalousScFac, LifeCycle) {
  sct::remove_delta_fp_fpp();
  EXPECT_FALSE(sct::Anomalous_ScFac.allocated());
  sct::set_delta_fp_fpp();
  const auto* first = &sct::Anomalous_ScFac(1);
  // Alters one value in the middle of a row; both f' and f'' of that column are checked after the
  // refill.
  sct::Anomalous_ScFac(26).f_prime[2] = 5;
  sct::set_delta_fp_fpp();
  EXPECT_EQ(sct::Anomalous_ScFac.size(), 98);
  EXPECT_EQ(&sct::Anomalous_ScFac(1), first);
  EXPECT_EQ(sct::Anomalous_ScFac(26).f_prime[2], -1.179f);
  EXPECT_EQ(sct::Anomalous_ScFac(26).f_double_prime[2], 3.204f);
  sct::remove_delta_fp_fpp();
  EXPECT_FALSE(sct::Anomalous_ScFac.allocated());
  // A released table can be built again, so removal is not final.
  sct::set_delta_fp_fpp();
  EXPECT_EQ(sct::Anomalous_ScFac(26).symb, "fe");
}

// ------------------------------------------------------ magnetic form factors
const char* magnetic_keys =
    "MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1 "
    "MMN2 MMN3 MMN4 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 "
    "MCU0 MCU1 MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 "
    "MPD0 MPD1 MCE2 MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 "
    "MER3 MTM2 MTM3 MYB2 MYB3 MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 "
    "MAM5 MAM6 MAM7 MPR3 MO1 JCE2 JCE2 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 "
    "JER2 JER3 JTM2 JTM3 JYB3 JO1";

// One expected entry from any of the four magnetic arrays; magnetic_array turns the character into
// the table.
struct magnetic_row {
  char array;  // '0' Magnetic_Form, '2', '4', '6' the higher integrals
  int entry;
  const char* key;
  // Amplitudes and exponents alternate: A, a, B, b, C, c, and the constant D last. Even positions
  // below 6 are heights and odd ones are exponents.
  std::array<float, 7> coef;
};

// The ion Gd3+ appears in all four arrays and shows their alignment: position 66 in the first
// three and 66 - 57 = 9 in Magnetic_j6.
const magnetic_row magnetic_telling[] = {
    {'0', 1, "MSC0", {0.2512f, 90.0296f, 0.329f, 39.4021f, 0.4235f, 14.3222f, -0.0043f}},
    {'0', 20, "MMN2", {0.422f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f}},
    {'0', 26, "MFE3", {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}},
    {'2', 26, "FE3", {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}},
    {'4', 26, "FE3", {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}},
    {'0', 66, "MGD3", {0.0186f, 25.3867f, 0.2895f, 11.1421f, 0.7135f, 3.752f, -0.0217f}},
    {'2', 66, "GD3", {0.3347f, 18.476f, 1.2465f, 6.877f, 0.9537f, 2.318f, 0.0217f}},
    {'4', 66, "GD3", {-0.3621f, 10.353f, 0.1016f, 5.31f, 0.2649f, 1.219f, 0.0147f}},
    {'6', 9, "GD3", {-0.0662f, 6.031f, -0.085f, 2.154f, 0.1323f, 0.891f, 0.0048f}},
    {'0', 95, "MAM7", {0.3601f, 12.7299f, 1.964f, 5.1203f, -1.356f, 3.7142f, 0.0316f}},
    {'0', 96, "MPR3", {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}},
    {'0', 97, "MO1", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
    {'0', 98, "JCE2", {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}},
    {'0', 99, "JCE2", {0.051183f, 6.115375f, 0.277738f, 7.952485f, 0.654079f, 2.287f, 0.016355f}},
    {'0', 100, "JPR3", {0.023288f, 0.582954f, 0.349391f, 5.601756f, 0.615363f, 1.932779f, 0.011454f}},
    {'0', 101, "JND2", {0.089354f, 2.282004f, 0.206157f, 1.708607f, 0.669916f, 2.297662f, 0.04839f}},
    {'0', 102, "JND3", {0.073287f, 4.412361f, 0.371485f, 4.019648f, 0.539459f, 1.557985f, 0.017335f}},
    {'0', 103, "JGD3", {0.060537f, 10.77522f, 0.271475f, 13.0979f, 0.665241f, 3.162837f, 0.001566f}},
    {'0', 104, "JTB2", {0.049801f, 18.73416f, 0.277437f, 10.08413f, 0.661194f, 2.745624f, 0.010774f}},
    {'0', 105, "JTB3", {0.049792f, 15.11219f, 0.270644f, 9.158312f, 0.679388f, 2.88026f, -0.000131f}},
    {'0', 106, "JDY2", {0.175586f, 5.938148f, 0.228867f, 11.46405f, 0.583298f, 2.167554f, 0.011186f}},
    {'0', 107, "JDY3", {0.146536f, 12.63931f, 0.375822f, 5.511785f, 0.515731f, 2.090789f, 0.093576f}},
    {'0', 108, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
    {'0', 109, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
    {'0', 110, "JHO3", {0.043204f, 0.910121f, 0.279392f, 8.683387f, 0.668537f, 2.417518f, 0.008207f}},
    {'0', 111, "JER2", {0.037734f, 6.081446f, 0.256447f, 9.598846f, 0.679204f, 2.139296f, 0.025543f}},
    {'0', 112, "JER3", {0.038871f, 5.311772f, 0.259781f, 8.173226f, 0.678414f, 2.082836f, 0.022169f}},
    {'0', 113, "JTM2", {0.03767f, 4.455198f, 0.254184f, 9.151058f, 0.677308f, 2.021746f, 0.029718f}},
    {'0', 114, "JTM3", {0.028279f, 2.291633f, 0.265583f, 7.7767f, 0.67572f, 2.018924f, 0.029883f}},
    {'0', 115, "JYB3", {0.09238f, 2.046342f, 0.258408f, 7.471918f, 0.609716f, 1.913869f, 0.038824f}},
    {'0', 116, "JO1", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
};

// Returns a reference to the global table, not a copy, so it must not be used after
// remove_magnetic_form. A character other than '2', '4' or '6' selects Magnetic_Form.
const sct::table_array<sct::magnetic_form_type>& magnetic_array(char which) {
  switch (which) {
    case '2': return sct::Magnetic_j2;
    case '4': return sct::Magnetic_j4;
    case '6': return sct::Magnetic_j6;
    default: return sct::Magnetic_Form;
  }
}

// The sum shared by the integrals: A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D, read from
// coef in pairs.
double gaussians(const sct::magnetic_form_type& e, double s) {
  const auto& k = e.coef;
  const double s2 = s * s;
  return k[0] * std::exp(-k[1] * s2) + k[2] * std::exp(-k[3] * s2) + k[4] * std::exp(-k[5] * s2) +
         k[6];
}
double j0(const sct::magnetic_form_type& e, double s) { return gaussians(e, s); }
// The higher integrals carry an extra factor s^2 and so vanish at s = 0. For FE3 of Magnetic_j2 at
// s = 0.5 the Gaussians add up to about 0.7924, and 0.25 * 0.7924 = 0.1981.
double jl(const sct::magnetic_form_type& e, double s) { return s * s * gaussians(e, s); }

// One remove call clears the four arrays, which are loaded together, so a test starts with none of
// them allocated.
class MagneticForm : public ::testing::Test {
 protected:
  void SetUp() override { sct::remove_magnetic_form(); }
  void TearDown() override { sct::remove_magnetic_form(); }
};

TEST_F(MagneticForm, KeysAndPositions) {
  sct::set_magnetic_form();
  ASSERT_EQ(sct::Magnetic_Form.size(), 116);
  ASSERT_EQ(sct::Magnetic_j2.size(), 95);
  ASSERT_EQ(sct::Magnetic_j4.size(), 95);
  // The sixth-order integrals exist for the ions at positions 58 to 95 alone, and 95 - 57 = 38.
  ASSERT_EQ(sct::Magnetic_j6.size(), 38);
  const auto keys = words(magnetic_keys);
  ASSERT_EQ(keys.size(), 116u);
  for (int j = 1; j <= 116; ++j) {
    EXPECT_EQ(sct::Magnetic_Form(j).symb, padded(keys[j - 1], 4)) << j;
    // The entries from 96 on have no higher integrals, so the position rule ends here.
    if (j > 95) continue;
    // The higher integrals of the same ion sit at the same position.
    const std::string ion = padded(keys[j - 1].substr(1), 4);
    // The key of the higher integrals is the first array's key without its leading letter, padded
    // again: "MFE3" becomes "FE3 ".
    EXPECT_EQ(sct::Magnetic_j2(j).symb, ion) << j;
    EXPECT_EQ(sct::Magnetic_j4(j).symb, ion) << j;
    // The offset of 57 is part of the layout: MCE2 at position 58 has its sixth-order integral at
    // position 1. Inserting an ion before it in the first array would break this rule.
    if (j >= 58) {
      EXPECT_EQ(sct::Magnetic_j6(j - 57).symb, ion) << j;
    }
  }
}

TEST_F(MagneticForm, TellingRowsAndSource) {
  sct::set_magnetic_form();
  for (const auto& t : magnetic_telling) {
    SCOPED_TRACE(std::string(1, t.array) + " " + t.key);
    const auto& e = magnetic_array(t.array)(t.entry);
    EXPECT_EQ(e.symb, padded(t.key, 4));
    EXPECT_EQ(e.coef, t.coef);
  }

  // Entries 1-96 of <j0> and every higher integral: International Tables
  // values to four decimals, three for the exponents of <j2>, <j4>, <j6>.
  using namespace chem_scatt_fixture;
  const auto rows = read("magnetic_source.txt");
  ASSERT_EQ(rows.size(), 96u + 95 + 95 + 38);
  // The source rows carry a tag but no position, so the n-th row of a tag is taken as entry n.
  // Their order in the file therefore matters.
  int j0_entry = 0, j2_entry = 0, j4_entry = 0, j6_entry = 0;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 9u);
    int entry = 0;
    // Default for the higher integrals, whose exponents have three decimals; the j0 branch
    // tightens it to four.
    double exponent_half = 0.5e-3;
    const sct::table_array<sct::magnetic_form_type>* table = nullptr;
    if (r[0] == "j0") entry = ++j0_entry, table = &sct::Magnetic_Form, exponent_half = 0.5e-4;
    if (r[0] == "j2") entry = ++j2_entry, table = &sct::Magnetic_j2;
    if (r[0] == "j4") entry = ++j4_entry, table = &sct::Magnetic_j4;
    if (r[0] == "j6") entry = ++j6_entry, table = &sct::Magnetic_j6;
    // A row with an unknown tag stops the test here, before the pointer is used.
    ASSERT_NE(table, nullptr);
    const auto& e = (*table)(entry);
    SCOPED_TRACE(r[0] + " " + r[1]);
    // Checks the ion against the first array, so a missing or misplaced source row shows as a
    // wrong key and not just as wrong numbers. Rows tagged j6 are shifted by 57 to reach the
    // matching ion.
    EXPECT_EQ(sct::Magnetic_Form(r[0] == "j6" ? entry + 57 : entry).symb, padded("M" + r[1], 4));
    for (int k = 0; k < 7; ++k) {
      // Odd places hold the exponents and take their own limit; the amplitudes and the constant
      // have four decimals in all four arrays.
      const double half = k % 2 ? exponent_half : 0.5e-4;
      EXPECT_TRUE(within(e.coef[k], std::stod(r[2 + k]), half)) << k << ": " << e.coef[k];
    }
  }
}

TEST_F(MagneticForm, FormFactors) {
  sct::set_magnetic_form();
  const auto& mfe3 = sct::Magnetic_Form(26);
  const auto& fe3_j2 = sct::Magnetic_j2(26);
  // 0.3972 + 0.6295 - 0.0314 + 0.0044 = 0.9997, the plain sum of the amplitudes and the constant.
  EXPECT_NEAR(j0(mfe3, 0), 0.9997, 1e-6);
  EXPECT_EQ(jl(fe3_j2, 0), 0.0);
  EXPECT_NEAR(j0(mfe3, 0.5), 0.17488, 5e-6);
  EXPECT_NEAR(jl(fe3_j2, 0.5), 0.1981, 5e-5);
  // With s^2 = 2.25 the negative exponent makes the third term grow to 0.0043 * exp(1.370) =
  // 0.0169. The first two terms have nearly died away, and subtracting 0.0219 leaves -0.00497.
  EXPECT_NEAR(j0(sct::Magnetic_Form(20), 1.5), -0.00497, 5e-6);  // MMN2, negative exponent c
  // <j0>(0) = A + B + C + D is close to 1 for the International Tables ions.
  for (int j = 1; j <= 96; ++j) EXPECT_NEAR(j0(sct::Magnetic_Form(j), 0), 1.0, 0.02) << j;
}

// Callers search <j0> by key over four characters and take the higher
// integrals by position.
TEST_F(MagneticForm, SearchByKey) {
  sct::set_magnetic_form();
  EXPECT_EQ(search(sct::Magnetic_Form, "FE3 "), 0);
  EXPECT_EQ(search(sct::Magnetic_Form, "MFE3"), 26);
  // This key stands at 98 and 99 with different coefficients, and a search from the start reaches
  // the first one.
  EXPECT_EQ(search(sct::Magnetic_Form, "JCE2"), 98);
  EXPECT_EQ(search(sct::Magnetic_Form, "JHO2"), 108);
  EXPECT_EQ(search(sct::Magnetic_Form, "MO1 "), 97);  // the oxygen ion
  // The same text names different ions in the two arrays, since the second one drops the leading
  // letter. Searching a higher integral with a key of the first array can therefore hit the wrong
  // ion.
  EXPECT_EQ(search(sct::Magnetic_j2, "MO1 "), 49);    // molybdenum
  EXPECT_EQ(search(sct::Magnetic_Form, "MMO1"), 49);
}

TEST_F(MagneticForm, LifeCycle) {
  sct::remove_magnetic_form();  // nothing allocated: nothing to do
  EXPECT_FALSE(sct::Magnetic_Form.allocated());
  sct::set_magnetic_form();
  const auto* first = &sct::Magnetic_Form(1);
  // Changes a value in the smallest array, which stays allocated, while Magnetic_j4 is released.
  // The next call has to refill the one in place and build the other.
  sct::Magnetic_j6(9).coef[0] = 7;
  // Each array is tested on its own: one released array is built again.
  sct::Magnetic_j4.deallocate();
  sct::set_magnetic_form();
  EXPECT_EQ(&sct::Magnetic_Form(1), first);
  EXPECT_EQ(sct::Magnetic_Form.size(), 116);
  EXPECT_EQ(sct::Magnetic_j2.size(), 95);
  EXPECT_EQ(sct::Magnetic_j4.size(), 95);
  EXPECT_EQ(sct::Magnetic_j6.size(), 38);
  EXPECT_EQ(sct::Magnetic_j6(9).coef[0], -0.0662f);
  EXPECT_EQ(sct::Magnetic_j4(26).coef[0], -0.5507f);
  // A single call releases all four arrays, including the one that was rebuilt separately.
  sct::remove_magnetic_form();
  EXPECT_FALSE(sct::Magnetic_Form.allocated());
  EXPECT_FALSE(sct::Magnetic_j2.allocated());
  EXPECT_FALSE(sct::Magnetic_j4.allocated());
  EXPECT_FALSE(sct::Magnetic_j6.allocated());
}

}  // namespace
