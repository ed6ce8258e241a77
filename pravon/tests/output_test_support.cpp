// Test support of the end-of-run files: the bodies.
#include "output_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>

#include "test_fixture.h"

namespace output_test {

// Builds a synthetic run in the global refinement state and checks text output against golden
// files. start comes first: it resets the state from a pristine copy, sets the array limits before
// allocate_arrays, and names the patterns and phases. After that grid fills the points of a
// pattern and reflection enters single reflections. expect_golden passes the output lines through
// masked, then either compares them with the golden file or rewrites it.
void start(int npatt, int nph, int max_point, int max_refl, int max_param) {
  static const std::unique_ptr<pp::refinement_state_type> fresh = std::make_unique<pp::refinement_state_type>();
  pp::deallocate_all();
  pp::refinement_state = *fresh;
  auto& r = rs();
  r.MaxPOINT = max_point;
  r.MaxREFLT = max_refl;
  r.MaxPARAM = max_param;
  r.MaxOVERL = 50;
  r.NPATT = npatt;
  r.Nph = nph;
  pp::allocate_arrays();
  r.title = fortio::fixlen("Output test", 80);
  pravon_inout::job_code = "job";
  for (int k = 1; k <= npatt; ++k) {
    pat(k).Pat_Use = 1;
    pat(k).lambda1 = 1.5406f;
    pat(k).Lambda2 = 1.5444f;
    pravon_inout::pattern_data_file[k] = "data" + std::to_string(k);
  }
  for (int n = 1; n <= nph; ++n) {
    phase(n).phase_name = fortio::fixlen("Phase " + std::to_string(n), 164);
    phase(n).spgr_symbol = fortio::fixlen("P m -3 m", 20);
    for (int k = 1; k <= npatt; ++k) phase_in(n, k).contrib = 1;
  }
}

void grid(int k, float xmin, float step, int npts) {
  auto& p = pat(k);
  p.Thmin = xmin;
  p.Step = step;
  p.NPTS = npts;
  p.Thmax = xmin + step * static_cast<float>(npts - 1);
  p.const_step = 1;
  for (int i = 1; i <= npts; ++i) {
    const float x = xmin + step * static_cast<float>(i - 1);
    pp::TXV(i, k) = x;
    pp::BK(i, k) = 20.0f + 0.1f * static_cast<float>(i);
    // A Gaussian of height 80 and sigma 3 steps, centred 0.4 * npts steps after xmin. With npts =
    // 100 it peaks at i = 41, where BK is 24.1 and i % 7 adds 6, so Y is 110.1. step must not be
    // zero.
    pp::Y(i, k) = pp::BK(i, k) + 80.0f * std::exp(-0.5f * std::pow((x - p.Thmin) / step - 0.4f * npts, 2.0f) / 9.0f) +
                  static_cast<float>(i % 7);
    // Holds no background, just the peak plus 1: 81 at i = 41 in that example.
    pp::YC(i, k) = pp::Y(i, k) - pp::BK(i, k) - static_cast<float>(i % 7) + 1.0f;
    pp::VAR(i, k) = std::max(pp::Y(i, k), 1.0f);
  }
}

void reflection(int k, int j, int ph, int h, int kk, int l, float pos, float d, int ivk) {
  pp::IREFS(j, k) = reflections_mod::pack_code(ph, 1, h, kk, l);
  pp::refs(j, 2, k) = pos;
  pp::refs(j, 4, k) = d;
  pp::IHKL(j, k) = ivk;
  // Counts calls, not distinct j, so entering the same reflection twice counts it twice.
  phase_in(ph, k).n_refl += 1;
}

std::vector<std::string> masked(const std::vector<std::string>& lines) {
  static const std::regex date(R"(\d\d/\d\d/\d\d\d\d)");
  // A time without a decimal fraction does not match and stays in the line.
  static const std::regex time(R"(\d\d:\d\d:\d\d\.\d+)");
  std::vector<std::string> out;
  for (std::string l : lines) {
    l = std::regex_replace(l, date, "dd/mm/yyyy");
    l = std::regex_replace(l, time, "hh:mm:ss.s");
    out.push_back(l);
  }
  return out;
}

void expect_golden(const std::string& golden, const std::vector<std::string>& lines) {
  const std::string rel = "pravon/output/" + golden;
  if (const char* w = std::getenv("PRAVON_WRITE_GOLDEN"); w != nullptr && std::string(w) == "1") {
    std::ofstream out(std::string(TESS_DATA_DIR) + "/" + rel);
    out << "# golden file of the pravon end-of-run tests (dates and times masked)\n";
    for (const std::string& l : masked(lines)) out << l << "\n";
    // Write mode ends here, so nothing is compared.
    return;
  }
  const std::vector<std::string> expected = test_fixture::lines_after_header(rel);
  EXPECT_FALSE(expected.empty()) << "missing golden file " << rel;
  EXPECT_EQ(masked(lines), expected) << golden;
}

}  // namespace output_test
