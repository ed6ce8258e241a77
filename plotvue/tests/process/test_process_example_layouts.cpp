// The silicon example in each of its layouts, opened from the command line as the README
// says (plotvue si_cu.<ext>, with the format number where the extension does not name
// one) in a copy of examples/plotvue: the program's transcript from its first drawing on
// is the layout's golden (tests/data/layouts/si_cu_<ext>.txt), and every layout draws the
// points of si_cu.xy, operation for operation.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::lines_of;
using process_test::plotvue_in;
using process_test::run;

namespace {

bool is_point_op(const std::string& line) {
  return line.starts_with("  | circle ") || line.starts_with("  | polyline ");
}

}  // namespace

class ExampleLayouts : public plotvue_test::scratch_test {
 protected:
  // The transcript of the run on the example file: the part from the first drawing on
  // without the points, and the points' operations.
  void open(const std::string& file, const std::string& format, std::string& transcript,
            std::vector<std::string>& points) {
    const std::string folder = "run_" + file;
    for (const std::string& f : {std::string("plotvue.set"), file})
      write_file(folder + "/" + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
    const std::string args = format.empty() ? file : file + " " + format;
    ASSERT_EQ(run(plotvue_in((dir_ / folder).string(), args)), 0) << read_file(folder + "/out.txt");
    bool drawn = false;
    for (const auto& line : lines_of(read_file(folder + "/transcript.txt"))) {
      drawn = drawn || line.starts_with("start_autopaint ");
      if (!drawn) continue;
      if (is_point_op(line))
        points.push_back(line);
      else
        transcript += line + "\n";
    }
  }
};

TEST_F(ExampleLayouts, EachLayoutHasItsGoldenAndDrawsTheSiliconPoints) {
  std::string xy_transcript;
  std::vector<std::string> xy_points;
  open("si_cu.xy", "", xy_transcript, xy_points);
  ASSERT_EQ(xy_points.size(), 1u + 5001u + 1u);  // the line, its markers, the file name's sample
  plotvue_test::expect_golden("layouts/si_cu_xy.txt", xy_transcript);
  const struct {
    const char* ext;
    const char* format;
  } cases[] = {{"uxd", ""}, {"udf", ""},  {"xrdml", ""},  {"csv", ""},  {"jcp", ""},
               {"cpi", ""}, {"gsa", "11"}, {"fxye", "11"}, {"dat", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    std::string transcript;
    std::vector<std::string> points;
    open(std::string("si_cu.") + c.ext, c.format, transcript, points);
    EXPECT_TRUE(points == xy_points) << points.size() << " point operations";
    plotvue_test::expect_golden(std::string("layouts/si_cu_") + c.ext + ".txt", transcript);
  }
}
