// The raw instrument, laboratory and GSAS readers against gfortran: each file of
// tests/data/readers/fixed, read through the dispatcher, gives the patterns that a gfortran
// program reads from it with the layout's edit descriptors (<file>.gfortran, written by
// tools/make_plotvue_fixed_column_fixtures.py): blank fields, implied decimals, blanks inside
// a field, short records.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"

using plotvue_params::pv;

namespace {

struct reference_pattern {
  int n = 0;
  bool has_sigma = false;
  std::vector<double> x, y, sigma;
};

std::vector<reference_pattern> read_reference(const std::string& path) {
  std::ifstream in(path);
  std::vector<reference_pattern> out;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> word;
    if (word == "pattern") {
      int p = 0, has = 0;
      out.emplace_back();
      s >> p >> out.back().n >> has;
      out.back().has_sigma = has != 0;
    } else if (word == "point") {
      int i = 0;
      double x = 0, y = 0, sigma = 0;
      s >> i >> x >> y >> sigma;
      out.back().x.push_back(x);
      out.back().y.push_back(y);
      out.back().sigma.push_back(sigma);
    }
  }
  return out;
}

// Equal to 1e-5 relative (absolute near zero).
void expect_near(double got, double want, const char* what, int i) {
  EXPECT_NEAR(got, want, 1e-5 * std::max(1.0, std::fabs(want))) << what << " of point " << i;
}

}  // namespace

class FixedColumnOracle : public plotvue_test::reading_test {};

TEST_F(FixedColumnOracle, ReadersGiveTheGfortranPoints) {
  const struct {
    const char* file;
    int format;
  } cases[] = {
      {"format2.dat", 2}, {"format3.dat", 3}, {"format4.dat", 4}, {"format5.dat", 5},
      {"format6.dat", 6}, {"format6_sigma.dat", 6}, {"format7.dat", 7}, {"format8.dat", 8},
      {"format10.dat", 10}, {"gsas_std.gsa", 11}, {"gsas_esd.gsa", 11}, {"format51.dat", 51},
      {"format52.dat", 52}, {"format53.dat", 53}, {"format54.dat", 54}, {"format54_800.dat", 54},
      {"format55.dat", 55}, {"format57.dat", 57},
  };
  const std::string dir = std::string(PLOTVUE_DATA) + "/readers/fixed/";
  // Each file as written, and with the CRLF line ends of the instruments' own computers
  // (gfortran reads both alike).
  for (const auto& c : cases) {
    for (const bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (crlf ? " with CRLF line ends" : ""));
      const auto want = read_reference(dir + c.file + ".gfortran");
      ASSERT_FALSE(want.empty());
      std::string path = dir + c.file;
      if (crlf) {
        std::string text;
        for (const char ch : read_file(path)) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        path = write_file(std::string("crlf_") + c.file, text);
      }
      // Every pattern keeps its own σ column, so that the σ of each bank or scan stays.
      pv.Npat = pv.nb_pattern_to_plot = 0;
      pv.sigma_arrays = true;
      plotvue_params::allocate_sigma_arrays();
      ASSERT_TRUE(read(path, c.format)) << boxes_text();
      ASSERT_EQ(pv.Npat, static_cast<int>(want.size()));
      for (int p = 1; p <= pv.Npat; ++p) {
        SCOPED_TRACE("pattern " + std::to_string(p));
        const auto& w = want[static_cast<std::size_t>(p - 1)];
        ASSERT_EQ(pv.nombre_de_points(p), w.n);
        for (int i = 1; i <= w.n; ++i) {
          const auto k = static_cast<std::size_t>(i - 1);
          expect_near(pv.X(i, p), w.x[k], "X", i);
          expect_near(pv.Y(i, p), w.y[k], "Y", i);
          if (w.has_sigma) expect_near(pv.sigY(i, p), w.sigma[k], "sigma", i);
        }
      }
    }
  }
}
