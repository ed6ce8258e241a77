// Single-crystal scans one reflection at a time: the numbered series of scan files, the
// scans of one file, the reflection list and the animated run with its Stop button.  The
// scan-file reader is a recording stand-in that loads one tiny scan.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

class ReflectionStepping : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    pvu_box::hklrama_pause_seconds = 0;
    pvu_box::read_scan_file = [this] {
      reads.push_back(std::filesystem::path(pv.file_name).filename().string());
      pattern(1, {1, 2, 3}, {5, 9, 5}, reads.back());
    };
  }
  void TearDown() override {
    pvu_box::read_scan_file = [] { lecture_fichier(); };
    pvu_box::hklrama_pause_seconds = 1.0f;
    plot_fixture::TearDown();
  }
  // Scan files of a series in the scratch folder.
  void series(const std::vector<std::string>& names) {
    for (const auto& n : names) write_file(n, "scan\n");
  }
  strings reads;
};

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

}  // namespace

TEST_F(ReflectionStepping, SeriesNames) {
  struct {
    const char* name;
    int number;
    const char* next;
  } cases[] = {{"hk.009", 10, "hk.010"}, {"hk.099", 100, "hk.100"}, {"hk.001", 0, "hk.000"},
               {"a.b/hk.5", 6, "a.b/hk.006"}, {"hk.999", 1000, "hk.1000"}, {"hk.000", -1, "hk.-1"}};
  for (const auto& c : cases) EXPECT_EQ(pvu_box::scan_file_name(c.name, c.number), c.next) << c.name;
}

TEST_F(ReflectionStepping, StepsThroughANumberedSeries) {
  series({"hk.009", "hk.010", "hk.099", "hk.100"});
  struct {
    const char* from;
    int step;
    bool end;
    const char* now;
  } cases[] = {{"hk.009", 1, false, "hk.010"}, {"hk.099", 1, false, "hk.100"}, {"hk.010", -1, false, "hk.009"},
               {"hk.100", 1, true, "hk.100"},  {"hk.009", -1, true, "hk.009"}, {"hk", 1, true, "hk"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.step));
    pv.file_.multi_scans = false;
    pv.file_name = (dir_ / c.from).string();
    reads.clear();
    int step = c.step;
    bool end = false;
    plot_another_hkl(step, end);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(std::filesystem::path(pv.file_name).filename().string(), c.now);
    EXPECT_EQ(reads.size(), c.end || std::string(c.from) == "hk" ? 0u : 1u);
    if (!reads.empty()) {
      EXPECT_EQ(pv.Num_file_format, 57);
    }
  }
}

// A run over a series steps one file a second and ends after the last; over the scans
// of one file it ends at the last scan (it never ended there before).
TEST_F(ReflectionStepping, AnimatedRunEndsAtTheEndOfItsScans) {
  series({"hk.001", "hk.002", "hk.003"});
  pv.file_name = (dir_ / "hk.001").string();
  pv.file_.DK3Q = true;
  call(2033);
  EXPECT_EQ(reads, (strings{"hk.002", "hk.003"}));
  EXPECT_FALSE(realwin::window_exists(pv.tmp_window_2));

  pv.file_.multi_scans = true;
  for (int p = 1; p <= 4; ++p) ramp(p, 3);
  pv.num_file_on_screen = 2;
  call(2033);
  EXPECT_EQ(pv.num_file_on_screen, 4);
  EXPECT_TRUE(pv.trace_pattern(4));
  EXPECT_FALSE(pv.trace_pattern(3));
  EXPECT_EQ(pv.nb_pattern_to_plot, 1);
  call(2031);
  EXPECT_EQ(pv.num_file_on_screen, 1);
  EXPECT_EQ(pv.pattern(1).color, 255);
}

// The Stop button pressed during the pause ends the run after its first step.
TEST_F(ReflectionStepping, StopButtonEndsTheRun) {
  series({"hk.001", "hk.002", "hk.003", "hk.004"});
  pv.file_name = (dir_ / "hk.001").string();
  pvu_box::hklrama_pause_seconds = 0.5f;
  hl::script().press_button("", 1);
  hklrama("forward");
  EXPECT_EQ(reads, strings{"hk.002"});
  EXPECT_TRUE(pv.stop_HKLrama);
  EXPECT_FALSE(realwin::window_exists(pv.stop_box));
  EXPECT_EQ(plotvue_test::transcript_lines_with("  1 button3 \"Stop HKLrama\" callback").size(), 1u);
  EXPECT_EQ(hl::script_errors(), 0);
  // A run over a name that cannot be stepped ends at once.
  pv.file_name = "scan_without_number";
  hklrama("forward");
  EXPECT_TRUE(reads.size() == 1u);
  // "stop" alone does nothing.
  reads.clear();
  hklrama("stop");
  EXPECT_TRUE(reads.empty());
}

TEST_F(ReflectionStepping, PickAReflectionFromTheList) {
  pv.file_.multi_scans = true;
  for (int p = 1; p <= 5; ++p) ramp(p, 3);
  pv.num_file_on_screen = 1;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 4)});
  call(214);
  EXPECT_EQ(pv.num_file_on_screen, 4);
  const auto entries = plotvue_test::transcript_lines_with("    entry ");
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[3], "    entry 4 \"/data/pattern4.xy\"");
  hl::script().dialog(realwin::id_cancel, {hl::set_value(1, 2)});
  call(214);
  EXPECT_EQ(pv.num_file_on_screen, 4);
}
