// pvu_seq - the sequential-results file and the cyclic reflection list.
#include "pvu_seq.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <utility>

#include "fortio.h"
#include "pvu_paths.h"

namespace pvu_seq {

namespace {

// substr clips at the end of the line, so a line shorter than the word compares unequal instead of
// reading past its end.
bool starts_with(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// The column counts from 1, as in a Fortran record. A line that ends before the column gives an
// empty view; without that test substr would throw for a start beyond the end.
std::string_view from_column(std::string_view line, std::size_t column) {
  return column <= line.size() ? line.substr(column - 1) : std::string_view{};
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Binary mode leaves line ends untouched on every platform, so the carriage return of a CR LF file
// is removed here. ok separates a file that cannot be opened from an empty one, since both return
// no lines.
std::vector<std::string> file_lines(const std::string& path, bool& ok) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// A phase or parameter line: a number, a word, two reals.
struct value_line {
  std::string word;
  float value = 0, sigma = 0;
};
// The leading number must be readable but is then discarded. The word is read into a field of 64
// blanks, shifted left and trimmed; if nothing remains the line is refused.
bool read_value_line(std::string_view text, value_line& v) {
  int number = 0;
  std::string word(64, ' ');
  if (!fortio::read_list_str(text, number, word, v.value, v.sigma).ok()) return false;
  v.word = fortio::trim(fortio::adjustl(word));
  return !v.word.empty();
}

// The largest phase count an NPHASE record can hold.
constexpr int max_phases = 99999;

// One refinement as read: its X, its file order, its chi2 and the lines after it.
struct seq_block {
  // Starts from the count of the block before; an NPHASE record ahead of the chi2 line replaces
  // it.
  int phases = 0;
  int order = 0;
  float x = 0;
  bool has_chi2 = false;
  float chi2 = 0;
  std::vector<std::pair<int, std::string>> after_chi2;  // (line number, text)
};

// Keeps the four vectors of a curve the same length: every point enters through here, so index i
// means the same refinement in all of them.
void add_point(seq_curve& c, const seq_block& b, float y, float sigma) {
  c.x.push_back(b.x);
  c.order.push_back(b.order);
  c.y.push_back(y);
  c.sigma.push_back(sigma);
}

std::string without_colon(std::string word) {
  if (!word.empty() && word.back() == ':') word.pop_back();
  return word;
}

}  // namespace

// Works in two passes. The first cuts the lines into blocks and keeps what follows each chi2 as
// plain text; the second turns that text into points. The split is needed because the fixed curves
// are laid out for the largest phase count, known only after the last block. Lines before the
// first NEW_REFINEMENT are ignored.
seq_results read_seq_lines(const std::vector<std::string>& lines) {
  seq_results r;
  std::vector<seq_block> blocks;
  int phases = 0;  // NPHASE carries over to the blocks that do not repeat it
  // X and file order carry over too: a block without a PARVAL line takes those of the block
  // before, or zeros if there was none.
  float x = 0;
  int order = 0;
  bool after_chi2 = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (starts_with(line, "NEW_REFINEMENT")) {
      blocks.push_back({});
      blocks.back().phases = phases;
      blocks.back().x = x;
      blocks.back().order = order;
      after_chi2 = false;
      continue;
    }
    if (blocks.empty()) continue;
    seq_block& b = blocks.back();
    // Once the chi2 has been read, keywords are no longer looked for: each nonblank line up to the
    // next NEW_REFINEMENT belongs to the block's values.
    if (after_chi2) {
      if (!blank(line)) b.after_chi2.emplace_back(number, line);
    } else if (starts_with(line, "NPHASE")) {
      int n = 0;
      // The writer's (A,I5) record holds at most 99999 phases; a larger count is no count
      // (it would ask for curves past any memory).
      if (fortio::read_list_str(from_column(line, 7), n).ok() && n >= 0 && n <= max_phases)
        b.phases = phases = n;
    } else if (starts_with(line, "PARVAL")) {
      // Reads into the variables outside the loop, so that later blocks inherit the values.
      if (!fortio::read_list_str(from_column(line, 7), order, x).ok()) {
        r.error = "Invalid PARVAL line !";
        return r;
      }
      b.order = order;
      b.x = x;
    } else if (starts_with(line, "GLOBAL_CHI_2")) {
      if (!fortio::read_list_str(from_column(line, 13), b.chi2).ok()) {
        r.error = "Invalid GLOBAL_CHI_2 line !";
        return r;
      }
      b.has_chi2 = true;
      after_chi2 = true;
    }
  }
  r.refinements = static_cast<int>(blocks.size());
  bool any_line = false;
  for (const seq_block& b : blocks) {
    any_line = any_line || !b.after_chi2.empty();
    r.phases = std::max(r.phases, b.phases);
  }
  // Checked before the phase count, so a file lacking both gets this message.
  if (!any_line) {
    r.error = "Unknown number of refined parameters !!";
    return r;
  }
  if (r.phases == 0) {
    r.error = "Number of phase not defined !!";
    return r;
  }

  // The chi2 and the four curves of each phase come first, in this order; the
  // parameters follow in the order their names first appear (a name met twice in one
  // block is a second parameter).
  r.curves.resize(static_cast<std::size_t>(1 + 4 * r.phases));
  // Curve 0 is the chi2 and phase k owns curves 4k-3 to 4k; phase 2, for example, has 5 to 8.
  r.curves[0].name = "GLOBAL_CHI_2";
  for (int k = 1; k <= r.phases; ++k) {
    r.curves[static_cast<std::size_t>(4 * k - 3)].name = "RB_" + std::to_string(k) + " (%)";
    r.curves[static_cast<std::size_t>(4 * k - 2)].name = "RF_" + std::to_string(k) + " (%)";
  }
  // Maps a name and its occurrence within a block to an index in r.curves. An index stays valid
  // when the vector grows, which a pointer would not.
  std::map<std::pair<std::string, int>, std::size_t> parameter_curve;
  for (const seq_block& b : blocks) {
    // A block that stopped before its chi2 adds no points, though it still counts in refinements.
    if (!b.has_chi2) continue;
    add_point(r.curves[0], b, b.chi2, 0);
    std::map<std::string, int> seen;
    for (std::size_t j = 0; j < b.after_chi2.size(); ++j) {
      const auto& [number, text] = b.after_chi2[j];
      value_line v;
      if (!read_value_line(text, v)) {
        // Curves filled so far are dropped, so a refused file never leaves partial data behind its
        // error text.
        r.curves.clear();
        r.error = "Invalid line " + std::to_string(number) + " !";
        return r;
      }
      const int phase_line = static_cast<int>(j);
      // The block's own phase count decides where its parameters begin, not the file's largest.
      // With 2 phases, entries 0 to 5 are phase lines and entry 6 is the first parameter.
      if (phase_line < 3 * b.phases) {
        const int k = phase_line / 3 + 1, which = phase_line % 3;
        // The first of a phase's three lines carries two quantities, so its second real is the RF
        // value and not a sigma; both points get sigma 0.
        if (which == 0) {
          add_point(r.curves[static_cast<std::size_t>(4 * k - 3)], b, v.value, 0);
          add_point(r.curves[static_cast<std::size_t>(4 * k - 2)], b, v.sigma, 0);
        } else {
          // which is 1 or 2 here, giving curve 4k-1 or 4k. Entry 4 has k = 2 and which = 1, hence
          // curve 7. The name comes from the first line that reaches the curve.
          seq_curve& c = r.curves[static_cast<std::size_t>(4 * k - 2 + which)];
          if (c.name.empty()) c.name = without_colon(v.word) + "_" + std::to_string(k);
          add_point(c, b, v.value, v.sigma);
        }
        continue;
      }
      // The count restarts with each block, so the second line named A in one block joins the
      // second A of the others.
      const std::pair<std::string, int> key{v.word, seen[v.word]++};
      // The size passed in is the index the new curve will have, so the curve must be appended
      // before anything else grows the vector.
      auto [at, added] = parameter_curve.emplace(key, r.curves.size());
      if (added) {
        r.curves.emplace_back();
        r.curves.back().name = v.word;
      }
      add_point(r.curves[at->second], b, v.value, v.sigma);
    }
  }
  return r;
}

seq_results read_seq_file(const std::string& path) {
  bool ok = false;
  const std::vector<std::string> lines = file_lines(path, ok);
  if (!ok) {
    seq_results r;
    r.error = "Cannot read " + path + " !";
    return r;
  }
  return read_seq_lines(lines);
}

// Takes the spread over the points of all curves together. Without any point both limits stay 0
// and the result is true.
bool constant_x(const seq_results& r) {
  float lo = 0, hi = 0;
  bool any = false;
  for (const seq_curve& c : r.curves)
    for (float v : c.x) {
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  return hi - lo < 0.0001f;
}

// ------------------------------------------------------------ cyclic reflection list --

std::string reflection_file_suffix(const std::string& stem) {
  for (int k = 1; k <= 9; ++k) {
    const std::string suffix = "_" + std::to_string(k) + ".hkl";
    if (pvu_paths::file_exists(stem + suffix)) return suffix;
  }
  return {};
}

std::string pncyc_list_text(std::string_view pcr_name, int data_files, const std::vector<pncyc_run>& runs,
                            std::string_view folder) {
  // The count is written as the caller gives it; runs skipped below do not lower it.
  std::string text = "# Cyclic PRAVON: \n# Number of data files: " + fortio::edit("I5", data_files) + "\n#\n";
  for (const pncyc_run& run : runs) {
    bool ok = false;
    const std::vector<std::string> lines = file_lines(pvu_paths::join(folder, run.hkl_file), ok);
    if (!ok) continue;
    text += "#  PCR file: " + fortio::trim(pcr_name) + "\n";
    text += "#  DAT file: " + run.data_file + "\n";
    text += "#  HKL file: " + run.hkl_file + "\n";
    for (const std::string& line : lines) text += fortio::trim(line) + "\n";
  }
  return text;
}

// Scans for a "Pattern#" line, then reads the count line, an optional propagation-vector section
// and the reflections. Lines between blocks are passed over.
std::vector<hkl_block> read_pncyc_lines(const std::vector<std::string>& lines) {
  std::vector<hkl_block> blocks;
  std::size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].find("Pattern#") == std::string::npos) {
      ++i;
      continue;
    }
    ++i;
    if (i >= lines.size()) break;
    hkl_block b;
    int count = 0, numor = 0;
    // The index stays on the unreadable line, so the outer loop tests it again in case it is
    // itself a "Pattern#" line.
    if (!fortio::read_list_str(lines[i], count, numor, b.x).ok()) continue;
    ++i;
    if (i < lines.size() && lines[i].find("Number of propagation vectors:") != std::string::npos) {
      int vectors = 0;
      const std::size_t colon = lines[i].find(':');
      if (!fortio::read_list_str(std::string_view(lines[i]).substr(colon + 1), vectors).ok()) vectors = 0;
      b.vectors = true;
      // Steps over this line and one line per vector: 2 vectors advance by 3. A negative count is
      // taken as 0, and an index past the end is caught by the loop tests.
      i += 1 + static_cast<std::size_t>(std::max(vectors, 0));
    }
    // Fixed columns separate indices that touch: "-100-100   4" reads as -100, -100 and 4.
    const char* layout = b.vectors ? "(4i4,i5,2f15.3,f13.4)" : "(3i4,i5,2f15.3,f13.4)";
    for (int n = 0; n < count && i < lines.size(); ++n, ++i) {
      const std::string& line = lines[i];
      // Stops early when a block holds fewer lines than announced. The line is not consumed, so
      // the next block's header is still found.
      if (line.find("Pattern#") != std::string::npos || starts_with(line, "#")) break;
      reflection_line r;
      int multiplicity = 0;
      const fortio::io_status st =
          b.vectors ? fortio::read_str(line, layout, r.h, r.k, r.l, r.ivk, multiplicity, r.intensity, r.sigma, r.position)
                    : fortio::read_str(line, layout, r.h, r.k, r.l, multiplicity, r.intensity, r.sigma, r.position);
      // An unreadable line uses up one of the announced count but adds no reflection.
      if (st.ok()) b.reflections.push_back(r);
    }
    blocks.push_back(std::move(b));
  }
  return blocks;
}

// The open status is dropped: an unreadable file gives an empty list, just like one without
// blocks.
std::vector<hkl_block> read_pncyc_file(const std::string& path) {
  bool ok = false;
  return read_pncyc_lines(file_lines(path, ok));
}

// Indices 1, 0, -2 give "(   1   0  -2)".
std::string reflection_label(const reflection_line& r, bool vectors) {
  std::string label = "(" + fortio::edit("I4", r.h) + fortio::edit("I4", r.k) + fortio::edit("I4", r.l);
  if (vectors && r.ivk != 0) label += fortio::edit("I4", r.ivk);
  return label + ")";
}

// Each block adds either one point or one entry in missing, so their numbers sum to the block
// count. The vector index takes part in the match; it is 0 in blocks without vectors.
followed_points follow_reflection(const std::vector<hkl_block>& blocks, const reflection_line& which, bool position) {
  followed_points p;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const auto& list = blocks[b].reflections;
    const auto found = std::find_if(list.begin(), list.end(), [&](const reflection_line& r) {
      return r.h == which.h && r.k == which.k && r.l == which.l && r.ivk == which.ivk;
    });
    if (found == list.end()) {
      p.missing.push_back(static_cast<int>(b) + 1);
      continue;
    }
    p.x.push_back(blocks[b].x);
    p.y.push_back(position ? found->position : found->intensity);
    // A position has no sigma in the list, so 0 keeps the three vectors equally long.
    p.sigma.push_back(position ? 0.0f : found->sigma);
  }
  return p;
}

}  // namespace pvu_seq
