// The settings writer: the file written from the defaults, the round trip through the
// reader, the backup copy and a failing write.
#include <filesystem>
#include <fstream>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_set.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += fortio::trim(l) + "\n";
  return text;
}

}  // namespace

class SettingsWriter : public plotvue_test::scratch_test {};

TEST_F(SettingsWriter, FileWrittenFromTheDefaultsIsTheGoldenFile) {
  start_plotvue();
  const std::string golden = std::string(PLOTVUE_DATA) + "/defaults.set";
  if (std::getenv("PLOTVUE_WRITE_GOLDEN")) write_file(golden, joined(plotvue_set_lines()));
  EXPECT_EQ(joined(plotvue_set_lines()), read_file(golden));
}
