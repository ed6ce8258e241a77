/*
 * Reads the input files of a profile fit, for constant wavelength and for TOF, and starts a run
 * for each block. A first pass over the opening lines settles the data format and the job, which
 * decides whether the user is asked for a data file. The text is then parsed into block records,
 * and only after that are the blocks run, in file order. Constant-wavelength blocks are copied
 * into the global fit state just before their run, while TOF blocks are handed over as records.
 * What stopped the parsing is shown last, after the blocks before it have been run.
 */
#include "pvu_fit_input.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "pvu_text_lines.h"
#include "pvu_tof_model.h"

using plotvue_params::pv;

namespace pvu_fit_input {

namespace {

// The lines of the file that are not comments, left-adjusted, in order (as get_texte
// gives them).
class pik_lines {
 public:
  explicit pik_lines(std::string_view text) : lines_(text) {}
  bool next(std::string& line) {
    for (std::string_view l; lines_.next(l);) {
      const auto first = l.find_first_not_of(" \t");
      // A blank line comes out as an empty line and is not skipped, so it takes the place of a
      // title or a data line.
      l = first == std::string_view::npos ? std::string_view() : l.substr(first);
      if (!l.empty() && l[0] == '!') continue;
      line = l;
      return true;
    }
    return false;
  }

 private:
  pvu_text_lines::line_cursor lines_;
};

// The free-format values of a line: the leading items that read as numbers; a missing or
// unreadable item reads as 0 and ends the values of the line.
class values {
 public:
  explicit values(const std::string& line) {
    std::string word;
    // The added blank closes the last word. A run of separators counts as one, so "1,,2" holds two
    // items and an empty field cannot stand for a zero.
    for (char c : line + ' ') {
      if (c == ' ' || c == ',' || c == '\t') {
        if (!word.empty()) words_.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
  }
  // Whether the first n items read as reals.
  bool has(std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i)
      if (!real_at(i)) return false;
    return true;
  }
  // The items before i must read as reals too. Once one fails, everything behind it counts as 0,
  // so numbers inside a trailing remark are not taken as data.
  float real(std::size_t i) const {
    for (std::size_t k = 0; k <= i; ++k)
      if (!real_at(k)) return 0.0f;
    return *real_at(i);
  }
  // Only the items before i have to read as reals. An item that reads as a real but not as an
  // integer gives 0 here without ending the values behind it.
  int integer(std::size_t i) const {
    for (std::size_t k = 0; k < i; ++k)
      if (!real_at(k)) return 0;
    int n = 0;
    return i < words_.size() && fortio::read_list_str(words_[i], n).ok() ? n : 0;
  }

 private:
  std::optional<float> real_at(std::size_t i) const {
    float x = 0;
    if (i >= words_.size() || !fortio::read_list_str(words_[i], x).ok()) return std::nullopt;
    return x;
  }
  std::vector<std::string> words_;
};

std::string title_of(const std::string& line) { return line.substr(0, std::min<std::size_t>(line.size(), 132)); }

// The counts of a control line: refused below zero, above the background limit, or beyond
// the parameters of the fit.
template <class Out>
bool counts_accepted(Out& out, int nbac, int npeak, int max_background, int globals, int per_peak) {
  // The readers call this before their loops over background and peak lines, so a count outside
  // the limits stops the block before any of those lines is read. When several stops apply, a
  // negative count is reported first, then the background limit.
  if (nbac < 0 || npeak < 0) {
    out.failure = stop::wrong_format;
    return false;
  }
  if (nbac > max_background) {
    out.failure = stop::too_many_background;
    out.count = nbac;
    return false;
  }
  // With 9 globals, 20 background points and 100 peaks of 4 values this is 9 + 20 + 400 = 429.
  const long parameters = globals + static_cast<long>(nbac) + static_cast<long>(per_peak) * npeak;
  if (parameters > max_fit_parameters) {
    out.failure = stop::too_many_parameters;
    // The cap keeps the number shown in the box inside the range of int.
    out.count = static_cast<int>(std::min<long>(parameters, 1L << 30));
    return false;
  }
  return true;
}

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // No value means the file did not open; an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void box(const std::string& text) { plotvue_host::current().message_box(text, ""); }

// j is the 1-based parameter number, so value(1) and code(1) belong to the first global parameter.
float& value(int j) { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }
int& code(int j) { return cw_peak_fit::vs.code[static_cast<std::size_t>(j - 1)]; }

// The steps both readers share: the chosen name, the first pass, the instrument, the data
// file.  False when no block is to be read.
bool prepare(const std::string& path, bool tof, std::string& text) {
  pv.file_type.PIK = path;
  std::string name, folder;
  macros::get_name_directory(path, name, folder);
  pv.data_directory = folder;
  pv.click_on_ok = true;
  // The chosen file itself is read (a ".new" too, never copied over another file), by
  // the path chosen.
  const auto contents = read_text(path);
  // A file that did not open is treated as empty text. It has no control line, so the refusal
  // below covers it too, and contents is sure to hold a value further down.
  const first_pass first = read_first_pass(contents ? *contents : std::string_view(), tof);
  if (!first.title || !first.control) {
    box(tof ? "! Unknown format !" : !first.title ? "! read title: unknown format !"
                                                  : "! read ain, afin ...: unknown format !");
    return false;
  }
  const auto format = format_of_instrument(first.inst);
  if (!format) {
    box("!  Format non compatible with Plotvue ! ");
    box(name);
    return false;
  }
  pv.Num_file_format = *format;
  // Only jobs 1 and 2 ask for a data file. Its name then supplies the folder, the file names and
  // the filecode. A cancelled dialog clears click_on_ok, and no block is read.
  if (first.jobt == 1 || first.jobt == 2) {
    std::string description, pattern;
    // Formats count from 1. One beyond the table leaves both texts empty, and the dialog opens
    // without a description or pattern.
    if (*format >= 1 && *format <= pv.plotvue_data_file.size()) {
      description = fortio::trim(pv.plotvue_data_file(*format).type);
      pattern = fortio::trim(pv.plotvue_data_file(*format).extension);
    }
    std::string chosen = fortio::trim(pv.scroll_name.selected);
    if (!plotvue_host::current().choose_existing_file(chosen, "Select a data file:", description, pattern)) {
      pv.click_on_ok = false;
      return false;
    }
    pv.scroll_name.selected = chosen;
    macros::get_name_directory(chosen, pv.fichier_reduit, pv.data_directory);
    pv.file_name = pv.fit_file_name = chosen;
    pv.fit_file_format = *format;
    const auto dot = chosen.rfind('.');
    (tof ? tof_diffraction::filecode : cw_peak_fit::filecode) = dot == std::string::npos ? chosen : chosen.substr(0, dot);
    pv.click_on_ok = true;
  } else {
    std::string blank;
    macros::get_name_directory(name, pv.fichier_reduit, blank);
    pv.data_directory = blank;
  }
  text = *contents;
  return true;
}

// The box of a stop, and click_on_ok after it.
void report(stop s, int count, bool tof) {
  if (s == stop::none) return;
  box(stop_message(s, count, tof));
  // Only a format error takes click_on_ok back; a stop for too many parameters or background
  // points shows its box and leaves the flag as it is.
  if (s == stop::wrong_format) pv.click_on_ok = false;
}

}  // namespace

std::string title_text(std::string_view title) {
  const auto skip_blanks = [&title] {
    const auto first = title.find_first_not_of(' ');
    title.remove_prefix(first == std::string_view::npos ? title.size() : first);
  };
  const auto take = [&title](std::string_view head) {
    if (!title.starts_with(head)) return false;
    title.remove_prefix(head.size());
    return true;
  };
  skip_blanks();
  // Kept so that an arrow without TITLE: behind it can be put back: "=> TITLE: run 5" becomes "run
  // 5", but "=> run 5" stays whole.
  std::string_view whole = title;
  if (take("=>")) {
    skip_blanks();
    if (!take("TITLE:")) title = whole;
  } else {
    take("TITLE:");
  }
  skip_blanks();
  return fortio::trim(title);
}

std::optional<int> format_of_instrument(int inst) {
  // Pairs of instrument code and data format. A code without a pair, such as 2 or 7, gives no
  // value, and prepare then refuses the file.
  static constexpr std::pair<int, int> table[] = {{0, 2}, {1, 3}, {3, 4}, {4, 5},  {5, 6},
                                                  {6, 7}, {8, 8}, {9, 9}, {10, 1}, {11, 10}};
  for (const auto& [code, format] : table)
    if (code == inst) return format;
  return std::nullopt;
}

first_pass read_first_pass(std::string_view text, bool tof) {
  first_pass out;
  pik_lines lines(text);
  std::string line;
  if (!lines.next(line)) return out;
  out.title = true;
  if (!lines.next(line)) return out;
  const values v(line);
  // Eight numbers reach as far as the last item needed, jobt at index 7 of the constant-wavelength
  // layout. The TOF layout has no inte item, so inst and jobt stand one place earlier.
  if (!v.has(8)) return out;
  out.control = true;
  out.inst = v.integer(tof ? 5 : 6);
  out.jobt = v.integer(tof ? 6 : 7);
  return out;
}

namespace {

// The blocks of a file up to the one with Cont = 0: body reads one block's lines into
// its record and says whether the block is whole; a block cut short, or a line it cannot
// do without, is a wrong format unless body named another stop.
template <class Block, class Body>
blocks_read<Block> read_blocks(std::string_view text, Body body) {
  blocks_read<Block> out;
  pik_lines lines(text);
  for (;;) {
    // Each turn starts from a fresh record that is stored only once it is whole, so a file cut
    // short still delivers the blocks before the break.
    Block b;
    if (!body(lines, b, out)) {
      if (out.failure == stop::none) out.failure = stop::wrong_format;
      return out;
    }
    out.blocks.push_back(std::move(b));
    // If Cont is not 0 and no block follows, the next turn fails and the read ends with
    // wrong_format next to the blocks it kept.
    if (out.blocks.back().cont == 0) return out;
  }
}

}  // namespace

blocks_read<pvu_pik::cw_block> read_cw_blocks(std::string_view text) {
  return read_blocks<pvu_pik::cw_block>(text, [](pik_lines& lines, pvu_pik::cw_block& b, auto& out) {
    std::string line;
    if (!lines.next(line)) return false;
    b.title = title_of(line);
    if (!lines.next(line)) return false;
    // The length of this line is not checked here. Items it lacks read as 0, so flags left off at
    // its end count as off.
    const values c(line);
    b.ang_init = c.real(0), b.ang_fin = c.real(1);
    const int nbac = c.integer(2), npeak = c.integer(3);
    b.ncyc = c.integer(4), b.inte = c.integer(5), b.inst = c.integer(6), b.jobt = c.integer(7);
    b.cont = c.integer(8), b.weight = c.integer(9), b.corr = c.integer(10);
    b.constr = c.integer(11) != 0;
    b.percent = c.real(12);
    b.irf = c.integer(13) != 0;
    if (!lines.next(line)) return false;
    const values w(line);
    // Both numbers must be there, so a run with a single wavelength still needs a second value on
    // this line.
    if (!w.has(2)) return false;
    b.lambda1 = w.real(0), b.lambda2 = w.real(1);
    if (!counts_accepted(out, nbac, npeak, max_cw_background, 9, 4)) return false;
    // One line each, value then code. Their order in the file makes them parameters 1 to 9, from R
    // to X.
    for (std::size_t j = 0; j < 9; ++j) {
      if (!lines.next(line)) return false;
      const values g(line);
      b.global[j] = g.real(0);
      b.global_code[j] = g.integer(1);
    }
    for (int i = 0; i < nbac; ++i) {
      if (!lines.next(line)) return false;
      const values g(line);
      b.background.push_back({g.real(0), g.real(1), g.integer(2)});
    }
    for (int k = 0; k < npeak; ++k) {
      if (!lines.next(line)) return false;
      const values g(line);
      // Four values come first, then their codes in the same order. A code left off reads as 0,
      // which fixes that parameter.
      b.peaks.push_back({g.real(0), g.real(1), g.real(2), g.real(3), {g.integer(4), g.integer(5), g.integer(6), g.integer(7)}});
    }
    return true;
  });
}

blocks_read<pvu_pik::tof_block> read_tof_blocks(std::string_view text) {
  return read_blocks<pvu_pik::tof_block>(text, [](pik_lines& lines, pvu_pik::tof_block& b, auto& out) {
    std::string line;
    if (!lines.next(line)) return false;
    b.title = title_of(line);
    if (!lines.next(line)) return false;
    const values c(line);
    b.tof_init = c.real(0), b.tof_fin = c.real(1);
    const int nbac = c.integer(2), npeak = c.integer(3);
    b.ncyc = c.integer(4), b.inst = c.integer(5), b.jobt = c.integer(6), b.cont = c.integer(7);
    b.weight = c.integer(8), b.corr = c.integer(9);
    b.constr = c.integer(10) != 0;
    b.percent = c.real(11);
    if (!lines.next(line)) return false;
    // Only the first number counts, and a line without one gives 0 and no refusal.
    b.dtt = values(line).real(0);
    if (!counts_accepted(out, nbac, npeak, max_tof_background, 6, 6)) return false;
    for (std::size_t j = 0; j < 6; ++j) {
      if (!lines.next(line)) return false;
      const values g(line);
      b.global[j] = g.real(0);
      b.global_code[j] = g.integer(1);
    }
    for (int i = 0; i < nbac; ++i) {
      if (!lines.next(line)) return false;
      const values g(line);
      // Stricter than the constant-wavelength reader, where missing items read as 0: a short
      // background line here makes the format wrong.
      if (!g.has(3)) return false;
      b.background.push_back({g.real(0), g.real(1), g.integer(2)});
    }
    for (int k = 0; k < npeak; ++k) {
      if (!lines.next(line)) return false;
      const values g(line);
      pvu_pik::tof_peak p;
      // Values are items 0 to 5 and codes items 6 to 11, so the code of a value stands six places
      // to its right.
      for (std::size_t m = 0; m < 6; ++m) {
        p.values[m] = g.real(m);
        p.codes[m] = g.integer(6 + m);
      }
      b.peaks.push_back(p);
    }
    return true;
  });
}

std::string stop_message(stop s, int count, bool tof) {
  switch (s) {
    case stop::none: return {};
    case stop::wrong_format: return " ! Wrong PIK file format !";
    case stop::too_many_background: return " ! WARNING: too many background parameters !";
    case stop::too_many_parameters:
      // The text spells out the sum made in counts_accepted, so a change to the number of globals
      // or of values per peak has to be made in both places.
      return " ! WARNING: too many parameters (" + std::to_string(count) + " = " + (tof ? "6" : "9") +
             " + Nbac + " + (tof ? "6" : "4") + "*Npeak): at most " + std::to_string(max_fit_parameters) + " !";
  }
  return {};
}

void apply_cw_block(const pvu_pik::cw_block& b) {
  namespace f = cw_peak_fit;
  f::title = b.title;
  f::ain = b.ang_init;
  f::afin = b.ang_fin;
  // The counts are taken from the record without a limit check. read_cw_blocks has already put
  // them through counts_accepted, and a record built elsewhere has to meet the same limits.
  f::n_ba = static_cast<int>(b.background.size());
  f::npeakx = pv.npeak = static_cast<int>(b.peaks.size());
  f::inter = b.inte;
  f::itype = b.inst;
  f::jobtyp = b.jobt;
  f::icont = b.cont;
  f::c.icyc = b.ncyc;
  f::c.iw = b.weight;
  f::c.corrmax = b.corr;
  // Only switched on here: a block without the flag leaves the setting as it was.
  if (b.constr) f::c.constr = true;
  f::c.percent = b.percent;
  pv.create_IRF_file = b.irf;
  f::rla1 = b.lambda1;
  f::rla2 = b.lambda2;
  // The model multiplies sin(theta) by this ratio to place the second component; 1.5444 / 1.5406
  // gives about 1.00247. A first wavelength of 0 gives 0 and avoids the division.
  f::rla = b.lambda1 != 0.0f ? b.lambda2 / b.lambda1 : 0.0f;
  for (int j = 1; j <= 9; ++j) {
    value(j) = b.global[static_cast<std::size_t>(j - 1)];
    code(j) = b.global_code[static_cast<std::size_t>(j - 1)];
  }
  for (int i = 1; i <= f::n_ba; ++i) {
    const auto& p = b.background[static_cast<std::size_t>(i - 1)];
    f::bac_pos[static_cast<std::size_t>(i - 1)] = p.x;
    value(9 + i) = p.value;
    code(9 + i) = p.code;
  }
  // The range is widened to the outer background points and never narrowed: 20 to 80 with points
  // from 18 to 75 becomes 18 to 80. The first and last entries are taken as the ends, so the
  // positions have to rise.
  if (f::n_ba >= 1) {
    f::ain = std::min(f::ain, f::bac_pos[0]);
    f::afin = std::max(f::afin, f::bac_pos[static_cast<std::size_t>(f::n_ba - 1)]);
  }
  for (int k = 1; k <= f::npeakx; ++k) {
    const auto& p = b.peaks[static_cast<std::size_t>(k - 1)];
    // The number just before the peak's first parameter: with 5 background points peak 1 has j =
    // 14, and its position is parameter 15.
    const int j = 9 + f::n_ba + 4 * (k - 1);
    const float v[4] = {p.position, p.intensity, p.fwhm_shift, p.eta_shift};
    for (int m = 0; m < 4; ++m) {
      value(j + 1 + m) = v[m];
      code(j + 1 + m) = p.codes[static_cast<std::size_t>(m)];
    }
  }
  f::vs.np = 9 + f::n_ba + 4 * f::npeakx;
  // Entries 1 and 2 are S_L and D_L; either one above the threshold turns the asymmetric profile
  // on for the whole pattern.
  f::asymmetry_on = b.global[1] > 1.0e-6f || b.global[2] > 1.0e-6f;
  // The model has one component for these jobs. With R above 0 it would still divide each
  // intensity by 1 + R and lose the second share, and a free R would be refined with a slope of 0.
  if (b.jobt == 2 || b.jobt == 4) {
    code(1) = 0;
    value(1) = 0.0f;
  }
}

bool apply_tof_block(const pvu_pik::tof_block& b) {
  namespace t = tof_diffraction;
  const int nbac = static_cast<int>(b.background.size()), npeak = static_cast<int>(b.peaks.size());
  // Checked before the first assignment, so a refused record leaves the state of the previous fit
  // untouched.
  if (nbac > max_tof_background || t::parameter_count(nbac, npeak) > max_fit_parameters) return false;
  t::title = b.title;
  t::tof_init = b.tof_init;
  t::tof_fin = b.tof_fin;
  t::nbac = static_cast<int>(b.background.size());
  t::npeakx = pv.npeak = static_cast<int>(b.peaks.size());
  t::c.icyc = b.ncyc;
  t::itype = b.inst;
  t::jobtyp = b.jobt;
  t::icont = b.cont;
  t::c.iw = b.weight;
  t::c.corrmax = b.corr;
  if (b.constr) t::c.constr = true;
  t::c.percent = b.percent;
  t::dtt = b.dtt;
  // j counts from 1, as in value and code, but this writes to the separate TOF state.
  const auto put = [](int j, float v, int code) {
    t::vs.pv[static_cast<std::size_t>(j - 1)] = v;
    t::vs.code[static_cast<std::size_t>(j - 1)] = code;
  };
  for (int j = 1; j <= 6; ++j) put(j, b.global[static_cast<std::size_t>(j - 1)], b.global_code[static_cast<std::size_t>(j - 1)]);
  for (int i = 1; i <= t::nbac; ++i) {
    const auto& p = b.background[static_cast<std::size_t>(i - 1)];
    t::bac_pos[static_cast<std::size_t>(i - 1)] = p.tof;
    put(6 + i, p.value, p.code);
  }
  if (t::nbac >= 1) {
    t::tof_init = std::min(t::tof_init, t::bac_pos[0]);
    t::tof_fin = std::max(t::tof_fin, t::bac_pos[static_cast<std::size_t>(t::nbac - 1)]);
  }
  for (int k = 1; k <= t::npeakx; ++k) {
    const auto& p = b.peaks[static_cast<std::size_t>(k - 1)];
    // With 4 background points, peak 2 has base 6 + 4 + 6 = 16 and fills parameters 17 to 22.
    const int base = 6 + t::nbac + 6 * (k - 1);
    for (int m = 0; m < 6; ++m) put(base + 1 + m, p.values[static_cast<std::size_t>(m)], p.codes[static_cast<std::size_t>(m)]);
  }
  t::vs.np = t::parameter_count(t::nbac, t::npeakx);
  return true;
}

namespace {

// The block loop of both kinds: the chosen file prepared, each block read whole handed to
// the fit, then the box of what stopped the reading.
template <class Read, class Fit>
void fit_blocks(const std::string& path, bool tof, Read read_blocks, Fit fit) {
  std::string text;
  // Runs once per file, on the control line of the first block, so the data file is not asked for
  // again when further blocks follow.
  if (!prepare(path, tof, text)) return;
  const auto read = read_blocks(text);
  for (const auto& b : read.blocks) fit(b);
  report(read.failure, read.count, tof);
}

// The file dialog of both kinds; false when it was cancelled (click_on_ok false).
bool choose_input_file(std::string& path) {
  pv.click_on_ok = false;
  // The dialog starts from the last chosen input file.
  path = fortio::trim(pv.file_type.PIK);
  return plotvue_host::current().choose_existing_file(path, "Select Profile fitting input file to edit",
                                                      "Profile fitting input files", "*.PIK;*.NEW");
}

}  // namespace

void cwl_profile_fitting_from(const std::string& path, int& ierr, const cw_run& run) {
  fit_blocks(path, false, read_cw_blocks, [&](const pvu_pik::cw_block& b) {
    // Has to come before run, since the model and the optimizer call read the global state and not
    // the record. Each block writes over the values of the one before it, and a later run may
    // replace what an earlier one left in ierr.
    apply_cw_block(b);
    if (run) run(b, ierr);
  });
}

void tof_profile_fitting_from(const std::string& path, const tof_run& run) {
  fit_blocks(path, true, read_tof_blocks, [&](const pvu_pik::tof_block& b) {
    // Nothing has been copied into the TOF state at this point. A callback that wants the block
    // there has to call apply_tof_block itself and heed a false result.
    if (run) run(b);
  });
}

void cwl_profile_fitting_start(int& ierr, const cw_run& run) {
  // After a cancelled dialog ierr keeps the value the caller gave it.
  if (std::string path; choose_input_file(path)) cwl_profile_fitting_from(path, ierr, run);
}

void tof_profile_fitting_start(const tof_run& run) {
  if (std::string path; choose_input_file(path)) tof_profile_fitting_from(path, run);
}

}  // namespace pvu_fit_input
