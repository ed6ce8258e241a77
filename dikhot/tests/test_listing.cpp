// The printed rows of a solution against gfortran with the same edit
// descriptors, and the window lines the core writes.
#include <map>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;

// Replays each fixture record through fortio::format_items with the core's own format string and
// compares the row, blanks included, with the reference row stored beside it.
TEST(listing_rows, PrintAsGfortranPrintsThem) {
  const std::map<std::string, const char*> formats = {
      {"row_first", detail::fmt::row_first},         {"row_shared", detail::fmt::row_shared},
      {"row_further", detail::fmt::row_further},     {"row_unindexed", detail::fmt::row_unindexed},
      {"row_unindexed_star", detail::fmt::row_unindexed_star}, {"summary_row", detail::fmt::summary_row},
      {"merit_m", detail::fmt::merit_m},             {"merit_f", detail::fmt::merit_f},
      {"discrepancy_q", detail::fmt::discrepancy_q}};
  const auto lines = read_lines(data_path("listing_formats.txt"));
  int n = 0;
  for (std::size_t i = 1; i + 3 < lines.size(); i += 4) {
    const std::string name = lines[i].substr(4), text = lines[i + 1].substr(5);
    ASSERT_TRUE(formats.count(name)) << name;
    // The expected row holds only for the format it was made with, so a changed format stops the
    // test before any rows are compared.
    ASSERT_EQ(text, formats.at(name)) << "the format changed: regenerate the reference";
    std::istringstream items(lines[i + 2].substr(6));
    std::vector<int> ints;
    std::vector<float> reals;
    std::vector<std::string> texts;
    std::vector<char> kinds;
    ints.reserve(20), reals.reserve(20), texts.reserve(20);
    // Each item is a kind letter, one separator character and the value. Items are split at
    // blanks, so a text carries its blanks as underscores: a_b becomes "a b".
    for (std::string w; items >> w;) {
      kinds.push_back(w[0]);
      const std::string v = w.substr(2);
      if (w[0] == 'i') ints.push_back(std::stoi(v));
      if (w[0] == 'f') reals.push_back(std::stof(v));
      if (w[0] == 'a') {
        std::string t = v;
        for (char& c : t)
          if (c == '_') c = ' ';
        texts.push_back(t);
      }
    }
    std::vector<fortio::out_item> out;
    std::size_t ni = 0, nf = 0, na = 0;
    // Values are stored by type, so the kinds put them back in the order the format consumes them,
    // with one running index per type.
    for (char k : kinds) {
      if (k == 'i') out.push_back(fortio::make_out_item(ints[ni++]));
      if (k == 'f') out.push_back(fortio::make_out_item(reals[nf++]));
      if (k == 'a') out.push_back(fortio::make_out_item(texts[na++]));
    }
    std::vector<std::string> recs;
    ASSERT_TRUE(fortio::format_items(recs, formats.at(name), out).ok());
    EXPECT_EQ(recs.at(0), lines[i + 3].substr(5)) << name;
    ++n;
  }
  // A fixture that cannot be opened gives no lines and no passes of the loop; only this count
  // makes that fail.
  EXPECT_EQ(n, 19);
}

// The window lines of the core's writers.
TEST(window_lines, LayoutsOfTheCoreWriters) {
  struct w_case {
    std::function<void()> write;
    std::vector<std::string> lines;
  };
  // Expected lines show the rounding (160.184 prints as 160.2, 0.00002842 as 0.0000) and the cut
  // trailing blanks, though a blank message still leaves two.
  const w_case cases[] = {
      {[] { windows_module::mess("   "); }, {"  "}},
      {[] { windows_module::mess("  text   "); }, {"  text"}},
      {[] { windows_module::write_texte_format_4(90.0f, 95.0f); },
       {"  ANGLE RANGE SCANNED :  BETA MIN= 90.000 Deg.  BETA MAX= 95.000 Deg."}},
      {[] {
         // The eight digits of the last count fill its column, so it joins the 1 before it:
         // 112345678.
         const std::array<int, 7> c{3, 1, 2, 1, 1, 1, 12345678};
         windows_module::write_texte_format_10(c, 1, 7);
       },
       {"                ITERATION NUMBER AT EACH DICHOTOMY LEVEL:",
        "       3       1       2       1       1       112345678", "  ", "  "}},
      {[] { windows_module::write_texte_format_1055(20, 10.0f); },
       {"  ", "          W A R N I N G   :  THE NUMBER OF SOLUTIONS FOUND WITH M(20) .GT.10.00",
        "                              IS GREATER THAN 30.", "                             THE CALCULATION HAS BEEN STOPPED.",
        "  ", "                             PLEASE, CHECK YOUR INPUT DATA !"}},
      {[] { windows_module::write_cell_volume(160.184f, 20, 1171.58f, 0.0f, 101.6f, 0.00002842f, 86); },
       {"  ", "  =====>  CELL VOLUME =     160.2 A**3   M(20)=1171.6  F(20)= 101.6(0.0000; 86)", "  "}},
  };
  for (const auto& c : cases) {
    // A new recorder for each case starts with no lines and must exist before the write; its
    // destructor puts the previous sink back.
    window_recorder win;
    c.write();
    EXPECT_EQ(win.lines, c.lines);
  }
}

}  // namespace
