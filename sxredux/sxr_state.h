// sxr_state: the whole state of one run of the data-reduction program: the
// settings, the observation table, the merged groups and the run totals, with
// the program's capacities, units and the stop of a run.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_propagk.h"
#include "TSLB_symmetry.h"

namespace sxredux {

using rvec3 = std::array<float, 3>;
using ivec3 = std::array<int, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;

// Capacity of the observation table and of the group list.
inline constexpr int max_observations = 400000;
inline constexpr std::size_t title_len = 132;
inline constexpr std::size_t name_len = 256;
inline constexpr std::size_t symbol_len = 20;
// Sort-key window of the merge (degrees of two-theta, or sin(theta)/lambda
// for the SXD layout) and the wavelength window of the SXD layout.
inline constexpr float key_window = 0.4f;
inline constexpr float lambda_window = 0.1f;
// Longest SXD data format kept from the file header.
inline constexpr std::size_t sxd_format_len = 50;

// Units.
inline constexpr int lun_red = 11;  // control file
inline constexpr int lun_hkl = 12;  // reflection file
inline constexpr int lun_out = 13;  // listing
inline constexpr int lun_int = 14;  // intensity file
inline constexpr int lun_rej = 15;  // reject file

// The dubious text of a group: 22 blanks or " <- Dubious reflection".
inline constexpr std::string_view dubious_pair = "                       <- Dubious reflection";
inline std::string_view dubious_text(bool dubious) { return dubious_pair.substr(dubious ? 22 : 0, 22); }

struct reduction_settings {
  std::string title = std::string(title_len, ' ');
  bool control_mode = false;
  std::string control_file;
  std::string reflection_file;
  std::string output_code;
  bool kvec_given = false;
  rvec3 kvec{};
  char transform = 'n';  // 'y' or 'Y': the indices are transformed by M
  bool matrix_given = false;
  rmat3 M{};             // Hnew = M Hold, by rows
  bool scale_given = false;
  float scale = 1.0f;
  std::string spg_symbol = std::string(symbol_len, ' ');
  bool epsil_given = false;
  float epsil = 0.01f;
  bool friedel = true;
  bool cell_given = false;
  crystal_types::crystal_cell_type cell;
  bool wave_given = false;
  float wave = 0.0f;
  int layout = 1;
  float warn = 0.25f;
  bool powder = false;
  bool twin = false;
  bool domain_avg = false;

  bool transforming() const { return transform == 'y' || transform == 'Y'; }
};

// One observation. Fields a layout does not have stay zero.
struct observation {
  rvec3 h{};          // indices as stored for merging
  float inten = 0.0f;
  float sigma = 0.0f;
  float key = 0.0f;   // two-theta, or sin(theta)/lambda for the SXD layout
  std::array<float, 3> ang{};  // angles 2-4
  int numor = 0;      // run number
  int code = 0;       // SXD items
  float lambda = 0.0f;
  float tth = 0.0f;
  float absorp = 0.0f;
  float tbar = 0.0f;
  int arm = 0;        // SXD arm number (with a propagation vector)
};

struct merged_group {
  int first = 0;  // 1-based positions in sorted order
  int last = 0;
  int count = 0;
  float mean = 0.0f;
  float sigma = 0.0f;
  bool dubious = false;
  ivec3 fund{};   // fundamental indices (with a propagation vector)
  int arm = 0;    // arm of the star, 0 when none fits
};

struct run_totals {
  int groups = 0;
  int absences = 0;
  int with_equivalents = 0;  // observations in groups of two or more
  double sum_a = 0.0, sum_b = 0.0, sum_c = 0.0, sum_e = 0.0;
  double sum_group_sigma = 0.0;
  float r_int = 0.0f, r_w = 0.0f, avg_sigma = 0.0f;
  int domain_rejected = 0;
  double domain_rejected_sum = 0.0;
};

struct reduction_state {
  reduction_settings set;
  std::vector<observation> obs;  // the observation table (count = obs.size())
  bool real_indices = false;     // the run treats indices as real numbers
  std::string last_line;         // the last text line read (control or reflection file)
  int lines_read = 0;            // lines read from the reflection file
  int rejected_on_read = 0;      // observations rejected while reading
  int zero_observations = 0;     // observations read with I = 0 and sigma = 0
  std::string sxd_format;        // data format of the SXD file
  std::vector<rvec3> sxd_kvecs;  // propagation vectors of the SXD header
  float header_wave = 0.0f;      // wavelength of the intensity-file header (layout 3)
  crystallographic_symmetry::spacegroup_type sg;
  propagation_vectors::group_k_type gk;
  crystallographic_symmetry::spacegroup_type twin_sg;
  std::vector<merged_group> groups;
  run_totals tot;
};

// A run's state is one reduction_state object, made by sxredux_main (or by the
// caller of the phases) and passed to every step.

// Resets the state to a fresh run.
void reset_state(reduction_state& rs);

// A run ends through stop_run: the message (when not empty) goes to the
// console and the run unwinds (fortio::program_stop with status 1) to the
// program's entry, which closes the files and returns the exit status.
[[noreturn]] void stop_run(std::string_view message);

// Helpers.
inline int nint(float x) {
  if (!(x == x)) return 0;
  if (x >= 2147483520.0f) return std::numeric_limits<int>::max();
  if (x <= -2147483520.0f) return std::numeric_limits<int>::min();
  // half away from zero, as lround, without its call: x +- 1/2 is exact
  // in double for every float of this range, the cast cuts toward zero
  const double d = x;
  return static_cast<int>(d < 0.0 ? d - 0.5 : d + 0.5);
}
inline ivec3 nint(const rvec3& v) { return {nint(v[0]), nint(v[1]), nint(v[2])}; }
inline rvec3 to_real(const ivec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
// M v with M by rows.
inline rvec3 mat_vec(const rmat3& m, const rvec3& v) {
  rvec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
// The file names of the outputs.
inline std::string output_name(reduction_state& rs, std::string_view ext) {
  std::string s = rs.set.output_code;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s += ext;
  return s;
}

}  // namespace sxredux
