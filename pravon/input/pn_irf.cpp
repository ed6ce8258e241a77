// instrumental_resolution: reading the resolution file, its listing and the
// instrumental widths of constant-wavelength reflections.
#include "pn_irf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pseudo_voigt_mod.h"

namespace instrumental_resolution {

// Indexed by wavelength (1 or 2), then pattern. What the coefficients multiply depends on Res;
// apply_irf_cw holds the formulas.
per_wave u_inst{}, v_inst{}, w_inst{}, x_inst{}, y_inst{}, z_inst{};
std::string irf_title;
// Number of table rows of each pattern. An ASYM line also sets it to 1, because its two values are
// kept in row 1.
fortio::one_based<int, max_patterns> irf_rows{};
// Indexed by row, then pattern. Row 1 of irf_sl and irf_dl doubles as the store of the ASYM
// values.
per_row irf_2theta{}, irf_hg{}, irf_hl{}, irf_sl{}, irf_dl{};
// Set to 1 when the matching values of a pattern were really read; read_irf clears the pattern's
// flags before each reading.
fortio::one_based<int, max_patterns> wave_given{}, rkk_given{}, range_given{}, cthm_given{}, asym_given{};
// 1 while the resolution file stays open after one pattern because the next pattern continues in
// it.
int irf_kept_open = 0;

namespace {

// The tables of rows (60 KB) are written by read_irf only: they are cleared
// only when it has run since they were last cleared, so that a job without a
// resolution file writes none of their pages (static storage starts them at
// zero).
bool rows_written = false;

constexpr int unit = 13;
constexpr std::size_t line_length = 132;

pravon_params::refinement_state_type& rs = pravon_params::refinement_state;

// A section that cannot be read: the run stops with this message.
struct read_failure {
  // The reason alone; fail adds the file name and the pattern number.
  std::string what;
};

// Records the error in the shared state and returns normally, so the caller has to leave by itself
// afterwards.
void fail(int ipat, const std::string& what) {
  pravon_inout::inout_error_state.flag = 1;
  pravon_inout::inout_error_state.message =
      " => Error reading the resolution file " + fortio::trim(pravon_inout::resolution_file[ipat]) +
      " (pattern" + fortio::edit("I3", ipat) + "): " + what;
}

// The next record, cut to 132 characters and left-adjusted; false at the end
// of the file (or on a read error, which ends a section the same way).
bool next_line(std::string& line) {
  std::string rec;
  if (!fortio::read_record(unit, rec).ok()) return false;
  // Left-adjusting lets keywords be indented in the file, and the fixed length makes the column
  // numbers used below valid for short records too.
  line = fortio::adjustl(fortio::fixlen(rec, line_length));
  return true;
}

bool starts_with(const std::string& line, std::string_view key) {
  return line.compare(0, key.size(), key) == 0;
}

bool is_comment(const std::string& line) {
  return fortio::len_trim(line) == 0 || line[0] == '!' || line[0] == '#';
}

// The text of the line from 1-based column col on.
std::string from_column(const std::string& line, std::size_t col) {
  // A column past the end gives an empty text, where substr alone would throw.
  return col - 1 < line.size() ? line.substr(col - 1) : std::string();
}

// Free-format values from column col; false (nothing changed) when they
// cannot all be read.
template <class... T>
bool values(const std::string& line, std::size_t col, T&... v) {
  // The numbers are read into copies, so a line that fails halfway cannot leave a pattern with
  // some values new and others old.
  std::tuple<T...> tmp{v...};
  const bool ok = std::apply(
      [&](auto&... t) { return fortio::read_list_str(from_column(line, col), t...).ok(); }, tmp);
  if (ok) std::tie(v...) = tmp;
  return ok;
}

// The first word after the keyword (at most 6 characters).
std::string word_after(const std::string& line, std::size_t col) {
  const std::vector<std::string> w = fortio::words(from_column(line, col));
  return w.empty() ? std::string() : w.front().substr(0, 6);
}

// The word is kw in all lower or all upper case (kw's length compared).
bool word_is(const std::string& word, std::string_view kw) {
  // Just the length of kw is compared, so "tofc" also matches "tof" and "xrc" also matches "xr".
  // Callers therefore test the longer keyword after the shorter one, and the later assignment
  // wins.
  return word.compare(0, kw.size(), kw) == 0 ||
         word.compare(0, kw.size(), string_utilities::u_case(kw)) == 0;
}

// One real after the first occurrence of kw in the line (lower case first,
// then upper case).
bool number_after(const std::string& line, std::string_view kw, float& v) {
  // Takes the number behind a keyword inside the line: "GEOM psd 30.5" with kw "psd" gives 30.5.
  std::size_t pos = line.find(kw);
  if (pos == std::string::npos) pos = line.find(string_utilities::u_case(kw));
  if (pos == std::string::npos) return false;
  return fortio::read_list_str(line.substr(pos + kw.size()), v).ok();
}

// Reads keyword lines in whatever order they come, until a line with another beginning or the end
// of the file. The closing line is consumed, so a following section in the same file starts right
// after it.
void read_tof_section(int ipat) {
  pravon_params::pattern_state& pat = rs.pattern[ipat];
  const int kind = pat.Res;
  std::string line;
  while (next_line(line)) {
    if (is_comment(line)) continue;
    if (starts_with(line, "JOBT")) {
      const std::string w = word_after(line, 5);
      // A "tofc" line passes both tests: Job becomes -1 here and -3 on the next line, so their
      // order matters.
      if (word_is(w, "tof")) pat.Job = -1;
      if (word_is(w, "tofc")) pat.Job = -3;
    } else if (starts_with(line, "NPROF") || starts_with(line, "PROF")) {
      // Column 6 is the first after NPROF, and for PROF it leaves one column as separator.
      values(line, 6, pat.Npr);
    } else if (starts_with(line, "D2TOF")) {
      if (kind == 5) {
        // Zero_i is read when the line holds exactly three items. Asking for three numbers on a
        // two-number line would fail and leave Dtt1_i and Dtt2_i unread as well.
        if (num_items(fortio::fixlen(from_column(line, 6), line_length - 5)) == 3)
          values(line, 6, pat.Dtt1_i, pat.Dtt2_i, pat.Zero_i);
        else
          values(line, 6, pat.Dtt1_i, pat.Dtt2_i);
      } else if (kind == 6) {
        // Res 6 implies profile 10; an NPROF line further down the section can still replace it.
        pat.Npr = 10;
        values(line, 6, pat.Dtt1_i);
      }
    } else if (starts_with(line, "TOFRG")) {
      if (values(line, 6, pat.Thmin, pat.Step, pat.Thmax)) {
        // The listing prints these copies as the range limits, not Thmin and Thmax.
        pat.tof_range_low = pat.Thmin;
        pat.tof_range_high = pat.Thmax;
        range_given[ipat] = 1;
      }
    } else if (starts_with(line, "D2TOT")) {
      values(line, 6, pat.Dtt1t_i, pat.Dtt2t_i, pat.xcross_i, pat.wcross_i);
    } else if (starts_with(line, "TWOTH")) {
      values(line, 6, pat.TwoThetaBank);
    } else if (starts_with(line, "SIGMA")) {
      // Highest power first: micro_structure multiplies Sig2_i by d^4 and Sig1_i by d^2, and adds
      // Sig0_i. GAMMA follows the same order with d^2, d and a constant.
      values(line, 6, pat.Sig2_i, pat.Sig1_i, pat.Sig0_i);
    } else if (starts_with(line, "GAMMA")) {
      values(line, 6, pat.Gamma2_i, pat.Gamma1_i, pat.Gamma0_i);
    } else if (starts_with(line, "ALFBE")) {
      values(line, 6, pat.Alpha0_i, pat.Beta0_i, pat.Alpha1_i, pat.Beta1_i);
    } else if (starts_with(line, "ALFBT")) {
      values(line, 6, pat.Alpha0t_i, pat.Beta0t_i, pat.Alpha1t_i, pat.Beta1t_i);
    } else {
      return;  // "END" or any other line ends the section
    }
  }
}

// WAVE: both wavelengths and the ratio; the first wavelength weighs 1.
bool wave_line(int ipat, const std::string& line) {
  // The result tells whether the line was a WAVE line, not whether its numbers could be read. A
  // bad WAVE line is thus skipped with the old wavelengths kept, instead of being taken for a
  // parameter or row-count line.
  if (!starts_with(line, "WAVE")) return false;
  pravon_params::pattern_state& pat = rs.pattern[ipat];
  float ratio = pat.Ratio[2];
  if (values(line, 5, pat.lambda1, pat.Lambda2, ratio)) {
    pat.Ratio[1] = 1.0f;
    pat.Ratio[2] = ratio;
    wave_given[ipat] = 1;
  }
  return true;
}

// Keyword lines may come in varied order, but they must stand before the parameter line, since the
// section ends with it. Lines matching no keyword and no comment are taken as that parameter line.
void read_cw_section(int ipat) {
  pravon_params::pattern_state& pat = rs.pattern[ipat];
  std::string line;
  for (;;) {
    if (!next_line(line)) return;  // the end of the file ends the section
    if (starts_with(line, "JOBT")) {
      const std::string w = word_after(line, 5);
      if (word_is(w, "neuc")) pat.Job = 3;
      if (word_is(w, "neut")) pat.Job = 1;
      // Must come before the "xrc" test, which overwrites the 0 with 2 for the longer word.
      if (word_is(w, "xr")) pat.Job = 0;
      if (word_is(w, "xrc")) pat.Job = 2;
    } else if (wave_line(ipat, line)) {
    } else if (starts_with(line, "THRG")) {
      if (values(line, 5, pat.Thmin, pat.Step, pat.Thmax)) range_given[ipat] = 1;
    } else if (starts_with(line, "CTHM")) {
      if (values(line, 5, pat.Cthm)) cthm_given[ipat] = 1;
    } else if (starts_with(line, "RKK")) {
      if (values(line, 4, pat.Rpolarz)) rkk_given[ipat] = 1;
    } else if (starts_with(line, "GEOM")) {
      const std::string w = word_after(line, 5);
      if (word_is(w, "brag") || word_is(w, "deby")) {
        pat.Ilo = 0;
      } else if (word_is(w, "psd")) {
        pat.Ilo = 1;
        number_after(line, "psd", pat.PSD);
      } else if (word_is(w, "trmb")) {
        pat.Ilo = 2;
      } else if (word_is(w, "sync")) {
        pat.Ilo = 3;
        // A number after "sync" fills the same Rpolarz as an RKK line, so it raises the same flag.
        if (number_after(line, "sync", pat.Rpolarz)) rkk_given[ipat] = 1;
      } else if (word_is(w, "trmf")) {
        pat.Ilo = 4;
        number_after(line, "trmf", pat.PSD);
      }
    } else if (starts_with(line, "PROF")) {
      int n = 0;
      float s = 0, x = 0, y = 0;
      // All four numbers are needed; with fewer, the profile number is not changed either.
      if (values(line, 5, n, s, x, y)) {
        pat.Npr = n;
        if (n != 7) {
          using namespace pravon_params::prof_slot;
          // The shape values go to the phases 1..Nph of this pattern, so Nph must be set before
          // the file is read. The clamp keeps the loop inside the phase table.
          for (int ph = 1; ph <= std::clamp(rs.Nph, 0, pravon_params::NPHT); ++ph) {
            auto& pp = rs.phase_pattern[ph][ipat].prof_param;
            pp[Shape1].value = s;
            pp[X].value = x;
            pp[Y].value = y;
          }
        }
      }
    } else if (starts_with(line, "ASYM")) {
      // The pair goes to row 1 of the table columns, and apply_irf_cw gives it to the reflections
      // when asym_given is set.
      if (values(line, 5, irf_sl[1][ipat], irf_dl[1][ipat])) {
        irf_rows[ipat] = 1;
        asym_given[ipat] = 1;
      }
    } else if (is_comment(line)) {
    } else {
      // The parameter line of the first wavelength; the next line is always
      // taken, as the second wavelength's when it holds six numbers.
      float u = 0, v = 0, w = 0, x = 0, y = 0, z = 0;
      if (!values(line, 1, u, v, w, x, y, z)) throw read_failure{"no six numbers on the parameter line"};
      // Both wavelengths get the first line's numbers, so a file with a single parameter line
      // gives the second wavelength the same widths.
      for (int l = 1; l <= 2; ++l) {
        u_inst[l][ipat] = u;
        v_inst[l][ipat] = v;
        w_inst[l][ipat] = w;
        x_inst[l][ipat] = x;
        y_inst[l][ipat] = y;
        z_inst[l][ipat] = z;
      }
      if (next_line(line) && values(line, 1, u, v, w, x, y, z)) {
        u_inst[2][ipat] = u;
        v_inst[2][ipat] = v;
        w_inst[2][ipat] = w;
        x_inst[2][ipat] = x;
        y_inst[2][ipat] = y;
        z_inst[2][ipat] = z;
      }
      return;
    }
  }
}

// Reads a table of 2-theta, Gaussian and Lorentzian width, with S_L and D_L added for Res 8.
// Comments and WAVE lines may precede the row count; the rows follow on the next records.
void read_table_section(int ipat) {
  const int per_row_values = rs.pattern[ipat].Res == 8 ? 5 : 3;
  std::string line;
  for (;;) {
    if (!next_line(line)) throw read_failure{"end of file before its table"};
    if (is_comment(line)) continue;
    if (wave_line(ipat, line)) continue;
    break;
  }
  int n = 0;
  if (!fortio::read_list_str(line, n).ok()) throw read_failure{"unreadable number of table rows"};
  // A negative count is treated as an empty table, which apply_irf_cw refuses when it is first
  // used.
  n = std::max(n, 0);
  // Checked before anything is stored, because the table columns have max_rows rows.
  if (n > max_rows)
    throw read_failure{"more than" + fortio::edit("I3", max_rows) + " table rows (" + std::to_string(n) + ")"};
  irf_rows[ipat] = n;
  // The rows are one free-format read: they may spread over lines freely.
  std::vector<float> v(static_cast<std::size_t>(n * per_row_values));
  if (n > 0 && !fortio::read_list(unit, std::span<float>(v)).ok()) throw read_failure{"unreadable table rows"};
  for (int i = 1; i <= n; ++i) {
    // Row i starts at (i - 1) times the values per row: with five values, row 2 begins at v[5].
    const float* r = v.data() + static_cast<std::size_t>((i - 1) * per_row_values);
    irf_2theta[i][ipat] = r[0];
    irf_hg[i][ipat] = r[1];
    irf_hl[i][ipat] = r[2];
    if (per_row_values == 5) {
      irf_sl[i][ipat] = r[3];
      irf_dl[i][ipat] = r[4];
    }
  }
}

void write_line(const std::string& text) { fortio::write_record(7, text); }

template <class... A>
void write_values(std::string_view fmt, const A&... a) {
  fortio::write(7, fmt, a...);
}

}  // namespace

// Returns the module to its state before a first reading, so that nothing of an earlier job
// reaches the next one.
void clear_irf_values() {
  for (per_wave* a : {&u_inst, &v_inst, &w_inst, &x_inst, &y_inst, &z_inst})
    for (auto& row : *a) row.fill(0.0f);
  if (rows_written)
    for (per_row* a : {&irf_2theta, &irf_hg, &irf_hl, &irf_sl, &irf_dl})
      for (auto& row : *a) row.fill(0.0f);
  rows_written = false;
  irf_title.clear();
  irf_rows.fill(0);
  for (auto* f : {&wave_given, &rkk_given, &range_given, &cthm_given, &asym_given}) f->fill(0);
  // A file left open for a further pattern is closed here; otherwise the next read_irf would read
  // on in it instead of opening its own.
  if (irf_kept_open != 0) fortio::close(unit);
  irf_kept_open = 0;
}

// Reads the section of one pattern. Patterns sharing a file must be read in ascending order,
// because the file stays open between the calls and the sections are taken as they follow each
// other. Errors are reported through inout_error_state.
void read_irf(int ipat) {
  if (ipat > max_patterns || ipat < 1) {
    pravon_inout::inout_error_state.flag = 1;
    pravon_inout::inout_error_state.message =
        "The external instrumental function can be given only for " + fortio::edit("I3", max_patterns) +
        " patterns!";
    return;
  }
  wave_given[ipat] = rkk_given[ipat] = range_given[ipat] = cthm_given[ipat] = asym_given[ipat] = 0;
  // Set before the reading starts, so that rows stored by a reading that fails later are cleared
  // too.
  rows_written = true;
  // With the file still open from the previous pattern, the title has already been read and the
  // next record belongs to this pattern's section.
  if (irf_kept_open == 0) {
    pravon_inout::openfile(13, ipat, 0);
    if (pravon_inout::inout_error_state.flag != 0) return;
    std::string rec;
    if (!fortio::read_record(unit, rec).ok()) {
      fortio::close(unit);
      fail(ipat, "end of file in its title");
      return;
    }
    irf_title = fortio::fixlen(rec, line_length);
  }
  pravon_params::pattern_state& pat = rs.pattern[ipat];
  try {
    // The table kinds are tested first, so Res 4 and 8 read a table whatever the units are.
    if (pat.Res == 4 || pat.Res == 8)
      read_table_section(ipat);
    else if (pat.Uni == 1)
      read_tof_section(ipat);
    else
      read_cw_section(ipat);
  } catch (const read_failure& f) {
    // Closing and clearing the open mark together makes a later call start with a fresh opening.
    fortio::close(unit);
    irf_kept_open = 0;
    fail(ipat, f.what);
    return;
  }
  const int next = ipat + 1;
  // The bound on ipat comes before the look at pattern next, so the last pattern does not reach
  // beyond the tables. If patterns 1 and 2 name one file, it stays open after 1 and, unless
  // pattern 3 names it too, is closed after 2.
  if (rs.NPATT > 1 && ipat < std::min(rs.NPATT, max_patterns) && rs.pattern[next].Res != 0 &&
      fortio::equal(pravon_inout::resolution_file[next], pravon_inout::resolution_file[ipat])) {
    irf_kept_open = 1;
  } else {
    fortio::close(unit);
    irf_kept_open = 0;
  }
  // Done after the section, so it also overrides a CTHM line for these jobs.
  if (std::abs(pat.Job) == 1 || std::abs(pat.Job) == 3) pat.Cthm = 0.0f;
}

void write_irf_info(int ipat) {
  const pravon_params::pattern_state& pat = rs.pattern[ipat];
  const int kind = pat.Res;
  write_line(" => Instrumental Resolution read from file: " + fortio::trim(pravon_inout::resolution_file[ipat]));
  write_line(" => Title of data: " + fortio::trim(irf_title));
  write_line("");
  write_values("(a,i4,a,i4)", " => The resolution function is IRESOL:", kind, " for profile function #", pat.Npr);
  write_line("    Input resolution parameters:");
  if (kind == 4 || kind == 8) {
    write_line("");
    write_line(kind == 4 ? "    2-Theta    Gaussian-HW   Lorentzian-HW"
                         : "    2-Theta    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
    write_line("");
    for (int i = 1; i <= std::min(irf_rows[ipat], max_rows); ++i) {
      if (kind == 4)
        write_values("(f12.4,2x,f12.6,3x,f12.6)", irf_2theta[i][ipat], irf_hg[i][ipat], irf_hl[i][ipat]);
      else
        write_values("(f12.4,4(2x,f12.6))", irf_2theta[i][ipat], irf_hg[i][ipat], irf_hl[i][ipat],
                     irf_sl[i][ipat], irf_dl[i][ipat]);
    }
    write_line(" ");
  } else if (pat.Uni == 1) {
    // Profile 13 changes the last heading to Kappa_i; the number printed under it is still
    // Beta1_i.
    const char* alpha_head = pat.Npr == 13 ? "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i"
                                           : "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i";
    auto sig_gamma = [&] {
      write_line("");
      write_line("        Sig2_i        Sig1_i        Sig0_i");
      write_values("(3f14.5)", pat.Sig2_i, pat.Sig1_i, pat.Sig0_i);
      write_line("");
      write_line("      Gamma2_i      Gamma1_i      Gamma0_i");
      write_values("(3f14.5)", pat.Gamma2_i, pat.Gamma1_i, pat.Gamma0_i);
    };
    if (kind == 5) {
      write_line("");
      write_line("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
      write_values("(4f14.5)", pat.Dtt1_i, pat.Dtt2_i, pat.TwoThetaBank, pat.Zero_i);
      sig_gamma();
      write_line("");
      write_line(alpha_head);
      write_values("(4f14.5)", pat.Alpha0_i, pat.Beta0_i, pat.Alpha1_i, pat.Beta1_i);
      write_line("");
    } else if (kind == 6) {
      write_line("");
      write_line("        Dtt1_i  TwoThetaBank");
      write_values("(2f14.5)", pat.Dtt1_i, pat.TwoThetaBank);
      write_line("");
      write_line("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
      write_values("(4f14.5)", pat.Dtt1t_i, pat.Dtt2t_i, pat.xcross_i, pat.wcross_i);
      sig_gamma();
      write_line("");
      write_line("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
      write_values("(4f14.5)", pat.Alpha0_i, pat.Beta0_i, pat.Alpha1_i, pat.Beta1_i);
      write_line("");
      write_line("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
      write_values("(4f14.5)", pat.Alpha0t_i, pat.Beta0t_i, pat.Alpha1t_i, pat.Beta1t_i);
    }
    if (range_given[ipat] != 0) {
      write_line("");
      write_values("(a,f12.2,a,f12.2,a)", "  => Time of flight limited to the range: [", pat.tof_range_low,
                   " , ", pat.tof_range_high, "] microseconds");
    }
  } else if (kind == -1) {
    // For Res -1 the fourth and fifth coefficients form eta = x + y * 2-theta, hence the different
    // headings and no Z column.
    write_line("");
    write_line("   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    write_line("");
    for (int l = 1; l <= 2; ++l)
      write_values("(5f11.5)", u_inst[l][ipat], v_inst[l][ipat], w_inst[l][ipat], x_inst[l][ipat], y_inst[l][ipat]);
    write_line("");
  } else {
    write_line("");
    write_line("   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
    write_line("");
    for (int l = 1; l <= 2; ++l)
      write_values("(6f11.5)", u_inst[l][ipat], v_inst[l][ipat], w_inst[l][ipat], x_inst[l][ipat], y_inst[l][ipat],
                   z_inst[l][ipat]);
    write_line("");
  }
}

// Stores the instrumental widths of one reflection: GGI gets the squared Gaussian FWHM and CCI the
// Lorentzian FWHM. tt is in the same unit as the first table column; tan2, tanth and costh are
// supplied by the caller and must belong to the same angle.
void apply_irf_cw(int ipat, int ilambda, int iref, float tt, float tan2, float tanth, float costh) {
  using pravon_params::GGI;
  using pravon_params::CCI;
  using pravon_params::SL_I;
  using pravon_params::DL_I;
  const int kind = rs.pattern[ipat].Res;
  // A wavelength index other than 2 uses the first set.
  const int l = ilambda == 2 ? 2 : 1;
  const float u = u_inst[l][ipat], v = v_inst[l][ipat], w = w_inst[l][ipat];
  const float x = x_inst[l][ipat], y = y_inst[l][ipat], z = z_inst[l][ipat];
  switch (kind) {
    case -1: {
      const float h = std::sqrt(u * tan2 + v * tanth + w);
      const float eta = x + y * tt;
      float hg = 0, hl = 0;
      // Here the coefficients describe the total width and eta, which are split into a Gaussian
      // and a Lorentzian part before storing.
      pseudo_voigt_mod::keijser(h, eta, hg, hl);
      GGI(iref, ipat) = hg * hg;
      CCI(iref, ipat) = hl;
      break;
    }
    case 1:
      GGI(iref, ipat) = u * tan2 + v * tanth + w;
      CCI(iref, ipat) = x * tanth + y / costh + z;
      break;
    case 2:
      GGI(iref, ipat) = u * tan2 + v * tanth + w;
      CCI(iref, ipat) = x * tt * tt + y * tt + z;
      break;
    case 3:
      GGI(iref, ipat) = u * tt * tt + v * tt + w;
      CCI(iref, ipat) = x * tt * tt + y * tt + z;
      break;
    case 4:
    case 8: {
      const int n = std::min(irf_rows[ipat], max_rows);
      // An empty table would leave no row to read below.
      if (n < 1)
        pravon_inout::stop_cond(" => The resolution table of pattern" + fortio::edit("I3", ipat) + " has no rows", 1);
      int i = 0;
      float f = 0.0f;
      // Below the first row and from the last row on, f stays 0 and the end row's values hold
      // without extrapolation. The search between them needs rows in ascending 2-theta.
      if (tt < irf_2theta[1][ipat]) {
        i = 1;
      } else if (tt >= irf_2theta[n][ipat]) {
        i = n;
      } else {
        for (i = 1; i < n; ++i)
          if (irf_2theta[i][ipat] <= tt && tt < irf_2theta[i + 1][ipat]) break;
        // Rows at 20 and 30 with tt = 24 give f = 0.4.
        f = (tt - irf_2theta[i][ipat]) / (irf_2theta[i + 1][ipat] - irf_2theta[i][ipat]);
      }
      // At the last row there is no following one; j then equals i and the interpolation returns
      // that row.
      const int j = std::min(i + 1, n);
      auto lerp = [&](const per_row& t) { return t[i][ipat] + f * (t[j][ipat] - t[i][ipat]); };
      // The width is interpolated first and squared afterwards: 0.10 and 0.15 at f = 0.4 give
      // 0.12, stored as 0.0144. Interpolating the squares would give 0.015.
      const float hg = lerp(irf_hg);
      GGI(iref, ipat) = hg * hg;
      CCI(iref, ipat) = lerp(irf_hl);
      if (kind == 8) {
        SL_I(iref, ipat) = lerp(irf_sl);
        DL_I(iref, ipat) = lerp(irf_dl);
      }
      // Leaves before the ASYM step, so row 1 does not overwrite the interpolated S_L and D_L.
      return;
    }
    default:
      return;
  }
  if (asym_given[ipat] != 0) {
    SL_I(iref, ipat) = irf_sl[1][ipat];
    DL_I(iref, ipat) = irf_dl[1][ipat];
  }
}

int num_items(std::string_view text, std::string_view sep) {
  const char s = sep.empty() ? ' ' : sep.front();
  // The limit of one less than the length keeps t[i] inside the text in the loop. A blank text
  // gives 0 items.
  const int m = std::min(fortio::len_trim(text), static_cast<int>(text.size()) - 1);
  if (m <= 0) return 0;
  const std::string t = fortio::adjustl(text);
  int n = 1;
  // An item begins where a separator is followed by something else, so repeated separators count
  // once: "4.5  0.1 -2" with trailing blanks gives 3.
  for (int i = 1; i <= m; ++i)
    if (t[static_cast<std::size_t>(i - 1)] == s && t[static_cast<std::size_t>(i)] != s) ++n;
  return n;
}

}  // namespace instrumental_resolution
