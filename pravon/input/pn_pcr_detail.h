// Internal to read_pcr_mod: the reading frame shared by the readers of the
// control file (the records of unit 1, the field reader's line buffers and
// error state, the reader's own diagnoses).
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "TSLB_string_util.h"
#include "TSLB_string_util_fields.h"
#include "fortio.h"
#include "pravon_params.h"

namespace read_pcr_mod::detail {

inline constexpr int pcr_unit = 1;

inline pravon_params::refinement_state_type& state() { return pravon_params::refinement_state; }

// True when the line reader has failed (the caller returns at once).
inline bool failed() { return string_utilities::findfmt_error_code != 0; }

// Stops the reading with code 100 (or the code given) and these lines.
void error(std::initializer_list<std::string> lines, int code = 100);
// Appends one line to the line reader's diagnosis and sets the code.
void append_error(const std::string& line, int code = 100);
// The three lines of a limit that the file exceeds.
void limit_error(std::string_view what, int value, int maximum);

// The next data line (neither blank nor beginning with "!" or "#") checked
// against the field template; false when the line reader failed.
bool record(std::string_view tmpl);
// The data line of the last record (256 characters) and its format.
const std::string& data_line();
const std::string& data_format();
// Reads the fields of the last record (data_line with data_format) into the
// items.
template <class... A>
bool read_fields(A&&... items) {
  const fortio::io_status st =
      string_utilities::read_findfmt(data_line(), data_format(), std::forward<A>(items)...);
  if (!st.ok()) {
    error({" Error reading the PCR file at line " + std::to_string(string_utilities::findfmt_lines_read)});
    return false;
  }
  return true;
}
// The next data line with the template, its fields read into the items.
template <class... A>
bool fields(std::string_view tmpl, A&&... items) {
  return record(tmpl) && read_fields(std::forward<A>(items)...);
}
// The same for a line already in hand (an atom line cut at its comment).
bool record_in_hand(const std::string& line, std::string_view tmpl);
template <class... A>
bool fields_in_hand(const std::string& line, std::string_view tmpl, A&&... items) {
  return record_in_hand(line, tmpl) && read_fields(std::forward<A>(items)...);
}

// n reals of one data line.
bool reals(int n, std::span<float> values);
// One line of values into the slots, then one line of their codes (same
// number of fields).
bool values_and_codes(std::initializer_list<pravon_params::coded_value*> slots);
// The same for slots first .. first + n - 1 of a table.
template <std::size_t N>
bool values_and_codes(std::array<pravon_params::coded_value, N>& table, int first, int n) {
  float v[24]{}, c[24]{};
  if (n > 24 || first < 1 || first + n - 1 >= static_cast<int>(N)) {
    error({" Error reading the PCR file: parameter slots out of range"});
    return false;
  }
  if (!reals(n, std::span<float>(v, static_cast<std::size_t>(n)))) return false;
  if (!reals(n, std::span<float>(c, static_cast<std::size_t>(n)))) return false;
  for (int k = 0; k < n; ++k) {
    table[static_cast<std::size_t>(first + k)].value = v[k];
    table[static_cast<std::size_t>(first + k)].code = c[k];
  }
  return true;
}

// One raw record of the control file, counted; false at its end or on a
// read error.
bool raw_line(std::string& line);
// Raw records, skipping those whose first character is "!", left-adjusted
// when adjust is set.
bool raw_line_skipping(std::string& line, bool adjust);
// The next data line (as the field reader finds it) without checking fields.
bool next_data_line(std::string& line);
// Steps the control file back one record (and the line counter).
void step_back();
// Line counter of the reading before the field reader starts counting.
int& head_counter();
// True once init_findfmt has been called for this reading: raw records are
// then counted by the field reader's counter.
bool& counting_by_findfmt();

// Warning line of an atom: text, the 4-character label and the ending.
void atom_warning(std::string_view text, std::string_view label, std::string_view ending);

// Number of the first atom of phase iph minus one (the atoms of the phases
// before it).
int atom_offset(int iph);

}  // namespace read_pcr_mod::detail
