// pn_cyc: the helpers of sequential mode shared by its two variants (names
// of the numbered data files and their naming mode, the command words, the
// kept result files, the log head, the progress line) and the
// sequential-results file.
#include "pn_cyc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "fortio.h"
#include "pravon.h"
#include "pravon_2k.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace pn_cyc {

namespace {

namespace fs = std::filesystem;
namespace io = pravon_inout;

// The file opener's extensions, in its order.
constexpr std::array<const char*, 7> opener_extensions = {".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};

// The error-code overload keeps a failed query from throwing, so an unreadable path counts as
// absent, and so does a directory of that name.
bool file_there(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

// A missing source leaves the destination alone, so a copy kept by an earlier series stays on disk
// under that name.
void copy_replacing(const std::string& from, const std::string& to) {
  if (!file_there(from)) return;
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

}  // namespace

void forma(int n, std::string& format, int* digits) {
  int d = 9;
  // The length of the decimal text is the digit count: 120 gives D = 3 and "(a,i3)". Zero,
  // negative and nine-digit numbers keep the 9 set above.
  if (n >= 1 && n <= 99999999) d = static_cast<int>(std::to_string(n).size());
  format = "(a,i" + std::to_string(d) + ")";
  if (digits) *digits = d;
}

// Number 7 gives "7" with width 0 and "0007" with width 4, through the edit descriptor I4.4.
std::string number_text(int n, int width) {
  std::string format;
  int d = 0;
  forma(n, format, &d);
  if (width <= 0) return fortio::write_str(format, "", n);
  // The field never gets narrower than the number: 12345 with width 4 is written with I5.5, since
  // a Fortran integer field that is too narrow would print asterisks.
  const int w = std::max(width, d);
  const std::string edit = "I" + std::to_string(w) + "." + std::to_string(w);
  return fortio::edit(edit, n);
}

// Leading blanks are skipped, so "  Yes" counts as yes; an empty or blank reply counts as no.
bool yes(std::string_view reply) {
  const std::string_view t = fortio::trim_view(reply);
  const std::size_t first = t.find_first_not_of(' ');
  return first != std::string_view::npos && (t[first] == 'y' || t[first] == 'Y');
}

int number_reply(std::string_view reply) {
  int n = 0;
  if (!fortio::read_list_str(fortio::trim(reply), n).ok()) return 0;
  return n;
}

// Fills s word by word: "lab run.dat 5 8 yn y" gives job code lab, data code run, extension .dat,
// numbers 5 to 8 and switches on, off, on, off. When it returns false, the codes and the extension
// may already be replaced while the numbers and switches keep their earlier values.
bool parse_command(std::string_view text, series& s, std::string_view default_extension) {
  const std::string t = fortio::trim(fortio::adjustl(text));
  const std::size_t blank = t.find(' ');
  if (blank == std::string::npos) return false;
  s.job_code = t.substr(0, blank);
  std::string rest = fortio::trim(fortio::adjustl(t.substr(blank + 1)));
  const std::vector<std::string> words = fortio::words(rest);
  if (words.empty()) return false;
  const std::string& data = words[0];
  if (const std::size_t dot = io::extension_dot(data); dot != std::string::npos) {
    s.data_code = data.substr(0, dot);
    // Six characters hold the dot and five letters, enough for ".xrdml", the longest extension in
    // the opener's list.
    s.extension = data.substr(dot, 6);
  } else {
    s.data_code = data;
    s.extension = default_extension;
  }
  if (words.size() < 3) return false;
  int first = 0, last = 0;
  // Both numbers are read into locals first, so an unreadable last number does not leave s with a
  // half-changed range.
  if (!fortio::read_list_str(words[1], first).ok() || !fortio::read_list_str(words[2], last).ok()) return false;
  s.first = first;
  s.last = last;
  std::string letters;
  // Joining the remaining words makes "yny", "y n y" and "yn y" equal. Letters after the fourth
  // are ignored, and switches without a letter end up off.
  for (std::size_t k = 3; k < words.size(); ++k) letters += words[k];
  s.save = {};
  for (std::size_t k = 0; k < 4 && k < letters.size(); ++k) s.save[k] = letters[k] == 'y' || letters[k] == 'Y';
  return true;
}

std::optional<std::string> existing_extension(const std::string& name, std::string_view extension) {
  const std::string e = fortio::trim(extension);
  // A given extension is the sole candidate: when that file is missing, the opener's list is not
  // tried.
  if (!e.empty()) {
    if (file_there(name + e)) return e;
    return std::nullopt;
  }
  for (const char* x : opener_extensions)
    if (file_there(name + x)) return std::string(x);
  return std::nullopt;
}

std::string data_name(const series& s, int n, int width) {
  return fortio::trim(s.data_code) + number_text(n, width);
}

// The width found for the smaller number serves the whole series, so that number's file must
// exist, although run_series later skips missing ones. For a positive range the smaller number has
// the fewest digits, which is where zero padding shows.
int naming_width(const series& s) {
  const int m = std::min(s.first, s.last);
  std::string format;
  int d = 0;
  forma(m, format, &d);
  if (existing_extension(data_name(s, m, 0), s.extension)) return 0;
  // Widths go from 8 down to D + 1, so the widest padding wins when several files match. For
  // number 7 that is 00000007 first and 07 last; width D would only repeat the plain name.
  for (int w = 8; w >= d + 1; --w)
    if (existing_extension(data_name(s, m, w), s.extension)) return w;
  return -1;
}

std::string abnormal_stem(const series& s) {
  const int m = std::min(s.first, s.last);
  std::string format;
  int d = 0;
  forma(m, format, &d);
  // The last name tried: zero-padded to D + 1, or with the number's own
  // digits when no width was tried; the stem keeps min(D, 8) of them.
  const std::string tried = d < 8 && m > 0 ? number_text(m, d + 1) : number_text(m, 0);
  // Number 7 has D = 1, so "07" was tried and one character is kept: data code run gives run0.
  // Number 12 gives "012" and run01.
  return fortio::trim(s.data_code) + tried.substr(0, static_cast<std::size_t>(std::min(d, 8)));
}

std::string progress_line(std::string_view name_and_extension, float chi2) {
  std::string line(59, ' ');
  const std::string text = " ## Pravon processing " + std::string(name_and_extension);
  // Text and gap have the same length, so the line stays 59 characters long and the chi-squared
  // label keeps its column. The fixed words take 22 of the 54 characters, so a name with its
  // extension is cut after 32.
  line.replace(5, std::min<std::size_t>(text.size(), 54), text.substr(0, 54));
  return line + ": Chi2 = " + fortio::edit("G12.3", chi2);
}

// Must run before the next run of the job, which writes its results under the same job-code names.
// The listing and summary can be removed because pravon has closed units 7 and 8 by then.
void keep_result_files(const series& s, const std::string& data_file) {
  const std::string c = fortio::trim(s.job_code);
  const std::string& d = data_file;
  std::error_code ec;
  fs::remove(c + ".out", ec);
  fs::remove(c + ".sum", ec);
  // The phase count is the one the finished run left in the shared state, held to 0..16 so that
  // the loops below stay within the possible phases.
  const int nph = std::clamp(pravon_params::refinement_state.Nph, 0, pravon_params::NPHT);
  if (s.save[save_prf]) copy_replacing(c + ".prf", d + ".prf");
  // The phase number follows the job code directly but gets an underscore in the copy: lab2.hkl
  // becomes run0007_2.hkl. The .dis files have the underscore on both sides.
  if (s.save[save_hkl])
    for (int n = 1; n <= nph; ++n) copy_replacing(c + std::to_string(n) + ".hkl", d + "_" + std::to_string(n) + ".hkl");
  if (s.save[save_mic])
    for (int n = 1; n <= nph; ++n) {
      const std::string k = std::to_string(n);
      copy_replacing(c + k + ".mic", d + "_" + k + ".mic");
      copy_replacing(c + "_strain_" + k + ".str", d + "_strain_" + k + ".str");
      copy_replacing(c + "_size_" + k + ".siz", d + "_size_" + k + ".siz");
    }
  if (s.save[save_dis])
    for (int n = 1; n <= nph; ++n) copy_replacing(c + "_" + std::to_string(n) + ".dis", d + "_" + std::to_string(n) + ".dis");
}

// The end test stands after the body, so both end numbers are run, a series of one file works, and
// a descending series (first 8, last 5) counts down. The equality test is reached because step()
// points from first towards last.
void run_series(const series& s, int width, int log_unit, const std::function<void(const std::string&)>& report) {
  auto& rs = pravon_params::refinement_state;
  for (int n = s.first;; n += s.step()) {
    const std::string name = data_name(s, n, width);
    if (existing_extension(name, s.extension)) {
      // Clears the previous run before the new data name is set; the series start leaves the log
      // units open and the file table in place.
      pravon_run::new_run(pravon_run::run_start::series);
      io::set_name(io::pattern_data_file[1], name);
      // A blank extension lets the file opener try its list.
      io::set_ext(io::pattern_data_ext[1], fortio::trim(s.extension));
      pravon(0);
      ++rs.processed_files;
      // The extension comes from the file table after the run, not from s, so that one filled in
      // during the run appears in the line.
      report(progress_line(name + fortio::trim(io::pattern_data_ext[1]), rs.pattern[1].pattern_statistics.all.chi2));
      keep_result_files(s, name);
      fortio::write_record(log_unit, std::string(80, '-'));
    }
    if (n == s.last) break;
  }
}

std::vector<std::string> running_header() {
  const std::string hyphens = "    " + std::string(76, '-');
  return {" ", hyphens,
          fortio::fixlen("    -- Running Pravon.2k, Version 3.40 (March 2025), in sequential mode ... ", 80), hyphens,
          " "};
}

std::vector<std::string> log_head(const series& s, std::string_view version) {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  return {"",
          "",
          stars,
          std::string(8, ' ') + pravon_2k::program_line(),
          stars,
          std::string(11, ' ') + "Rietveld, Profile Matching & Integrated Intensity",
          std::string(16, ' ') + "Refinement of X-ray and/or Neutron Data",
          std::string(13, ' ') + std::string(version),
          "",
          std::string(21, ' ') + "L O G   F I L E",
          "",
          "",
          " => Analysis of data files of code: " + fortio::trim(s.data_code),
          "    between  numbers " + fortio::edit("I4", s.first) + " and " + fortio::edit("I4", s.last),
          " => The code of the starting *.pcr file is:" + fortio::trim(s.job_code)};
}

// ------------------------------------------------------ sequential results

std::vector<std::string> seq_lines(const seq_block& b) {
  // A block is the general lines, then three lines per phase, then one per refined parameter. The
  // numbers in front restart at 1 for the parameters.
  std::vector<std::string> out;
  out.push_back("NEW_REFINEMENT       " + fortio::trim(b.data_file));
  out.push_back(fortio::write_str("(A,I5)", "NUMPAR ", b.n_refined));
  out.push_back(fortio::write_str("(A,I5)", "N_PATT ", b.npatt));
  out.push_back(fortio::write_str("(A,I5)", "NPHASE ", b.nph));
  std::vector<fortio::out_item> parval{fortio::make_out_item("PARVAL "), fortio::make_out_item(b.processed)};
  // npatt drives the loop, so temperature and numor need at least that many elements; at() throws
  // otherwise.
  for (int p = 0; p < b.npatt; ++p) {
    parval.push_back(fortio::make_out_item(b.temperature.at(static_cast<std::size_t>(p))));
    parval.push_back(fortio::make_out_item(b.numor.at(static_cast<std::size_t>(p))));
  }
  // One record holds 25 temperature and run-number pairs. With more patterns, Fortran format
  // reversion continues on a further record, hence the call appends to the list of lines.
  fortio::format_items(out, "(A,I5,2X,25(F10.4,I9))", parval);
  out.push_back(fortio::write_str("(A,G17.6)", "GLOBAL_CHI_2 ", b.chi2));
  for (std::size_t i = 0; i < b.phases.size(); ++i) {
    const seq_phase& ph = b.phases[i];
    const int n = static_cast<int>(i) + 1;
    // The volume arrives with a variance, so its root is printed, and a slightly negative variance
    // counts as 0 instead of giving NaN. The weight fraction arrives with its sigma and is printed
    // as it is.
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", n, "         R_Bragg(%):", ph.R_Bragg, ph.R_F));
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", n, "   Unit_Cell_Volume:", ph.volume,
                                    std::sqrt(std::max(ph.volume_variance, 0.0f))));
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", n, "    Weight_Fraction:", ph.weight_fraction,
                                    ph.weight_fraction_sigma));
  }
  for (std::size_t k = 0; k < b.names.size(); ++k) {
    float v = b.values.at(k), sv = b.sigmas.at(k);
    // Value 0.10 with sigma 0.30 exceeds the limit of 0.20 and is written as 0 and 1; sigma 0.15
    // would stay. The test is strict, so 0 with sigma 0 stays too. Only local copies change.
    if (sv > 2.0f * std::fabs(v)) {
      v = 0.0f;
      sv = 1.0f;
    }
    const std::string name = fortio::adjustr(fortio::fixlen(fortio::trim(b.names[k]), 20));
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", static_cast<int>(k) + 1, name, v, sv));
  }
  return out;
}

// Appending lets the runs of a series collect in one file, named from the shared job code. If the
// file cannot be opened the block is dropped silently and the run goes on.
void write_seq_block(const seq_block& b) {
  constexpr int unit = 35;
  const std::string name = fortio::trim(io::job_code) + ".seq";
  if (!fortio::open(unit, name, fortio::file_status::unknown, fortio::file_position::append,
                    fortio::file_action::write)
           .ok())
    return;
  for (const std::string& line : seq_lines(b)) fortio::write_record(unit, line);
  fortio::close(unit);
}

}  // namespace pn_cyc
