// What a typed dialog field reads as, against gfortran's list-directed read of the same
// text: blanks, commas, a slash, a slash-terminated record, repeat counts, trailing words.
#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "pvu_dialog.h"

using plotvue_params::pv;

TEST(FieldReads, AsGfortranReadsThem) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/plotvue_field_reads.txt");
  ASSERT_TRUE(in);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    std::array<std::string, 4> f;
    std::istringstream fields(line);
    for (int k = 0; k < 3; ++k) std::getline(fields, f[static_cast<std::size_t>(k)], '|');
    std::getline(fields, f[3]);
    const bool ok = f[1] == "0";
    std::array<realwin::dialog_item, 1> items;
    items[0].text = f[3];
    SCOPED_TRACE(f[0] + " \"" + f[3] + "\"");
    if (f[0] == "real") {
      float value = -7;
      EXPECT_EQ(pvu_dialog::field_reader(items).real(1, value).ok(), ok);
      EXPECT_FLOAT_EQ(value, std::stof(f[2]));
    } else {
      int value = -7;
      EXPECT_EQ(pvu_dialog::field_reader(items).integer(1, value).ok(), ok);
      EXPECT_EQ(value, std::stoi(f[2]));
    }
    ++rows;
  }
  EXPECT_EQ(rows, 32);
}
