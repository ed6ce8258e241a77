// Plot texts: the axis legends with the Greek pieces of the standard X legends, the main
// title, and the file-name list with its header, line spacing and style samples.
#include <gtest/gtest.h>

#include <cstdio>

#include "plot_fixture.h"

using plot_test::fx;
using plot_test::pv;
using namespace pvu_plot;

namespace {

class PlotTexts : public plot_test::plot_fixture {
 protected:
  // The texts drawn, each with the face of the font selected before it.
  std::vector<std::string> legend_texts() {
    std::vector<std::string> out;
    std::string face;
    for (const auto& l : drawn([](int c) { display_legendes(c); })) {
      // In a line such as font "Symbol" the quotes stand at columns 5 and 12, so the length 12 - 4
      // = 8 takes the name with both quotes, as the expected texts have it. The face is kept until
      // the next font line, since several texts may follow one font.
      if (l.starts_with("font ")) face = l.substr(5, l.find('"', 6) - 4);
      if (l.starts_with("text ")) out.push_back(face + " " + l.substr(5));
    }
    return out;
  }
};

TEST_F(PlotTexts, StandardXLegendsTakeTheGreekFace) {
  // display_legendes draws all three legends; with the Y legend and the main title empty, the list
  // holds pieces of the X legend alone.
  pv.legend_Y.text.clear();
  pv.legend_main.text.clear();
  pv.legend_X.position_X = 0.4f, pv.legend_X.position_Y = 0.9f, pv.legend_X.color = 5;
  // Only the first piece of a legend has coordinates; the pieces after it carry "cont" in their
  // place.
  const std::string at = fx(0.4) + " " + fx(0.9) + " colour=5 bg=-1 ";
  // Trailing blanks do not hinder the match with a standard legend, but a small t or a lost final
  // dot does, and the text is then drawn as typed. With a font chosen by the user the text still
  // becomes 2q, yet the face stays that of the legend. In the Symbol face q, m and l show as
  // theta, mu and lambda.
  struct {
    const char* legend;
    bool chosen;
    std::vector<std::string> texts;
  } cases[] = {
      {"2 Theta (deg.)", false, {"\"Symbol\" " + at + "\"2q (\\xB0)\""}},
      {"2 Theta (deg.)   ", false, {"\"Symbol\" " + at + "\"2q (\\xB0)\""}},
      {"2 theta (deg.)", false, {"\"Times New Roman\" " + at + "\"2 theta (deg.)\""}},
      {"2 Theta (deg)", false, {"\"Times New Roman\" " + at + "\"2 Theta (deg)\""}},
      {"2 Theta (deg.)", true, {"\"Times New Roman\" " + at + "\"2q (\\xB0)\""}},
      {"t.o.f. (microsec.)", false,
       {"\"Times New Roman\" " + at + "\"t.o.f. (\"", "\"Symbol\" cont colour=5 bg=-1 \"m \"",
        "\"Times New Roman\" cont colour=5 bg=-1 \"sec.)\""}},
      {"sin Theta / lambda (\xC5-1)", false,
       {"\"Times New Roman\" " + at + "\"sin\"", "\"Symbol\" cont colour=5 bg=-1 \"q \"",
        "\"Times New Roman\" cont colour=5 bg=-1 \"/\"", "\"Symbol\" cont colour=5 bg=-1 \"l\"",
        "\"Times New Roman\" cont colour=5 bg=-1 \" (\\xC5-1)\""}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    pv.legend_X.text = c.legend;
    // Set in each case, so the one case with a chosen font does not leak into those after it.
    pv.modif_font = c.chosen;
    EXPECT_EQ(legend_texts(), c.texts);
  }
}

TEST_F(PlotTexts, YLegendAndMainTitle) {
  pv.legend_X.text.clear();
  // The two trailing blanks must be gone from the drawn text.
  pv.legend_Y.text = "Intensity  ";
  pv.legend_Y.position_X = 0.02f, pv.legend_Y.position_Y = 0.6f, pv.legend_Y.color = 9;
  pv.legend_main.text = "Silicon";
  pv.legend_main.color = 3, pv.legend_main.position_Y = 0.05f;
  // Any negative X asks for a centred title; its size plays no part, so both values give the same
  // line.
  for (float x : {-0.5f, -3.0f}) {
    pv.legend_main.position_X = x;
    EXPECT_EQ(legend_texts(), (std::vector<std::string>{"\"Times New Roman\" " + fx(0.02) + " " + fx(0.6) + " colour=9 bg=-1 \"Intensity\"",
                                                        "\"Times New Roman\" centre " + fx(0.05) + " colour=3 bg=-1 \"Silicon\""}));
  }
  // Zero is already a real position: the title starts at the left edge instead of being centred.
  pv.legend_main.position_X = 0;
  EXPECT_EQ(legend_texts().back(), "\"Times New Roman\" " + fx(0) + " " + fx(0.05) + " colour=3 bg=-1 \"Silicon\"");
  pv.legend_Y.text.clear();
  // A title of blanks alone counts as empty and draws nothing.
  pv.legend_main.text = "  ";
  EXPECT_TRUE(legend_texts().empty());
}

TEST_F(PlotTexts, FileNameList) {
  pv.legend_filename.position_X = 0.7f, pv.legend_filename.position_Y = 0.2f;
  ramp(1, 2, 10);
  ramp(2, 2, 20);
  ramp(3, 2, 30);
  ramp(4, 2, 40);
  pv.data_file(2).title = "_";
  pv.trace_pattern(3) = false;
  pv.set_pattern(4).style = 2;  // dashed sample
  pv.set_pattern(4).type = 1, pv.set_pattern(4).size = 2;
  for (bool positive : {true, false}) {
    SCOPED_TRACE(positive);
    pv.plot_in_positive_order = positive;
    dessin();
    std::vector<std::string> names, dashed;
    for (const auto& l : drawn([](int c) { display_file_name(c); })) {
      if (l.starts_with("text ")) names.push_back(l.substr(5));
      // Colour 40 belongs to pattern 4 alone, so these pens can only come from its dashed sample.
      if (l.starts_with("pen 40 dashed")) dashed.push_back(l);
    }
    // Pattern 2 ("_") keeps its line empty, pattern 3 (not shown) takes none.
    const std::string first = fx(0.7) + " " + fx(0.2) + " colour=";
    // Lines are 0.035 apart. Patterns 1, 2 and 4 take the three places, so the second visible name
    // stands two steps down, at 0.27. Pattern 2 is the middle one in either order, which is why
    // both orders share these positions.
    const std::string second = fx(0.7) + " " + fx(0.2 + 2 * 0.035) + " colour=";
    if (positive)
      EXPECT_EQ(names, (std::vector<std::string>{first + "10 bg=-1 \"pattern1.xy\"", second + "40 bg=-1 \"pattern4.xy\""}));
    else
      EXPECT_EQ(names, (std::vector<std::string>{first + "40 bg=-1 \"pattern4.xy\"", second + "10 bg=-1 \"pattern1.xy\""}));
    EXPECT_EQ(dashed.size(), 1u);
  }
  // A profile plot names its file first, in the title's colour.
  pv.file_.RIETVELD = true;
  pv.PRF_reduit = "si.prf";
  pv.legend_main.color = 77;
  // The list begins at 0.7, 0.2; the header stands 0.025 to its left and one line of 0.035 above
  // it, at 0.675, 0.165.
  const auto lines = drawn([](int c) { display_file_name(c); });
  std::string header;
  // Only the first text counts, so a header drawn after the names would fail here.
  for (const auto& l : lines)
    if (l.starts_with("text ")) { header = l; break; }
  EXPECT_EQ(header, "text " + fx(0.675) + " " + fx(0.165) + " colour=77 bg=-1 \"si.prf:\"");
}

// The sample beside a name: its marker and a line 0.03 long, 0.04 to the left.
TEST_F(PlotTexts, StyleSampleBesideTheName) {
  pv.legend_filename.position_X = 0.7f, pv.legend_filename.position_Y = 0.2f;
  ramp(1, 2, 10);
  // The first value is the colour and the last the line width, seen again in the expected pen as
  // 10 and 3px.
  pv.set_pattern(1) = {10, 8, 2.0f, 1, 3};
  pv.plot_in_positive_order = true;
  dessin();
  const auto lines = drawn([](int c) { display_file_name(c); });
  // The sample is centred at 0.7 - 0.04 = 0.66 and 0.2 + 0.015 = 0.215. The marker is an upright
  // stroke reaching 2 * 0.004 to each side, from 0.207 to 0.223; the line runs from 0.645 to
  // 0.675.
  const double x = 0.66, y = 0.215, s = 0.004;
  const std::vector<std::string> expected = {
      "pen 10 solid 3px", "line " + fx(x) + " " + fx(y - 2 * s) + " " + fx(x) + " " + fx(y + 2 * s),
      "line " + fx(x - 0.015) + " " + fx(y) + " " + fx(x + 0.015) + " " + fx(y)};
  // Other drawing may come before the sample, but from its pen on the three lines must follow each
  // other directly.
  auto it = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(it, lines.end());
  EXPECT_EQ(std::vector<std::string>(it, it + 3), expected);
}

}  // namespace
