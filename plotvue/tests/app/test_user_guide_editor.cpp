// The editor of the user's guides starts like every other program of the settings: its
// name looked for on PATH, the document one argument, a console editor in a console window
// of the kit in the working folder, the program waiting for it.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_text.h"
#include "realwin_headless.h"

using plotvue_params::pv;

class UserGuideEditor : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    scratch_test::TearDown();
  }
  std::string path_;
};

TEST_F(UserGuideEditor, StartsThroughTheProgramStart) {
  realwin::headless::settings().spawn_processes = false;  // the starts are written down
  const std::string root = "/tmp/pvu guide " + std::to_string(::getpid());
  std::filesystem::create_directories(root + "/bin");
  std::filesystem::create_directories(root + "/pvu/docs");
  write_file(root + "/pvu/docs/plotvue.new", "news\n");
  const std::string editor = write_file(root + "/bin/guide-editor", "#!/bin/sh\n");
  ::chmod(editor.c_str(), 0755);
  setenv("PATH", (root + "/bin:" + path_).c_str(), 1);
  pv.plotvue_path_name = root + "/pvu";
  pv.data_directory = "/data/run one/";
  pv.my_editor.path = "guide-editor";  // a bare name, found on PATH
  const std::string guide = "\\\"" + root + "/pvu/docs/plotvue.new\\\"";
  const struct {
    const char* version;
    std::string line;
  } cases[] = {
      {"Windows version", "spawn \"\\\"" + root + "/bin/guide-editor\\\" " + guide + "\" folder=\".\""},  // our folder
      {"DOS version", "spawn_console \"\\\"" + root + "/bin/guide-editor\\\" " + guide +
                          "\" wait folder=\"/data/run one/\" title=\"guide-editor\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    pv.my_editor.version = c.version;
    realwin::headless::clear_transcript();
    edit_user_guide("plotvue.new");
    EXPECT_EQ(plotvue_test::transcript_lines_with("spawn"), std::vector<std::string>{c.line});
  }
  std::filesystem::remove_all(root);
}
