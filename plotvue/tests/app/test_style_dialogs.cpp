// The per-pattern style dialogs answered by a scripted user: the "same for all"
// question, colours, markers, line styles and pen widths, and which of the four style
// arrays each pattern's answer lands in.
#include <array>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using plotvue_params::pattern_style_type;

namespace {

class StyleDialogs : public plot_test::plot_fixture {
 protected:
  // Five plotted patterns of which 2 is hidden; the log on.
  void five_patterns() {
    for (int p = 1; p <= 5; ++p) ramp(p, 3);
    pv.trace_pattern(2) = false;
    pv.nb_pattern_to_plot = 4;
    pv.log_file = true;
    pv.log_file_name = "plotvue.log";
    write_file("plotvue.log", "");
  }
  std::string log() const { return read_file("plotvue.log"); }
  // The items of the last dialog shown, as the transcript lists them.
  static std::vector<std::string> shown_items() {
    std::vector<std::string> out;
    const auto& t = hl::transcript();
    std::size_t start = t.size();
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].starts_with("dialog_box ")) start = i;
    for (std::size_t i = start; i < t.size() && (i == start || (t[i].starts_with("  ") && std::isdigit(static_cast<unsigned char>(t[i][2])))); ++i) out.push_back(t[i]);
    return out;
  }
};

}  // namespace

// The style record of a pattern: profile curves 1-4, fit curves 1-5, microstructure
// patterns, else the data patterns.  A colour "for all curves" lands in each pattern's
// own array and recolours the 3-D lines.
TEST_F(StyleDialogs, EachPatternsAnswerLandsInTheArrayItsPlotDrawsWith) {
  struct {
    const char* name;
    bool profile, fit, mic;
    std::array<char, 6> array;  // per pattern 1-6: P profile, X fit, M microstructure, D data
  } cases[] = {
      {"data", false, false, false, {'D', 'D', 'D', 'D', 'D', 'D'}},
      {"refinement profile", true, false, false, {'P', 'P', 'P', 'P', 'D', 'D'}},
      {"profile-fit file", false, true, false, {'X', 'X', 'X', 'X', 'X', 'D'}},
      {"microstructure", false, false, true, {'M', 'M', 'M', 'M', 'M', 'M'}},
      {"profile before fit", true, true, true, {'P', 'P', 'P', 'P', 'X', 'M'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    for (int p = 1; p <= 6; ++p) ramp(p, 3);
    pv.prof_fit_type.Pravon = c.profile;
    pv.file_.XRF = c.fit;
    pv.file_.MIC = c.mic;
    pv.same_for_all = true;
    hl::script().colour(4242);
    change_pattern_color();
    EXPECT_TRUE(pv.modif_pattern_color);
    EXPECT_EQ(pv.common_color, 4242);
    for (int p = 1; p <= 6; ++p) {
      const char a = c.array[static_cast<std::size_t>(p - 1)];
      EXPECT_EQ(pv.PRF_pattern(p).color == 4242, a == 'P') << p;
      EXPECT_EQ(pv.XRF_pattern(p).color == 4242, a == 'X') << p;
      EXPECT_EQ(pv.MIC_pattern(p).color == 4242, a == 'M') << p;
      EXPECT_EQ(pv.pattern(p).color == 4242, a == 'D') << p;
    }
  }
}

TEST_F(StyleDialogs, SameForAllQuestion) {
  struct {
    const char* noun;
    std::vector<hl::dialog_action> actions;
    int result;
    bool same_before;
    bool ok, same;
    const char* first_label;
  } cases[] = {
      {"color", {}, realwin::id_ok, false, true, true, "same color for all files        "},
      {"pen width", {hl::set_value(1, 0), hl::set_value(2, 1)}, realwin::id_ok, true, true, false,
       "same pen width for all files    "},
      {"wavelength", {}, realwin::id_cancel, true, false, true, "same wavelength for all files   "},
      {"a noun of thirty characters long", {}, realwin::id_cancel, false, false, false,
       "same a noun of thirty characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noun);
    hl::clear_transcript();
    pv.same_for_all = c.same_before;
    pv.click_on_ok = !c.ok;
    hl::script().dialog(c.result, c.actions);
    dialog_box_same_for_all(c.noun);
    EXPECT_EQ(pv.click_on_ok, c.ok);
    EXPECT_EQ(pv.same_for_all, c.same);
    const auto items = shown_items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "dialog_box \"Select " + std::string(c.noun) + "\" items=4 width=125");
    EXPECT_EQ(items[1], "  1 radio \"" + std::string(c.first_label) + "\" value=1");
    EXPECT_TRUE(items[2].starts_with("  2 radio \"one file, one ")) << items[2];
  }
}

// Markers: one pattern at a time or all plotted patterns at once, the size read after the
// kind, the log listing every pattern.
TEST_F(StyleDialogs, Markers) {
  struct {
    const char* name;
    bool all;
    int kind_before;
    std::vector<hl::dialog_action> actions;
    int result;
    int kind3, kind2;  // pattern 3 (asked about) and hidden pattern 2 after the dialog
    float size3;
    bool logged;
  } cases[] = {
      {"one pattern: kind and size", false, 4, {hl::set_value(8, 1), hl::set_text(11, "2.5")}, realwin::id_ok, 7, 4, 2.5f, true},
      {"one pattern: unreadable size keeps the new kind", false, 4, {hl::set_value(3, 1), hl::set_text(11, "big")},
       realwin::id_ok, 2, 4, 1.5f, false},
      {"one pattern: kind 0 shown unchosen stays 0", false, 0, {}, realwin::id_ok, 0, 0, 1.5f, true},
      {"one pattern: Cancel", false, 4, {hl::set_value(8, 1), hl::set_text(11, "3")}, realwin::id_cancel, 4, 4, 1.5f, false},
      {"all: kind and size to the plotted patterns", true, 4, {hl::set_value(2, 1), hl::set_text(11, "3")},
       realwin::id_ok, 1, 4, 3.0f, true},
      {"all: an empty size is 0", true, 4, {hl::set_value(6, 1), hl::set_text(11, " ")}, realwin::id_ok, 5, 4, 0.0f, true},
      {"all: unreadable size changes no marker", true, 4, {hl::set_value(6, 1), hl::set_text(11, "x")}, realwin::id_ok, 4,
       4, 1.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    five_patterns();
    for (int p = 1; p <= 5; ++p) pv.pattern(p).type = c.kind_before, pv.pattern(p).size = 1.5f;
    pv.same_for_all = c.all;
    hl::script().dialog(c.result, c.actions);
    dialog_box_select_marker(3);
    EXPECT_EQ(pv.modif_pattern_marker, c.result == realwin::id_ok);
    EXPECT_EQ(pv.pattern(3).type, c.kind3);
    EXPECT_FLOAT_EQ(pv.pattern(3).size, c.size3);
    EXPECT_EQ(pv.pattern(2).type, c.kind2);
    const auto items = shown_items();
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(items[0], std::string("dialog_box \"") + (c.all ? "Same marker for all curves" : " 3- pattern3.xy") +
                            "\" items=13 width=100");
    for (int k = 1; k <= 8; ++k)
      EXPECT_NE(items[static_cast<std::size_t>(k + 1)].find(k == c.kind_before ? "value=1" : "value=0"), std::string::npos)
          << items[static_cast<std::size_t>(k + 1)];
    EXPECT_EQ(items[11], "  11 edit_real \"\" text=\"1.5\"");
    EXPECT_EQ(!log().empty(), c.logged) << log();
  }
}

TEST_F(StyleDialogs, MarkerLogListsEveryPattern) {
  five_patterns();
  pv.same_for_all = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(5, 1), hl::set_text(11, "2.5")});
  dialog_box_select_marker(1);
  // A blank, then 8 blanks, I3, a blank, the name in 24 columns, the marker in 16, 3 blanks
  // and the size in F4.0 (2.5 rounds to even, as gfortran writes it).
  EXPECT_EQ(log(),
            "           1 pattern1.xy             Circle               2.\n"
            "           2 pattern2.xy                                  0.\n"
            "           3 pattern3.xy             Circle               2.\n"
            "           4 pattern4.xy             Circle               2.\n"
            "           5 pattern5.xy             Circle               2.\n");
  // The kind of the last "same for all" choice serves when none is chosen.
  hl::script().dialog(realwin::id_ok, {hl::set_value(5, 0), hl::set_text(11, "1")});
  pv.pattern(1).type = 0;
  dialog_box_select_marker(1);
  EXPECT_EQ(pv.pattern(1).type, 4);
  EXPECT_FLOAT_EQ(pv.pattern(4).size, 1.0f);
}

// The style dialog shows, and changes, the record the pattern draws with; "same for
// all" changes only plotted patterns.
TEST_F(StyleDialogs, LineStyles) {
  five_patterns();
  pv.prof_fit_type.Pravon = true;
  pv.PRF_pattern(3).style = 4;
  pv.pattern(3).style = 1;
  pv.same_for_all = false;
  hl::script().dialog(realwin::id_ok, {hl::set_value(6, 0), hl::set_value(4, 1)});
  dialog_box_select_style(3);
  auto items = shown_items();
  EXPECT_EQ(items[6], "  6 radio \"Histogram               \" value=1");
  EXPECT_EQ(pv.PRF_pattern(3).style, 2);
  EXPECT_EQ(pv.pattern(3).style, 1);
  EXPECT_TRUE(pv.modif_pattern_style);
  EXPECT_NE(log().find("           3 pattern3.xy             Dashed line\n"), std::string::npos) << log();

  pv.same_for_all = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 0), hl::set_value(3, 0), hl::set_value(7, 1)});
  dialog_box_select_style(1);
  for (int p : {1, 3, 4}) EXPECT_EQ(pv.PRF_pattern(p).style, 5) << p;
  EXPECT_EQ(pv.PRF_pattern(2).style, 1);  // hidden
  EXPECT_EQ(pv.pattern(5).style, 5);      // pattern 5 of a profile plot is a data pattern
  EXPECT_EQ(pv.pattern(2).style, 1);

  hl::script().dialog(realwin::id_cancel, {hl::set_value(2, 1)});
  dialog_box_select_style(1);
  EXPECT_FALSE(pv.modif_pattern_style);
  EXPECT_EQ(pv.PRF_pattern(1).style, 5);
}

TEST_F(StyleDialogs, PenWidths) {
  struct {
    const char* name;
    bool all;
    const char* text;
    int result;
    int width3, width4, common;
    bool logged;
  } cases[] = {
      {"one pattern", false, "3", realwin::id_ok, 3, 1, 0, true},
      {"one pattern, unreadable", false, "thick", realwin::id_ok, 1, 1, 0, false},
      {"all, emptied field is 0", true, "", realwin::id_ok, 0, 0, 0, true},
      {"all, 4", true, "4", realwin::id_ok, 4, 4, 4, true},
      {"all, Cancel", true, "4", realwin::id_cancel, 1, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    five_patterns();
    pv.pattern(3).pen_width = 1;
    pv.common_pen_width = 0;
    pv.same_for_all = c.all;
    hl::script().dialog(c.result, {hl::set_text(2, c.text)});
    dialog_box_select_pen_width(3);
    EXPECT_EQ(pv.pattern(3).pen_width, c.width3);
    EXPECT_EQ(pv.pattern(4).pen_width, c.width4);
    EXPECT_EQ(pv.pattern(2).pen_width, 1);
    EXPECT_EQ(pv.common_pen_width, c.common);
    EXPECT_EQ(shown_items()[2], "  2 edit_integer \"\" text=\"1\" value=1");
    EXPECT_EQ(!log().empty(), c.logged) << log();
  }
}
