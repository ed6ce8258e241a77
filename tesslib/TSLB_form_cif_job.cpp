// io_formats: the job description of a keyword structure file (title,
// patterns with their ranges in every scale, phase names, command lines).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace io_formats {

namespace {

constexpr std::size_t job_columns = 120;  // characters of a line that take part
constexpr double pi = 3.141592653589793238;
constexpr double to_rad = pi / 180.0;
constexpr float infinite = std::numeric_limits<float>::infinity();

// The first 120 characters of the line, left-adjusted (upper-cased when asked).
std::string job_text(std::string_view line, bool upper) {
  std::string t = fortio::adjustl(fortio::fixlen(line.substr(0, std::min(line.size(), job_columns)),
                                                 job_columns));
  return upper ? string_utilities::u_case(t) : t;
}

// Columns from..120 of a 120-character text, blank-padded to width.
std::string from_column(const std::string& text, std::size_t from, std::size_t width) {
  return fortio::fixlen(std::string_view(text).substr(from - 1), width);
}

bool starts(const std::string& text, std::string_view key) { return text.compare(0, key.size(), key) == 0; }

// 0.5/x, the d-spacing of a sin(theta)/lambda and back; 0 gives an infinite limit.
float half_over(double x) { return x == 0.0 ? infinite : static_cast<float>(0.5 / x); }

interval_type interval(double low, double high) {
  return {static_cast<float>(low), static_cast<float>(high)};
}

// The d range, then sin(theta)/lambda and Q from it.
void ranges_from_d(job_info_type& job, std::size_t k, double d_low, double d_high) {
  job.range_d[k] = interval(d_low, d_high);
  job.range_stl[k] = {half_over(d_high), half_over(d_low)};
  job.range_q[k] = interval(4.0 * pi * job.range_stl[k].low, 4.0 * pi * job.range_stl[k].high);
}

// The d-spacing of a time of flight t = dtt1*d + dtt2*d^2 (dtt1 > 0): the root
// that tends to t/dtt1 as dtt2 goes to 0, written without cancellation. With a
// negative dtt2 a time beyond the turning point has no d; the turning point
// is taken.
double tof_to_d(double t, double dtt1, double dtt2) {
  const double disc = std::max(0.0, dtt1 * dtt1 + 4.0 * dtt2 * t);
  return 2.0 * t / (dtt1 + std::sqrt(disc));
}

void fill_pattern(job_info_type& job, std::size_t k, float r1, float r2, float r3, float r4,
                  float r5) {
  const std::string kind = fortio::fixlen(job.Patt_typ[k], 9);
  if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA") {
    if (r1 <= 1.0e-6f) r1 = 1.5405f;
    if (r2 <= 1.0e-6f) {
      r2 = r1;
      r3 = 0.0f;
    }
    if (r5 <= r4) r5 = 120.0f;
    job.Lambda[k] = {r1, r2};
    job.ratio[k] = r3;
    job.range_2theta[k] = {r4, r5};
    const double s_low = std::sin(0.5 * r4 * to_rad) / r1;
    const double s_high = std::sin(0.5 * r5 * to_rad) / r2;
    job.range_stl[k] = interval(s_low, s_high);
    job.range_q[k] = interval(4.0 * pi * job.range_stl[k].low, 4.0 * pi * job.range_stl[k].high);
    job.range_d[k] = {half_over(job.range_stl[k].high), half_over(job.range_stl[k].low)};
  } else if (kind == "NEUT_TOF ") {
    if (r1 <= 1.0e-6f) r1 = 1000.0f;
    if (r4 <= r3) r4 = 2.0f * std::fabs(r3);
    job.dtt1[k] = r1;
    job.dtt2[k] = r2;
    job.range_tof[k] = {r3, r4};
    ranges_from_d(job, k, tof_to_d(r3, r1, r2), tof_to_d(r4, r1, r2));
  } else if (kind == "XRAY_ENER") {
    if (r1 <= 1.0e-6f) r1 = 12.4f;
    job.dtt1[k] = r1;
    job.dtt2[k] = 0.0f;
    job.range_Energy[k] = {r3, r4};
    const double e_low = r3 <= 1.0e-5f ? 0.01 : r3;
    const double e_high = r4 <= 1.0e-5f ? 2.0 : r4;
    ranges_from_d(job, k, r1 / e_high, r1 / e_low);
  }
}

}  // namespace

void get_job_info(std::span<const std::string> lines, int first, int last, job_info_type& job) {
  job = job_info_type{};
  string_utilities::init_findfmt(first);
  string_utilities::findfmt_error_code = 0;

  job.num_patterns = 1;
  job.title = fortio::fixlen(" General Job: Tesslib", 120);

  // The count after "NPATT" is never used: the pattern lines found decide.
  std::vector<int> phase_lines, cmd_lines, patt_lines;
  const int top = static_cast<int>(std::min<long long>(last, static_cast<long long>(lines.size())));
  for (int i = std::max(first, 1); i <= top; ++i) {
    const std::string t = job_text(lines[static_cast<std::size_t>(i - 1)], true);
    if (starts(t, "TITLE")) job.title = from_column(t, 7, 120);
    if (starts(t, "PHASE_")) phase_lines.push_back(i);
    if (starts(t, "CMDL")) cmd_lines.push_back(i);
    if (starts(t, "PATT_")) patt_lines.push_back(i);
  }
  job.num_patterns = std::max<int>(1, static_cast<int>(patt_lines.size()));
  job.num_cmd = static_cast<int>(cmd_lines.size());
  job.num_phases = std::max<int>(1, static_cast<int>(phase_lines.size()));

  const auto np = static_cast<std::size_t>(job.num_patterns);
  job.Patt_typ.assign(np, std::string(16, ' '));
  for (auto* r : {&job.range_stl, &job.range_q, &job.range_d, &job.range_2theta, &job.range_Energy,
                  &job.range_tof, &job.Lambda})
    r->assign(np, interval_type{});
  job.ratio.assign(np, 0.0f);
  job.dtt1.assign(np, 0.0f);
  job.dtt2.assign(np, 0.0f);
  job.Phas_nam.assign(static_cast<std::size_t>(job.num_phases), std::string(128, ' '));
  if (job.num_cmd > 0) job.cmd.assign(static_cast<std::size_t>(job.num_cmd), std::string(128, ' '));

  for (std::size_t k = 0; k < patt_lines.size(); ++k) {
    std::string aline =
        from_column(job_text(lines[static_cast<std::size_t>(patt_lines[k] - 1)], true), 8, 113);
    std::string fmt;
    string_utilities::findfmt(0, aline, "9fffff", fmt);
    if (string_utilities::findfmt_error_code != 0) return;
    float r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0;
    if (fortio::read_str(aline, fmt, job.Patt_typ[k], r1, r2, r3, r4, r5).error()) return;
    fill_pattern(job, k, r1, r2, r3, r4, r5);
  }

  if (patt_lines.empty()) {
    job.Patt_typ[0] = fortio::fixlen("XRAY_2THE", 16);
    job.Lambda[0] = {1.5405f, 1.5405f};
    job.ratio[0] = 0.0f;
    job.range_2theta[0] = {0.0f, 120.0f};
    job.range_stl[0] = interval(0.0, std::sin(60.0 * to_rad) / 1.5405f);
    job.range_q[0] = interval(0.0, 4.0 * pi * job.range_stl[0].high);
    job.range_d[0] = {half_over(job.range_stl[0].high), infinite};
  }

  if (phase_lines.empty()) {
    job.Phas_nam[0] = fortio::fixlen(job.title, 128);
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
      job.Phas_nam[k] =
          from_column(job_text(lines[static_cast<std::size_t>(phase_lines[k] - 1)], false), 8, 128);
  }
  for (std::size_t k = 0; k < cmd_lines.size(); ++k)
    job.cmd[k] = from_column(job_text(lines[static_cast<std::size_t>(cmd_lines[k] - 1)], false), 8, 128);
}

}  // namespace io_formats
