// pn_cyc: sequential mode, one run of a job per numbered data file, and the
// sequential-results file (.seq) that the end of each run appends to.
//
// pn_cyc::pn_cyc itself has two link-time variants, as the message routines
// do: the windowed one (pn_cyc_win.cpp, library pravon_windowed: questions in
// the message window, the log on unit 34, progress lines in the window) and
// the console one (pn_cyc_cons.cpp, library pravon_console: questions on the
// console, every message on the log unit 33, no extension asked). Both are
// built from the helpers below, which live in the engine.
//
// Data-file names: the data code, the file number (plain, or zero-padded to
// a width W) and the extension. A blank extension stands for the file
// opener's list (".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml").
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pn_cyc {

// Runs the series the text describes (the command words after "cyc"), or
// asks for it when the text is blank. Returns when the series is done or
// abandoned; a failure inside a run ends the program there.
void pn_cyc(std::string_view text);

// For 1 <= n <= 99999999 the format "(a,i<D>)" with D the number of decimal
// digits of n; otherwise "(a,i9)" and D = 9. digits, when given, receives D.
void forma(int n, std::string& format, int* digits = nullptr);

// The file number n as a name writes it: with exactly its digits (width 0),
// or right-adjusted with leading zeros in width characters (more when n has
// more digits).
std::string number_text(int n, int width);

// One series.
struct series {
  std::string job_code;
  std::string data_code;
  std::string extension;  // with its dot; blank: the opener's list
  int first = 0, last = 0;
  // Kept result files: the profile files, the reflection lists, the
  // microstructure files, the distance files.
  std::array<bool, 4> save{};
  int step() const { return last >= first ? 1 : -1; }
};
enum save_switch { save_prf = 0, save_hkl = 1, save_mic = 2, save_dis = 3 };

// The command words: job code, data file (its extension from its first dot;
// without one default_extension), first and last number, then up to four
// save letters (blanks skipped; "y" or "Y" sets a switch). False for a
// missing word or numbers that cannot be read.
bool parse_command(std::string_view text, series& s, std::string_view default_extension);
// A save answer: its first character is "y" or "Y".
bool yes(std::string_view reply);
// A reply read as one free-format integer; one that holds none counts as 0.
int number_reply(std::string_view reply);

// The extension under which name exists: the given one, or with a blank one
// the first of the opener's list; nullopt when none exists.
std::optional<std::string> existing_extension(const std::string& name, std::string_view extension);
// The name of data file n, without extension (width as number_text).
std::string data_name(const series& s, int n, int width);
// The naming mode found from the smaller number: 0 plain, W zero-padded to
// W, -1 when no file is found in either mode.
int naming_width(const series& s);
// The name the search leaves when it finds nothing (data code and
// min(D, 8) characters of the number), for the abnormal-end line.
std::string abnormal_stem(const series& s);

// The line written after each run: from column 6 " ## Pravon processing "
// with the name and extension, from column 60 ": Chi2 = " and chi2 (G12.3).
std::string progress_line(std::string_view name_and_extension, float chi2);
// The run's listing and summary deleted, the chosen result files copied to
// the data file's names (an existing copy replaced, a missing source
// skipped, failures ignored).
void keep_result_files(const series& s, const std::string& data_file);

// The runs of the series in its order: for each number whose data file
// exists, the job once (pravon), the processed-files count raised, report
// given the progress line, the result files kept (keep_result_files) and a
// line of 80 hyphens written on the log unit. Missing numbers are skipped
// without a word.
void run_series(const series& s, int width, int log_unit, const std::function<void(const std::string&)>& report);

// The running header before the runs: a blank line, the "-- Running" line
// (80 characters) between two lines of hyphens, a blank line.
std::vector<std::string> running_header();
// The head of the log file: the box, the titles, the log title and the
// three lines of the series (version: the build's title line).
std::vector<std::string> log_head(const series& s, std::string_view version);

// ---------------------------------------------------- sequential-results file

struct seq_phase {
  float R_Bragg = 0.0f, R_F = 0.0f;
  float volume = 0.0f, volume_variance = 0.0f;
  float weight_fraction = 0.0f, weight_fraction_sigma = 0.0f;
};
struct seq_block {
  std::string data_file;  // pattern 1's data file, without extension
  int n_refined = 0, npatt = 0, nph = 0, processed = 0;
  std::vector<float> temperature;  // per pattern
  std::vector<int> numor;          // per pattern
  float chi2 = 0.0f;
  std::vector<seq_phase> phases;
  std::vector<std::string> names;  // per refined parameter
  std::vector<float> values, sigmas;
};
// The lines of one block (a parameter whose uncertainty exceeds twice its
// value is written as 0 with uncertainty 1).
std::vector<std::string> seq_lines(const seq_block& b);
// Appends one block to <job code>.seq (unit 35, created when missing).
void write_seq_block(const seq_block& b);

}  // namespace pn_cyc
