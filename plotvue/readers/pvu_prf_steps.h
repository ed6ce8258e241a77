// Steps shared by the readers of refinement outputs and microstructure files (internal to
// the readers).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_file.h"

namespace pvu_prf::steps {

inline constexpr int max_phases = 16;
// Excluded regions and propagation vectors per phase the state holds.
inline constexpr int max_regions = 100;
inline constexpr int max_vectors = 64;

// A failing read through the common reporter (box "ERROR in file ...", log, Lecture_ok
// cleared); true when status is an error.
bool read_error(int status, const std::string& message);
// The next line of unit 1 (cut to width); at the end of the file the read fails with the
// message.
bool need_line(std::string_view& line, std::size_t width, const std::string& message);
// A fixed-column read of one line of unit 1: a field that holds no value of its type (an
// overflow written as asterisks) fails with the message and the line number.
template <class... A>
bool fixed(std::string_view line, const fortio::format& fmt, const std::string& message, A&&... a) {
  const fortio::io_status st = fortio::read_str(line, fmt, std::forward<A>(a)...);
  if (st.ok()) return true;
  return !read_error(st.iostat > 0 ? st.iostat : fortio::iostat_bad_value,
                     message + " (line " + std::to_string(pvu_file::unit1.line_number()) + ")");
}
// A message box (caption may be empty), logged behind " => " when the log is on.
void box(const std::string& text, const std::string& caption = "");
// Makes room for n points per pattern (X and Y allocated again, the loaded patterns are
// lost); false after the allocation box.
bool grow_points(int n);
// Makes room for n reflections; false after the allocation box.
bool grow_reflections(int n);
// A count announced by a header that the file cannot hold (each item takes at least
// bytes_each characters of it) is refused with a box; true when plausible.
bool plausible_count(long long count, int bytes_each, const std::string& what);
// A fixed-count section that the file ends inside: the box naming what was read.
void ended_early(int read, int expected, const std::string& what);
// The "Increase MaxRefl and MaxPoints" box.
void increase_maxrefl();
// X(i, 2) = X(i, 3) = X(i, 1).
inline void copy_x(int i) {
  using plotvue_params::pv;
  pv.X(i, 2) = pv.X(i, 3) = pv.X(i, 1);
}
// The k-th field (from 0) of a fixed-width line of width w, as a view (blank beyond its end).
inline std::string_view field(std::string_view line, int k, int w) {
  const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(w);
  if (at >= line.size()) return {};
  return line.substr(at, static_cast<std::size_t>(w));
}
// The first characters of line equal text.
inline bool begins(std::string_view line, std::string_view text) { return line.substr(0, text.size()) == text; }

// The layout readers (unit 1 as lecture_fichier_prf leaves it).
void lecture_fichier_prf_1();
void lecture_fichier_prf2();
void lecture_fichier_prf_cristal();
// The outside programs' profiles (unit 1 open).
void lecture_fichier_jana2000_prf();
void lecture_fichier_rietan2000_pat();
void lecture_fichier_debvin_gra();

}  // namespace pvu_prf::steps
