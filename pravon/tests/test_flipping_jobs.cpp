// Polarised-neutron flipping ratios refined as a user runs them: the binary on
// a control file and its flipping-ratio file, for rock-salt NiO whose Ni
// carries a refinable magnetic form factor (tools/make_flipping_jobs.py):
//   flip_mpol  an MPOL atom, 0.2696 (C1 <j0> + C2 <j2>) of Ni2+, C1 refined;
//   flip_dipo  a DIPO atom (p_z orbital on a Slater radial function), its
//              population refined, and the spin-density map of the refined
//              orbital written at the end of the run (Fou = 4).
// The observations are the closed formula of the ratio at the true value
// (numpy; <j0>, <j2> of python3-periodictable, the Slater <j0> by scipy
// quadrature): each run must come back to the truth, list the ratios of the
// formula, and the map must hold the four Ni of the cell times the
// population.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

#include "fortio_binary.h"
#include "job_test_support.h"

namespace {

using namespace job_test;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "flipping";

// "h k l" of a reflection, as the listing's table is keyed here.
std::string hkl_key(double h, double k, double l) {
  return std::to_string(static_cast<int>(h)) + " " + std::to_string(static_cast<int>(k)) + " " +
         std::to_string(static_cast<int>(l));
}

// The last "Flipping Ratios (I+/I-):" table of the listing: "h k l" ->
// (I+/I-)cal.
std::map<std::string, double> listed_ratios(const std::vector<std::string>& listing) {
  std::size_t at = listing.size();
  for (std::size_t i = 0; i < listing.size(); ++i)
    if (listing[i].find("=> Flipping Ratios (I+/I-):") != std::string::npos) at = i;
  std::map<std::string, double> out;
  for (std::size_t i = at + 3; i < listing.size(); ++i) {
    std::istringstream in(listing[i]);
    int h = 0, k = 0, l = 0, ivk = 0, cod = 0;
    double obs = 0.0, cal = 0.0;
    if (!(in >> h >> k >> l >> ivk >> cod >> obs >> cal)) break;
    out[hkl_key(h, k, l)] = cal;
  }
  return out;
}

// "->  Parameter number    1 :  NAME   value    ( +/-    sigma )" of the final list.
bool refined_value(const std::vector<std::string>& listing, double& value, double& sigma) {
  for (const std::string& l : listing) {
    const auto colon = l.find("->  Parameter number    1 :");
    if (colon == std::string::npos) continue;
    std::istringstream in(l.substr(colon + 28));
    std::string name, open, pm;
    return static_cast<bool>(in >> name >> value >> open >> pm >> sigma);
  }
  return false;
}

// A job and the name of its refined quantity in its .expected file.
struct flipping_job {
  const char* job;
  const char* refined;
};

void PrintTo(const flipping_job& j, std::ostream* os) { *os << j.job; }

class FlippingJob : public scratch_test, public ::testing::WithParamInterface<flipping_job> {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    job_ = GetParam().job;
    for (const char* ext : {".pcr", ".int"}) fs::copy_file(fixtures / (job_ + ext), dir_ / (job_ + ext));
    want_ = load_reference(fixtures / (job_ + ".expected"));
    truth_ = want_.sums.at(GetParam().refined);
    const auto integral = want_.sums.find("integral");
    integral_ = integral == want_.sums.end() ? 0.0 : integral->second;
    status_ = run_program({PRAVON_BINARY, job_}, "/dev/null", "console.txt", "errors.txt");
  }
  std::string job_;
  keyed_reference want_;
  double truth_ = 0.0, integral_ = 0.0;
  int status_ = -1;
};

TEST_P(FlippingJob, RefinesTheFormFactorToTheTruthAndListsTheClosedFormRatios) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt") << read_file("console.txt");
  const std::vector<std::string> listing = file_lines(job_ + ".out");
  double value = 0.0, sigma = 0.0;
  ASSERT_TRUE(refined_value(listing, value, sigma)) << "no refined parameter listed";
  // The data are the formula rounded to four decimals: the truth within a
  // small part of sigma.
  EXPECT_GT(sigma, 0.0);
  EXPECT_NEAR(value, truth_, 0.1 * sigma) << GetParam().refined;

  const std::map<std::string, double> got = listed_ratios(listing);
  ASSERT_EQ(got.size(), want_.refl.size());
  for (const auto& r : want_.refl) {
    const std::string hkl = hkl_key(r[0], r[1], r[2]);
    ASSERT_EQ(got.count(hkl), 1u) << hkl;
    EXPECT_NEAR(got.at(hkl), r[3], 1.5e-4) << hkl;
  }

  // The rewritten control file holds the refined value (the first
  // form-factor row after the Ni atom line), and a run from it reads the
  // model block back and stays there.
  const std::vector<std::string> pcr = file_lines(job_ + ".pcr");
  std::size_t row = 0;
  for (std::size_t i = 0; i < pcr.size() && row == 0; ++i)
    if (pcr[i].starts_with("Ni2 "))
      for (row = i + 2; row < pcr.size() && pcr[row].starts_with("!"); ++row) {
      }
  ASSERT_GT(row, 0u);
  ASSERT_LT(row, pcr.size());
  EXPECT_NEAR(std::stod(pcr[row]), value, 6e-6) << pcr[row];
  ASSERT_EQ(run_program({PRAVON_BINARY, job_}, "/dev/null", "console2.txt", "errors2.txt"), 0)
      << read_file("errors2.txt");
  double again = 0.0, sigma2 = 0.0;
  ASSERT_TRUE(refined_value(file_lines(job_ + ".out"), again, sigma2));
  EXPECT_NEAR(again, value, 0.1 * sigma);
}

INSTANTIATE_TEST_SUITE_P(NiO, FlippingJob,
                         ::testing::Values(flipping_job{"flip_mpol", "c1"}, flipping_job{"flip_dipo", "pop"}));

// The spin-density map of the refined DIPO orbital: the default grid fits
// the F centring (n - 1 even), the file holds one model atom, the last
// planes repeat the first ones, records 9 and 10 carry the map's own
// statistics and the density over the cell is M x Occ x population.
TEST_P(FlippingJob, SpinDensityMapOnlyWhenAskedAndHoldingThePopulation) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  const std::string file = job_ + "_dens_1.bin";
  const bool asked = integral_ > 0.0;
  EXPECT_EQ(fs::exists(file), asked);
  EXPECT_EQ(read_file("console.txt").find(" => Generating binary file with calculated spin density ...") !=
                std::string::npos,
            asked);
  if (!asked) return;

  const auto rec = fortio::read_sequential_records(file);
  ASSERT_GE(rec.size(), 10u);
  EXPECT_EQ(fortio::le_reader(rec[0]).text(80), fortio::fixlen(" Magnetization Density map", 80));
  EXPECT_EQ(fortio::le_reader(rec[4]).i32(), 1);
  fortio::le_reader grid(rec[8]);
  const int nx = grid.i32(), ny = grid.i32(), nz = grid.i32();
  const float vmin = grid.f32(), vmax = grid.f32();
  EXPECT_EQ(nx, 33);
  EXPECT_EQ(ny, nx);
  EXPECT_EQ(nz, nx);
  fortio::le_reader stats(rec[9]);
  const float average = stats.f32(), deviation = stats.f32();
  ASSERT_EQ(rec.size(), 10u + static_cast<std::size_t>(nx * ny));

  std::vector<float> m(static_cast<std::size_t>(nx * ny * nz));
  auto at = [&](int i, int j, int k) -> float& { return m[static_cast<std::size_t>(((i * ny) + j) * nz + k)]; };
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      fortio::le_reader col(rec[static_cast<std::size_t>(10 + i * ny + j)]);
      for (int k = 0; k < nz; ++k) at(i, j, k) = col.f32();
    }
  double sum = 0.0, sum2 = 0.0;
  float lo = 1e30f, hi = -1e30f;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nz; ++k) {
        const float v = at(i, j, k);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (i == nx - 1 || j == ny - 1 || k == nz - 1) {
          ASSERT_EQ(v, at(i % (nx - 1), j % (ny - 1), k % (nz - 1))) << i << " " << j << " " << k;
          continue;
        }
        sum += v;
        sum2 += static_cast<double>(v) * v;
      }
  const double cells = static_cast<double>(nx - 1) * (ny - 1) * (nz - 1);
  EXPECT_FLOAT_EQ(vmin, lo);
  EXPECT_FLOAT_EQ(vmax, hi);
  EXPECT_NEAR(average, sum / cells, 1e-4 * sum / cells);  // summed in single precision
  EXPECT_NEAR(deviation, std::sqrt(sum2 / cells - (sum / cells) * (sum / cells)), 1e-4 * deviation);
  // The density is per cubic angstrom: sum x voxel volume.
  const double a = 4.1771, integral = sum * a * a * a / cells;
  EXPECT_NEAR(integral, integral_, 1e-3 * integral_);
}

}  // namespace
