// Readers of laboratory diffractometer files of one pattern: M4A/M6A scans of 400 or 800
// points (format 54) and K3P scans (format 55).
#include <algorithm>
#include <string>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_log.h"
#include "pvu_reader_steps.h"

using plotvue_params::pv;

namespace pvu_file {

namespace {

using namespace steps;

// A failure shown in a box with its log line and an empty log line.
void failure(const std::string& text, const std::string& caption, const std::string& log_text) {
  pv.Lecture_ok = false;
  pv.trash_box = plotvue_host::current().message_box(text, caption);
  if (pv.log_file) {
    write_log_file(log_text);
    write_log_file(" ");
  }
}

}  // namespace

// Format 54: a title, six lines, then lines of a number (columns 1-3) and eight counts of
// nine columns.  The scan start is read again from the header: line 7 for 400 points
// (step 0.2), the text after "DETEC. MOVE" of line 6 for 800 points (step 0.1).
void data_m4a_m6a() {
  const int p = pv.Npat;
  const std::string blank = " ";
  std::string_view line;
  // A file that ends in its header has no points (refused below).
  std::string title;
  if (unit1.next_line(line, 132)) title = fortio::trim(line);
  unit1.skip(6);
  // The scan's count (400 or 800) chooses its start and step: every line is counted, the
  // points beyond MaxPoints are not kept.
  int total = 0;
  while (unit1.next_line(line)) {
    int number = 0;
    float y[8] = {};
    const int st = fortio::read_str(line, "(I3,8F9.0)", number, y[0], y[1], y[2], y[3], y[4], y[5], y[6], y[7]).iostat;
    if (header_error(st, blank)) return;
    for (int j = 0; j < 8; ++j)
      if (++total <= pv.MaxPoints) pv.Y(total, p) = y[j];
  }
  const int n = std::min(total, pv.MaxPoints);
  // The scan start from the header, read again from the first line.
  unit1.rewind();
  std::vector<std::string> head;
  for (int k = 0; k < 7 && unit1.next_line(line, 132); ++k) head.emplace_back(line);
  double start = 0;
  bool found = false;
  if (total == 400 && head.size() == 7) {
    pv.step = 0.2f;
    const std::string& l7 = head[6];
    found = l7.size() > 18 && data_unit::read_values_of(std::string_view(l7).substr(18, 7), &start, 1) == 0;
    start += 343.0 - 22300.0;
  } else if (total == 800 && head.size() >= 6) {
    pv.step = 0.1f;
    const std::size_t k = head[5].find("DETEC. MOVE");
    found = k != std::string::npos &&
            data_unit::read_values_of(std::string_view(head[5]).substr(k + 11, 8), &start, 1) == 0;
  } else {
    failure("! Erroneous format: " + std::to_string(total) + " points (400 or 800 expected) !", pv.file_name,
            " => ! Erroneous format: " + std::to_string(total) + " points (400 or 800 expected) !");
    return;
  }
  if (!found) {
    failure("! Erroneous format: no scan start in the header !", pv.file_name,
            " => ! Erroneous format: no scan start in the header !");
    return;
  }
  if (total > n) increase_maxpoints();
  pv.legend_main.text = title;
  pv.THmin = static_cast<float>(0.01 * start);
  set_grid_x(p, n);
  set_points(p, n);
  pv.Lecture_ok = true;
}

// Format 55: lines up to one beginning with "FILE", six more, then records of the angle in
// centidegrees, three numbers and the count.
void read_k3p() {
  const int p = pv.Npat;
  std::string_view line;
  bool found = false;
  while (unit1.next_line(line, 132))
    if (line.substr(0, 4) == "FILE") {
      found = true;
      break;
    }
  if (!found) {
    failure("=> Erroneous format !", "K3P data", " => Erroneous format !");
    return;
  }
  unit1.skip(6);
  int n = 0;
  double v[5];
  for (;;) {
    const int st = unit1.read_values(v, 5);
    if (st < 0) break;
    if (st > 0) {
      failure("! Problem !", pv.file_name, " => ! Problem !");
      return;
    }
    if (n >= pv.MaxPoints) {
      // Not cut silently.
      increase_maxpoints();
      break;
    }
    ++n;
    pv.X(n, p) = static_cast<float>(0.01 * v[0]);
    pv.Y(n, p) = static_cast<float>(v[4]);
  }
  if (n == 0) {
    pv.nombre_de_points(p) = 0;
    pv.Lecture_ok = true;
    return;
  }
  set_points(p, n);
  pv.THmin = pv.X(1, p);
  pv.THmax = pv.X(n, p);
  pv.step = n > 1 ? (pv.THmax - pv.THmin) / static_cast<float>(n - 1) : 0.0f;
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
