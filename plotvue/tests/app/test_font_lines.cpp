// Font and legend-position lines.
#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_font.h"
#include "realwin.h"

using plotvue_params::pv;

class FontLines : public plotvue_test::scratch_test {};

TEST_F(FontLines, FontLineSelectsOnlyWhatItReads) {
  // Four logical fields of 11 characters each, in the order italic, underline, strikeout, bold, so
  // this string asks for bold alone.
  const std::string flags = "          F          F          F          T";
  struct {
    std::string line;
    // False where the line must be refused: nothing after the label, a size such as 1x that is not
    // a number, or one flag where four are needed. A lower-case t in a complete line is accepted
    // but sets no style.
    bool changes;
    const char* face;
    int size;
    bool bold, italic;
  } cases[] = {
      {" main title   :  " + fortio::fixlen("Arial", 20) + "      18" + flags, true, "Arial", 18, true, false},
      {" main title   :  " + fortio::fixlen("Arial", 20) + "      18          t          f          f          t",
       true, "Arial", 18, false, false},
      {" main title   :  ", false, "", 0, false, false},
      {" main title   :  " + fortio::fixlen("Arial", 20) + "      1x" + flags, false, "", 0, false, false},
      {" main title   :  " + fortio::fixlen("Arial", 20) + "      18          F", false, "", 0, false, false},
      {"  " + fortio::fixlen("Courier New", 20) + "      10          T          F          F          F", true,
       "Courier New", 10, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The marker -7 shows that a refused line leaves the caller's handle as it was, which a reset
    // to 0 would not.
    int font = -7;
    read_font_params(c.line, font);
    if (!c.changes) {
      EXPECT_EQ(font, -7);
      continue;
    }
    realwin::font_data d;
    ASSERT_TRUE(realwin::get_font_data(font, d));
    EXPECT_EQ(d.face, c.face);
    EXPECT_EQ(d.size, c.size);
    EXPECT_EQ(d.bold, c.bold);
    EXPECT_EQ(d.italic, c.italic);
  }
}

TEST_F(FontLines, LegendPositionsNeedThreeNumbers) {
  // Each call takes the next line, so the four calls below meet three numbers, then two, then none
  // after the label, then the end of the text.
  macros::text_lines file("   X legend:   0.5 0.9 10\n   Y legend:   0.1 0.4\n   main:   \n", 132);
  float x = 0, y = 0, r = 0;
  bool ok = true;
  read_legende_positions(file, x, y, r, ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(r, 10.0f);
  read_legende_positions(file, x, y, r, ok);
  EXPECT_FALSE(ok);
  ok = true;
  // With -2 as marker, a label without numbers is seen to leave x alone and still count as a
  // success, unlike the line with two numbers.
  x = y = r = -2;
  read_legende_positions(file, x, y, r, ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(x, -2.0f);
  read_legende_positions(file, x, y, r, ok);  // no more lines
  EXPECT_FALSE(ok);
}

TEST_F(FontLines, FontBlockVariants) {
  pv.legend_main.font = realwin::select_font("Arial", 18, false, false, false, true);
  pv.legend_X.font = realwin::select_font("Times New Roman", 14, true, false, false, true);
  pv.legend_X.text = "2 Theta (deg.)";
  for (int* f : {&pv.legend_Y.font, &pv.grad_X.font, &pv.grad_Y.font, &pv.legend_filename.font,
                 &pv.indices_hkl.font, &pv.dialog_box_font})
    *f = realwin::select_font("Courier", 10);
  std::vector<std::string> set, pgf, pvu;
  write_text_fonts("set", set);
  write_text_fonts("pgf", pgf);
  write_text_fonts("pvu", pvu);
  ASSERT_EQ(set.size(), 10u);
  EXPECT_EQ(set[0], "");
  EXPECT_EQ(set[2], " main title   :  Arial                     18          F          F          F          T");
  EXPECT_EQ(set[8].substr(0, 17), " (hkl) indices:  ");
  ASSERT_EQ(pgf.size(), 8u);
  EXPECT_EQ(pgf[0], "# TEXT FONTS:     Typeface               point     italic  underline  strikeout       bold");
  // The X legend is given in Symbol although Times New Roman is selected, while its size, italic
  // and bold carry over; the pvu block keeps the selected face.
  EXPECT_EQ(pgf[2], "#      X LEGEND:  Symbol                    14          T          F          F          T");
  EXPECT_EQ(pgf[7].substr(0, 17), " dialog boxes :  ");
  ASSERT_EQ(pvu.size(), 8u);
  // The 37 characters are the 17 of the label and the face padded to 20.
  EXPECT_EQ(pvu[2].substr(0, 37), " X legend     :  Times New Roman     ");
  // What the settings variant writes, the reader reads back.
  int font = 0;
  read_font_params(set[2], font);
  realwin::font_data d;
  ASSERT_TRUE(realwin::get_font_data(font, d));
  EXPECT_EQ(d.face, "Arial");
  EXPECT_TRUE(d.bold);
}
