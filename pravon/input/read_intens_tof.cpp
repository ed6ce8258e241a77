// read_intens: multi-bank time-of-flight text files (Ins 14). The first
// pattern naming the file reads its heading and first bank, each later one
// the next bank; each data line holds a time of flight, a count and its
// standard deviation. Banks with RALF binning (told by each bank's own BANK
// line) hold counts per bin and are turned into counts per unit of time.
#include <algorithm>
#include <cmath>

#include "TSLB_string_util.h"
#include "TSLB_string_util_fields.h"
#include "pravon_inout.h"
#include "read_intens.h"
#include "read_intens_detail.h"

namespace read_intens {

namespace {

using namespace detail;

// State kept over the banks of one file.
float fac_y = 1000.0f;
std::string instrument;
std::string heading_bank_line;

// The value after a keyword of a heading line, read free format.
template <class T>
void value_after(const std::string& line, std::size_t from, T& target) {
  if (!fortio::read_list_str(line.substr(std::min(from, line.size())), target).ok())
    findfmt_failure();
}

void read_heading(int p) {
  auto& pt = pattern(p);
  instrument.clear();
  std::string line;
  if (!read_line(line)) findfmt_failure();
  listing(" -> Format ULDA multi-bank ");
  listing(" -> Title: " + fortio::trim(line));
  fac_y = 1000.0f;
  for (;;) {
    if (!read_line(line)) findfmt_failure();
    if (starts_with(line, "BANK")) break;
    if (const std::size_t k = line.find("fac_y"); k != std::string::npos) value_after(line, k + 5, fac_y);
    if (const std::size_t k = line.find("Instrument:"); k != std::string::npos)
      instrument = fortio::trim(fortio::adjustl(line.substr(k + 11)));
    if (line.find("Run number :") != std::string::npos && !instrument.empty()) {
      if (const std::size_t k = line.find(instrument); k != std::string::npos)
        value_after(line, k + instrument.size(), pt.Numor);
    }
    if (const std::size_t k = line.find("TEMP2"); k != std::string::npos) value_after(line, k + 5, pt.Tsample);
    listing(" -> COMMENT: " + fortio::trim(line));
  }
  heading_bank_line = line;
}

}  // namespace

namespace detail {

void reset_tof_state() {
  fac_y = 1000.0f;
  instrument.clear();
  heading_bank_line.clear();
}

void layout_14(int p, bool heading) {
  using string_utilities::findfmt_error_code;
  auto& pt = pattern(p);
  pt.const_step = 0;
  pt.var_ratio = 1.0f;
  if (heading) read_heading(p);
  // Each bank's binning from its own BANK line (the one that ended the previous bank).
  ralf_mode = heading_bank_line.find("RALF") != std::string::npos ? 1 : 0;
  if (ralf_mode == 1) {
    listing(" => Input Data for RALF binning type are internally modified");
    listing("    Intensities and Standard deviations are trasformed as:");
    listing("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    listing("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }
  int n = 0;
  float sum_var = 0.0f;
  std::string line, format(132, ' ');
  for (int k = 0; k < max_point(); ++k) {
    if (!read_line(line)) break;
    if (starts_with(line, "!") || starts_with(line, "#")) continue;
    if (starts_with(line, "BANK")) {
      heading_bank_line = line;
      break;
    }
    string_utilities::findfmt(0, line, "fff", format);
    if (findfmt_error_code == -1) break;
    if (findfmt_error_code != 0) findfmt_failure();
    float x = 0.0f, count = 0.0f, sigma = 0.0f;
    if (!string_utilities::read_findfmt(line, format, x, count, sigma).ok()) continue;
    if ((pt.tof_range_low > 1.0f && x < pt.tof_range_low) || (pt.tof_range_high > 1.0f && x > pt.tof_range_high))
      continue;
    if (std::fabs(x) < 1.0e-5f && count < 1.0e-5f && sigma < 1.0e-5f) break;
    float y = fac_y * count;
    const float v = (fac_y * sigma) * (fac_y * sigma);
    sum_var += v;
    float var = v < 1.0e-5f ? fac_y : v;
    if (v < 1.0e-5f) ++zero_sigma_points;
    if (y < 1.0e-5f) {
      y = 1.0e-5f;
      var = fac_y;
    }
    ++n;
    TXV(n, p) = x;
    Y(n, p) = y;
    VAR(n, p) = var;
    if (ralf_mode == 0) IWW(n, p) = std::max(1, nint(static_cast<double>(y) / var));
  }
  check_points(n);
  if (ralf_mode == 1 && n > 1) {
    // Counts per unit of time: each point by its bin width, the last by the last width.
    for (int i = 1; i <= n; ++i) {
      const float w = i < n ? TXV(i + 1, p) - TXV(i, p) : TXV(n, p) - TXV(n - 1, p);
      if (w == 0.0f) continue;
      Y(i, p) /= w;
      VAR(i, p) /= w * w;
      IWW(i, p) = std::max(1, nint(static_cast<double>(Y(i, p)) / VAR(i, p)));
    }
  }
  pt.NPTS = n;
  pt.Thmin = TXV(1, p);
  pt.Thmax = TXV(n, p);
  pt.Step = (pt.Thmax - pt.Thmin) / static_cast<float>(n - 1);
  listing("    Sum of variances: " + fortio::edit("G14.6", sum_var));
  if (sum_var >= 1.0e-5f) {
    double chi = 0.0;
    for (int i = 1; i <= n; ++i) chi += static_cast<double>(Y(i, p)) * Y(i, p) / VAR(i, p);
    const float r = static_cast<float>(100.0 * std::sqrt(static_cast<double>(n) / chi));
    listing("    Maximum R-expected: " + fortio::edit("F12.4", r));
  } else {
    for (int i = 1; i <= n; ++i) VAR(i, p) = Y(i, p);
    pt.var_ratio = 1.0f;
    zero_sigma_points = 0;
    listing("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  }
}

}  // namespace detail

}  // namespace read_intens
