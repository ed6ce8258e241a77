// Internal to read_pcr_mod's writer: the records of the control file being
// built in memory, and the helpers its three sources share.
//
// The writer builds the whole file as a list of records before it writes
// anything, so that a record that cannot be written, or a value too wide for
// its field, is known before the control file is touched. Every record goes
// through pcr_output: text lines as they are, value records through the
// Fortran-style formatting layer, each checked for a value that did not fit
// its field (asterisks that no text item of the record holds) or that is not
// a finite number (which the next run could not read either).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fortio.h"
#include "fortio_arrays.h"
#include "pravon_params.h"

namespace read_pcr_mod::write_detail {

namespace pp = pravon_params;

class pcr_output {
 public:
  // One record written with "(A)": the text as it is.
  void text(std::string_view line) { records_.emplace_back(line); }
  // The records of a formatted write.
  template <class... A>
  void rec(std::string_view fmt, const A&... a) {
    std::size_t stars = static_cast<std::size_t>(std::count(fmt.begin(), fmt.end(), '*'));
    bool finite = true;
    (inspect(a, stars, finite), ...);
    add(fortio::write_records(fmt, a...), stars, finite);
  }
  // The same for a list of items built at run time (numbers only).
  void rec_items(std::string_view fmt, std::span<const fortio::out_item> items, bool finite) {
    std::vector<std::string> lines;
    fortio::format_items(lines, fmt, items);
    add(lines, static_cast<std::size_t>(std::count(fmt.begin(), fmt.end(), '*')), finite);
  }

  const std::vector<std::string>& records() const { return records_; }
  // The first record holding a value that did not fit (0: none), and why.
  int bad_record() const { return bad_record_; }
  const std::string& bad_reason() const { return bad_reason_; }

 private:
  static void count_stars(std::string_view s, std::size_t& stars) {
    stars += static_cast<std::size_t>(std::count(s.begin(), s.end(), '*'));
  }
  template <class T>
  static void inspect(const T& v, std::size_t& stars, bool& finite) {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_floating_point_v<U>) {
      if (!std::isfinite(v)) finite = false;
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
      count_stars(v, stars);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
      count_stars(v, stars);
    } else if constexpr (std::is_array_v<U>) {
      count_stars(std::string_view(v), stars);
    } else if constexpr (requires { v.begin(); v.end(); }) {
      for (const auto& e : v) inspect(e, stars, finite);
    }
  }

  void add(const std::vector<std::string>& lines, std::size_t stars, bool finite) {
    std::size_t written = 0;
    for (const std::string& l : lines) written += static_cast<std::size_t>(std::count(l.begin(), l.end(), '*'));
    const int first = static_cast<int>(records_.size()) + 1;
    for (const std::string& l : lines) records_.push_back(l);
    if (bad_record_ == 0 && (!finite || written > stars)) {
      bad_record_ = first;
      bad_reason_ = finite ? "a value too wide for its field" : "a value that is not a number";
    }
  }

  std::vector<std::string> records_;
  int bad_record_ = 0;
  std::string bad_reason_;
};

using table = fortio::one_based<pp::coded_value, pp::MPAR>;
using atom_table = fortio::one_based<pp::coded_value, pp::ATOM_COLUMNS>;

// Values or codes of the slots of a parameter table, in order.
template <std::size_t N>
std::vector<float> values(const std::array<pp::coded_value, N>& t, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int s : slots) v.push_back(t[static_cast<std::size_t>(s)].value);
  return v;
}
template <std::size_t N>
std::vector<float> codes(const std::array<pp::coded_value, N>& t, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int s : slots) v.push_back(t[static_cast<std::size_t>(s)].code);
  return v;
}
// The same for n consecutive slots from first.
template <std::size_t N>
std::vector<float> values(const std::array<pp::coded_value, N>& t, int first, int n) {
  std::vector<float> v;
  for (int s = first; s < first + n; ++s) v.push_back(t[static_cast<std::size_t>(s)].value);
  return v;
}
template <std::size_t N>
std::vector<float> codes(const std::array<pp::coded_value, N>& t, int first, int n) {
  std::vector<float> v;
  for (int s = first; s < first + n; ++s) v.push_back(t[static_cast<std::size_t>(s)].code);
  return v;
}

// True when the multi-pattern layout is written.
bool multi_layout();

// The records of phase iph (banner to soft constraints). The form-factor
// model counters run over the whole file.
struct model_counters {
  int sash = 0, mag_ff = 0;
};
void phase_records(pcr_output& out, int iph, model_counters& counters);
// The profile records of phase iph in pattern ipat.
void profile_records(pcr_output& out, int iph, int ipat);

}  // namespace read_pcr_mod::write_detail
