// sxr_control: the control file and the prompts.
#include "sxr_control.h"

#include <array>
#include <cmath>
#include <string>

#include "fortio.h"
#include "sxr_host.h"
#include "sxr_state.h"
#include "twin_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_string_util.h"

namespace sxredux {

namespace {

int red_line = 0;  // lines read from the control file

// Counter and last_line move only after a successful read, so they describe the last line
// obtained. Any other status gives false, which is what ends keyword_loop.
bool read_red_line(reduction_state& rs, std::string& line) {
  if (!fortio::read_record(lun_red, line).ok()) return false;
  ++red_line;
  rs.last_line = line;
  return true;
}

// Characters 7 onwards of a line, leading blanks removed.
std::string from_column7(const std::string& line) {
  // The length test keeps substr within the line. "FILES data.hkl" gives "data.hkl"; a line of six
  // characters or fewer gives an empty string.
  return line.size() > 6 ? fortio::trim(fortio::adjustl(line.substr(6))) : std::string();
}

// What follows the keyword (the first word of the stripped line) and its
// blanks.
std::string_view values_of(std::string_view stripped) {
  // The whole first word is skipped, however long: "TRANSFORM 1 0 0" matches TRANS and yields "1 0
  // 0". The result is a view into stripped, so that string must outlive it.
  const std::size_t blank = stripped.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string_view rest = stripped.substr(blank);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest;
}

[[noreturn]] void bad_keyword(std::string_view key, std::string_view stripped) {
  // Keys arrive padded to five characters, as in "KVEC ", so the padding is taken off for the
  // message.
  std::string k(key);
  while (!k.empty() && k.back() == ' ') k.pop_back();
  stop_run(" => Error reading the value(s) of keyword " + k + " in line " + std::to_string(red_line) +
           " of the control file: " + fortio::trim(stripped));
}

// The values of a keyword, read free-format; a list that cannot be read
// stops the run.
template <class... A>
void keyword_values(std::string_view key, std::string_view stripped, A&... a) {
  if (!fortio::read_list_str(values_of(stripped), a...).ok()) bad_keyword(key, stripped);
}

// Keywords may come in any order and a repeated one overwrites the earlier value. A line whose key
// matches no branch is passed over.
void keyword_loop(reduction_state& rs) {
  reduction_settings& s = rs.set;
  std::string line;
  while (read_red_line(rs, line)) {
    const std::string stripped = fortio::trim(fortio::adjustl(line));
    if (!stripped.empty() && stripped[0] == '!') continue;
    // Upper case and a fixed width of five make "scale" match "SCALE" and "cell" match "CELL ".
    // Literals for shorter keywords therefore need their trailing blanks.
    const std::string key = string_utilities::u_case(fortio::fixlen(stripped, 5));
    if (key == "KVEC ") {
      rvec3 k{};
      keyword_values(key, stripped, k);
      s.kvec = k;
      s.kvec_given = true;
    } else if (key == "TRANS") {
      rmat3 m{};
      keyword_values(key, stripped, m[0], m[1], m[2]);
      // The matrix also switches the transformation on, replacing the 'n' set before the loop.
      s.M = m;
      s.matrix_given = true;
      s.transform = 'y';
    } else if (key == "SCALE") {
      float f = 0.0f;
      keyword_values(key, stripped, f);
      // Only readability is tested here; check_settings later demands a positive factor.
      s.scale = f;
      s.scale_given = true;
    } else if (key == "SPGR ") {
      if (values_of(stripped).empty())
        stop_run(" => No space-group symbol after SPGR in line " + std::to_string(red_line) + " of the control file!");
      s.spg_symbol = fortio::fixlen(values_of(stripped), symbol_len);
    } else if (key == "EPSIL") {
      float e = 0.0f;
      keyword_values(key, stripped, e);
      s.epsil = e;
      s.epsil_given = true;
    } else if (key == "NFRDL") {
      s.friedel = false;
    } else if (key == "CELL ") {
      std::array<float, 6> c{};
      keyword_values(key, stripped, c);
      const std::string why = crystal_types::cell_fault(c);
      if (!why.empty())
        stop_run(" => Error in the cell of line " + std::to_string(red_line) + " of the control file: " + why);
      // The error state outlives a call, so it is cleared first; otherwise an earlier error could
      // be taken for one of this cell.
      crystal_types::init_err_crys();
      crystal_types::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, s.cell);
      if (crystal_types::err_crys)
        stop_run(" => Error in the cell of line " + std::to_string(red_line) + " of the control file:" +
                 fortio::trim(crystal_types::err_crys_mess));
      s.cell_given = true;
    } else if (key == "WAVE ") {
      float w = 0.0f;
      keyword_values(key, stripped, w);
      // The negated form refuses NaN as well as zero, negative and infinite values.
      if (!(w > 0.0f && std::isfinite(w)))
        stop_run(" => The wavelength of line " + std::to_string(red_line) +
                 " of the control file must be a positive number: " + fortio::trim(stripped));
      s.wave = w;
      s.wave_given = true;
    } else if (key == "HKL_T") {
      int n = 0;
      keyword_values(key, stripped, n);
      s.layout = n;
    } else if (key == "WARN ") {
      float w = 0.0f;
      keyword_values(key, stripped, w);
      s.warn = w;
    } else if (key == "POWDE") {
      s.powder = true;
    } else if (key == "TWIN ") {
      s.twin = true;
      // The twin law gets the wavelength held at this moment, so a WAVE line has to precede TWIN
      // to count here.
      twin_mod::twin.wavelength = s.wave;
      if (!twin_mod::read_twinlaw(lun_red, red_line))
        stop_run(" => The twin law of the control file " + rs.set.control_file + " is refused (line " +
                 std::to_string(red_line) + ")!");
    } else if (key == "DOMAI") {
      s.domain_avg = true;
    }
  }
}

// The answer to a yes/no question: its first character.
char first_char(const std::string& answer) {
  // A blank or empty answer becomes ' ', which the callers' tests for 'y' and 'Y' treat as no.
  const std::string a = fortio::adjustl(answer);
  return a.empty() ? ' ' : a[0];
}

}  // namespace

void open_control_file(reduction_state& rs, std::string_view argument) {
  std::string code(argument);
  // "run1 extra" opens "run1.red": the name is cut at the first blank, then to name_len, before
  // the extension is added.
  const std::size_t blank = code.find(' ');
  if (blank != std::string::npos) code.resize(blank);
  if (code.size() > name_len) code.resize(name_len);
  rs.set.control_mode = true;
  rs.set.control_file = code + ".red";
  red_line = 0;
  if (!fortio::open(lun_red, rs.set.control_file, fortio::file_status::old, fortio::file_position::asis,
                    fortio::file_action::read)
           .ok())
    stop_run(" => File: " + rs.set.control_file + " not found!");
  std::string line;
  read_red_line(rs, line);
  rs.set.title = fortio::fixlen(line, title_len);
}

void read_control_settings(reduction_state& rs) {
  reduction_settings& s = rs.set;
  std::string line;
  read_red_line(rs, line);
  s.reflection_file = from_column7(line);
  line.clear();
  read_red_line(rs, line);
  s.output_code = from_column7(line);
  say("(a)", " => Name of the input file: " + s.reflection_file);
  say("(a)", " => Code of the output file: " + s.output_code);
  // These defaults must be set before the loop, where TRANS and HKL_T may replace them.
  s.transform = 'n';
  s.layout = 1;
  keyword_loop(rs);
}

std::string ask_line(std::string_view prompt) {
  current_host().prompt(prompt);
  std::string answer;
  if (!current_host().answer(answer)) stop_run(" => No answer to the question:" + fortio::trim(prompt));
  return answer;
}

void read_prompt_settings(reduction_state& rs) {
  reduction_settings& s = rs.set;
  s.control_mode = false;
  s.title = fortio::fixlen(" Data reduction on the file:", title_len);
  s.reflection_file = fortio::trim(fortio::adjustl(ask_line(" => Give the name of the input file: ")));
  s.output_code =
      fortio::trim(fortio::adjustl(ask_line(" => Give the code of the output file (xx for xx.out,xx.int): ")));
  const char kv = first_char(ask_line(" => Is there a propagation vector?:"));
  if (kv == 'y' || kv == 'Y') {
    const std::string prompt = " => Give the propagation vector: ";
    // Asked through numbers() and not ask_line, because the three components may be typed over
    // several lines.
    current_host().prompt(prompt);
    rvec3 k{};
    if (!current_host().numbers(k)) stop_run(" => The propagation vector cannot be read!");
    s.kvec = k;
    s.kvec_given = true;
  }
  s.transform = first_char(ask_line(" => Do you want to change the indexation?:"));
  const std::string answer =
      ask_line(" => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): ");
  int layout = 0;
  if (!fortio::read_list_str(answer, layout).ok()) stop_run(" => The answer is not a layout number: " + fortio::trim(answer));
  s.layout = layout;
}

void check_settings(reduction_state& rs) {
  // Tested only when SCALE was given; the negated comparison also stops on NaN.
  if (rs.set.scale_given && !(rs.set.scale > 0.0f))
    stop_run(" => The SCALE factor must be positive! Modify your input file.");
}

}  // namespace sxredux
