// What the kits share about files and faces: a file is told by its device and inode
// whatever name reaches it, its state by size and time; face names and family codes
// resolve through one table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "kit_files.h"
#include "kit_fonts.h"

namespace fs = std::filesystem;
using namespace kits_common;

namespace {

void write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }

void set_time(const std::string& file, std::time_t seconds, long nanoseconds) {
  const timespec t[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), t, 0), 0);
}

}  // namespace

TEST(FileIdentity, TwoNamesOfOneFileAreOneFileAndARewriteInPlaceIsANewState) {
  fs::remove_all("identity");
  fs::create_directories("identity/sub");
  write("identity/a.txt", "12345");
  set_time("identity/a.txt", 1700000000, 0);
  fs::create_hard_link("identity/a.txt", "identity/sub/link.txt");
  fs::copy_file("identity/a.txt", "identity/copy.txt");

  const file_identity a = identity_of("identity/a.txt");
  ASSERT_TRUE(a.exists);
  EXPECT_EQ(a.size, 5u);
  EXPECT_TRUE(a.same_file(identity_of("identity/sub/../sub/link.txt")));
  EXPECT_TRUE(a.same_file(identity_of(fs::absolute("identity/a.txt").string())));
  EXPECT_FALSE(a.same_file(identity_of("identity/copy.txt")));

  // the same file rewritten at the same size: a new state, still the same file
  write("identity/a.txt", "54321");
  set_time("identity/a.txt", 1700000000, 500);
  const file_identity b = identity_of("identity/a.txt");
  EXPECT_TRUE(a.same_file(b));
  EXPECT_FALSE(a == b);

  const file_identity none = identity_of("identity/none.txt");
  EXPECT_FALSE(none.exists);
  EXPECT_FALSE(none.same_file(identity_of("identity/other-none.txt")));
}

TEST(FileTimes, TheModificationTimeInLocalTimeWithItsZoneAndMilliseconds) {
  write("dated.txt", "x");
  // 2024-02-29 23:59:30.250 UTC
  set_time("dated.txt", 1709251170, 250000000);
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct zone {
    const char* tz;
    int expected[8];
  };
  const zone zones[] = {
      {"UTC0", {2024, 2, 29, 0, 23, 59, 30, 250}},
      {"CET-1", {2024, 3, 1, 60, 0, 59, 30, 250}},     // over midnight into March
      {"EST5", {2024, 2, 29, -300, 18, 59, 30, 250}},
  };
  for (const zone& z : zones) {
    setenv("TZ", z.tz, 1);
    tzset();
    int t[8] = {};
    ASSERT_TRUE(file_time("dated.txt", t)) << z.tz;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], z.expected[i]) << z.tz << " field " << i;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  int untouched[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(file_time("not-there.txt", untouched));
  EXPECT_EQ(untouched[0], 7);
}

TEST(FontTable, FaceNamesAndFamilyCodesMeetInOneTable) {
  struct row {
    const char* name;
    int family;  // the family code of the same face (0: none)
    font_kind kind;
    const char* free_face;
  };
  const row rows[] = {
      {"Arial", 101, font_kind::sans, "Liberation Sans"},
      {"ms shell dlg  ", 101, font_kind::sans, "Liberation Sans"},
      {"Times New Roman", 102, font_kind::serif, "Liberation Serif"},
      {"COURIER NEW", 104, font_kind::mono, "Liberation Mono"},
      {"Arial Narrow", 0, font_kind::sans, "Liberation Sans Narrow"},
  };
  for (const row& r : rows) {
    const font_face* f = face_named(r.name);
    ASSERT_NE(f, nullptr) << r.name;
    EXPECT_EQ(f->kind, r.kind) << r.name;
    EXPECT_STREQ(f->free_face, r.free_face) << r.name;
    EXPECT_FALSE(f->bold) << r.name;
    if (r.family) {
      EXPECT_EQ(f, &face_of_family(r.family)) << r.name;
    }
  }
  // the bold families are faces of their own; an unknown code is the sans face
  EXPECT_TRUE(face_of_family(103).bold);
  EXPECT_EQ(face_of_family(103).kind, font_kind::sans);
  EXPECT_TRUE(face_of_family(105).bold);
  EXPECT_EQ(face_of_family(105).kind, font_kind::serif);
  EXPECT_EQ(&face_of_family(0), &face_of_family(101));
  EXPECT_EQ(&face_of_family(999), &face_of_family(101));
  // only the symbol face carries Greek letters; a name not in the table is the desktop's
  ASSERT_NE(face_named("Symbol"), nullptr);
  EXPECT_TRUE(face_named("Symbol")->symbol);
  EXPECT_EQ(face_named("Comic Sans"), nullptr);
  EXPECT_EQ(free_face_of("Comic Sans  "), "Comic Sans");
  EXPECT_EQ(free_face_of("times"), "Liberation Serif");
  EXPECT_EQ(symbol_to_unicode('a'), U'\u03B1');
  EXPECT_EQ(symbol_to_unicode('W'), U'\u03A9');
  EXPECT_EQ(symbol_to_unicode(0xB0), U'\u00B0');
}
