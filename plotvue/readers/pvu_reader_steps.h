// Steps shared by the raw-data readers of pvu_file (internal to the readers).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "pvu_log.h"

#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_text_lines.h"

namespace pvu_file::steps {

using plotvue_params::pv;

inline constexpr float small_value = 1.0E-5f;

// A header read error through the common reporter: box, log, Lecture_ok cleared; true
// when status is an error.
inline bool header_error(int status, const std::string& message) {
  using plotvue_params::pv;
  pv.ier = status;
  if (status <= 0) return false;
  macros::gestion_des_erreurs(pv.file_name, &message);
  return true;
}

// The σ estimated from a count: √|Y|, 1 when that is not above 1.0E-5.
inline float sqrt_sigma(float v) {
  const float s = std::sqrt(std::fabs(v));
  return s <= small_value ? 1.0f : s;
}

// The staged σ of point i (1-based) of the pattern being read.
inline float& staged(int i) { return staged_sigY[static_cast<std::size_t>(i - 1)]; }

// Points 1..n of pattern p read: σ estimated from the counts, the point count set.
inline void set_points(int p, int n) {
  for (int i = 1; i <= n; ++i) staged(i) = sqrt_sigma(plotvue_params::pv.Y(i, p));
  plotvue_params::pv.nombre_de_points(p) = n;
}

// X(i, p) = THmin + (i - 1)·step for i = 1..n.
inline void set_grid_x(int p, int n) {
  using plotvue_params::pv;
  for (int i = 1; i <= n; ++i) pv.X(i, p) = pv.THmin + static_cast<float>(i - 1) * pv.step;
}

// The lines of unit 1 from its position on, read as views into it (valid while it is
// open), with a step back.
class line_cursor : public pvu_text_lines::line_cursor {
 public:
  line_cursor() {
    std::string_view l;
    while (unit1.next_line(l)) add(l);
  }
};

// A box with the text and caption, and the log line (the prefix and the text) with an
// empty line.
inline void notice(const std::string& text, const std::string& caption, const std::string& log_prefix = " => ") {
  pv.trash_box = plotvue_host::current().message_box(text, caption);
  if (pv.log_file) {
    write_log_file(log_prefix + text);
    write_log_file(" ");
  }
}

// The next pattern of a reader that fills several, of the file being read.
inline void next_pattern_of_file() {
  ++pv.Npat;
  ++pv.nb_pattern_to_plot;
  auto& f = pv.data_file(pv.Npat);
  f.name = fortio::trim(pv.file_name);
  f.format = pv.Num_file_format;
}

// The box of a file of more banks than Max_Patterns (banks of them read).
inline void too_many_banks(int banks, const std::string& caption) {
  notice("! The " + pv.file_name + " file holds more banks than Max_Patterns = " + std::to_string(pv.MaxCourbes) +
             " in Plotvue.set: " + std::to_string(banks) + " banks read !",
         caption);
}

// The staged σ of points 1..n of pattern p also into its sigY column (readers that fill
// several patterns; the dispatcher does it for the last one).
inline void keep_sigma(int p, int n) {
  const int column = pv.sigma_arrays ? p : 1;
  for (int i = 1; i <= n; ++i) pv.sigY(i, column) = staged(i);
}

// A failure of the grid: box captioned by the file name, the log line and an empty line.
inline void grid_failure(const std::string& text, const std::string& log_text) {
  pv.Lecture_ok = false;
  pv.trash_box = plotvue_host::current().message_box(text, pv.file_name);
  if (pv.log_file) {
    write_log_file(log_text);
    write_log_file(" ");
  }
}

// A data block that ends before its points: the points read are kept, and said so.
inline void short_file_warning(int read, int expected) {
  const std::string text = "! The " + pv.file_name + " file ends after " + std::to_string(read) + " of its " +
                           std::to_string(expected) + " points !";
  notice(text, "");
}

// The next line of unit 1 as a record of width characters; -1 at the end of the file.
inline int record(std::string_view& line, std::size_t width = 512) {
  return unit1.next_line(line, width) ? 0 : fortio::iostat_end;
}

// One fixed field (columns from, from + width - 1 counted from 0) read with the edit
// descriptor fmt; blanks beyond the end of the record read as 0.
inline int field(std::string_view line, std::size_t from, std::size_t width, const char* fmt, double& v) {
  v = 0;
  if (from >= line.size()) return 0;
  return fortio::read_str(line.substr(from, width), fmt, v).iostat;
}

// Fixed-column values of a repeated group, as one read statement of count values: each
// record holds per_line groups of the field widths (fmts their edit descriptors); a new
// record is taken when a record's groups are used.  out[k] receives the k-th field of
// every group.  Returns the iostat and sets done to the groups read whole.
struct fixed_layout {
  int per_line;
  std::vector<std::size_t> widths;
  std::vector<const char*> fmts;
};

inline int read_fixed(const fixed_layout& layout, int count, std::vector<std::vector<double>>& out, int& done) {
  const std::size_t k = layout.widths.size();
  out.assign(k, std::vector<double>(static_cast<std::size_t>(std::max(count, 0)), 0.0));
  done = 0;
  std::string_view line;
  while (done < count) {
    if (record(line) != 0) return fortio::iostat_end;
    std::size_t column = 0;
    for (int g = 0; g < layout.per_line && done < count; ++g) {
      for (std::size_t f = 0; f < k; ++f) {
        double v;
        const int st = field(line, column, layout.widths[f], layout.fmts[f], v);
        if (st > 0) return st;
        out[f][static_cast<std::size_t>(done)] = v;
        column += layout.widths[f];
      }
      ++done;
    }
  }
  return 0;
}

// The values a word of a list-directed line stands for: r for "r*c" or "r*", else 1.
inline int repeat_count(std::string_view word) {
  std::size_t k = 0;
  long long r = 0;
  while (k < word.size() && word[k] >= '0' && word[k] <= '9' && r < (1 << 30)) r = 10 * r + (word[k++] - '0');
  // A count past an int's range repeats past every count asked for.
  return k > 0 && k < word.size() && word[k] == '*' && r > 0
             ? static_cast<int>(std::min<long long>(r, std::numeric_limits<int>::max()))
             : 1;
}

// Free-format values that may end early: counted exactly, line by line.
inline int read_free_counted(int count, std::vector<double>& out, int& done) {
  out.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0);
  done = 0;
  std::string_view line;
  std::vector<double> v;
  while (done < count) {
    if (!unit1.next_line(line)) return fortio::iostat_end;
    // The values of this line, up to those still wanted; "r*c" stands for r values.
    int words = 0;
    for (std::size_t i = 0; i < line.size();) {
      const auto sep = [&](std::size_t k) { return line[k] == ' ' || line[k] == '\t' || line[k] == ','; };
      if (sep(i)) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && !sep(j)) ++j;
      words += std::min(repeat_count(line.substr(i, j - i)), count);
      words = std::min(words, count);
      i = j;
    }
    if (words == 0) continue;
    const int take = std::min(words, count - done);
    v.assign(static_cast<std::size_t>(take), 0.0);
    const int st = data_unit::read_values_of(line, v.data(), take);
    if (st > 0) return st;
    for (int j = 0; j < take; ++j) out[static_cast<std::size_t>(done + j)] = v[static_cast<std::size_t>(j)];
    done += take;
  }
  return 0;
}

inline bool start_before_end(const std::string& log_text) {
  if (pv.THmin < pv.THmax) return true;
  grid_failure("! THmin <= THmax !", log_text);
  return false;
}

// The point count of the grid, cut at MaxPoints after the warning; 0 after a failure.
// A step of zero, or of the wrong sign, gives no grid.
inline int grid_points(float extra, bool fail_below_two = true) {
  const float q = (pv.THmax - pv.THmin) / pv.step + extra;
  double n = std::isfinite(q) ? std::trunc(static_cast<double>(q)) : -1.0;
  if (!(pv.step > 0.0f) && !(pv.step < 0.0f)) n = -1.0;
  if (fail_below_two && n < 2) {
    grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return 0;
  }
  if (n > pv.MaxPoints) {
    increase_maxpoints();
    n = pv.MaxPoints;
  }
  return n < 0 ? 0 : static_cast<int>(n);
}

}  // namespace pvu_file::steps
