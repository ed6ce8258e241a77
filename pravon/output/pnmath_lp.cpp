// The line-printer profile table and plot of the listing.
#include "pnmath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fortio.h"
#include "pravon_params.h"

namespace pp = pravon_params;

namespace {
constexpr int listing = 7;
}

// Prints points in four groups side by side, read down the columns: a page has 60 rows, and
// neighbouring groups in a row are 60 points apart. Row 1 of the first page holds points 1, 61,
// 121 and 181, so a full page takes 240 points.
void lp_pattern(int p) {
  const auto& pat = pp::refinement_state.pattern(p);
  const int n = pat.NPTS;
  const std::string h = pat.Uni == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                        : pat.Uni == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                       : "2THETA   YOBS    YCALC VARIANCE ";
  const std::string group = pat.Uni == 1 || pat.Uni == 2 ? "1X,F7.0,3F8.0" : "1X,F7.3,3F8.0";
  const std::string row_format = "(4(" + group + "))";
  const std::string header = "1 " + h + h + h + h;
  // One row: the groups of points first, first + 60, ... (count groups).
  const auto row = [&](int first, int count) {
    if (count == 0) {
      fortio::write_record(listing, "");
      return;
    }
    std::vector<float> v;
    for (int c = 0; c < count; ++c) {
      const int i = first + 60 * c;
      v.insert(v.end(), {pp::TXV(i, p), pp::Y(i, p), pp::YC(i, p), pp::VAR(i, p)});
    }
    fortio::write(listing, row_format, std::span<const float>(v));
  };
  const int pages = n / 240;
  for (int q = 0; q < pages; ++q) {
    fortio::write_record(listing, header);
    for (int r = 1; r <= 60; ++r) row(240 * q + r, 4);
  }
  const int rest = n - 240 * pages;
  if (rest <= 0) return;
  fortio::write_record(listing, "");
  fortio::write_record(listing, header);
  // The last page fills its groups from the left. With 400 points one full page leaves 160, so
  // full = 2 and extra = 40: rows 1 to 40 print three groups and rows 41 to 60 two. With fewer
  // than 60 points left, the rows beyond them are empty records.
  const int full = rest / 60, extra = rest - 60 * full;
  for (int r = 1; r <= 60; ++r) row(240 * pages + r, r <= extra ? full + 1 : full);
}

void lp_plot(int p, int& s_int, int& s_diff) {
  const auto& rs = pp::refinement_state;
  const auto& pat = rs.pattern(p);
  // A zero scale is replaced by 50 in the caller's own variable, since both are references. This
  // also keeps the division in column() away from zero.
  if (s_int == 0) s_int = 50;
  if (s_diff == 0) s_diff = 50;
  fortio::write_record(listing, "1" + std::string(30, ' ') + fortio::fixlen(rs.title, 80));
  fortio::write_record(listing, "");
  std::vector<int> scale;
  for (int k = 1; k <= 12; ++k) scale.push_back(10 * k * s_int);
  fortio::write(listing, "(1X,12I10)", std::span<const int>(scale));
  scale.clear();
  for (int k = -5; k <= 6; ++k) scale.push_back(10 * k * s_diff);
  fortio::write(listing, "(1X,12I10)", std::span<const int>(scale));
  const auto column = [](double value, int per_column, int offset) {
    // The value loses its fraction before the integer division, and the result is held within 2 to
    // 120. With 50 per column, 1234.7 gives 24 + 2 = 26; a difference of -130 gives -2 + 61 = 59,
    // left of the zero line at 61.
    const long long c = static_cast<long long>(std::trunc(value)) / per_column + offset;
    return static_cast<int>(std::clamp<long long>(c, 2, 120));
  };
  for (int i = 1; i <= pat.NPTS; ++i) {
    std::string L(121, ' ');  // L[1..120]
    L[1] = L[61] = L[120] = '.';
    const int f = column(pp::Y(i, p), s_int, 2);
    // The observed point is drawn as "0+0" around its column. As f is at least 2 the left mark
    // stays at column 1 or beyond, and the right mark is dropped at 120. The calculated "-" and
    // the difference "*" are placed later and overwrite it where they meet.
    L[static_cast<std::size_t>(f - 1)] = '0';
    L[static_cast<std::size_t>(f)] = '+';
    if (f <= 119) L[static_cast<std::size_t>(f + 1)] = '0';
    L[static_cast<std::size_t>(column(pp::YC(i, p), s_int, 2))] = '-';
    L[static_cast<std::size_t>(column(pp::Y(i, p) - pp::YC(i, p), s_diff, 61))] = '*';
    if ((i - 1) % 10 == 0)
      fortio::write_record(listing, " " + L.substr(1, 113) + fortio::edit("F6.2", pp::TXV(i, p)) + L.substr(120, 1));
    else
      fortio::write_record(listing, " " + L.substr(1, 120));
  }
}
