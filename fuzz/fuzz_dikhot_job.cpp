// libFuzzer target of a whole indexing job: the input is a job file of the
// console driver, read and then searched as dikhot_console searches it, in a
// scratch folder of its own (the run writes job.ind and job.ucp there).
//
// A search's cost grows without bound with its box and with the tolerance on
// the lines (an error of several degrees 2-theta lets every box match every
// line), and the program sets no limit on either: a valid job may search for
// minutes. So the harness, not the program, bounds each job:
//   - a box of 8 A edges and 300 A^3 (12 A can cost seconds already in the
//     orthorhombic search), 6 A and 200 A^3 with the monoclinic search (its
//     four parameters make the 8 A box cost half a second), no triclinic
//     search;
//   - line errors of at most 0.05 deg. 2-theta;
//   - at most one unindexed line in eight, two at most, none with the
//     monoclinic search (one unindexed line makes it cost many times more);
//   - only the lines of d above 1.5 A (at shorter spacings even an 8 A cell
//     has hundreds of reflections), without a line that repeats the one
//     before it (within 0.02 deg.), in order of increasing 2-theta, which the
//     searches take for granted (a list out of order can keep a monoclinic
//     search going for a minute);
//   - a job whose searched lines span less than a factor of two in d is not
//     run: lines crowded into a narrow band let the box tests prune nothing;
//   - the monoclinic search only with ten searched lines or more (switched
//     off for fewer): with five to eight its boxes keep every line down to
//     the last level (a 6 A box of five lines costs seconds).
//   - a largest beta of at most 125 deg. (a range reaching past 180 deg.,
//     which the reader takes as read, makes the monoclinic search cost tens
//     of seconds in this build).
// So each input ends in well under a second; everything else is taken as
// read. Every input must end in a refusal with a message or in a search that
// ends, never crash, hang or read out of bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dikhot_driver.h"
#include "fortio.h"
#include "fuzz_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // a job of a few dozen lines
  fuzz_job::in_scratch here("fuzz_dikhot_job");
  fuzz_job::put("job.job", std::string_view(reinterpret_cast<const char*>(data), size));
  fortio::capture_output window;  // the progress lines
  dikhot::job j;
  std::string message;
  if (!dikhot::read_job("job.job", j, message)) return 0;
  std::vector<std::size_t> order;
  const double pi = 3.14159265358979323846;
  for (std::size_t i = 0; i < j.tth.size(); ++i) {
    const double d = j.wavelength / (2.0 * std::sin((j.tth[i] + j.zero_shift) * pi / 360.0));
    if (d > 1.5) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return j.tth[a] < j.tth[b]; });
  std::vector<std::size_t> kept;
  for (std::size_t i : order)
    if (kept.empty() || !(j.tth[i] - j.tth[kept.back()] <= 0.02f)) kept.push_back(i);
  auto in_order = [&](const std::vector<float>& v) {
    std::vector<float> w;
    for (std::size_t i : kept)
      if (i < v.size()) w.push_back(v[i]);
    return w;
  };
  j.tth = in_order(j.tth);
  if (!j.tth_err.empty()) j.tth_err = in_order(j.tth_err);
  const auto searched = std::min(j.tth.size(), static_cast<std::size_t>(std::clamp(j.n, 1, 50)));
  if (searched >= 2 && std::sin((j.tth[searched - 1] + j.zero_shift) * pi / 360.0) <
                           2.0 * std::sin((j.tth[0] + j.zero_shift) * pi / 360.0))
    return 0;
  if (searched < 10) j.systems[4] = false;
  auto hold = [](float& v, float top) {
    if (!(v <= top)) v = top;
  };
  const float edge = j.systems[4] ? 6.0f : 8.0f, volume = j.systems[4] ? 200.0f : 300.0f;
  hold(j.a_max, edge);
  hold(j.b_max, edge);
  hold(j.c_max, edge);
  hold(j.vol_max, volume);
  hold(j.beta_max, 125.0f);
  j.systems[5] = false;
  if (j.tth_err.empty()) hold(j.eps, 0.05f);
  for (float& e : j.tth_err) hold(e, 0.05f);
  const int tolerated = j.systems[4] ? 0 : std::min(2, static_cast<int>(j.tth.size()) / 8);
  j.impurities = std::clamp(j.impurities, -tolerated, tolerated);
  dikhot::run_job(j, "job");
  return 0;
}
