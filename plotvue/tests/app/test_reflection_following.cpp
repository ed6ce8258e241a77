// One reflection followed through a cyclic reflection list (command 97): the list chosen,
// the reflection and the quantity asked, the curve over the runs that list it (a warning
// for the runs that do not), the previous/next reflection buttons.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_plot.h"
#include "pvu_series.h"
#include "pvu_seq.h"

namespace hl = realwin::headless;
using plot_test::call;
using plotvue_params::pv;

namespace {

// A run's reflection file as the refinement program writes it (no propagation vectors).
std::string run_file(double t, const std::vector<std::string>& reflections) {
  char b[120];
  std::snprintf(b, sizeof b, "%8d%8d%8.2f    <-- The number of effective reflections may be lower\n",
                static_cast<int>(reflections.size()), 1, t);
  std::string s = " Pattern#  1 Phase No:   1 Corundum\n" + std::string(b);
  for (const auto& r : reflections) s += r + "\n";
  return s;
}
const std::string r012 = "   0   1   2    6          5.534          0.287      26.4723       0.4988";
const std::string r104 = "   1   0   4    6          5.838          0.428      36.4043       0.4733";
const std::string r110 = "   1   1   0    6          0.752          0.226      39.1273       0.4663";

class ReflectionFollowing : public plot_test::plot_fixture {
 protected:
  // The cyclic list of runs at these temperatures; the second run lacks (1 0 4) when asked.
  std::string list(const std::vector<double>& t, bool gap = false) {
    std::vector<pvu_seq::pncyc_run> runs;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const std::string name = "yy" + std::to_string(i + 1);
      std::string shifted = r104;
      shifted.replace(50, 10, std::to_string(36.4 + static_cast<double>(i)).substr(0, 7) + "   ");
      const std::vector<std::string> lines =
          gap && i == 1 ? std::vector<std::string>{r012, r110} : std::vector<std::string>{r012, shifted, r110};
      write_file(name + "_1.hkl", run_file(t[i], lines));
      runs.push_back({name + ".dat", name + "_1.hkl"});
    }
    return write_file("yy_pncyc.hkl", pvu_seq::pncyc_list_text("abc.pcr", static_cast<int>(t.size()), runs));
  }
  int redraws() const { return pvu_plot::core.redraw_requests; }
};

TEST_F(ReflectionFollowing, PositionOfOneReflectionSkippingARunWithoutIt) {
  const std::string path = list({100, 200, 300}, true);
  hl::script()
      .file(path)
      .dialog(realwin::id_ok, {hl::set_value(1, 2), hl::set_value(3, 1)})
      .message_box(realwin::id_ok);
  call(97);
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_EQ(pv.scroll_name.PNCYC_hkl, path);
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"Select reflexion to plot:\"").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("entry 2 \"(   1   0   4)\"").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with(
                "message_box \"! Reflection (   1   0   4) is not listed in run(s) 2: skipped !\" title=\"Plotvue\"")
                .size(),
            1u);
  EXPECT_EQ(pv.PNCYC.nb_ref, 3);
  EXPECT_EQ(pv.PNCYC.selected_hkl, 2);
  EXPECT_EQ(pv.PNCYC.mode, "position");
  ASSERT_EQ(pv.Npat, 1);
  ASSERT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_EQ(pv.X(1, 1), 100.0f);
  EXPECT_EQ(pv.X(2, 1), 300.0f);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 36.4f);
  EXPECT_FLOAT_EQ(pv.Y(2, 1), 38.4f);
  EXPECT_EQ(pv.data_file(1).title, "(   1   0   4)");
  EXPECT_EQ(pv.legend_main.text, "(   1   0   4)");
  EXPECT_EQ(pv.legend_Y.text, "Bragg position");
  EXPECT_FALSE(pv.SEQ_file_order);
  EXPECT_FALSE(pv.trace_sigma);  // a position has no error bar
  EXPECT_TRUE(pv.file_.PNCYC_hkl);
  EXPECT_TRUE(pv.hkl_buttons);
}

// The buttons step through the list and stop at its ends without a redraw; a constant
// temperature plots against the run number; sigmas that do not vary draw no error bars.
TEST_F(ReflectionFollowing, SteppingAndTheFileOrder) {
  pv.scroll_name.PNCYC_hkl = list({295, 295, 295});
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1)});
  lecture_pncyc_hkl_list();
  ASSERT_EQ(pv.nombre_de_points(1), 3);
  EXPECT_EQ((std::vector<float>{pv.X(1, 1), pv.X(2, 1), pv.X(3, 1)}), (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(pv.SEQ_file_order);
  EXPECT_EQ(pv.legend_X.text, "file order");
  EXPECT_EQ(pv.legend_Y.text, "Intensity (arb. units)");
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 5.534f);
  EXPECT_FLOAT_EQ(pv.sigY(1, 1), 0.287f);

  struct step_case {
    int button, selected;
    bool redrawn;
    const char* title;
  } steps[] = {{2013, 1, false, "(   0   1   2)"}, {2014, 2, true, "(   1   0   4)"}, {2014, 3, true, "(   1   1   0)"},
               {2014, 3, false, "(   1   1   0)"}, {2013, 2, true, "(   1   0   4)"}};
  for (const step_case& s : steps) {
    const int before = redraws();
    call(s.button);
    EXPECT_EQ(pv.PNCYC.selected_hkl, s.selected) << s.button;
    EXPECT_EQ(redraws() > before, s.redrawn) << s.button << " to " << s.selected;
    EXPECT_EQ(pv.legend_main.text, s.title);
  }
  EXPECT_FLOAT_EQ(pv.Y(3, 1), 5.838f);
  EXPECT_TRUE(pv.trace_sigma == false);  // the same sigma in every run: no spread
}

// Cancel keeps the reflection followed before; a list without a block shows nothing.
TEST_F(ReflectionFollowing, CancelAndEmptyLists) {
  pv.scroll_name.PNCYC_hkl = list({10, 20});
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 3)});
  lecture_pncyc_hkl_list();
  ASSERT_EQ(pv.legend_main.text, "(   1   1   0)");
  hl::script().cancel();
  lecture_pncyc_hkl_list();
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_EQ(pv.PNCYC.selected_hkl, 3);
  EXPECT_EQ(pv.legend_main.text, "(   1   1   0)");
  EXPECT_EQ(pv.nombre_de_points(1), 2);

  pv.scroll_name.PNCYC_hkl = write_file("none_pncyc.hkl", "# Cyclic PRAVON: \n# Number of data files:     2\n#\n");
  hl::clear_transcript();
  lecture_pncyc_hkl_list();
  EXPECT_TRUE(plotvue_test::transcript_lines_with("dialog_box ").empty());
}

}  // namespace
