// The bond-valence parameter table: rows, columns, sources, life cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_conf_calc.h"
#include "fortio.h"

namespace cc = configuration_calculations;

namespace {

// Gives the 0-based column of an anion, or -1 when there is none. Names are compared at their full
// width of four, so "O-2" without its trailing blank is not found.
int column(const std::string& anion) {
  for (int k = 0; k < cc::bvs_anions_n; ++k)
    if (cc::bvs_anions[k] == anion) return k;
  return -1;
}

// The table's rows as the library's users know them.
const char* const symbols =
    "AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 "
    "AU+5 AU+9 B+3 BA+2 BE+2 BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 "
    "C+9 CA+2 CD+2 CE+3 CE+4 CE+9 CF+3 CF+4 CL+3 CL+5 CL+7 CF+3 CM+3 CM+4 CO+1 CO+2 "
    "CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1 CU+1 CU+2 CU+3 DY+2 DY+3 "
    "DY+9 ER+2 ER+3 ER+9 ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1 GA+3 "
    "GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1 HF+3 HF+4 HF+9 HG+1 HG+2 HG+9 HO+3 HO+9 I+1 "
    "I+3 I+5 I+7 IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3 MG+2 MN+2 "
    "MN+3 MN+4 MN+6 MN+7 MN+9 MO+3 MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 "
    "NB+9 ND+2 ND+3 NH+1 NI+2 NI+3 NI+4 NI+9 NP+3 NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 "
    "OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2 PB+4 PB+9 PD+2 PD+4 PD+9 PM+3 PO+4 "
    "PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3 RE+4 RE+5 "
    "RE+6 RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 "
    "S+6 S+9 SB+3 SB+5 SB+9 SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2 SN+3 SN+4 SN+9 "
    "SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4 TE+6 TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 "
    "TL+1 TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4 V+5 V+9 W+5 W+6 "
    "W+9 XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4";

// One expected cell of the table. The anion is written without padding here; known_rows_exact adds
// the blanks before the lookup.
struct pair_value {
  const char* anion;
  float d0, b;
  int ref;
};
// One fully known row. Anions missing from pairs are a claim too: their cells are expected to be
// empty.
struct known_row {
  // 1-based, as BVS_Table counts. The number is needed besides the symbol because CF+3 occurs
  // twice, in rows 38 and 43, with different pairs.
  int row;
  const char* symb;
  std::vector<pair_value> pairs;
};

const std::vector<known_row>& known_rows() {
  // Built on the first call and kept, so the returned reference stays valid until the program
  // ends.
  static const std::vector<known_row> rows = {
      {1, "AC+3", {{"O-2", 2.24f, 0.37f, 2}, {"F-1", 2.13f, 0.37f, 2}, {"CL-1", 2.63f, 0.37f, 2},
                   {"BR-1", 2.75f, 0.40f, 16}}},
      {2, "AG+1", {{"O-2", 1.842f, 0.37f, 1}, {"F-1", 1.80f, 0.37f, 2}, {"CL-1", 2.09f, 0.37f, 2},
                   {"S-2", 2.119f, 0.37f, 1}}},
      {3, "AG+2", {{"F-1", 1.79f, 0.37f, 5}}},
      {5, "AG+9", {{"BR-1", 2.22f, 0.37f, 2}, {"I-1", 2.38f, 0.37f, 2}, {"SE-2", 2.26f, 0.37f, 2},
                   {"TE-2", 2.51f, 0.37f, 2}, {"N-3", 1.85f, 0.37f, 2}, {"P-3", 2.22f, 0.37f, 2},
                   {"AS-3", 2.30f, 0.37f, 2}, {"H-1", 1.50f, 0.37f, 2}}},
      {38, "CF+3", {{"O-2", 2.07f, 0.37f, 2}, {"F-1", 1.95f, 0.37f, 2}, {"CL-1", 2.45f, 0.37f, 2},
                    {"BR-1", 2.55f, 0.40f, 16}}},
      {43, "CF+3", {{"CL-1", 2.45f, 0.37f, 2}}},
      {72, "FE+3", {{"O-2", 1.759f, 0.37f, 1}, {"F-1", 1.679f, 0.37f, 1}, {"CL-1", 2.09f, 0.37f, 2},
                    {"S-2", 2.149f, 0.37f, 1}, {"N-3", 1.815f, 0.37f, 10}}},
      {75, "FE+9", {{"O-2", 1.74f, 0.38f, 15}, {"BR-1", 2.26f, 0.37f, 2}, {"I-1", 2.47f, 0.37f, 2},
                    {"S-2", 2.16f, 0.37f, 2}, {"SE-2", 2.28f, 0.37f, 2}, {"TE-2", 2.53f, 0.37f, 2},
                    {"N-3", 1.86f, 0.37f, 2}, {"P-3", 2.27f, 0.37f, 2}, {"AS-3", 2.35f, 0.37f, 2},
                    {"H-1", 1.53f, 0.37f, 2}}},
      {84, "H+1 ", {{"O-2", 0.569f, 0.94f, 5}}},
      {103, "K+1 ", {{"O-2", 2.132f, 0.37f, 1}, {"F-1", 1.992f, 0.37f, 1}, {"CL-1", 2.519f, 0.37f, 1},
                     {"BR-1", 2.66f, 0.37f, 2}, {"I-1", 2.88f, 0.37f, 2}, {"S-2", 2.59f, 0.37f, 2},
                     {"SE-2", 2.72f, 0.37f, 2}, {"TE-2", 2.93f, 0.37f, 2}, {"N-3", 2.26f, 0.37f, 2},
                     {"P-3", 2.64f, 0.37f, 2}, {"AS-3", 2.83f, 0.37f, 2}, {"H-1", 2.10f, 0.37f, 2}}},
      {150, "PB+2", {{"O-2", 1.963f, 0.49f, 17}, {"F-1", 2.03f, 0.37f, 2}, {"CL-1", 2.53f, 0.37f, 2},
                     {"BR-1", 2.68f, 0.37f, 5}, {"I-1", 2.83f, 0.37f, 5}, {"S-2", 2.541f, 0.37f, 1},
                     {"SE-2", 2.69f, 0.37f, 5}, {"N-3", 2.18f, 0.40f, 5}}},
      {228, "U+6 ", {{"O-2", 2.051f, 0.519f, 18}, {"F-1", 1.98f, 0.40f, 16},
                     {"CL-1", 2.42f, 0.40f, 16}, {"N-3", 1.93f, 0.35f, 5}}},
  };
  return rows;
}

// The table is global to the library. Filling it before and freeing it after each test keeps a
// change made in one test from reaching the next.
class bvs_table : public ::testing::Test {
 protected:
  void SetUp() override { cc::set_bvs_table(); }
  void TearDown() override { cc::deallocate_bvs_table(); }
};

TEST_F(bvs_table, rows_in_order_with_their_symbols) {
  ASSERT_EQ(cc::BVS_Table.size(), cc::bvs_species_n);
  std::istringstream in(symbols);
  int i = 0;
  for (std::string s; in >> s;) {
    ++i;
    // Stops before the access below would run past the last row if the list of symbols were longer
    // than the table.
    ASSERT_LE(i, cc::bvs_species_n);
    // Symbols are stored four characters wide, so "B+3" has to become "B+3 " before it is
    // compared.
    s.resize(4, ' ');
    EXPECT_EQ(cc::BVS_Table(i).Symb, s) << "row " << i;
  }
  // Catches a list shorter than the table, which the loop alone would accept.
  EXPECT_EQ(i, 247);
  // Ascending by character codes, except the second CF+3 after CL+7.
  for (int r = 2; r <= cc::bvs_species_n; ++r) {
    if (r == 43 || r == 44) continue;
    EXPECT_LT(cc::BVS_Table(r - 1).Symb, cc::BVS_Table(r).Symb) << "row " << r;
  }
  EXPECT_LT(cc::BVS_Table(42).Symb, cc::BVS_Table(44).Symb);
}

TEST_F(bvs_table, anion_columns_and_source_texts) {
  std::string all;
  for (const auto& a : cc::bvs_anions) {
    // The fixed width matters: the joined string below can be split into names only in steps of
    // four.
    EXPECT_EQ(a.size(), 4u);
    all += a;
  }
  // The order is part of the contract, since cells are addressed by column number: d0[0] is O-2
  // and d0[1] is F-1.
  EXPECT_EQ(all, "O-2 F-1 CL-1BR-1I-1 S-2 SE-2TE-2N-3 P-3 AS-3H-1 O-1 SE-1");
  // Entry 0 for "Unknown" plus 32 sources, so a refnum can be used directly as the index.
  ASSERT_EQ(cc::bvs_references.size(), 33u);
  for (const auto& r : cc::bvs_references) EXPECT_EQ(r.size(), 80u);
  EXPECT_EQ(cc::bvs_references[0], "Unknown" + std::string(73, ' '));
  EXPECT_NE(cc::bvs_references[1].find("Brown and Altermatt, (1985), Acta Cryst. B41"),
            std::string::npos);
  EXPECT_NE(cc::bvs_references[1].find("(empirical)"), std::string::npos);
  EXPECT_NE(cc::bvs_references[2].find("Brese and O'Keeffe, (1991), Acta Cryst. B47"),
            std::string::npos);
  EXPECT_NE(cc::bvs_references[2].find("(extrapolated)"), std::string::npos);
  EXPECT_NE(cc::bvs_references[3].find("(includes second neighbours)"), std::string::npos);
}

TEST_F(bvs_table, known_rows_exact) {
  for (const auto& kr : known_rows()) {
    const cc::bvs_par_type& row = cc::BVS_Table(kr.row);
    std::string symb = kr.symb;
    EXPECT_EQ(row.Symb, symb) << kr.row;
    // Marks the columns named by pairs; the empty braces start them all at false.
    std::array<bool, cc::bvs_anions_n> listed{};
    for (const auto& p : kr.pairs) {
      // Pads to the width of the column names: "O-2" gets one blank and "CL-1" none. A name longer
      // than four would make the count wrap around.
      const int k = column(std::string(p.anion) + std::string(4 - std::strlen(p.anion), ' '));
      // Fatal, because a k of -1 would index in front of the arrays in the next lines.
      ASSERT_GE(k, 0) << p.anion;
      listed[k] = true;
      // Exact equality of floats is meant: both sides come from the same short decimal, so any
      // tolerance would only hide a wrong digit.
      EXPECT_EQ(row.d0[k], p.d0) << kr.symb << ' ' << p.anion;
      EXPECT_EQ(row.b_par[k], p.b) << kr.symb << ' ' << p.anion;
      EXPECT_EQ(row.refnum[k], p.ref) << kr.symb << ' ' << p.anion;
    }
    for (int k = 0; k < cc::bvs_anions_n; ++k) {
      if (listed[k]) continue;
      // The marker of an absent pair is d0 = 0 with the conventional B of 0.37 and reference 0, so
      // d0 alone decides whether a pair exists.
      EXPECT_EQ(row.d0[k], 0.0f) << kr.symb << " column " << k + 1;
      EXPECT_EQ(row.b_par[k], 0.37f) << kr.symb << " column " << k + 1;
      EXPECT_EQ(row.refnum[k], 0) << kr.symb << " column " << k + 1;
    }
  }
}

TEST_F(bvs_table, absent_and_present_pairs_keep_their_markers) {
  for (int i = 1; i <= cc::bvs_species_n; ++i) {
    const auto& row = cc::BVS_Table(i);
    for (int k = 0; k < cc::bvs_anions_n; ++k) {
      EXPECT_GE(row.d0[k], 0.0f);
      // Comparing with exactly 0 works because 0 is stored as the marker and is not the result of
      // a calculation.
      if (row.d0[k] == 0.0f) {
        EXPECT_EQ(row.b_par[k], 0.37f) << row.Symb << ' ' << k + 1;
        EXPECT_EQ(row.refnum[k], 0) << row.Symb << ' ' << k + 1;
      } else {
        // A present pair must name a source; 0 would print as "Unknown", and anything above 32
        // would lie outside bvs_references.
        EXPECT_GE(row.refnum[k], 1) << row.Symb << ' ' << k + 1;
        EXPECT_LE(row.refnum[k], 32) << row.Symb << ' ' << k + 1;
        // The limits are the extremes of the table itself: H+1 with O-2 at 0.569 and CS+1 with I-1
        // at 3.18.
        EXPECT_GE(row.d0[k], 0.569f) << row.Symb << ' ' << k + 1;
        EXPECT_LE(row.d0[k], 3.18f) << row.Symb << ' ' << k + 1;
        EXPECT_GT(row.b_par[k], 0.0f) << row.Symb << ' ' << k + 1;
      }
    }
  }
}

// Gives the 1-based row of the first match, or 0 when there is none. For CF+3 that is row 38; the
// second one in row 43 cannot be reached this way. The symbol must be padded to four.
int row_of(const std::string& symb) {
  for (int i = 1; i <= cc::bvs_species_n; ++i)
    if (cc::BVS_Table(i).Symb == symb) return i;
  return 0;
}

// The distribution of the table made from the list. The table's earlier
// edition had 1311 pairs; the list gives 9 fewer (O-2 3, CL-1 2, BR-1 1,
// S-2 2, N-3 1), with 3 fewer of source 1, 7 fewer of source 5, none of
// source 32 and 2 more of source 2: the rows BI+2, SN+3, TC+7 and W+5 have
// no pair of the table's sources in the list, source 32 (a private
// communication) has no id in it, and a few cells have other first rows.
TEST_F(bvs_table, published_distribution) {
  int present = 0;
  std::array<int, cc::bvs_anions_n> by_column{};
  std::map<int, int> by_source;
  // A float as key is sound here because equal decimals give identical bits; computed values could
  // split one B over several keys.
  std::map<float, int> by_b;
  // Both start outside the range of the table, so the first present pair replaces them.
  float d0_min = 9.0f, d0_max = 0.0f;
  std::string at_min, at_max;
  for (int i = 1; i <= cc::bvs_species_n; ++i) {
    const auto& row = cc::BVS_Table(i);
    for (int k = 0; k < cc::bvs_anions_n; ++k) {
      // Empty cells carry 0.37 and reference 0 and would swamp the counts: 247 rows of 14 columns
      // make 3458 cells, of which 1302 are filled.
      if (row.d0[k] == 0.0f) continue;
      ++present;
      ++by_column[k];
      ++by_source[row.refnum[k]];
      ++by_b[row.b_par[k]];
      // The comma makes both assignments one statement under the if, so value and name change
      // together. On a tie the first cell stays.
      if (row.d0[k] < d0_min) d0_min = row.d0[k], at_min = row.Symb + cc::bvs_anions[k];
      if (row.d0[k] > d0_max) d0_max = row.d0[k], at_max = row.Symb + cc::bvs_anions[k];
    }
  }
  // The three distributions below each add up to this number, so a changed cell has to be followed
  // through all of them.
  EXPECT_EQ(present, 1302);
  EXPECT_EQ(by_column, (std::array<int, cc::bvs_anions_n>{179, 168, 141, 124, 99, 126, 78, 70,
                                                          108, 68, 68, 68, 1, 4}));
  // Comparing whole maps also rejects extra keys: a pair with source 3 or 32 would fail although
  // neither is listed.
  EXPECT_EQ(by_source, (std::map<int, int>{{1, 128}, {2, 797}, {4, 2}, {5, 260}, {7, 1},
                                           {9, 1}, {10, 19}, {11, 2}, {12, 7}, {13, 1},
                                           {15, 6}, {16, 68}, {17, 1}, {18, 1}, {19, 3},
                                           {20, 1}, {23, 1}, {26, 1}, {27, 2}}));
  EXPECT_EQ(by_b, (std::map<float, int>{{0.37f, 1173}, {0.35f, 65}, {0.40f, 56}, {0.34f, 2},
                                        {0.30f, 1}, {0.38f, 1}, {0.42f, 1}, {0.49f, 1},
                                        {0.519f, 1}, {0.94f, 1}}));
  EXPECT_EQ(d0_min, 0.569f);
  // Symbol and anion are joined at four characters each, which explains the blanks inside and at
  // the end.
  EXPECT_EQ(at_min, "H+1 O-2 ");
  EXPECT_EQ(d0_max, 3.18f);
  EXPECT_EQ(at_max, "CS+1I-1 ");
}

// Cells that show how the list becomes the table: the first row of the
// list whose source the table knows, later sources skipped, decimal commas,
// the O-O row, the O-1 column, the unusual B values and the charge-9 rows.
TEST_F(bvs_table, cells_taken_from_the_list) {
  // Unlike in known_row, both names are written with their padding here, so they go into row_of
  // and column as they are.
  struct cell {
    const char* symb;
    const char* anion;
    float d0, b;
    int ref;
  };
  const cell cells[] = {
      {"NI+2", "O-2 ", 1.675f, 0.37f, 5},   // ahead of Liu-Thorp and Brown-Altermatt rows
      {"CD+2", "I-1 ", 2.57f, 0.37f, 2},    // a row of a later source comes first
      {"SI+4", "O-2 ", 1.624f, 0.37f, 2},   // likewise
      {"AL+3", "O-2 ", 1.620f, 0.37f, 5},   // the private communication heads the pair
      {"CU+1", "AS-3", 1.856f, 0.37f, 12},  // written 1,856
      {"O+2 ", "O-2 ", 1.500f, 0.35f, 5},   // O -2 against O -2
      {"N+3 ", "N-3 ", 1.44f, 0.35f, 5},    // N -3 against N -3
      {"U+2 ", "O-1 ", 2.08f, 0.37f, 5},    // the one O-1 pair
      {"PR+3", "SE-1", 2.72f, 0.37f, 2},
      {"CR+9", "O-2 ", 1.79f, 0.34f, 15},
      {"V+9 ", "O-2 ", 1.81f, 0.34f, 15},
      {"MO+9", "O-2 ", 1.879f, 0.30f, 26},
      {"CO+9", "O-2 ", 1.655f, 0.42f, 15},
      {"MN+9", "O-2 ", 1.754f, 0.37f, 7},
      {"TI+9", "O-2 ", 1.790f, 0.37f, 11},
      {"BI+2", "O-2 ", 0.0f, 0.37f, 0},     // no row of the table's sources
  };
  for (const cell& c : cells) {
    const int i = row_of(c.symb), k = column(c.anion);
    // Fatal, because row 0 does not exist and a missing symbol would otherwise be read as a row.
    ASSERT_GT(i, 0) << c.symb;
    ASSERT_GE(k, 0) << c.anion;
    const auto& row = cc::BVS_Table(i);
    // For BI+2 the expected 0 shows that the row exists while its O-2 cell is empty.
    EXPECT_EQ(row.d0[k], c.d0) << c.symb << ' ' << c.anion;
    EXPECT_EQ(row.b_par[k], c.b) << c.symb << ' ' << c.anion;
    EXPECT_EQ(row.refnum[k], c.ref) << c.symb << ' ' << c.anion;
  }
  // 41 rows of unspecified valence; seven hold an O-2 pair, none from the
  // extrapolated set of source 2.
  int nine = 0, with_o = 0;
  for (int i = 1; i <= cc::bvs_species_n; ++i) {
    const auto& row = cc::BVS_Table(i);
    // The charge is the character after the plus sign, at index 2 in "V+9 " and at 3 in "MO+9", so
    // its place has to be searched for.
    if (row.Symb[row.Symb.find('+') + 1] != '9') continue;
    ++nine;
    // Column 0 is O-2, as the test of the anion columns fixes.
    if (row.d0[0] > 0.0f) {
      ++with_o;
      EXPECT_NE(row.refnum[0], 2) << row.Symb;
    }
  }
  EXPECT_EQ(nine, 41);
  EXPECT_EQ(with_o, 7);
}

// The citations follow the list's source ids in order, the withdrawn id
// "ad" left out: index 30 is "ae", 31 is "af".
TEST_F(bvs_table, citations_follow_the_source_ids) {
  // Starts at 1 because entry 0 is the "Unknown" text. The entries are 80 wide, so an empty one
  // would be all blanks and shows up only after trimming.
  for (int i = 1; i <= 32; ++i) EXPECT_NE(fortio::trim(cc::bvs_references[i]), "") << i;
  const std::pair<int, const char*> texts[] = {
      {4, "Hu et al. (1995) Inorg. Chim. Acta, 232, 161-165."},
      {15, "Allmann (1975) Monatshefte Chem. 106, 779"},
      {16, "Zachariasen (1978) J.Less Common Metals 62, 1"},
      {29, "Holsa et al.(2002) J.Solid State Chem 165, 48-55"},
      {30, "Trzesowska, Kruszynski & Bartezak (2004) Acta Cryst. B60, 174-178"},
      {31, "Locock & Burns (2004) Z.Krist. 219, 267-271"},
      {32, "Private communication"},
  };
  for (const auto& [i, t] : texts) EXPECT_EQ(fortio::trim(cc::bvs_references[i]), t) << i;
}

// Works without the fixture, since it tests the filling and freeing that the fixture would do
// around it.
TEST(bvs_table_life, allocation_and_refill) {
  // Brings the table to a known state, whatever ran before.
  cc::deallocate_bvs_table();
  EXPECT_FALSE(cc::BVS_Table.allocated());
  cc::deallocate_bvs_table();  // not allocated: nothing happens
  EXPECT_FALSE(cc::BVS_Table.allocated());

  cc::set_bvs_table();
  ASSERT_EQ(cc::BVS_Table.size(), 247);
  // The address of the first row is kept to tell a refill in place from a new allocation.
  const cc::bvs_par_type* first = &cc::BVS_Table(1);
  cc::BVS_Table(72).d0[0] = 9.0f;  // a caller's change is undone by the refill
  cc::BVS_Table(72).Symb = "XX+1";
  cc::set_bvs_table();
  // Callers may thus hold a reference to a row across a refill, though not across
  // deallocate_bvs_table.
  EXPECT_EQ(&cc::BVS_Table(1), first);  // the allocation is kept
  EXPECT_EQ(cc::BVS_Table(72).Symb, "FE+3");
  EXPECT_EQ(cc::BVS_Table(72).d0[0], 1.759f);

  cc::deallocate_bvs_table();
  // Filling after a release must allocate again and give the full table; the B of U+6 with O-2 is
  // checked because it differs from the default 0.37.
  cc::set_bvs_table();
  EXPECT_EQ(cc::BVS_Table.size(), 247);
  EXPECT_EQ(cc::BVS_Table(228).b_par[0], 0.519f);
  // Leaves nothing allocated behind, as the fixture does after its tests.
  cc::deallocate_bvs_table();
}

}  // namespace
