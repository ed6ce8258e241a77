// The input file of the indexing program (.zuz04): a title, four parameter
// lines and the observed lines, in the layout the plotting program writes
// (leading "#" lines, a data-file line, "! INSTRM:" and the format number) or
// in the older layout without those lines.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dikhot {

// Lines the searches hold.
inline constexpr int max_input_lines = 150;
// Lines that the searches and the figures of merit use at most.
inline constexpr int max_used_lines = 50;

enum spacing_type : int { type_theta = 1, type_two_theta = 2, type_d = 3, type_q = 4 };
enum class zero_mode { none, given, search };

struct zuz_input {
  int instrm = -99;
  std::string title;  // 64 characters at most
  // Parameter line 1.
  int n = 0;  // N, at most 50 and at most the lines read
  int data_type = 0;
  std::array<int, 6> systems{};  // cubic, tetragonal, hexagonal, orthorhombic, monoclinic, triclinic
  // Parameter line 2 (angles in degrees) and 3.
  float a_max = 0, b_max = 0, c_max = 0, vol_min = 0, vol_max = 0, be_min = 0, be_max = 0;
  float wavelength = 0, mol_weight = 0, density = 0, density_err = 0;
  // Parameter line 4.
  int n_items4 = 0;
  float eps = 0, fom = 0;
  int impurities = 0;
  float zero_switch = 0;
  int zero_refine = 0;
  int option = 0;
  zero_mode zero = zero_mode::none;
  float zero_given = 0;  // the known zero error (degrees 2-theta)
  bool per_line_errors = false;
  float max_error = 0;  // largest 2-theta error of the run + 0.015
  // The lines: position and error in the unit of the data type, the two
  // extra values of the data-line option.
  std::vector<float> pos, err, extra1, extra2;
  int n_read() const { return static_cast<int>(pos.size()); }
};

// How a reading failed.
enum class read_failure {
  none,
  open,           // the file cannot be opened
  at_line,        // a read failure before or in the data lines (line)
  few_items,      // parameter line 4 with fewer than 2 items
  zero_refused,   // the zero-point switch out of its ranges
  bad_count,      // N, the number of lines of the searches, below 1
  bad_type,       // a spacing data type other than 1 to 4
  too_many_lines, // more data lines than the searches hold
  no_lines        // no data line
};

struct read_result {
  read_failure failure = read_failure::none;
  int line = 0;                         // the line count of an at_line failure
  std::vector<std::string> notices;     // window lines of a successful read
};

// Reads the file on unit 7 (closed at the end).
read_result read_zuz04(std::string_view path, zuz_input& in);

// The message-window text of a failure that is not a message box.
std::string failure_text(const read_result& r);

}  // namespace dikhot
