// The microstructure files: the refinement program's .MIC records in their three forms,
// the Williamson-Hall and size-strain plots and the conversion between them, the
// .WHP/.ASS files written and read back, the peak fit's .IPC file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_prf.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

// A .MIC record as the refinement program writes it: normal (integer indices), with
// real indices (a satellite), or resolution-limited.
std::string mic_record(float s, float beta, std::vector<float> hkl, bool real = false) {
  std::string r;
  for (float v : {s, 0.1f, 0.05f, 0.2f, 0.1f, 1.5f, 2.5f, beta, 5.0f}) r += fortio::edit("F10.4", v);
  r += fortio::edit("F10.2", 1234.5f) + fortio::edit("F10.4", 12.5f);
  for (float h : hkl) r += real ? fortio::edit("F6.2", h) : fortio::edit("I6", static_cast<int>(h));
  r += "  ";
  for (float v : {40.0f, 0.2f, 0.5f}) r += fortio::edit("F8.4", v);
  r += fortio::edit("F10.2", 100.0f) + fortio::edit("F10.2", 98.0f) + fortio::edit("F10.4", 3.0f);
  return r + "\n";
}

std::string resolution_limited(float s) {
  std::string r;
  for (float v : {s, 0.1f, 0.12f, 0.2f, 0.25f, -0.01f, -0.05f}) r += fortio::edit("F8.4", v);
  for (int v : {1, 1, 0, 0}) r += fortio::edit("I6", v);
  return r + " <- Resolution limited\n";
}

class Microstructure : public plotvue_test::reading_test {
 protected:
  bool read(const std::string& name, const std::string& text, int format) {
    pv.file_name = write_file(name, text);
    pv.Num_file_format = format;
    hl::clear_transcript();
    lecture_mic_file();
    return pv.Lecture_ok;
  }
};

const std::string mic_header = "!  MICRO-STRUCTURAL ANALYSIS\n!    s=1/d     HGo       HGi\n";

// The three record forms: normal ones and satellites are points (the satellite's real
// indices in its label), resolution-limited ones are counted apart; the blank line before
// the summary ends the list.  In the size-strain plot the point (0.25, 4.0) is (64, 256).
TEST_F(Microstructure, RecordFormsOfTheRefinementProgram) {
  const std::string text = mic_header + mic_record(0.25f, 4.0f, {1, 0, 2}) + resolution_limited(0.3f) +
                           mic_record(0.5f, 6.0f, {0.5f, 0.0f, 1.0f}, true) + resolution_limited(0.6f) + "\n" +
                           "  Average apparent size   and standard deviation (anisotropy):    100.00 (    1.00)\n";
  pv.WHP_plot = true;
  ASSERT_TRUE(read("a.mic", text, 201)) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(pv.X(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 4.0f);
  EXPECT_EQ(pv.hkl(1), "(  1  0  2)");
  EXPECT_EQ(pv.hkl(2), "(  0.50  0.00  1.00)");
  EXPECT_EQ(pvu_mic::resolution_limited, 2);
  EXPECT_TRUE(pv.hkl_indices);
  EXPECT_EQ(pv.legend_X.text, pv.WHP_X_legende);
  EXPECT_EQ(pv.data_file(1).title, "a.mic");

  pv.Npat = pv.nb_pattern_to_plot = 0;
  pv.WHP_plot = false, pv.ASS_plot = true;
  ASSERT_TRUE(read("a.mic", text, 201)) << boxes_text();
  EXPECT_FLOAT_EQ(pv.X(1, 1), 64.0f);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 256.0f);
  EXPECT_EQ(pv.legend_Y.text, pv.ASS_Y_legende);

  // A record with s = 0 ends the list without being counted; asterisks are a read error.
  pv.Npat = pv.nb_pattern_to_plot = 0;
  ASSERT_TRUE(read("b.mic", mic_header + mic_record(0.25f, 4.0f, {1, 0, 2}) + mic_record(0, 1, {0, 0, 0}) +
                                mic_record(0.5f, 4.0f, {1, 1, 2}),
                   201));
  EXPECT_EQ(pv.nombre_de_points(1), 1);
  std::string stars = mic_record(0.25f, 4.0f, {1, 0, 2});
  stars.replace(70, 10, std::string(10, '*'));
  pv.Npat = pv.nb_pattern_to_plot = 0;
  EXPECT_FALSE(read("c.mic", mic_header + stars, 201));
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_NE(boxes_text().find("!! Erroneous PNMIC format !! (line 3)"), std::string::npos) << boxes_text();
}

// Williamson-Hall to size-strain and back converts the microstructure patterns only.
TEST_F(Microstructure, ConversionsTouchTheMicrostructurePatternsOnly) {
  pv.WHP_plot = true;
  ASSERT_TRUE(read("a.whp", "! comment\n0.25 4.0\n0.5 6.0\n", 202));
  pv.Npat = pv.nb_pattern_to_plot = 2;
  pv.data_file(2).format = 1;
  pv.nombre_de_points(2) = 1;
  pv.X(1, 2) = 0.25f, pv.Y(1, 2) = 4.0f;
  change_from_whp_to_ass();
  EXPECT_FLOAT_EQ(pv.X(1, 1), 64.0f);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 256.0f);
  EXPECT_FLOAT_EQ(pv.X(2, 1), 24.0f);
  EXPECT_FLOAT_EQ(pv.Y(2, 1), 144.0f);
  EXPECT_EQ(pv.X(1, 2), 0.25f) << "a pattern of another kind";
  EXPECT_EQ(pv.legend_X.text, pv.ASS_X_legende);
  change_from_ass_to_whp();
  EXPECT_FLOAT_EQ(pv.X(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(pv.X(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(pv.Y(2, 1), 6.0f);
  EXPECT_EQ(pv.legend_Y.text, pv.WHP_Y_legende);
}

// A saved pattern reads back as the same points (last point first in the file), with or
// without indices; the file's lines are the golden ones.
TEST_F(Microstructure, SavedFilesReadBack) {
  struct row {
    const char* data;
    int format;
    bool whp;
    const char* saved;
    const char* golden;
  } rows[] = {
      {"0.1 2.5\n0.2 3.0\n", 202, true, "out", "readers/mic_saved.whp"},
      {"250.0 625.0 1 0 2\n75.0 56.25 1 1 0\n10.0 1.0 2 0 0\n", 203, false, "out.ASS", "readers/mic_saved.ass"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.format);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.WHP_plot = r.whp, pv.ASS_plot = !r.whp;
    ASSERT_TRUE(read("in.dat", r.data, r.format)) << boxes_text();
    const int n = pv.nombre_de_points(1);
    std::vector<float> x, y;
    std::vector<std::string> labels;
    for (int i = 1; i <= n; ++i) x.push_back(pv.X(i, 1)), y.push_back(pv.Y(i, 1)), labels.push_back(pv.hkl(i));
    hl::script().file((dir_ / r.saved).string());
    save_as_mic_file();
    const std::string name = std::string(r.saved) + (r.whp ? ".WHP" : "");
    plotvue_test::expect_golden(r.golden, read_file(name));
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(read(name, read_file(name), r.format)) << boxes_text();
    ASSERT_EQ(pv.nombre_de_points(1), n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_FLOAT_EQ(pv.X(i, 1), x[static_cast<std::size_t>(n - i)]);
      EXPECT_FLOAT_EQ(pv.Y(i, 1), y[static_cast<std::size_t>(n - i)]);
      if (!r.whp) {
        EXPECT_EQ(pv.hkl(i), labels[static_cast<std::size_t>(n - i)]);
      }
    }
  }
}

// Refusals of the data files, and the .IPC file with and without indices.
TEST_F(Microstructure, IntrinsicProfilesAndRefusals) {
  EXPECT_FALSE(read("bad.whp", "0.1 2.5 3.0\n", 202));
  EXPECT_NE(boxes_text().find("!! Erroneous format !!"), std::string::npos);
  EXPECT_EQ(pv.Npat, 0);

  std::string row19 = " 30.0000    0.2500";
  for (int k = 3; k <= 19; ++k) row19 += k == 15 ? "  4.0000" : "  1.0000";
  pv.WHP_plot = true;
  ASSERT_TRUE(read("a_PF.IPC", "! Position    d*\n" + row19 + "\n" + row19 + "\n", 204)) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(pv.X(1, 1), 0.25f) << "d*, the abscissa of a Williamson-Hall plot";
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 4.0f);
  EXPECT_FALSE(pv.hkl_indices);
  pv.Npat = pv.nb_pattern_to_plot = 0;
  ASSERT_TRUE(read("b_PF.IPC", row19 + "   1   1   0\n", 204)) << boxes_text();
  EXPECT_TRUE(pv.hkl_indices);
  EXPECT_EQ(pv.hkl(1), "(  1  1  0)");
}

}  // namespace
