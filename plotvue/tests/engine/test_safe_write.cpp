// Files written through a temporary file: complete or not at all, with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "plotvue_test_support.h"
#include "pvu_safe_write.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using pvu_safe_write::mode;
using pvu_safe_write::safe_file;

namespace {

struct box_recorder : plotvue_host::host {
  std::vector<std::pair<std::string, std::string>> boxes;
  int message_box(std::string_view text, std::string_view title, int) override {
    boxes.emplace_back(text, title);
    return plotvue_host::answer_ok;
  }
};

class SafeWrite : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    plotvue_host::set_host(&boxes_);
  }
  void TearDown() override {
    plotvue_host::set_host(nullptr);
    scratch_test::TearDown();
  }
  // Every name in the scratch folder (a temporary file left behind shows here).
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  box_recorder boxes_;
};

}  // namespace

TEST_F(SafeWrite, ReplacesOrAppendsOnlyWhenComplete) {
  write_file("a.xy", "old\n");
  {
    safe_file f(dir_ / "a.xy");
    ASSERT_TRUE(f.is_open()) << f.error();
    f.out() << "new 1\n";
    EXPECT_EQ(read_file("a.xy"), "old\n") << "the target is untouched until the commit";
    EXPECT_EQ(names().size(), 2u) << "the temporary file sits beside the target";
    EXPECT_TRUE(pvu_safe_write::finish(f));
  }
  EXPECT_EQ(read_file("a.xy"), "new 1\n");
  EXPECT_TRUE(pvu_safe_write::write_whole_file(dir_ / "a.xy", "line 2\n", mode::append));
  EXPECT_TRUE(pvu_safe_write::write_whole_file(dir_ / "b.xy", "fresh\n", mode::append));
  EXPECT_EQ(read_file("a.xy"), "new 1\nline 2\n");
  EXPECT_EQ(read_file("b.xy"), "fresh\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.xy", "b.xy"}));
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A failed or abandoned write leaves the target as it was, no temporary file, and (for
// finish) a message naming the file.
TEST_F(SafeWrite, FailuresLeaveTheTargetAndSaySo) {
  write_file("keep.dat", "precious\n");
  {
    safe_file f(dir_ / "keep.dat");
    f.out() << "half";
    f.out().setstate(std::ios::badbit);  // a write that failed (disk full)
    f.out() << " more\n";
    EXPECT_FALSE(pvu_safe_write::finish(f));
  }
  {
    safe_file f(dir_ / "keep.dat", mode::append);
    f.out() << "abandoned\n";
  }  // never committed
  EXPECT_EQ(read_file("keep.dat"), "precious\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.dat"}));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].second, "File not written");
  EXPECT_NE(boxes_.boxes[0].first.find("! Cannot write " + (dir_ / "keep.dat").string() + " !"),
            std::string::npos);

  // A folder that is not there, a name that is a folder.
  fs::create_directory(dir_ / "sub");
  for (const fs::path& target : {dir_ / "missing" / "x.xy", dir_ / "sub"}) {
    safe_file f(target);
    EXPECT_FALSE(f.is_open()) << target;
    f.out() << "x\n";
    EXPECT_FALSE(f.commit()) << target;
    EXPECT_FALSE(f.error().empty());
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
}

TEST_F(SafeWrite, ALinkIsWrittenWhereItPointsAndAReadOnlyFileIsKept) {
  write_file("real.xy", "1\n");
  fs::create_symlink(dir_ / "real.xy", dir_ / "link.xy");
  EXPECT_TRUE(pvu_safe_write::write_whole_file(dir_ / "link.xy", "2\n"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.xy"));
  EXPECT_EQ(read_file("real.xy"), "2\n");

#if defined(__unix__)
  if (::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file";
#endif
  write_file("ro.xy", "kept\n");
  fs::permissions(dir_ / "ro.xy", fs::perms::owner_read);
  EXPECT_FALSE(pvu_safe_write::write_whole_file(dir_ / "ro.xy", "lost\n"));
  fs::permissions(dir_ / "ro.xy", fs::perms::owner_all);
  EXPECT_EQ(read_file("ro.xy"), "kept\n");
}
