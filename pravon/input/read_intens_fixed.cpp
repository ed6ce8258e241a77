// read_intens: the fixed-column instrument layouts (Ins 1 to 8, -4 and 11).
// A failed read, the end of the file included, stops the run with
// " Error on Intensity file, check your instr parameter!" unless a layout says
// otherwise.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "read_intens.h"
#include "read_intens_detail.h"

namespace read_intens::detail {

namespace {

// Each layout routine fills one pattern of the shared tables from the open data unit. It reads a
// range or a point count, has the count checked, and writes Y and VAR, plus IWW where the layout
// carries counters. The unit is read strictly forward, so the order of the reads is the order of
// the records in the file and cannot be changed. Layouts with evenly spaced points set Thmin, Step
// and NPTS before they call constant_grid, while layouts 7 and -4 write TXV themselves. The
// helpers here turn a failed read into the end of the run and share the range and counter rules.
void require(const fortio::io_status& st) {
  if (!st.ok()) intensity_error();
}

// Turns a one-based point number into a vector index, so i must be at least 1: 0 would wrap to a
// huge unsigned value. Sizes written as at(n + 1) are simply n.
std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

// The three values Thmin, Step, Thmax read free format, and the point count
// trunc((Thmax - Thmin) / Step + add).
long long range_line(int p, float add) {
  auto& pt = pattern(p);
  float a = 0.0f, b = 0.0f, c = 0.0f;
  require(fortio::read_list(data_unit, a, b, c));
  // The range is stored before the caller has checked the count.
  pt.Thmin = a;
  pt.Step = b;
  pt.Thmax = c;
  // With add = 1.5, the range 10 to 20 in steps of 0.05 gives 200 + 1.5, truncated to 201, so both
  // ends are counted and the half absorbs rounding in the division. The result stays long long so
  // that callers can check it before narrowing it to int.
  return count_of((c - a) / b + add);
}

// Counter/count pairs: a count at or below 1e-5 becomes 1, a counter number 0
// (or below, with non_positive) becomes 1, VAR = factor * Y / IWW.
void store_counter_pairs(int p, const std::vector<int>& iww, const std::vector<float>& y, float factor,
                         bool non_positive) {
  for (int i = 1; i <= pattern(p).NPTS; ++i) {
    float yi = y[at(i)];
    int wi = iww[at(i)];
    // Both repairs come before the division, which keeps a zero counter out of the denominator.
    // With factor 1, a count of 50 with counter 2 gives VAR = 25, and an empty pair (0, 0) is
    // stored as Y = 1, IWW = 1, VAR = 1.
    if (yi <= 1.0e-5f) yi = 1.0f;
    if (wi == 0 || (non_positive && wi < 0)) wi = 1;
    Y(i, p) = yi;
    IWW(i, p) = wi;
    VAR(i, p) = factor * yi / static_cast<float>(wi);
  }
}

void heading_lines(int n, std::string_view prefix) {
  std::string line;
  // Exactly n lines are consumed, so the next read starts on the record after the heading.
  for (int k = 0; k < n; ++k) {
    if (!read_line(line)) intensity_error();
    listing(std::string(prefix) + fortio::trim(line));
  }
}

}  // namespace

// Range line, then counter/count pairs, ten (I2, F6.0) per line.
void layout_1(int p) {
  auto& pt = pattern(p);
  const long long n = range_line(p, 1.5f);
  // Checked while still long long: the cast and the vector sizes below rely on an accepted count.
  check_points(n);
  pt.NPTS = static_cast<int>(n);
  std::vector<int> iww(at(pt.NPTS + 1));
  std::vector<float> y(iww.size());
  require(read_pairs("(10(i2,f6.0))", iww, y));
  store_counter_pairs(p, iww, y, 1.0f, false);
  constant_grid(p);
  write_datt(p);
}

// 400-cell multidetector file.
void layout_2(int p) {
  auto& pt = pattern(p);
  listing("  -> Parameters from *.dat file:");
  std::string date, title, line4, line5;
  if (!read_line(date)) intensity_error();
  listing("");
  listing("=> Date of experiment: " + fortio::fixlen(date, 80));
  if (!read_line(title)) intensity_error();
  int io = 0, numor = 0;
  require(fortio::read_list(data_unit, io, numor));
  pt.Numor = numor;
  pt.Tsample = static_cast<float>(numor);
  bank_number = 1;
  write_datt(p);
  fortio::write(summary_unit, "(a,i6,f8.2)", " -> Numor & Tsample: ", pt.Numor, pt.Tsample);
  if (!read_line(line4) || !read_line(line5)) intensity_error();
  fortio::write(listing_unit, "(a,i7,a,a/11x,a/11x,a,a,i5)", " => Numor: ", pt.Numor, " Title of experiment: ",
                fortio::fixlen(title, 80), fortio::fixlen(line4, 80), fortio::fixlen(line5, 80), "IO: ", io);
  check_points(400);
  std::array<float, 400> counts{};
  float theta0 = 0.0f;
  // The first record carries the starting angle in front of its ten counts.
  require(fortio::read(data_unit, "(f7.3,10f6.0)", theta0, std::span<float>(counts.data(), 10)));
  for (int k = 1; k < 40; ++k)
    require(fortio::read(data_unit, "(f7.3,10f6.0)", std::span<float>(counts.data() + 10 * k, 10)));
  // The two end cells take the count of their inner neighbour, whatever the file holds for them.
  counts[0] = counts[1];
  counts[399] = counts[398];
  // The angle in the file is doubled to give the start of the pattern. With 5.0 in the file Thmin
  // is 10.0 and Thmax is 89.8, the 79.8 being 399 intervals of 0.2.
  pt.Thmin = 2.0f * theta0;
  pt.Step = 0.2f;
  pt.NPTS = 400;
  pt.Thmax = pt.Thmin + 79.8f;
  for (int i = 1; i <= 400; ++i) {
    Y(i, p) = counts[at(i)];
    // Counting statistics: the variance of a count is the count itself. No floor is applied, so a
    // zero count gets a zero variance.
    VAR(i, p) = counts[at(i)];
  }
  constant_grid(p);
}

// Run-number file with an Nset line.
void layout_3(int p) {
  auto& pt = pattern(p);
  listing("  -> Parameters from *.dat file:");
  int nset = 0;
  require(fortio::read(data_unit, "(i5)", nset));
  fortio::write(listing_unit, "(a,i5)", "     Nset:", nset);
  std::string label1(18, ' '), label2(10, ' '), title(72, ' ');
  require(fortio::read(data_unit, "(1x,a18,a10,a)", label1, label2, title));
  fortio::write(listing_unit, "(a18,1x,a10,1x,a72)", label1, label2, title);
  int first = 0, numor = 0;
  require(fortio::read_list(data_unit, first, numor));
  pt.Numor = numor;
  fortio::write(listing_unit, "(3i8)", first, numor);
  std::array<float, 12> v{};
  const char* parameters = "(f13.0,f9.0,1x,10(f8.3,1x))";
  require(fortio::read(data_unit, parameters, std::span<float>(v)));
  // Of the twelve values, v[2] is the start, v[8] the step and v[11] the sample temperature; v[3]
  // to v[7], v[9] and v[10] only go to the listing and the Rpa line.
  pt.Thmin = v[2];
  pt.Step = v[8];
  pt.Tsample = v[11];
  fortio::write(listing_unit, parameters, std::span<const float>(v));
  int n = 0;
  std::string text;
  require(fortio::read(data_unit, "(i4,a)", n, text));
  fortio::write(listing_unit, "(i4,1x,a)", n, text);
  fortio::write(listing_unit, "(a,i6,f8.4)", " -> Numor & Tsample: ", pt.Numor, pt.Tsample);
  check_points(n);
  pt.NPTS = n;
  if (pravon_params::refinement_state.Rpa > 0)
    fortio::write(rpa_unit, "(a,i8,i4,f12.2,7f8.3,a)", "DATT ", pt.Numor, 1, pt.Tsample, v[9], v[10], v[3], v[4],
                  v[5], v[6], v[7], text);
  fortio::write(summary_unit, "(a,i6,f8.2)", " => Numor & Tsample: ", pt.Numor, pt.Tsample);
  // Rounds up to whole lines of ten: 401 points give 410 / 10 = 41 lines.
  fortio::write(listing_unit, "(a,i5)", " => Number of data lines: ", (pt.NPTS + 9) / 10);
  listing("");
  // This layout has no end value to read, so it follows from the count: start 10, step 0.05 and
  // 201 points end at 20.
  pt.Thmax = pt.Thmin + pt.Step * static_cast<float>(pt.NPTS - 1);
  std::vector<int> iww(at(pt.NPTS + 1));
  std::vector<float> y(iww.size());
  require(read_pairs("(10(i2,f8.0))", iww, y));
  // The bank number stands after the pairs, so it can be read only once all of them have been
  // consumed.
  int bank = 0;
  require(fortio::read(data_unit, "(i10)", bank));
  bank_number = bank;
  // Passing true makes negative counters become 1 as well, unlike layout 1.
  store_counter_pairs(p, iww, y, 1.0f, true);
  constant_grid(p);
}

// Range line, then per ten points a line of counts and a line of sigmas.
void layout_4(int p) {
  auto& pt = pattern(p);
  std::string line;
  do {
    if (!read_line(line)) intensity_error();
    // Shifting the text left lets an indented "!" line count as a comment too.
    line = fortio::adjustl(line);
  } while (starts_with(line, "!"));
  float a = 0.0f, b = 0.0f, c = 0.0f;
  // The loop above has already consumed the range line, so the values are taken from the string;
  // range_line would read the next record.
  require(fortio::read_list_str(line, a, b, c));
  pt.Thmin = a;
  pt.Step = b;
  pt.Thmax = c;
  const long long n = count_of((c - a) / b + 1.5f);
  check_points(n);
  pt.NPTS = static_cast<int>(n);
  float ratio = 0.0f;
  std::array<float, 10> counts{}, sigmas{};
  // Counts and sigmas alternate in whole records of ten. For 25 points the third pair of records
  // is still read in full, and the inner loop stores only its first five values.
  for (int first = 1; first <= pt.NPTS; first += 10) {
    require(fortio::read(data_unit, "(10f8.0)", std::span<float>(counts)));
    require(fortio::read(data_unit, "(10f8.1)", std::span<float>(sigmas)));
    for (int k = 0; k < 10 && first + k <= pt.NPTS; ++k) {
      const int i = first + k;
      float count = counts[static_cast<std::size_t>(k)];
      float sigma = sigmas[static_cast<std::size_t>(k)];
      // A missing count repeats the point before it. That point has already been repaired, so a
      // gap of several points carries the last good count on: 120, 0, 0 becomes 120, 120, 120. The
      // first point has no predecessor and is kept as read.
      if (i > 1 && count < 1.0e-5f) count = Y(i - 1, p);
      // A vanishing sigma becomes 1, which keeps the variance above zero, and the replacement is
      // counted.
      if (sigma < 1.0e-5f) {
        sigma = 1.0f;
        ++zero_sigma_points;
      }
      Y(i, p) = count;
      VAR(i, p) = sigma * sigma;
      // The floor of 0.001 affects only this division, not the stored count; the sum becomes the
      // mean VAR / Y below.
      ratio += VAR(i, p) / std::max(count, 0.001f);
    }
  }
  pt.var_ratio = ratio / static_cast<float>(pt.NPTS);
  constant_grid(p);
  write_datt(p);
}

// Dated multi-scan file (OCT85, FEB86, AUG86).
void layout_minus_4(int p) {
  auto& pt = pattern(p);
  std::string tag(5, ' '), title(56, ' ');
  require(fortio::read(data_unit, "(a5,a56)", tag, title));
  fortio::write(listing_unit, "(a56)", title);
  int scans = 0;
  float h = 0.0f, unused = 0.0f;
  require(fortio::read(data_unit, "(i8,f8.0,f10.0)", scans, h, unused));
  // The tag decides which columns hold the data; with any other tag no points are read.
  const bool early = tag == "OCT85" || tag == "FEB86";
  const bool late = tag == "AUG86";
  long long npts = 0;
  float ratio = 0.0f;
  for (int scan = 1; scan <= scans; ++scan) {
    std::array<float, 6> s{};
    require(fortio::read(data_unit, "(6f8.0)", std::span<float>(s)));
    pt.Step = s[1];
    // A scan whose end lies below its start would give a negative count; it is taken as empty so
    // that npts cannot shrink.
    const long long n = std::max(0LL, count_of((s[2] - s[0]) / pt.Step + 1.5f));
    // The pattern spans all scans: its start comes from the first one and its end from the last.
    if (scan == 1) pt.Thmin = s[0];
    if (scan == scans) pt.Thmax = s[2];
    // Tested before the points of this scan are stored, so the tables are not written beyond their
    // limit.
    if (npts + n > max_point()) too_many_points(npts + n);
    if (!early && !late) {
      listing("     When was this data taken. OCT85,FEB86 or AUG86 ?");
      // The points stay unread; their abscissae are those of the scan.
      for (long long j = npts + 1; j <= npts + n; ++j)
        TXV(static_cast<int>(j), p) = pt.Thmin + static_cast<float>(j - 1) * pt.Step;
    } else {
      for (long long j = npts + 1; j <= npts + n; ++j) {
        float count = 0.0f, second = 0.0f;
        if (early)
          require(fortio::read(data_unit, "(24x,f7.0,1x,f7.0)", count, second));
        else
          require(fortio::read(data_unit, "(51x,f10.0,1x,f10.0)", second, count));
        const int i = static_cast<int>(j);
        // From here on count is divided by s[3]; the variance below multiplies by s[3] again to
        // recover the raw count.
        count /= s[3];
        TXV(i, p) = pt.Thmin + static_cast<float>(i - 1) * pt.Step;
        const float d = second - s[4];
        // The correction grows with the normalised count: at 10000 the factor is 1 - 0.024621 =
        // 0.975379, and dividing by it raises the count by about 2.5 percent.
        const float a = 1.0f - 2.4621e-6f * count;
        const float w = (d / h) * s[3] * a;
        // The raw count is its own variance, and w is the combined scale (d / h) * s[3] * a that
        // turns raw counts into y, so the variance is divided by w squared. The offset s[5] shifts
        // y without entering the variance.
        VAR(i, p) = s[3] * count / (w * w);
        float y = ((count / a - s[5]) * h) / d;
        // Values close to zero of either sign become 1, which also keeps the ratio sum finite.
        if (std::fabs(y) < 0.01f) y = 1.0f;
        Y(i, p) = y;
        ratio += VAR(i, p) / y;
      }
    }
    npts += n;
  }
  check_points(npts);
  pt.NPTS = static_cast<int>(npts);
  pt.var_ratio = ratio / static_cast<float>(pt.NPTS);
  write_datt(p);
}

// Heading, point count and monitors, range line, counts (and sigmas).
void layout_5(int p) {
  auto& pt = pattern(p);
  listing(" -> Heading of input data:");
  listing("");
  heading_lines(3, "   -> ");
  int n = 0, sigma_flag = 0;
  float sample = 0.0f, regulation = 0.0f, monitor1 = 0.0f, monitor2 = 0.0f;
  require(fortio::read(data_unit, "(i6,1x,2f10.3,i5,2f10.1)", n, sample, regulation, sigma_flag, monitor1,
                       monitor2));
  pt.Tsample = sample;
  fortio::write(listing_unit, "(a,i5,a,2f8.2)", "   -> NPTS: ", n, " Temperature (Sample & Regul): ", sample,
                regulation);
  float a = 0.0f, b = 0.0f, c = 0.0f;
  require(fortio::read(data_unit, "(3f10.0)", a, b, c));
  pt.Thmin = a;
  pt.Step = b;
  pt.Thmax = c;
  fortio::write(listing_unit, "(a,3f10.4,2f10.1)", "   -> THMIN,STEP,THMAX,MONITs: ", a, b, c, monitor1, monitor2);
  check_points(n);
  pt.NPTS = n;
  std::vector<float> counts(at(n + 1));
  // List-directed reading lets the counts run over as many lines as they need.
  require(fortio::read_list(data_unit, std::span<float>(counts)));
  if (sigma_flag == 0) {
    // Monitors at or below 1 are treated as not given, and the variance then equals the count.
    if (monitor1 <= 1.0f || monitor2 <= 1.0f) {
      pt.var_ratio = 1.0f;
      listing("   -> Standard deviations of Yi assumed SQRT(Yi) ");
    } else {
      // With monitors 50000 and 100000 the ratio is 0.5, so a count of 400 gets a variance of 200.
      pt.var_ratio = monitor1 / monitor2;
      listing("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    }
    listing("");
    for (int i = 1; i <= n; ++i) {
      Y(i, p) = counts[at(i)];
      VAR(i, p) = pt.var_ratio * counts[at(i)];
    }
  } else {
    listing("   -> Standard deviations of Yi read from file ");
    listing("");
    std::vector<float> sigmas(counts.size());
    require(fortio::read_list(data_unit, std::span<float>(sigmas)));
    float ratio = 0.0f;
    for (int i = 1; i <= n; ++i) {
      // The floor is applied to the stored count as well, since the ratio sum divides by it.
      const float y = std::max(counts[at(i)], 1.0e-4f);
      const float v = sigmas[at(i)] * sigmas[at(i)];
      Y(i, p) = y;
      // A sigma below about 0.001 is treated as missing: its variance becomes 1 and the point is
      // counted in zero_sigma_points.
      VAR(i, p) = v < 1.0e-6f ? 1.0f : v;
      if (v < 1.0e-6f) ++zero_sigma_points;
      ratio += VAR(i, p) / y;
    }
    pt.var_ratio = ratio / static_cast<float>(n);
  }
  constant_grid(p);
  write_datt(p);
}

// Title, step, start, monitors, then lines of counter/count pairs up to a
// line whose first count is -1000.
void layout_6(int p) {
  auto& pt = pattern(p);
  listing(" -> Heading of input data:");
  listing("");
  std::string title;
  if (!read_line(title)) intensity_error();
  listing("   ->   Title: " + fortio::trim(title));
  listing("");
  float step = 0.0f, thmin = 0.0f, monitor1 = 0.0f, monitor2 = 0.0f;
  require(fortio::read(data_unit, "(16x,f8.3)", step));
  pt.Step = step;
  fortio::write(listing_unit, "(a,f6.3)", "   ->    Step: ", step);
  require(fortio::read(data_unit, "(f8.3)", thmin));
  pt.Thmin = thmin;
  fortio::write(listing_unit, "(a,f8.3)", "   ->   Thmin: ", thmin);
  require(fortio::read(data_unit, "(2f8.0)", monitor1, monitor2));
  // Without a usable second monitor the ratio is 1, and monitor2 is set equal to monitor1 so that
  // the listing agrees with it.
  if (monitor2 >= 1.0f) {
    pt.var_ratio = monitor1 / monitor2;
  } else {
    pt.var_ratio = 1.0f;
    monitor2 = monitor1;
  }
  fortio::write(listing_unit, "(a,2f8.0)", "   -> Monitors: ", monitor1, monitor2);
  // Written as a negation so that NaN is refused along with zero and negative steps; the next line
  // divides by the step.
  if (!(step > 0.0f)) intensity_error();
  // Upper bound on the lines read if the end marker never comes: a step of 0.1 allows 180 lines.
  const int max_lines = nint(18.0 / static_cast<double>(step));
  int lines = 0;
  std::array<int, 10> iww{};
  std::array<float, 10> y{};
  for (int k = 1; k <= max_lines; ++k) {
    std::array<fortio::in_item, 20> items{};
    for (std::size_t j = 0; j < 10; ++j) {
      // Binds the targets in the order of the record, counter first and then count, for ten pairs.
      items[2 * j] = fortio::make_in_item(iww[j]);
      items[2 * j + 1] = fortio::make_in_item(y[j]);
    }
    require(fortio::read_items(data_unit, "(10(i2,f6.0))", items));
    // The end marker is tested before the line is stored, so its values never reach the tables.
    if (std::fabs(1000.0f + y[0]) < 0.001f) break;
    if (10LL * k > max_point()) too_many_points(10LL * k);
    for (int j = 0; j < 10; ++j) {
      Y(10 * (k - 1) + j + 1, p) = y[static_cast<std::size_t>(j)];
      IWW(10 * (k - 1) + j + 1, p) = iww[static_cast<std::size_t>(j)];
    }
    lines = k;
  }
  // The last stored line is left out of the pattern: 41 stored lines give 400 points.
  const int n = 10 * lines - 10;
  check_points(n);
  pt.NPTS = n;
  pt.Thmax = pt.Thmin + pt.Step * static_cast<float>(n - 1);
  // Same repairs as store_counter_pairs, made in place because the pairs were stored while their
  // number was still unknown.
  for (int i = 1; i <= n; ++i) {
    if (Y(i, p) <= 1.0e-5f) Y(i, p) = 1.0f;
    if (IWW(i, p) == 0) IWW(i, p) = 1;
    VAR(i, p) = pt.var_ratio * Y(i, p) / static_cast<float>(IWW(i, p));
  }
  constant_grid(p);
  write_datt(p);
}

// X, count, sigma triplets.
void layout_7(int p) {
  auto& pt = pattern(p);
  int n = 0;
  float sample = 0.0f;
  std::string title(72, ' ');
  require(fortio::read(data_unit, "(i5,1x,f5.0,1x,a72)", n, sample, title));
  pt.Tsample = sample;
  check_points(n);
  pt.NPTS = n;
  std::vector<float> x(at(n + 1)), y(x.size()), s(x.size());
  require(read_triplets("(5(f7.2,1x,f8.1,1x,f5.1))", x, y, s));
  // The abscissae come from the file and may be uneven; Step records only the first interval.
  pt.const_step = 0;
  pt.Thmin = x[0];
  pt.Step = x[1] - x[0];
  pt.Thmax = x[at(n)];
  float ratio = 0.0f;
  for (int i = 1; i <= n; ++i) {
    TXV(i, p) = x[at(i)];
    Y(i, p) = y[at(i)];
    // The variance is half the squared sigma: a sigma of 4 gives 8.
    VAR(i, p) = 0.5f * s[at(i)] * s[at(i)];
    ratio += VAR(i, p) / std::max(y[at(i)], 0.001f);
  }
  pt.var_ratio = ratio / static_cast<float>(n);
  write_datt(p);
}

// Range line, all counts, then all sigmas.
void layout_8(int p) {
  auto& pt = pattern(p);
  listing(" -> Heading of input data:");
  listing("");
  heading_lines(2, "   -> ");
  listing("");
  // The small addend keeps a partial last step from adding a point: a quotient of 100.6 gives 101
  // here, where 1.5 would give 102.
  const long long n = range_line(p, 1.005f);
  // A range of fewer than 20 points is taken as a sign of a wrong file layout.
  if (n < 20) intensity_error();
  check_points(n);
  pt.NPTS = static_cast<int>(n);
  std::vector<float> counts(static_cast<std::size_t>(n)), sigmas(counts.size());
  // Unlike require, this lets the end of the file pass. If the counts already reach it, the sigmas
  // are not read and keep their initial zeros.
  const fortio::io_status st = fortio::read(data_unit, "(10f8.0)", std::span<float>(counts));
  if (st.error()) intensity_error();
  if (st.ok()) {
    const fortio::io_status st2 = fortio::read(data_unit, "(10f8.0)", std::span<float>(sigmas));
    if (st2.error()) intensity_error();
  }
  float ratio = 0.0f;
  for (int i = 1; i <= pt.NPTS; ++i) {
    Y(i, p) = counts[at(i)];
    IWW(i, p) = 1;
    VAR(i, p) = sigmas[at(i)] * sigmas[at(i)];
    ratio += VAR(i, p) / std::max(counts[at(i)], 0.001f);
  }
  pt.var_ratio = ratio / static_cast<float>(pt.NPTS);
  constant_grid(p);
  write_datt(p);
}

// Variable counting time: (time, count) pairs normalised to the mean time.
void layout_11(int p) {
  auto& pt = pattern(p);
  listing(" -> Heading of input data:");
  listing("");
  heading_lines(4, "   -> ");
  const long long n = range_line(p, 1.5f);
  // Listed before the check so that a bad range can be seen; the clamp keeps the cast to int
  // defined for an extreme count.
  fortio::write(listing_unit, "(a,3f10.4,i8)", "   -> THMIN,STEP,THMAX, NPTS: ", pt.Thmin, pt.Step, pt.Thmax,
                static_cast<int>(std::clamp<long long>(n, -99999999, 999999999)));
  check_points(n);
  pt.NPTS = static_cast<int>(n);
  std::vector<float> times(static_cast<std::size_t>(n)), counts(times.size());
  require(read_pairs("(5(f6.0,f10.0))", times, counts));
  double sum = 0.0;
  for (int i = 1; i <= pt.NPTS; ++i) {
    // BK serves only as a temporary holder of the times and is cleared in the second loop.
    pravon_params::BK(i, p) = times[at(i)];
    if (times[at(i)] < 1.0e-6f) stop(" Zero time in *.DAT");
    sum += times[at(i)];
  }
  const float mean = static_cast<float>(sum / static_cast<double>(pt.NPTS));
  // A second pass is needed because the mean is known only after all times have been summed.
  for (int i = 1; i <= pt.NPTS; ++i) {
    // With times 10 and 30 the mean is 20, so 100 counts in 10 and 300 counts in 30 both become
    // 200.
    Y(i, p) = mean * counts[at(i)] / times[at(i)];
    VAR(i, p) = Y(i, p);
    pravon_params::BK(i, p) = 0.0f;
  }
  fortio::write(listing_unit, "(a,a,f10.4)", " => Variable time data collection,", " Normalizing Time: ", mean);
  constant_grid(p);
}

}  // namespace read_intens::detail
