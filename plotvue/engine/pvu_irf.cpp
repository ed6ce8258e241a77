/*
 * Reads the instrumental resolution file into fit parameters, a width table and an optional
 * information window. read_irf_file clears the keyword flags, drops the title line and passes the
 * remaining lines to one reader: the table reader for IRESO 4 and 8, else the time-of-flight or
 * the constant-wavelength one. These readers share one forward-only line source and leave their
 * results in pv, the parameter vectors of the two fits and the strings of this namespace. A reader
 * that returns false ends the reading before the codes are fixed or the window is shown.
 * irf_info_lines formats that stored state afterwards, and table_widths interpolates the stored
 * table.
 */
#include "pvu_irf.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "pvu_math.h"
#include "pvu_text_lines.h"
#include "pvu_tof_model.h"

using plotvue_params::pv;

namespace pvu_irf {

// A new reading does not empty these texts, it only clears the pv flags; a text is therefore
// meaningful only while its flag is true.
std::string JOBT_string, THRG_string, CTHM_string, RKK_string, GEOM_string, PROF_string, TOFRG_string,
    TWOTH_string;
std::array<float, 2> asym_param{};
bool info_window_on = false;
int sigma_lines = 0;

namespace {

// The file's lines, read one by one from a position (carriage returns dropped).
class irf_lines {
 public:
  // lines_ is built from text_, so text_ has to stay declared before it: members are initialised
  // in the order of declaration.
  explicit irf_lines(std::ifstream& in) : text_(std::istreambuf_iterator<char>(in), {}), lines_(text_) {}
  bool next(std::string& line) {
    std::string_view l;
    if (!lines_.next(l)) return false;
    line = l;
    return true;
  }

 private:
  std::string text_;
  pvu_text_lines::line_cursor lines_;
};

// Strips blanks only, a leading tab stays. A line of blanks gives an empty string, which is
// neither a comment nor a keyword for the tests below.
std::string left_adjusted(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

bool is_comment(const std::string& adjusted) {
  return !adjusted.empty() && (adjusted[0] == '!' || adjusted[0] == '#');
}

// A case-sensitive prefix test: whatever follows the word is not looked at. A text shorter than
// the word simply compares unequal.
bool keyword(const std::string& adjusted, std::string_view word) {
  return adjusted.compare(0, word.size(), word) == 0;
}

// The size test keeps substr from throwing on a bare keyword: "TWOTH 90.0" with column 5 gives "
// 90.0", while "TWOTH" alone gives an empty text.
std::string rest_from(const std::string& adjusted, std::size_t column) {
  return adjusted.size() > column ? adjusted.substr(column) : std::string();
}

// n reals read free-format from one text (all or nothing).
template <std::size_t N>
std::optional<std::array<float, N>> reals(std::string_view text) {
  std::array<float, N> v{};
  if (!fortio::read_list_str(text, std::span<float>(v.data(), N)).ok()) return std::nullopt;
  return v;
}

std::string file_name() { return fortio::trim(pv.scroll_name.irf); }

// Reports and clears the flag but does not stop anything; the caller has to return by itself.
void problem(const std::string& text) {
  plotvue_host::current().message_box(text, "Plotvue");
  pv.Lecture_ok = false;
}

// Takes the 1-based parameter number of the constant-wavelength fit: value(4) is element 3 of the
// vector.
float& value(int j) { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }

// ---- the time-of-flight keywords: false on the failure that ends the reading.
bool read_tof_keywords(irf_lines& file) {
  const bool bank_file = pv.file_.INSTRM14;
  std::string line;
  while (file.next(line)) {
    const std::string a = left_adjusted(line);
    if (keyword(a, "END")) {
      // In a bank file the SIGMA count serves as the number of the section just ended. With
      // selected_BANK 2, the first END finds a count of 1 and reading goes on, the second section
      // overwrites the values of the first, and the second END finds 2 and stops. Without bank
      // sections the first END is enough.
      if (!bank_file || sigma_lines == pv.selected_BANK) return true;
      continue;
    }
    if (a.empty() || is_comment(a)) continue;
    if (keyword(a, "JOBT")) {
      JOBT_string = rest_from(a, 4);
      pv.JOBT_logical = true;
    } else if (keyword(a, "TOFRG")) {
      TOFRG_string = rest_from(a, 5);
      pv.TOFRG_logical = true;
    } else if (keyword(a, "TWOTH")) {
      TWOTH_string = rest_from(a, 5);
      pv.TWOTH_logical = true;
    } else if (keyword(a, "D2TOF")) {
      if (const auto v = reals<1>(rest_from(a, 5))) {
        tof_diffraction::dtt = (*v)[0];
        pv.D2TOT_string = rest_from(a, 5);
        pv.D2TOT_logical = true;
      }
    } else if (keyword(a, "SIGMA")) {
      if (const auto v = reals<3>(rest_from(a, 5))) {
        pv.sig2 = (*v)[0];
        pv.sig1 = (*v)[1];
        pv.sig0 = (*v)[2];
      }
      // Sig-2, Sig-1, Sig-0 of the time-of-flight fit.
      tof_diffraction::vs.pv[2] = pv.sig2;
      tof_diffraction::vs.pv[3] = pv.sig1;
      tof_diffraction::vs.pv[4] = pv.sig0;
      // Counted even when its numbers could not be read, so the count keeps step with the sections
      // passed.
      ++sigma_lines;
    } else if (keyword(a, "GAMMA")) {
      if (const auto v = reals<3>(rest_from(a, 5))) {
        pv.gamma2 = (*v)[0];
        pv.gamma1 = (*v)[1];
        pv.gamma0 = (*v)[2];
      }
    } else if (keyword(a, "ALFBE")) {
      // The line interleaves the two kinds: alfa0, beta0, alfa1, beta1. ALFBT below has the same
      // order.
      if (const auto v = reals<4>(rest_from(a, 5))) {
        pv.alfa0 = (*v)[0];
        pv.beta0 = (*v)[1];
        pv.alfa1 = (*v)[2];
        pv.beta1 = (*v)[3];
      }
    } else if (keyword(a, "ALFBT")) {
      if (const auto v = reals<4>(rest_from(a, 5))) {
        pv.alfa0t = (*v)[0];
        pv.beta0t = (*v)[1];
        pv.alfa1t = (*v)[2];
        pv.beta1t = (*v)[3];
      }
    }
  }
  // The end of the file was reached before the wanted section: with bank 3 chosen and two SIGMA
  // lines met, the values held now belong to another bank, so the reading is refused.
  if (bank_file && pv.selected_BANK > sigma_lines) {
    plotvue_host::current().message_box("! NO IRF defined for the BANK #" + fortio::edit("I1", pv.selected_BANK) +
                                            " in the " + file_name() + " IRF file !",
                                        "Plotvue:");
    pv.Lecture_ok = false;
    return false;
  }
  return true;
}

// ---- the constant-wavelength keywords and the parameter line.
bool read_cw_keywords(irf_lines& file) {
  struct text_keyword {
    const char* word;
    std::string* text;
    bool* flag;
  };
  // Each entry ties a word to the text and the flag it fills. The text is taken from column 4 for
  // all of them, which for the three-letter RKK also drops the character after the word.
  const text_keyword texts[] = {
      {"JOBT", &JOBT_string, &pv.JOBT_logical}, {"THRG", &THRG_string, &pv.THRG_logical},
      {"CTHM", &CTHM_string, &pv.CTHM_logical}, {"RKK", &RKK_string, &pv.RKK_logical},
      {"GEOM", &GEOM_string, &pv.GEOM_logical}, {"PROF", &PROF_string, &pv.PROF_logical},
  };
  std::string line;
  while (file.next(line)) {
    const std::string a = left_adjusted(line);
    const auto text = std::ranges::find_if(texts, [&](const text_keyword& k) { return keyword(a, k.word); });
    if (text != std::end(texts)) {
      *text->text = rest_from(a, 4);
      *text->flag = true;
    } else if (keyword(a, "ASYM")) {
      if (const auto v = reals<2>(rest_from(a, 5))) asym_param = *v;
      pv.ASYM_logical = true;
      value(2) = asym_param[0];
      value(3) = asym_param[1];
    } else if (is_comment(a)) {
      continue;
    } else if (keyword(a, "WAVE")) {
      read_wave(rest_from(a, 4));
    } else {
      // A line that is neither a keyword nor a comment must hold the six numbers U, V, W, X, Y, Z.
      // It also ends the reading, so keywords placed after it are not seen.
      const auto v = reals<6>(a);
      if (!v) {
        problem("Problem reading " + file_name() + " file ");
        return false;
      }
      pv.my_U = (*v)[0], pv.my_V = (*v)[1], pv.my_W = (*v)[2];
      pv.my_X = (*v)[3], pv.my_Y = (*v)[4], pv.my_Z = (*v)[5];
      value(4) = pv.my_U, value(5) = pv.my_V, value(6) = pv.my_W;
      // Each peak owns four consecutive values after the first 9 + n_ba, and the third of them is
      // cleared: number 12 + n_ba for peak 1, 16 + n_ba for peak 2. The bound test keeps the loop
      // inside the vector whatever npeakx and n_ba are.
      for (int k = 1; k <= cw_peak_fit::npeakx; ++k) {
        const int j = 9 + cw_peak_fit::n_ba + 4 * (k - 1) + 3;
        if (j <= cw_peak_fit::max_parameters) value(j) = 0.0f;
      }
      if (pv.IRESO == -1) value(8) = pv.my_X, value(9) = pv.my_Y;
      pv.IRF_known = true;
      return true;
    }
  }
  return true;
}

// The numbers of the table, line by line (comment lines skipped).  A row is read as a
// list-directed READ reads it: from the start of a new line, over as many lines as its
// values need, the rest of its last line skipped.  The table may also be taken as one
// stream of values (a row may then begin within a line), as the refinement program reads
// its tables.
class table_numbers {
 public:
  // Only a reference is kept, so the vector must outlive this object. That lets read_table run two
  // independent passes over the same lines.
  explicit table_numbers(const std::vector<std::string>& lines) : lines_(lines) {}
  bool next(std::string& item) {
    // A loop rather than a single step, because a blank line yields no item and a comment line is
    // passed over; both lead on to the next line.
    while (position_ >= items_.size()) {
      if (line_ >= lines_.size()) return false;
      const std::string a = left_adjusted(lines_[line_++]);
      if (is_comment(a)) continue;
      items_.clear();
      position_ = 0;
      std::string word;
      // The blank added at the end closes the last word of the line, which would otherwise never
      // be stored.
      for (char c : a + ' ') {
        if (c == ' ' || c == ',' || c == '\t') {
          if (!word.empty()) items_.push_back(word);
          word.clear();
        } else {
          word += c;
        }
      }
    }
    item = items_[position_++];
    return true;
  }
  // The rest of the current line is skipped: the next value is the first of a new line.
  void skip_rest_of_line() { position_ = items_.size(); }
  // True when no value is left in the file.
  bool at_end() {
    std::string item;
    if (!next(item)) return true;
    // Undoes the peek. It is valid because a successful next() leaves position_ at least 1 within
    // the line that holds the item.
    --position_;
    return false;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t line_ = 0;
  std::vector<std::string> items_;
  std::size_t position_ = 0;
};

struct table_row {
  float x = 0, hg = 0, hl = 0;
};

// Reads n rows of per_row values (2theta, HG, HL first) into rows; false at the first row
// that cannot be read, the rows before it kept.
bool read_rows(table_numbers& numbers, int n, int per_row, bool by_lines, std::vector<table_row>& rows) {
  // Starts from an empty vector, so on failure its size is the number of good rows.
  rows.clear();
  for (int i = 1; i <= n; ++i) {
    std::string row, item;
    int items = 0;
    // Takes items across line ends until the row is full; fewer than per_row means that the
    // numbers ran out.
    while (items < per_row && numbers.next(item)) {
      row += item + ' ';
      ++items;
    }
    if (by_lines) numbers.skip_rest_of_line();
    table_row r;
    // All per_row items must be present, but only the first three are converted; the others of a
    // five-value row are just consumed.
    if (items < per_row || !fortio::read_list_str(row, r.x, r.hg, r.hl).ok()) return false;
    rows.push_back(r);
  }
  return true;
}

// ---- the width table of IRESO 4 and 8.
bool read_table(irf_lines& file) {
  // The arrays are allocated once, at the full 100 rows, and reused by later readings; npts_IRF
  // tells how many rows count.
  for (auto* a : {&pv.X_IRESO_4, &pv.HG_IRESO_4, &pv.HL_IRESO_4})
    if (!a->allocated()) a->allocate(max_table_rows);
  const std::string name = file_name();
  std::string line, a;
  bool found = false;
  while (file.next(line)) {
    a = left_adjusted(line);
    if (is_comment(a)) continue;
    found = true;
    break;
  }
  std::optional<int> n;
  if (found && keyword(a, "WAVE")) {
    read_wave(rest_from(a, 4));
    // The count is the first value of the next line that holds one.
    found = false;
    while (file.next(line)) {
      a = left_adjusted(line);
      if (a.empty() || is_comment(a)) continue;
      found = true;
      break;
    }
  }
  int count = 0;
  if (found && fortio::read_list_str(a, count).ok()) n = count;
  if (!n) {
    problem("Problem reading number of points in " + name + " file ");
    return false;
  }
  // Refused before any row is stored, so the row count cannot exceed the allocated arrays; the
  // count is zeroed so that no earlier table stays in use.
  if (*n > max_table_rows) {
    pv.npts_IRF = 0;
    problem("Problem reading " + name + " file: more than " + std::to_string(max_table_rows) + " rows (" +
            std::to_string(*n) + ") ");
    return false;
  }
  // A negative count becomes an empty table, for which table_widths returns false.
  pv.npts_IRF = std::max(*n, 0);
  // Rows of kind 8 carry S_L and D_L after the widths.
  const int per_row = pv.IRESO == 8 ? 5 : 3;
  // The rest of the file is kept in memory because the rows may have to be read twice.
  std::vector<std::string> lines;
  for (std::string l; file.next(l);) lines.push_back(l);
  table_numbers numbers(lines);
  std::vector<table_row> rows;
  // Take two rows of three values written as "10 0.1 0.02 20" and "0.1 0.03". Line by line, row 1
  // is complete and the 20 is skipped, then row 2 finds only two values and fails. As one stream,
  // row 2 is 20, 0.1, 0.03 and nothing is left over, so the stream reading is taken.
  bool ok = read_rows(numbers, pv.npts_IRF, per_row, true, rows);
  if (!ok) {
    // A table written as one stream, its rows beginning within lines: read so when its
    // values are exactly the rows (nothing left over); else the rows read line by line stand.
    std::vector<table_row> stream_rows;
    table_numbers stream(lines);
    if (read_rows(stream, pv.npts_IRF, per_row, false, stream_rows) && stream.at_end()) {
      rows = std::move(stream_rows);
      ok = true;
    }
  }
  // The rows count from 0 here and from 1 in the pv arrays. This copy also runs after a failure,
  // for the rows that were read.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    pv.X_IRESO_4(k) = rows[i].x;
    pv.HG_IRESO_4(k) = rows[i].hg;
    pv.HL_IRESO_4(k) = rows[i].hl;
  }
  if (!ok) {
    // The rows read stay, and the table holds them only.
    pv.npts_IRF = static_cast<int>(rows.size());
    problem("Problem reading values of HG,HL in " + name + " file ");
    return false;
  }
  return true;
}

std::string trimmed(const std::string& s) { return fortio::trim(s); }

}  // namespace

void read_wave(std::string_view text) {
  // Cleared before the column count, so the code goes on only if the flag is true again after that
  // call.
  pv.Lecture_ok = false;
  int n = 0;
  macros::nombre_de_colonnes(text, n);
  if (n == 0 || !pv.Lecture_ok) return;
  bool ok = false;
  if (n == 1) {
    ok = fortio::read_list_str(text, pv.alpha1).ok();
    if (ok) pv.alpha2 = pv.alpha1, pv.ratio_I = 1.0f;
  } else if (n == 2) {
    ok = fortio::read_list_str(text, pv.alpha1, pv.alpha2).ok();
    if (ok) {
      // Two wavelengths closer than eps are treated as a single one, with ratio 1; otherwise the
      // second gets the ratio 0.5.
      if (std::abs(pv.alpha2 - pv.alpha1) < pv.eps)
        pv.alpha2 = pv.alpha1, pv.ratio_I = 1.0f;
      else
        pv.ratio_I = 0.5f;
    }
  } else if (n == 3) {
    ok = fortio::read_list_str(text, pv.alpha1, pv.alpha2, pv.ratio_I).ok();
  } else {
    // More than three values: WAVE_logical is not set and the wavelengths keep their former
    // values.
    return;
  }
  if (ok)
    pv.WAVE_logical = true;
  else
    pv.Lecture_ok = false;
}

void read_irf_file(std::string_view answer) {
  if (answer == "yes") info_window_on = true;
  if (answer == "no") info_window_on = false;
  // The bank selection compares this count with the bank number, so it has to start from zero in
  // each reading.
  sigma_lines = 0;
  // Cleared before the file is opened, so that after a failed opening no keyword of an earlier
  // file still counts as read.
  for (bool* flag : {&pv.JOBT_logical, &pv.THRG_logical, &pv.CTHM_logical, &pv.RKK_logical, &pv.GEOM_logical,
                     &pv.PROF_logical, &pv.ASYM_logical, &pv.TOFRG_logical, &pv.D2TOT_logical, &pv.TWOTH_logical,
                     &pv.WAVE_logical})
    *flag = false;
  std::ifstream in(file_name(), std::ios::binary);
  if (!in) {
    problem("Problem opening " + file_name() + " file ");
    return;
  }
  irf_lines file(in);
  // The first line is a title: it must exist, but its text is not used.
  std::string title;
  if (!file.next(title)) {
    problem("Problem reading " + file_name() + " file ");
    return;
  }
  // Stays true only for the keyword readers; a table file and IRESO 0 leave the codes of the fit
  // as they are.
  bool codes = true;
  if (pv.IRESO == 4 || pv.IRESO == 8) {
    if (!read_table(file)) return;
    codes = false;
  } else if (pv.IRESO == 0) {
    codes = false;
  } else if (pv.data_tof) {
    if (!read_tof_keywords(file)) return;
  } else if (pv.data_2theta) {
    if (!read_cw_keywords(file)) return;
  }
  if (codes) std::fill_n(cw_peak_fit::vs.code.begin(), 9, 0);
  // With IRESO 0 only the title is read, so neither IRF_known nor the window is touched.
  if (pv.IRESO != 0) {
    pv.IRF_known = true;
    if (info_window_on) write_irf_info();
  }
}

std::vector<std::string> irf_info_lines() {
  std::vector<std::string> out;
  // An empty line is stored as one blank, so no element of the result is an empty string.
  const auto line = [&](const std::string& text) {
    const std::string t = trimmed(text);
    out.push_back(t.empty() ? std::string(" ") : t);
  };
  line(" => Instrumental Resolution read from file: " + file_name());
  line(" ");
  if (pv.WAVE_logical) line(fortio::write_str("(A,3F10.5)", " WAVE ", pv.alpha1, pv.alpha2, pv.ratio_I));
  const std::pair<bool, std::string> texts[] = {
      {pv.JOBT_logical, " JOBT " + JOBT_string}, {pv.THRG_logical, " THRG " + THRG_string},
      {pv.CTHM_logical, " CTHM " + CTHM_string}, {pv.RKK_logical, " RKK  " + RKK_string},
      {pv.GEOM_logical, " GEOM " + GEOM_string}, {pv.PROF_logical, " PROF " + PROF_string},
  };
  for (const auto& [on, text] : texts)
    if (on) line(text);
  if (pv.ASYM_logical) line(fortio::write_str("(A,2(2X,F8.4))", " ASYM ", asym_param[0], asym_param[1]));
  if (pv.TOFRG_logical) line(" TOFRG " + TOFRG_string);
  if (pv.D2TOT_logical) line(" D2TOT " + pv.D2TOT_string);
  if (pv.TWOTH_logical) line(" TWOTH " + TWOTH_string);
  line(" ");
  line(fortio::write_str("(A,I4)", " => The resolution function is IRESOL:", pv.IRESO));
  line("    Input resolution parameters:");
  if (pv.IRESO == 4 || pv.IRESO == 8) {
    // The table of kind 8 is the same table (its asymmetry columns are not kept): its
    // rows, not the U..Z parameters of another file.
    line(" ");
    line("    2-Theta    Gaussian-HW   Lorentzian-HW");
    line(" ");
    for (int i = 1; i <= pv.npts_IRF; ++i)
      line(fortio::write_str("(F12.4,'  ',F12.6,'   ',F12.6)", pv.X_IRESO_4(i), pv.HG_IRESO_4(i), pv.HL_IRESO_4(i)));
    line(" ");
  } else if (pv.data_tof) {
    // For time-of-flight data the parameters are listed for IRESO 5 only; another value ends after
    // the heading.
    if (pv.IRESO == 5) {
      line(" ");
      line("        Dtt1_i");
      line(fortio::write_str("(F14.5)", tof_diffraction::dtt));
      line(" ");
      line("        Sig2          Sig1          Sig0");
      line(fortio::write_str("(3F14.5)", pv.sig2, pv.sig1, pv.sig0));
      line(" ");
      line("      Gamma2        Gamma1        Gamma0");
      line(fortio::write_str("(3F14.5)", pv.gamma2, pv.gamma1, pv.gamma0));
      line(" ");
      line("      Alpha0         Beta0         Alpha1        Beta1");
      line(fortio::write_str("(4F14.5)", pv.alfa0, pv.beta0, pv.alfa1, pv.beta1));
      line(" ");
    }
  } else {
    // The formulas name the law behind the six numbers printed below. A value without a case
    // prints the numbers with no formula.
    switch (pv.IRESO) {
      case -1:
        line("   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS   ");
        line("   ETA  = XINS +YINS *q +ZINS *q*q");
        line("   (HG and HL are calculated for each reflection)");
        break;
      case 1:
        line("   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS   ");
        line("   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS");
        break;
      case 2:
        line("   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS   ");
        line("   HL    = (XINS*2q+YINS)*2q+ZINS");
        break;
      case 3:
        line("   HG**2 = (UINS*2q+VINS)*2q+WINS   ");
        line("   HL    = (XINS*2q+YINS)*2q+ZINS");
        break;
      default: break;
    }
    line(" ");
    line("   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
    line(" ");
    line(fortio::write_str("(6F11.5)", pv.my_U, pv.my_V, pv.my_W, pv.my_X, pv.my_Y, pv.my_Z));
  }
  return out;
}

void write_irf_info() {
  auto& host = plotvue_host::current();
  // The handle may be stale if the window has been closed meanwhile, so its existence is tested
  // before it is destroyed and replaced.
  if (pv.IRF_IRESO_window != 0 && host.window_exists(pv.IRF_IRESO_window)) host.destroy_window(pv.IRF_IRESO_window);
  pv.IRF_IRESO_window = host.create_text_window(" Instrumental Resolution Function:  ", 0.50, 0.10, 0.45, 0.55);
  for (const std::string& text : irf_info_lines()) host.write_scroll_line(pv.IRF_IRESO_window, text);
}

bool table_widths(float two_theta, float& hg, float& hl) {
  // The smaller of row count and array size, so the interpolation cannot run past the storage.
  const int n = std::min(pv.npts_IRF, pv.X_IRESO_4.size());
  if (n <= 0) return false;
  // A single row has no interval to interpolate in, so its widths are returned as they are.
  if (n == 1) {
    hg = pv.HG_IRESO_4(1);
    hl = pv.HL_IRESO_4(1);
    return true;
  }
  // The spline takes plain pointers to the first row, with n as the length. Both calls share the
  // 2theta column, and each width is interpolated on its own.
  math::interpolation_cubic_spline(&pv.X_IRESO_4(1), &pv.HG_IRESO_4(1), n, two_theta, hg);
  math::interpolation_cubic_spline(&pv.X_IRESO_4(1), &pv.HL_IRESO_4(1), n, two_theta, hl);
  return true;
}

}  // namespace pvu_irf
