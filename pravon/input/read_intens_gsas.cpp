// read_intens: one bank of a GSAS raw data file (Ins 12). The BANK line gives
// the number of points, the binning type and its coefficients and the data
// type: STD (counter/count pairs), ESD (count/sigma pairs) or ALT (time of
// flight, count, sigma triplets).
#include <algorithm>
#include <array>
#include <cmath>

#include "pravon_inout.h"
#include "read_intens.h"
#include "read_intens_detail.h"

namespace read_intens {

namespace {

using namespace detail;

// Values of the last BANK line; an item a line lacks keeps its value (the data
// type excepted, which falls back to STD).
struct bank_line_values {
  // The values outlive one call because a later BANK line may be shorter; nchan is the number of
  // points announced, which the records may not reach.
  int ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp;
  // Only the first two coefficients are used, as start and step. Their scale depends on the data
  // type: hundredths of a degree for STD and ESD, divided by 32 for RALF, and taken as they are
  // for ALT with CONST.
  std::array<float, 4> coeffs{};
} bank;

[[noreturn]] void bank_not_found() { stop(" => Error in the input GSAS-file: BANK not found!"); }

// Reads one data record after another with the record layout of the data
// type (per values per record) until n values are read, a record fails (then
// the file steps back one record) or the file ends. Returns the values read.
template <class Store>
int read_records(int n, int per_record, const char* layout, Store store) {
  // Counts points, not records; store receives the one-based point number and the slot k of that
  // point within its record.
  int done = 0;
  std::string line;
  while (done < n) {
    if (!read_line(line)) break;
    // Fresh zeroed buffers for each record, so nothing is carried over from the one before.
    std::array<float, 30> v{};
    std::array<int, 10> counters{};
    std::vector<fortio::in_item> items;
    // The number of values per record also tells their shape: 10 means counter and count, 4 means
    // triplets, and otherwise count and sigma pairs.
    const bool with_counters = per_record == 10;
    for (int k = 0; k < per_record; ++k) {
      if (with_counters) {
        items.push_back(fortio::make_in_item(counters[static_cast<std::size_t>(k)]));
        items.push_back(fortio::make_in_item(v[static_cast<std::size_t>(k)]));
      } else {
        const int width = per_record == 4 ? 3 : 2;
        for (int j = 0; j < width; ++j) items.push_back(fortio::make_in_item(v[static_cast<std::size_t>(k * width + j)]));
      }
    }
    // The record that ends the bank is given back to the file, so a BANK line met too early is
    // still there when the next bank is read.
    if (starts_with(line, "BANK") || !fortio::read_internal_items(line, layout, items).ok()) {
      fortio::backspace(data_unit);
      break;
    }
    // The last record may have slots to spare: with 23 points at ten per record, the third one
    // supplies three.
    for (int k = 0; k < per_record && done < n; ++k, ++done) store(done + 1, counters, v, k);
  }
  return done;
}

// A bank that ends early keeps the points it has.
int points_read(int read, int wanted) {
  if (read < wanted)
    pravon_inout::mess_cons(fortio::write_str("(a,i8,a,i8)", " => WARNING: GSAS bank read with", read,
                                              " points of the NCHAN =", wanted));
  return read;
}

float mean_ratio(int p, int n, int divide_by) {
  float ratio = 0.0f;
  // The floor keeps empty points from dividing by zero without changing the stored Y.
  for (int i = 1; i <= n; ++i) ratio += VAR(i, p) / std::max(Y(i, p), 0.001f);
  return ratio / static_cast<float>(divide_by);
}

// n points from COEFFS(1)/100 in steps of COEFFS(2)/100 (degrees).
void angle_grid(int p, int n) {
  auto& pt = pattern(p);
  // n is the number of points actually read, so a short bank gets a grid that ends at its last
  // point. Coefficients 1000 and 5 with 201 points give 10.00 to 20.00 in steps of 0.05.
  check_points(n);
  pt.NPTS = n;
  pt.Thmin = bank.coeffs[0] / 100.0f;
  pt.Step = bank.coeffs[1] / 100.0f;
  pt.Thmax = pt.Thmin + pt.Step * static_cast<float>(pt.NPTS - 1);
  constant_grid(p);
}

// X window of the pattern: points below tof_range_low dropped, the first one
// above tof_range_high ends the pattern.
void x_window(int p) {
  auto& pt = pattern(p);
  // The window applies only with a lower limit above 1 and an upper limit beyond it; otherwise the
  // pattern is left as it is.
  if (!(pt.tof_range_low > 1.0f && pt.tof_range_high > pt.tof_range_low)) return;
  // Points are moved down in place. kept never passes i, so no point is overwritten before it has
  // been read. Stopping at the first x above the limit relies on rising abscissae.
  int kept = 0;
  for (int i = 1; i <= pt.NPTS; ++i) {
    const float x = TXV(i, p);
    if (x < pt.tof_range_low) continue;
    if (x > pt.tof_range_high) break;
    ++kept;
    TXV(kept, p) = x;
    Y(kept, p) = Y(i, p);
    VAR(kept, p) = VAR(i, p);
  }
  // Must come before TXV(1, p) and TXV(kept, p) are used, as the window may hold no points.
  check_points(kept);
  pt.NPTS = kept;
  pt.Thmin = TXV(1, p);
  pt.Thmax = TXV(kept, p);
}

}  // namespace

namespace detail {
// Drops the remembered BANK values, so that a new file cannot inherit items from an earlier one.
void reset_gsas_state() { bank = bank_line_values{}; }
}  // namespace detail

void read_gsas(int p) {
  auto& pt = pattern(p);
  std::string line;
  // The file is still open from the previous bank, so the very next line has to be the BANK line
  // that read_records left in place.
  if (keep_data_open == 1) {
    if (!read_line(line, 80) || !starts_with(line, "BANK")) bank_not_found();
  } else {
    listing("");
    listing(" => Heading of GSAS file:");
    bool found = false;
    // The BANK line must be among the first seven lines of the file.
    for (int k = 0; k < 7 && !found; ++k) {
      if (!read_line(line, 80)) bank_not_found();
      listing("    " + line);
      found = starts_with(line, "BANK");
    }
    if (!found) bank_not_found();
  }

  // Column 5 starts just after the word BANK. The items are, in order, bank number, points,
  // records, binning type, four coefficients and data type.
  const std::vector<std::string> items = fortio::words(columns(line, 5, 80));
  fortio::write(listing_unit, "(a,i2)", " => Number of items read in BANK line: ", static_cast<int>(items.size()));
  // An absent item leaves its target unchanged, while one that is present but unreadable stops the
  // run.
  auto integer = [&](std::size_t k, int& target) {
    if (k < items.size() && !fortio::read_list_str(items[k], target).ok()) bank_not_found();
  };
  integer(0, bank.ibank);
  integer(1, bank.nchan);
  integer(2, bank.nrec);
  if (items.size() > 3) bank.bintyp = items[3].substr(0, 8);
  for (std::size_t k = 0; k < 4; ++k)
    if (4 + k < items.size() && !fortio::read_list_str(items[4 + k], bank.coeffs[k]).ok()) bank_not_found();
  const std::string dattyp = items.size() > 8 ? items[8].substr(0, 8) : std::string("STD");
  fortio::write(listing_unit, "(a,3i5)", " -> IBANK,NCHAN,NREC: ", bank.ibank, bank.nchan, bank.nrec);
  listing(" -> BINTYP          : " + fortio::fixlen(bank.bintyp, 8));
  fortio::write(listing_unit, "(a,4f14.3)", " -> COEFFS          : ", std::span<const float>(bank.coeffs));
  listing(" -> DATTYP          : " + fortio::fixlen(dattyp, 8));

  const int nchan = bank.nchan;
  // NCHAN bounds what read_records stores, so it is checked before any record is read.
  check_points(nchan);
  pt.NPTS = nchan;
  const auto& c = bank.coeffs;

  if (dattyp == "STD") {
    if (bank.bintyp != "CONST") stop(" => Only BINTYP=CONST is allowed for standard data");
    pt.const_step = 1;
    const int n = points_read(read_records(nchan, 10, "(10(i2,f6.0))",
                                           [&](int i, auto& counters, auto& v, int k) {
                                             Y(i, p) = v[static_cast<std::size_t>(k)];
                                             IWW(i, p) = counters[static_cast<std::size_t>(k)];
                                           }),
                              nchan);
    // The grid can be built only now, when the number of points really read is known.
    angle_grid(p, n);
    for (int i = 1; i <= n; ++i) {
      // An empty count or counter becomes 1 before the division; a count of 50 with counter 2
      // gives VAR = 25.
      if (Y(i, p) <= 1.0e-5f) Y(i, p) = 1.0f;
      if (IWW(i, p) == 0) IWW(i, p) = 1;
      VAR(i, p) = Y(i, p) / static_cast<float>(IWW(i, p));
    }
    pt.var_ratio = 1.0f;
    return;
  }
  if (dattyp == "ESD") {
    if (bank.bintyp != "CONST") stop(" => Only BINTYP=CONST is allowed for ESD data");
    pt.const_step = 1;
    const int n = points_read(read_records(nchan, 5, "(10f8.0)",
                                           [&](int i, auto&, auto& v, int k) {
                                             // Each point takes two neighbouring slots, the count
                                             // at 2k and its sigma at 2k + 1.
                                             const float sigma = v[static_cast<std::size_t>(2 * k + 1)];
                                             Y(i, p) = v[static_cast<std::size_t>(2 * k)];
                                             VAR(i, p) = sigma * sigma;
                                           }),
                              nchan);
    angle_grid(p, n);
    // Taken before x_window, so the mean covers every point read, including those the window then
    // drops.
    pt.var_ratio = mean_ratio(p, n, n);
    x_window(p);
    return;
  }
  if (dattyp != "ALT") stop(" => Error in the input GSAS-file: unknown DATTYP " + dattyp);
  const bool ralf = bank.bintyp == "RALF";
  if (!ralf && bank.bintyp != "CONST") stop(" => Only BINTYP=RALF or CONST is allowed for ALT data");
  // One element more than NCHAN, because point numbers start at 1 and index 0 stays unused.
  std::vector<float> sigma(static_cast<std::size_t>(nchan) + 1);
  const int n = points_read(read_records(nchan, 4, "(4(f8.0,f7.4,f5.4))",
                                         [&](int i, auto&, auto& v, int k) {
                                           // The file holds the time of flight in units of 1/32:
                                           // 64000 is stored as 2000.
                                           TXV(i, p) = v[static_cast<std::size_t>(3 * k)] / 32.0f;
                                           Y(i, p) = v[static_cast<std::size_t>(3 * k + 1)];
                                           sigma[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(3 * k + 2)];
                                         }),
                            nchan);
  if (ralf) {
    pt.const_step = 0;
    for (const char* text :
         {" => Input Data for format RALF are internally modified",
          " => The format of the triplets TOF,Y,Sigma is read as", "                FMT = 4(F8.0,F7.4,F5.4)",
          "    The input TOF is divided by 32 and then ", "    Intensities and Standard deviations are trasformed as:",
          "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))", "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))"})
      listing(text);
    // A bin width needs the following point, so the last point serves only to close the bin before
    // it.
    check_points(n - 1);
    float ratio = 0.0f;
    for (int i = 1; i < n; ++i) {
      // With a width of 4, a count of 2 becomes 500, and a sigma of 0.1 becomes 25, giving VAR =
      // 625. Only Y and VAR change, so the widths always come from the original times.
      const float w = TXV(i + 1, p) - TXV(i, p);
      const float s = 1000.0f * sigma[static_cast<std::size_t>(i)] / w;
      Y(i, p) = 1000.0f * Y(i, p) / w;
      VAR(i, p) = s * s;
      ratio += VAR(i, p) / std::max(Y(i, p), 0.001f);
    }
    pt.var_ratio = ratio / static_cast<float>(n);
    pt.NPTS = n - 1;
    pt.Thmin = c[0] / 32.0f;
    pt.Step = c[1] / 32.0f;
  } else {
    pt.const_step = 1;
    check_points(n);
    for (int i = 1; i <= n; ++i) VAR(i, p) = sigma[static_cast<std::size_t>(i)] * sigma[static_cast<std::size_t>(i)];
    pt.var_ratio = mean_ratio(p, n, n);
    pt.NPTS = n;
    pt.Thmin = c[0];
    pt.Step = c[1];
  }
  // The end comes from the last kept point rather than from start and step; x_window replaces both
  // ends when it applies.
  pt.Thmax = TXV(pt.NPTS, p);
  x_window(p);
}

}  // namespace read_intens
