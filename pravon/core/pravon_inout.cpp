// pravon_inout: the file table and the file opener, shared by both builds.
//
// File codes of openfile (C the job code, D the pattern's data-file name, E
// its extension, N the phase number, S the pattern suffix "_<pattern>" in
// per-pattern naming, all without blanks):
//
//   code  unit  names tried, in order                opened as
//   1000   -    none: switches on per-pattern naming
//     -1   1    C.new                                existing, read and write
//      1   1    C.pcr                                existing, read and write
//      2   7,8  C.out, then C.sum                    new, write
//      3   3    C.sym                                new, write
//      4   2    C.rpa                                appended to, or new
//      5   4    D E, else D with .uxd .acq .csv .udf .jcp .xrdml   existing, read
//      6  15    C N S.hkl; D S.int; hklN S.hkl; C N S.int          existing, read and write
//      7   9    C S.fou                              new, read and write
//      8  10    C S.hkl                              new, write
//      9  11    C.sav                                appended to, or new
//     10  16    C N S.hkl, or hklN S.hkl after an alternative input name   new, write
//     11  17    C S.prf; for phase < -1: C S M.prf, M = -phase             new, write
//     12  12    C S.bac if it exists, else D.bac if it exists              existing, read
//    -12  12    C S.bac; when that cannot be opened, D.bac                 created when missing
//     13  13    the pattern's resolution file as stored                   existing, read
//     14  14    C.sim                                new, write
//     15  18    C N.sch                              new, write
//     17  21    C.ins for pattern 0, else C.inp      new, write
//     18  22    C N.atm                              new, write
//     19  23    C N S.sub                            new, write
//     20  24    C.shp; global.shp                    existing, read
//     21  25    C S.cor; corS.cor                    existing, read
//     22  26    C N.int for pattern < 2, else C N S.int                    new, write
//     24  29    C N S.mic                            new, write
#include "pravon_inout.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "fortio.h"

namespace pravon_inout {

error_state_type inout_error_state;
std::string job_code;
std::string work_file_name;
fortio::one_based<std::string, max_patterns> pattern_data_file;
fortio::one_based<std::string, max_patterns> pattern_data_ext;
fortio::one_based<std::string, max_patterns> resolution_file;
int hkl_alt_name = 0;
int message_channel = 6;
int sequential_flag = 0;
int pattern_suffix_mode = 0;

namespace {

using fortio::file_action;
using fortio::file_position;
using fortio::file_status;

const fortio::open_options existing_read{file_status::old, file_position::asis, file_action::read};
const fortio::open_options existing_rw{file_status::old, file_position::asis, file_action::readwrite};
const fortio::open_options new_write{file_status::replace, file_position::asis, file_action::write};
const fortio::open_options new_rw{file_status::replace, file_position::asis, file_action::readwrite};
const fortio::open_options append_write{file_status::unknown, file_position::append, file_action::write};
const fortio::open_options created_rw{file_status::unknown, file_position::asis, file_action::readwrite};

void fail(std::string message) {
  inout_error_state.flag = 1;
  if (message.size() > 512) message.resize(512);
  inout_error_state.message = std::move(message);
}

// Tries one name on the unit; the name is remembered as the last one tried.
bool try_open(int unit, const std::string& name, const fortio::open_options& opt) {
  set_name(work_file_name, name);
  return fortio::open(unit, work_file_name, opt).ok();
}

// The first of the names that opens, or -1; each is remembered as tried.
int try_names(int unit, std::initializer_list<std::string> names, const fortio::open_options& opt) {
  int k = 0;
  for (const std::string& n : names) {
    if (try_open(unit, n, opt)) return k;
    ++k;
  }
  return -1;
}

// Opens one name, reporting a failure with the unit's number.
void open_single(int unit, const std::string& name, const fortio::open_options& opt) {
  if (!try_open(unit, name, opt)) stop_err(unit);
}

std::string phase_number(int phase) {
  return phase >= 1 && phase <= 16 ? std::to_string(phase) : std::string();
}

void open_data_file(const std::string& d, int pattern) {
  std::string& ext = pattern_data_ext[pattern];
  std::string e = fortio::trim(ext);
  if (e.empty()) {
    set_ext(ext, ".dat");
    e = ".dat";
  }
  if (try_open(4, d + e, existing_read)) return;
  for (const char* alt : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
    set_ext(ext, alt);
    if (try_open(4, d + alt, existing_read)) return;
  }
  fail(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" + d +
       " Unit:" + " 4");
}

}  // namespace

void set_name(std::string& field, std::string_view value) {
  field.assign(value.substr(0, name_length));
}

void set_ext(std::string& field, std::string_view value) {
  field.assign(value.substr(0, ext_length));
}

std::size_t extension_dot(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return name.find('.', slash == std::string_view::npos ? 0 : slash + 1);
}

void stop_err(int channel) {
  fail(" => Error opening file: " + fortio::trim(work_file_name) + " Unit:" +
       fortio::edit("I2", channel));
}

void clear_string(std::string& text) { text.assign(text.size(), ' '); }

std::string write_failure_line() {
  std::string file, what;
  if (!fortio::write_failure(file, what)) return {};
  return " => Error writing file: " + file + " (" + what + ")";
}

void stop_on_write_failure() {
  // What the open files still hold in their buffers is sent first, so that
  // a full disk shows now.
  for (int unit = 1; unit <= 99; ++unit)
    if (unit != 5 && unit != 6 && fortio::is_open(unit)) fortio::flush(unit);
  const std::string line = write_failure_line();
  if (line.empty()) return;
  mess_cons(line);
  stop_cond(" Output files incomplete: program interrupted", 1);
}

void close_units() {
  for (int unit = 1; unit <= 99; ++unit)
    if (unit != 5 && unit != 6 && fortio::is_open(unit)) fortio::close(unit);
  fortio::flush(6);
}

void openfile(int nopf, int pattern, int phase) {
  const bool has_pattern = pattern >= 1 && pattern <= max_patterns;
  const std::string c = fortio::trim(job_code);
  const std::string d = has_pattern ? fortio::trim(pattern_data_file[pattern]) : std::string();
  const std::string s =
      pattern_suffix_mode == 1 ? "_" + (pattern >= 1 ? std::to_string(pattern) : std::string())
                               : std::string();
  const std::string n = phase_number(phase);

  switch (nopf) {
    case 1000:
      pattern_suffix_mode = 1;
      return;
    case -1:
      open_single(1, c + ".new", existing_rw);
      return;
    case 1:
      if (!try_open(1, c + ".pcr", existing_rw)) {
        // A control file that can be read but not written is said as such:
        // the run would end by rewriting it.
        if (try_open(1, c + ".pcr", existing_read)) {
          fortio::close(1);
          fail(" => The control file " + c + ".pcr can be read but not written: make it writable (Unit: 1)");
          return;
        }
        set_name(work_file_name, c + ".pcr");
        stop_err(1);
      }
      return;
    case 2:
      if (!try_open(7, c + ".out", new_write)) {
        stop_err(7);
        return;
      }
      open_single(8, c + ".sum", new_write);
      return;
    case 3:
      open_single(3, c + ".sym", new_write);
      return;
    case 4:
      open_single(2, c + ".rpa", append_write);
      return;
    case 5:
      if (!has_pattern) {
        fail(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL= Unit: 4");
        return;
      }
      open_data_file(d, pattern);
      return;
    case 6: {
      const int k = try_names(15, {c + n + s + ".hkl", d + s + ".int", "hkl" + n + s + ".hkl",
                                   c + n + s + ".int"},
                              existing_rw);
      if (k < 0) {
        fail(" => Error opening a (hkl)-file: " + c + n + ".hkl," + "hkl" + n + ".hkl," + d + s +
             ".int Unit:15");
        return;
      }
      hkl_alt_name = k == 0 ? 0 : 1;
      return;
    }
    case 7:
      open_single(9, c + s + ".fou", new_rw);
      return;
    case 8:
      open_single(10, c + s + ".hkl", new_write);
      return;
    case 9:
      open_single(11, c + ".sav", append_write);
      return;
    case 10:
      open_single(16, hkl_alt_name == 0 ? c + n + s + ".hkl" : "hkl" + n + s + ".hkl", new_write);
      return;
    case 11:
      open_single(17, phase < -1 ? c + s + phase_number(-phase) + ".prf" : c + s + ".prf",
                  new_write);
      return;
    case 12: {
      const std::string first = c + s + ".bac";
      const std::string second = d + ".bac";
      if (fortio::file_exists(first) && try_open(12, first, existing_read)) return;
      if (fortio::file_exists(second) && try_open(12, second, existing_read)) return;
      fail(" => Error opening a BAC-file: " + first + "   - or - " + second);
      return;
    }
    case -12:
      if (try_names(12, {c + s + ".bac", d + ".bac"}, created_rw) < 0)
        fail(" => Error opening a BAC-file: " + d + ".bac");
      return;
    case 13: {
      const std::string name = has_pattern ? fortio::trim(resolution_file[pattern]) : std::string();
      if (!try_open(13, name, existing_read))
        fail("Error opening Instrumental Resolution File: " + name);
      return;
    }
    case 14:
      open_single(14, c + ".sim", new_write);
      return;
    case 15:
      open_single(18, c + n + ".sch", new_write);
      return;
    case 17:
      open_single(21, pattern == 0 ? c + ".ins" : c + ".inp", new_write);
      return;
    case 18:
      open_single(22, c + n + ".atm", new_write);
      return;
    case 19:
      open_single(23, c + n + s + ".sub", new_write);
      return;
    case 20:
      if (try_names(24, {c + ".shp", "global.shp"}, existing_read) < 0) stop_err(24);
      return;
    case 21:
      if (try_names(25, {c + s + ".cor", "cor" + s + ".cor"}, existing_read) < 0) stop_err(25);
      return;
    case 22:
      open_single(26, pattern < 2 ? c + n + ".int" : c + n + s + ".int", new_write);
      return;
    case 24:
      open_single(29, c + n + s + ".mic", new_write);
      return;
    default:
      fail(" => Illegal option nopf:" + std::to_string(nopf));
      return;
  }
}

std::string_view message_marker(std::string_view text) {
  const bool own = (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
  return own ? "   " : " =>";
}

std::string message_line(std::string_view text) {
  const std::string_view t = fortio::trim_view(text);
  if (t.empty()) return "  ";
  if (t[0] == '=' || (t.size() > 1 && t[1] == '=')) return std::string(t);
  std::string line = " =>";
  line += t;
  return line;
}

void reset_file_table() {
  inout_error_state = error_state_type{};
  job_code.clear();
  work_file_name.clear();
  for (int p = 0; p <= max_patterns; ++p) {
    pattern_data_file[p].clear();
    pattern_data_ext[p].clear();
    resolution_file[p].clear();
  }
  hkl_alt_name = 0;
  message_channel = 6;
  sequential_flag = 0;
  pattern_suffix_mode = 0;
}

// ---------------------------------------------- the host

namespace {
host* installed_host = nullptr;
}  // namespace

host* set_host(host* h) { return std::exchange(installed_host, h); }

host& current_host() {
  if (installed_host == nullptr) {
    std::fputs("pravon: no host installed for the engine's messages\n", stderr);
    std::abort();
  }
  return *installed_host;
}

void read_cons(std::string& text) { current_host().read_cons(text); }
void stop_cond(std::string_view text, int stop) { current_host().stop_cond(text, stop); }
void mess_cons(std::string_view text) { current_host().mess_cons(text); }
void message_cons(std::string_view text, int ival, float rval, int mode) {
  current_host().message_cons(text, ival, rval, mode);
}

}  // namespace pravon_inout
