// reflections_utilities: reflection conditions found from the absences.
#include <gtest/gtest.h>

#include <algorithm>

#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "test_groups.h"

namespace ru = reflections_utilities;
namespace cs = crystallographic_symmetry;

namespace {

using test_groups::group;

// The group is built before the capture starts, so the captured lines hold the output of the
// search alone.
std::vector<std::string> search(std::string_view hm) {
  const cs::spacegroup_type g = group(hm);
  fortio::capture_output out(6);
  ru::search_extinctions(g, 6);
  return out.lines();
}

// The condition numbers printed, in order.
std::vector<int> numbers(const std::vector<std::string>& lines) {
  // A condition line starts with five blanks and a hash, then two columns for the number, as in "
  // # 1: ". The prefix leaves out headings, rules and the "no condition" lines, and stoi skips the
  // blank before a one-digit number.
  std::vector<int> n;
  for (const std::string& l : lines)
    if (l.rfind("     #", 0) == 0) n.push_back(std::stoi(l.substr(6, 2)));
  return n;
}

}  // namespace

TEST(ReflCond, TablesOfTexts) {
  // The texts are read from tables that this call fills, so it comes before any lookup. The arrays
  // count from 0 while ref_cond_text counts from 1.
  ru::init_ref_cond();
  EXPECT_TRUE(ru::ref_cond_ready);
  EXPECT_EQ(ru::ref_cond_text(1), fortio::fixlen("(h k l)    h+k=2n : xy0 centred face (C)", 80));
  EXPECT_EQ(ru::ref_cond_tab1[19],
            fortio::fixlen("(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)", 80));
  EXPECT_EQ(ru::ref_cond_tab2[0],
            fortio::fixlen("( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)", 80));
  EXPECT_EQ(ru::ref_cond_tab3[18],
            fortio::fixlen("(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)", 80));
  // Numbers just outside 1 to 58 return 80 blanks, the width of a real text, instead of reading
  // past the tables.
  EXPECT_EQ(ru::ref_cond_text(0), std::string(80, ' '));
  EXPECT_EQ(ru::ref_cond_text(59), std::string(80, ' '));
}

TEST(ReflCond, NoConditionsAndTheLayout) {
  const std::vector<std::string> want = {
      " ",
      "  >>> Integral reflections conditions for centred lattices:",
      " " + std::string(58, '-'),
      " ",
      "      =====>>> no general reflection condition",
      " ",
      "  >>> Zonal reflections conditions for glide planes:",
      " " + std::string(51, '-'),
      " ",
      "      =====>>> no zonal reflection condition",
      " ",
      "  >>> Serial reflections conditions for screw axes:",
      " " + std::string(51, '-'),
      " ",
      "      =====>>> no serial reflection condition",
  };
  EXPECT_EQ(search("P 1"), want);
  // An inversion through the origin carries no translation and so adds no condition: P -1 must
  // print exactly what P 1 does.
  EXPECT_EQ(search("P -1"), want);
  // Without a unit nothing is printed.
  fortio::capture_output out(6);
  ru::search_extinctions(group("P 1 21/C 1"));
  EXPECT_EQ(out.text(), "");
}

TEST(ReflCond, ConditionsOfSomeGroups) {
  struct row {
    const char* hm;
    std::vector<int> numbers;
  };
  const row rows[] = {
      {"C M M M", {1, 7, 12, 17, 40, 44}},
      {"F M M M", {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 40, 44, 48}},  // not 4
      // Centring implies zonal and serial conditions: each test stands alone.
      {"I 4/M M M", {4, 9, 13, 17, 25, 26, 27, 28, 30, 40, 44, 49}},
      {"P 1 21/C 1", {11, 44, 48}},
      {"P 42/N", {17, 40, 44, 49}},  // 4_2 along c: 48 is not tested for tetragonal
      {"P 61 2 2", {52, 53, 54, 55, 56, 57, 58}},
      {"P 31", {53, 54}},          // trigonal: never 55-58
      {"R -3 C", {6, 19, 20, 21, 52, 53, 54}},
      {"P B C A", {7, 11, 15, 40, 44, 48}},
      {"F D -3 M", {1,  2,  3,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                    17, 18, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}},
  };
  for (const row& r : rows) {
    // The comparison covers order as well as content. In P 1 21/C 1, for example, 48 (00l with l =
    // 2n) is listed without a screw axis along c, because the glide condition on h0l includes h =
    // 0.
    EXPECT_EQ(numbers(search(r.hm)), r.numbers) << r.hm;
  }
  // One printed line in full.
  const std::vector<std::string> lines = search("C M M M");
  // Index 4 is the first line after the heading block, where a primitive group prints "no general
  // reflection condition".
  EXPECT_EQ(lines[4], "     # 1: " + fortio::fixlen("(h k l)    h+k=2n : xy0 centred face (C)", 80));
}
