// The free-format reader of format 1: columns Y, X Y, X Y σ, or X and several Y columns,
// with the headed layouts XYDATA, GENERAL and IGOR (".int") and ".chi".
#include <cmath>
#include <string>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_log.h"

using plotvue_params::pv;

namespace pvu_file {

namespace {

constexpr double same_x = 1.0E-6;
constexpr float small_sigma = 1.0E-5f;
constexpr float tof_threshold = 180.0f;

// A read error through the common reporter: box, log, Lecture_ok cleared.
void read_error(const std::string& path, const std::string& message) {
  if (pv.ier <= 0) pv.ier = fortio::iostat_bad_value;
  macros::gestion_des_erreurs(path, &message);
}

float estimated_sigma(float y) {
  const float s = std::sqrt(std::fabs(y));
  return s <= small_sigma ? 1.0f : s;
}

bool begins(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

// The extension of the file name (folders aside) from its last ".", in lower case.
std::string reader_extension(const std::string& path) {
  const std::string e = file_extension(path);
  return e.empty() ? std::string() : macros::l_case("." + e);
}

// X-scale test on the first X: true when the data may join those loaded.
bool x_scale_test(const std::string& path, float x1, bool several_columns) {
  bool mixing = false;
  if (x1 <= tof_threshold) {
    mixing = pv.data_tof;
  } else if (pv.Npat == 1 || several_columns) {
    pv.data_tof = true;
    pv.data_2theta = false;
    pv.data_energy = false;
  } else {
    mixing = !pv.data_tof;
  }
  if (!mixing) return true;
  pv.trash_box = plotvue_host::current().message_box(
      "! Constant wavelength data cannot be mixed with time of flight data !", path);
  if (pv.log_file) {
    write_log_file(" => ! Problem: constant wavelength data cannot be mixed with time of flight data !");
    write_log_file(" ");
  }
  pv.Lecture_ok = false;
  return false;
}

struct point_store {
  point_store(int pattern, int columns, bool stage = false) : p(pattern), m(columns), staged(stage) {}
  int p;          // pattern
  int m;          // Y columns (patterns p .. p + m - 1 when several)
  int n = 0;      // points stored
  bool warned = false;
  // Several Y columns are kept here until the whole file is read (a read error then
  // leaves the loaded patterns as they were): X, and the m Y values of each point.
  bool staged = false;
  std::vector<float> xs, ys;
  bool full() const { return n >= pv.MaxPoints; }
  float last_x() const { return staged ? xs.back() : pv.X(n, p); }
};

// Stores one point; false when it repeats the previous X (dropped).  vals: X, Y1..Ym[, σ].
bool store(point_store& s, const double* vals, bool with_sigma) {
  const float x = static_cast<float>(vals[0]);
  if (s.n > 0 && std::fabs(static_cast<double>(x) - static_cast<double>(s.last_x())) < same_x) return false;
  ++s.n;
  if (s.staged) {
    s.xs.push_back(x);
    for (int j = 0; j < s.m; ++j) s.ys.push_back(static_cast<float>(vals[1 + j]));
  } else {
    pv.X(s.n, s.p) = x;
    for (int j = 0; j < s.m; ++j) pv.Y(s.n, s.p + j) = static_cast<float>(vals[1 + j]);
  }
  float sigma;
  if (with_sigma) {
    sigma = static_cast<float>(vals[2]);
    if (sigma <= small_sigma) sigma = 1.0f;
  } else {
    sigma = estimated_sigma(static_cast<float>(vals[s.m]));
  }
  staged_sigY[static_cast<std::size_t>(s.n - 1)] = sigma;
  return true;
}

void at_capacity(point_store& s) {
  if (!s.warned) increase_maxpoints();
  s.warned = true;
}

// IGOR text: lines 2 and 3 skipped, then X Y lines up to one beginning with "END".
void read_igor(const std::string& path, int p) {
  if (!unit1.skip(2)) {
    pv.ier = fortio::iostat_end;
    // The end of the file is no error: nothing read.
    pv.nombre_de_points(p) = 0;
    return;
  }
  point_store s(p, 1);
  std::string_view line;
  while (unit1.next_line(line)) {
    if (begins(line, "END")) break;
    double v[2] = {0, 0};
    const int st = data_unit::read_values_of(line, v, 2);
    if (st > 0) {
      pv.ier = st;
      read_error(path, "Error reading X and Y data");
      return;
    }
    if (st < 0) continue;
    if (s.full()) {
      // Once, not at every further line.
      at_capacity(s);
      break;
    }
    store(s, v, false);
  }
  pv.nombre_de_points(p) = s.n;
}

// The ".chi" layout: three heading lines after the first, the point count on line 4.
void read_chi(const std::string& path, int p) {
  for (int k = 0; k < 2; ++k) {
    std::string_view line;
    if (!unit1.next_line(line)) {
      pv.ier = fortio::iostat_end;
      read_error(path, "! Error reading header line !");
      return;
    }
  }
  double count = 0;
  int st = unit1.read_values(&count, 1);
  if (st != 0 || count != std::trunc(count)) {
    pv.ier = st == 0 ? fortio::iostat_bad_value : st;
    read_error(path, " ! Error reading the number of points (line 4) !");
    return;
  }
  long long n = 0;
  if (count > pv.MaxPoints) {
    n = pv.MaxPoints;
    increase_maxpoints();
  } else if (count > 0) {
    n = static_cast<long long>(count);
  }
  point_store s(p, 1);
  for (long long i = 0; i < n; ++i) {
    double v[2] = {0, 0};
    st = unit1.read_values(v, 2);
    if (st < 0) break;  // the file ends before its count: the points read
    if (st > 0) {
      pv.ier = st;
      read_error(path, "Error reading X and Y data");
      return;
    }
    if (!store(s, v, false)) {
      pv.trash_box = plotvue_host::current().message_box(
          "!! Continuous points have same X = " + fortio::edit("F12.5", static_cast<float>(v[0])) + " values !!",
          "Plotvue:");
      pv.Lecture_ok = false;
      return;
    }
  }
  pv.nombre_de_points(p) = s.n;
}

}  // namespace

void lecture_fichier_format1() {
  const std::string path = fortio::trim(pv.file_name);
  const std::string ext = reader_extension(path);
  const int p = pv.Npat;
  std::string_view line1;
  if (!unit1.next_line(line1, 512)) {
    // An empty file (or comments only): nothing read.
    pv.nombre_de_points(p) = 0;
    return;
  }
  const std::string first(line1);
  if (begins(first, "XYDATA")) {
    std::string_view line;
    if (!unit1.next_line(line)) {
      pv.ier = fortio::iostat_end;
      pv.nombre_de_points(p) = 0;
      return;
    }
    unit1.skip(4);
    int bangs = 0;
    while (unit1.next_line(line) && begins(line, "!")) ++bangs;
    unit1.rewind();
    unit1.skip(6 + bangs);
  } else if (begins(first, "GENERAL") && ext == ".int") {
    unit1.rewind();
    unit1.skip(2);
  } else if (begins(first, "IGOR") && ext == ".int") {
    read_igor(path, p);
    return;
  } else {
    std::string_view line2;
    const bool title = unit1.next_line(line2, 512) && begins(line2, "----------");
    if (!title) {
      unit1.rewind();
      lecture_lignes_commentaires(unit1, path);
    }
  }

  // Data lines: the first one chooses the layout.
  std::string_view data1;
  if (!unit1.next_line(data1, 512)) {
    pv.nombre_de_points(p) = 0;
    return;
  }
  const std::string first_data(data1);
  int fields = 0;
  macros::nombre_de_colonnes(first_data, fields);
  if (!pv.Lecture_ok) {
    // A blank line is no data line (the data are missing), a -NaN field was reported.
    if (fortio::trim(first_data).empty()) {
      pv.Lecture_ok = true;
      pv.nombre_de_points(p) = 0;
    }
    return;
  }
  if (ext == ".chi") {
    read_chi(path, p);
    if (pv.Lecture_ok && pv.nombre_de_points(p) > 0) x_scale_test(path, pv.X(1, p), false);
    return;
  }

  const bool several = fields >= 4;
  const int m = several ? std::min(fields - 1, pv.MaxCourbes) : 1;
  const int q = several ? 1 : p;  // first pattern written
  const bool with_sigma = fields == 3;
  const int count = fields == 1 ? 1 : several ? m + 1 : fields;
  const char* message = fields == 3 ? "Error reading X, Y and sigmas data" : "Error reading X and Y data";
  std::vector<double> v(static_cast<std::size_t>(count) + 1, 0.0);
  point_store s(q, m, several);

  // The first point, from the first data line; each further one from the next lines.
  auto take = [&]() {
    if (fields == 1) {
      v[1] = v[0];
      v[0] = static_cast<double>(s.n + 1);
    }
    store(s, v.data(), with_sigma);
  };
  int st = data_unit::read_values_of(first_data, v.data(), count);
  if (st != 0) {
    pv.ier = st < 0 ? fortio::iostat_bad_value : st;
    read_error(path, message);
    return;
  }
  // A file of several Y columns replaces the loaded patterns: it is tested before any of
  // them is touched.
  if (several && !x_scale_test(path, static_cast<float>(v[0]), true)) return;
  take();
  for (;;) {
    st = unit1.read_values(v.data(), count);
    if (st < 0) break;
    if (st > 0) {
      pv.ier = st;
      read_error(path, fields == 1 ? "Error reading Y data" : message);
      return;
    }
    if (s.full()) {
      // A point beyond the capacity: the rest of the file is not read.
      at_capacity(s);
      break;
    }
    take();
  }
  pv.ier = 0;
  if (s.n == 0) {
    pv.nombre_de_points(p) = 0;
    return;
  }
  if (several) {
    pv.file_.multicolonnes = true;
    pv.Npat = pv.nb_pattern_to_plot = m;
    for (int j = 1; j <= m; ++j) {
      pv.nombre_de_points(j) = s.n;
      pv.data_file(j).name = path;
      pv.data_file(j).format = pv.Num_file_format;
      pv.sigma(j) = pv.raw_sigma(j) = false;
      for (int i = 1; i <= s.n; ++i) {
        pv.X(i, j) = s.xs[static_cast<std::size_t>(i - 1)];
        pv.Y(i, j) = s.ys[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m) + static_cast<std::size_t>(j - 1)];
      }
    }
  } else {
    pv.nombre_de_points(p) = s.n;
    if (fields == 2 || fields == 3) pv.PN_format(p) = 10;
    if (with_sigma) pv.raw_sigma(p) = true;
  }
  if (!several) x_scale_test(path, pv.X(1, q), false);
}

}  // namespace pvu_file
