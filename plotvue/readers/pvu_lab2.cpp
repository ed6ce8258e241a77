// Readers of multi-detector diffractometer files, one pattern per detector: the
// multi-analyser files (format 51), K2R scans of 50 or 20 counters (format 52) and HRSPX
// scans of 70 detectors in seven blocks (format 53).
#include <algorithm>
#include <string>
#include <string_view>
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

bool is_comment(std::string_view line) {
  const std::string t = fortio::adjustl(line);
  return !t.empty() && t[0] == '#';
}

// Every detector pattern 1..count: the same file, points 1..n.
void set_detectors(int count, int n) {
  for (int j = 1; j <= count; ++j) {
    pv.nombre_de_points(j) = n;
    auto& f = pv.data_file(j);
    f.name = fortio::trim(pv.file_name);
    f.format = pv.Num_file_format;
  }
}

// The box of a file of more detectors than Max_Patterns (count of them read).
void too_many_detectors(int count) {
  notice("! The " + pv.file_name + " file holds more detectors than Max_Patterns = " + std::to_string(pv.MaxCourbes) +
             " in Plotvue.set: the first " + std::to_string(count) + " are read !",
         "");
}

}  // namespace

// Format 51: the first line's word count less six gives the analysers; each data line holds
// 2θ, three values not used, one count per analyser and two values not used.
void data_esrf_multi_analysers() {
  const std::string error = "Error reading \"ESRF multi analysers\" format";
  auto fail = [&] {
    pv.ier = 1;
    macros::gestion_des_erreurs(pv.file_name, &error);
    pv.Npat = pv.nb_pattern_to_plot = 1;  // the loaded patterns were dropped before
  };
  std::string_view line;
  int words = 0;
  if (unit1.next_line(line, 132)) macros::nombre_de_colonnes(line, words);
  const int analysers = words - 6;
  if (analysers < 1) return fail();
  const int kept = std::min({analysers, pv.MaxCourbes, pv.data_file.size()});
  if (kept < analysers) too_many_detectors(kept);
  unit1.rewind();
  std::vector<double> v(static_cast<std::size_t>(analysers + 6));
  int k = 0;
  while (unit1.next_line(line, 132)) {
    if (is_comment(line) || fortio::trim(line).empty()) continue;
    if (data_unit::read_values_of(line, v.data(), analysers + 6) != 0) return fail();
    if (k == pv.MaxPoints) {
      increase_maxpoints();
      break;
    }
    ++k;
    for (int j = 1; j <= kept; ++j) {
      pv.X(k, j) = static_cast<float>(v[0]);
      pv.Y(k, j) = static_cast<float>(v[static_cast<std::size_t>(3 + j)]);
    }
  }
  set_detectors(kept, k);
  pv.Npat = kept;
  pv.Lecture_ok = true;
}

// Format 52: twelve header lines (the wavelength after "lambda ::" in line 2, the counter
// shifts in line 5: 50, or else 20, counters), then records of 2θ, one count per counter
// and a value not used, while 2θ does not decrease.  counters: 50 in, the counters read out.
void read_k2r(int& counters) {
  static const char* const texts[] = {" line #1",
                                      " line #2",
                                      " line #3",
                                      " line #4: detectors efficiency",
                                      " line #5: detectors shift",
                                      " line #6: alpha1 divergency",
                                      " line #7: monitor",
                                      " line #8: omega",
                                      " line #9: sample temperature",
                                      " line #10: sample owner",
                                      " line #11: separator",
                                      " line 12: 2Theta_#1"};
  std::vector<double> shift(static_cast<std::size_t>(counters), 0.0);
  std::string_view line;
  for (int l = 1; l <= 12; ++l) {
    // The end of the file in the header leaves no data (refused as such).
    if (!unit1.next_line(line, 400)) {
      counters = 0;
      pv.npts = 0;
      pv.Lecture_ok = true;
      return;
    }
    const std::string text = texts[l - 1];
    if (l == 2 && line.find("lambda ::") != std::string_view::npos) {
      double lambda = 0;
      // The number after "lambda ::".
      const std::size_t at = line.find("lambda ::") + 9;
      if (data_unit::read_values_of(line.substr(at), &lambda, 1) != 0 && header_error(1, text)) return;
      pv.alpha1 = static_cast<float>(lambda);
    } else if (l == 5) {
      if (data_unit::read_values_of(line, shift.data(), 50) != 0) {
        counters = 20;
        if (data_unit::read_values_of(line, shift.data(), 20) != 0 && header_error(1, text)) return;
      }
    }
  }
  // The counters beyond Max_Patterns are not read.
  const int kept = std::min({counters, pv.MaxCourbes, pv.data_file.size()});
  if (kept < counters) too_many_detectors(kept);
  pv.npts = 0;
  std::vector<double> v(static_cast<std::size_t>(counters + 2));
  int k = 0;
  double previous = 0;
  for (;;) {
    const int st = unit1.read_values(v.data(), counters + 2);
    if (st < 0) break;
    if (st > 0) {
      pv.ier = st;
      macros::gestion_des_erreurs(pv.file_name, nullptr);
      pv.Npat = pv.nb_pattern_to_plot = 1;
      return;
    }
    ++pv.npts;
    if (k > 0 && v[0] < previous) break;
    if (k == pv.MaxPoints) {
      increase_maxpoints();
      break;
    }
    previous = v[0];
    ++k;
    for (int j = 1; j <= kept; ++j) {
      pv.X(k, j) = static_cast<float>(v[0] - shift[static_cast<std::size_t>(j - 1)]);
      pv.Y(k, j) = static_cast<float>(v[static_cast<std::size_t>(j)]);
    }
  }
  counters = kept;
  set_detectors(kept, k);
  pv.legend_filename.write = false;
  pv.Lecture_ok = true;
}

// Format 53: seven header lines, then per step a record of two values not used and the
// seven block start angles, and a record of the 70 counts; detector m (0-9) of block b is
// at the block's angle + 2m degrees.
void read_spx() {
  constexpr int detectors = 70;
  unit1.skip(7);
  auto problem = [] { grid_failure("! Problem !", " => Problem !"); };
  double angles[9], counts[detectors];
  int k = 0;
  for (;;) {
    int st = unit1.read_values(angles, 9);
    if (st < 0) break;
    if (st > 0) {
      problem();
      pv.Npat = pv.nb_pattern_to_plot = 1;
      return;
    }
    if (angles[2] > 360.0) {
      grid_failure("! Erroneous format: 2THETA > 360. !", " => Problem: ! Erroneous format: 2THETA > 360. !");
      pv.Npat = pv.nb_pattern_to_plot = 1;
      return;
    }
    st = unit1.read_values(counts, detectors);
    if (st < 0) break;
    if (st > 0) {
      // This step is passed over; the reading goes on.
      problem();
      continue;
    }
    if (k == pv.MaxPoints) {
      // Not cut silently.
      increase_maxpoints();
      break;
    }
    ++k;
    for (int b = 0; b < 7; ++b)
      for (int m = 0; m < 10; ++m) {
        const int j = 10 * b + m + 1;
        pv.X(k, j) = static_cast<float>(angles[2 + b] + 2.0 * m);
        pv.Y(k, j) = static_cast<float>(counts[j - 1]);
      }
  }
  pv.npts = k;
  set_detectors(detectors, k);
  pv.legend_filename.write = false;
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
