// read_pcr_mod: the reading frame, the label tests and the global records of
// the control file (title, comments, layout, job, file names, output
// switches, wavelengths, cycles, background points, excluded regions,
// additional scattering factors, output ranges).
#include "pn_pcr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pn_irf.h"
#include "pn_pcr_detail.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_codes.h"

namespace read_pcr_mod {

namespace detail {

namespace {
// The last record and the format the field reader found for it. Each call of record or
// record_in_hand overwrites both, so a caller must take what it needs before reading on.
std::string g_data_line(256, ' ');
std::string g_format(132, ' ');
// Counts the lines read before the field reader takes over the counting; read_pcr then hands the
// total to init_findfmt.
int g_head_counter = 0;
bool g_counting_by_findfmt = false;

// Adds a raw line to whichever counter is in charge, so that line numbers in the diagnoses stay
// right when raw reads and field reads are mixed.
void count_line() {
  if (g_counting_by_findfmt)
    ++string_utilities::findfmt_lines_read;
  else
    ++g_head_counter;
}
}  // namespace

// Replaces any earlier diagnosis. Lines beyond the capacity of the message table are dropped and
// each line is cut to 132 characters.
void error(std::initializer_list<std::string> lines, int code) {
  auto& m = string_utilities::findfmt_message;
  string_utilities::findfmt_error_code = code;
  m.nlines = 0;
  for (const std::string& l : lines) {
    if (m.nlines >= static_cast<int>(m.txt.size())) break;
    m.txt[static_cast<std::size_t>(m.nlines++)] = l.substr(0, 132);
  }
}

// Adds to the diagnosis already present instead of replacing it. When the table is full the new
// line overwrites the last one, so the most recent message is kept.
void append_error(const std::string& line, int code) {
  auto& m = string_utilities::findfmt_message;
  string_utilities::findfmt_error_code = code;
  if (m.nlines < 0) m.nlines = 0;
  if (m.nlines < static_cast<int>(m.txt.size()))
    m.txt[static_cast<std::size_t>(m.nlines++)] = line.substr(0, 132);
  else
    m.txt.back() = line.substr(0, 132);
}

void limit_error(std::string_view what, int value, int maximum) {
  error({"         Number of " + std::string(what) + ": " + fortio::edit("I6", value),
         " Maximum number of " + std::string(what) + ": " + fortio::edit("I6", maximum),
         " Too many " + std::string(what)});
}

// Both buffers are blanked to their full widths first, so nothing of the previous record is left
// behind a shorter one.
bool record(std::string_view tmpl) {
  g_data_line.assign(256, ' ');
  g_format.assign(132, ' ');
  string_utilities::findfmt(pcr_unit, g_data_line, tmpl, g_format);
  return !failed();
}

// Analyses a line the caller already holds: unit 0 goes to findfmt in place of the control file.
// The line is padded to 256 characters, but a longer one is not cut.
bool record_in_hand(const std::string& line, std::string_view tmpl) {
  g_data_line = line;
  if (g_data_line.size() < 256) g_data_line.resize(256, ' ');
  g_format.assign(132, ' ');
  string_utilities::findfmt(0, g_data_line, tmpl, g_format);
  return !failed();
}

const std::string& data_line() { return g_data_line; }
const std::string& data_format() { return g_format; }

// Builds a template of n letters, so n = 3 gives "fff", then decodes the record with the format
// found for it. The span must hold at least n values.
bool reals(int n, std::span<float> values) {
  if (!record(std::string(static_cast<std::size_t>(n), 'f'))) return false;
  const fortio::io_status st = string_utilities::read_findfmt(g_data_line, g_format, values.first(static_cast<std::size_t>(n)));
  if (!st.ok()) {
    error({" Error reading the PCR file at line " + std::to_string(string_utilities::findfmt_lines_read)});
    return false;
  }
  return true;
}

// Reads two records, the values first and their codes second, both in slot order. The slots are
// written after both records have been read, so a failure leaves them untouched. The local arrays
// limit a call to 24 slots.
bool values_and_codes(std::initializer_list<pravon_params::coded_value*> slots) {
  const int n = static_cast<int>(slots.size());
  float v[24]{}, c[24]{};
  if (!reals(n, std::span<float>(v, slots.size()))) return false;
  if (!reals(n, std::span<float>(c, slots.size()))) return false;
  int k = 0;
  for (pravon_params::coded_value* s : slots) {
    s->value = v[k];
    s->code = c[k];
    ++k;
  }
  return true;
}

// A line is counted after a successful read, so the counter does not move at the end of the file.
bool raw_line(std::string& line) {
  if (!fortio::read_record(pcr_unit, line).ok()) return false;
  count_line();
  return true;
}

bool raw_line_skipping(std::string& line, bool adjust) {
  for (;;) {
    if (!raw_line(line)) return false;
    // The test comes before the left adjustment: a line with blanks ahead of its '!' is returned
    // as data, and so is an empty line.
    if (!line.empty() && line[0] == '!') continue;
    if (adjust) line = fortio::adjustl(line);
    return true;
  }
}

// Skips blank lines and those starting with '!' or '#', counting each. The line it returns is not
// counted here. The end of the file gives code -1, another read failure -100 minus the I/O status.
bool next_data_line(std::string& line) {
  for (;;) {
    std::string rec;
    const fortio::io_status st = fortio::read_record(pcr_unit, rec);
    if (st.end()) {
      error({" => Non FATAL End of file !,  logical unit: " + fortio::edit("I4", pcr_unit)}, -1);
      return false;
    }
    if (!st.ok()) {
      error({" Error reading the PCR file at line " + std::to_string(string_utilities::findfmt_lines_read + 1)},
            -100 - st.iostat);
      return false;
    }
    if (fortio::len_trim(rec) == 0 || rec[0] == '!' || rec[0] == '#') {
      count_line();
      continue;
    }
    line = rec;
    return true;
  }
}

// Undoes one raw_line: the file position and the active counter must move back together, or later
// diagnoses would name the wrong line.
void step_back() {
  fortio::backspace(pcr_unit);
  if (g_counting_by_findfmt)
    --string_utilities::findfmt_lines_read;
  else
    --g_head_counter;
}

int& head_counter() { return g_head_counter; }
bool& counting_by_findfmt() { return g_counting_by_findfmt; }

void atom_warning(std::string_view text, std::string_view label, std::string_view ending) {
  pravon_inout::mess_cons(fortio::fixlen(std::string(text) + fortio::fixlen(label, 4) + std::string(ending), 80));
}

// Number of atoms in the phases before iph, hence the offset of its first atom. With Nat 3 and 5
// in phases 1 and 2, phase 3 gets 8 and phase 1 gets 0. A negative Nat counts as zero.
int atom_offset(int iph) {
  int n = 0;
  for (int k = 1; k < iph; ++k) n += std::max(state().phase[k].Nat, 0);
  return n;
}

}  // namespace detail

using namespace detail;

// The whole rest of the label is read as one number: "C12" gives 12 and fails, while "CA1" gives 1
// and passes. A zero does not start the number, so "C01" is read from its third character and
// passes too.
bool is_first(std::string_view label, int length) {
  const std::string_view l = label.substr(0, std::min<std::size_t>(label.size(), static_cast<std::size_t>(std::max(length, 0))));
  const int n = fortio::len_trim(l);
  auto digit = [&](int pos) {  // 1-based
    return pos <= n && l[static_cast<std::size_t>(pos - 1)] >= '1' && l[static_cast<std::size_t>(pos - 1)] <= '9';
  };
  int from = 0;
  if (digit(2))
    from = 2;
  else if (digit(3))
    from = 3;
  else
    return false;
  int value = 0;
  if (!fortio::read_list_str(l.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(n - from + 1)), value).ok())
    return false;
  return value == 1;
}

// Zero is not among the digits looked for, so "C0" still counts as free, as does an empty label.
bool is_free(std::string_view label, int length) {
  const std::string_view l = label.substr(0, std::min<std::size_t>(label.size(), static_cast<std::size_t>(std::max(length, 0))));
  const int n = fortio::len_trim(l);
  for (int i = 0; i < n; ++i)
    if (l[static_cast<std::size_t>(i)] >= '1' && l[static_cast<std::size_t>(i)] <= '9') return false;
  return true;
}

namespace {

using pravon_params::NPATT;
namespace io = pravon_inout;

// Splits "name.ext" at the dot that starts its extension into the file table's
// name and extension.
void split_data_name(int p, const std::string& text) {
  const std::string t = fortio::trim(text);
  const std::size_t dot = io::extension_dot(t);
  if (dot == std::string::npos) {
    io::set_name(io::pattern_data_file[p], t);
    io::pattern_data_ext[p].clear();
  } else {
    io::set_name(io::pattern_data_file[p], t.substr(0, dot));
    // The extension keeps its dot: "sample.dat" is stored as "sample" and ".dat". A name without
    // an extension clears the stored one, so none is left from before.
    io::set_ext(io::pattern_data_ext[p], t.substr(dot));
  }
}

bool starts_with(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// Steps 1 to 4: reset, title, comments and the layout.
bool read_head() {
  auto& rs = state();
  std::string line;
  if (!raw_line(line)) {
    error({"  Error reading the *.PCR at the first line"}, -2);
    return false;
  }
  rs.title = fortio::fixlen(line, 80);
  for (;;) {
    if (!raw_line(line)) {
      error({" Error reading the PCR file: end of file in the comment lines after the title"});
      return false;
    }
    // The padding guarantees 132 characters, which makes line[0] and the fixed offsets used below
    // valid even for an empty line.
    line = fortio::adjustl(fortio::fixlen(line, 132));
    if (line[0] != '!') break;
    const std::string key = "! Current global Chi2 (Bragg contrib.) =";
    if (line.find(key) != std::string::npos) {
      float chi2 = 0.0f;
      // The key is 40 characters long, so index 41 lies past the one character that follows the
      // equals sign. An unreadable value leaves the reference at the zero set by read_pcr.
      if (fortio::read_list_str(line.substr(41), chi2).ok()) rs.chi2_reference = chi2;
    }
  }
  if (!starts_with(line, "npatt") && !starts_with(line, "NPATT")) {
    // Without an NPATT line this line is already the first data record, so it is given back for
    // the field reader. Mixed case such as "Npatt" is not recognised and also ends here.
    step_back();
    if (fortio::len_trim(io::pattern_data_file[1]) == 0) {
      io::mess_cons("==> Give the name of data file (yy for yy.dat)  ");
      io::mess_cons("                           (yy.uxd, or yy.acq)  ");
      io::mess_cons("                 (<cr> =" + fortio::trim(io::job_code) + "): ");
      std::string reply;
      io::read_cons(reply);
      // An empty reply takes the job code as the file name, with no extension.
      if (fortio::len_trim(reply) == 0) {
        io::set_name(io::pattern_data_file[1], fortio::trim(io::job_code));
        io::pattern_data_ext[1].clear();
      } else {
        split_data_name(1, reply);
      }
    }
    return true;
  }
  // The multi-pattern layout.
  int npatt = 0;
  // The line is positional: the count is taken from indices 5 to 14 and the use flags from index
  // 14 on. If the flags cannot be read, all the patterns are used.
  if (!fortio::read_list_str(line.substr(5, 10), npatt).ok()) {
    error({" Error reading the number of patterns on the NPATT line"});
    return false;
  }
  // This must precede the reads below, whose spans are npatt long over arrays of NPATT elements.
  if (npatt > NPATT || npatt < 1) {
    limit_error("patterns", npatt, NPATT);
    return false;
  }
  rs.NPATT = npatt;
  std::array<int, NPATT> use{};
  if (fortio::read_list_str(line.substr(14), std::span<int>(use.data(), static_cast<std::size_t>(npatt))).ok())
    for (int p = 1; p <= npatt; ++p) rs.pattern[p].Pat_Use = use[static_cast<std::size_t>(p - 1)];
  else
    for (int p = 1; p <= npatt; ++p) rs.pattern[p].Pat_Use = 1;
  if (!raw_line(line)) {
    error({" Error reading the PCR file: end of file after the NPATT line"});
    return false;
  }
  line = fortio::adjustl(fortio::fixlen(line, 256));
  std::array<float, NPATT> w{};
  // The first five characters are skipped without being checked. Unreadable weights all become 1.
  if (fortio::read_list_str(line.substr(5), std::span<float>(w.data(), static_cast<std::size_t>(npatt))).ok())
    for (int p = 1; p <= npatt; ++p) rs.pattern[p].W_PAT = w[static_cast<std::size_t>(p - 1)];
  else
    for (int p = 1; p <= npatt; ++p) rs.pattern[p].W_PAT = 1.0f;
  rs.single_layout = 0;
  return true;
}

// Both conditions matter: a file with an NPATT line that gives one pattern still has separate
// global and per-pattern records.
bool one_layout() { return state().NPATT == 1 && state().single_layout == 1; }

// Step 8: the job line(s).
bool read_job_lines() {
  auto& rs = state();
  int opt = 0, aut = 0;
  if (one_layout()) {
    auto& p = rs.pattern[1];
    // The template has one letter per variable and the order is that of the record, so the two
    // lists must be changed together.
    if (!fields("iiiiiiiiiiiiiiiiiii", p.Job, p.Npr, rs.Nph, p.Nba, p.Nex, p.Nsc, p.Nor, rs.Dum, p.Iwg, p.Ilo,
                rs.Ias, p.Res, p.Ste, rs.Nre, rs.Cry, p.Uni, p.Cor, opt, aut))
      return false;
  } else {
    if (!fields("iiiiiii", rs.Nph, rs.Dum, rs.Ias, rs.Nre, rs.Cry, opt, aut)) return false;
    for (int i = 1; i <= rs.NPATT; ++i) {
      auto& p = rs.pattern[i];
      if (!fields("iiiiiiiiiiiii", p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni,
                  p.Cor, p.Anm))
        return false;
    }
  }
  // A value other than 1 leaves the state as it stands, which is why these two go through locals.
  if (opt == 1) rs.Opt = 1;
  if (aut == 1) rs.Aut = 1;
  if (rs.Nph > pravon_params::NPHT) {
    limit_error("phases", rs.Nph, pravon_params::NPHT);
    return false;
  }
  for (int i = 1; i <= rs.NPATT; ++i) {
    // The sign of Nsc selects the form of the entries in read_scattering_entries, so the limit
    // applies to its magnitude.
    if (std::abs(rs.pattern[i].Nsc) > pravon_params::N_SPE) {
      limit_error("scattering factor entries/pattern", std::abs(rs.pattern[i].Nsc), pravon_params::N_SPE);
      return false;
    }
  }
  return true;
}

// Step 10: the data-file names of the multi-pattern layout.
bool read_data_names() {
  auto& rs = state();
  for (int p = 1; p <= rs.NPATT; ++p) {
    std::string line;
    if (!raw_line_skipping(line, true)) {
      error({" Error reading the name of data file of pattern " + fortio::edit("I3", p)});
      return false;
    }
    // The line has been read in any case, which keeps the file position right. In sequential mode
    // its text is dropped and each pattern takes the name held for pattern 1.
    if (io::sequential_flag == 1) {
      io::pattern_data_file[p] = io::pattern_data_file[1];
      io::pattern_data_ext[p] = io::pattern_data_ext[1];
    } else {
      split_data_name(p, line);
    }
  }
  return true;
}

// Steps 14 and 15: resolution-file names, background and excluded-region
// counts, the resolution files.
bool read_resolution_and_counts() {
  auto& rs = state();
  // The names of all patterns stand together in the file, so they are collected before the second
  // loop opens any resolution file. That loop must keep the pattern order, because consecutive
  // patterns can share one file and read successive sections of it.
  for (int p = 1; p <= rs.NPATT; ++p) {
    if (rs.pattern[p].Res == 0) continue;
    std::string line;
    if (!raw_line_skipping(line, true)) {
      error({" Error reading the name of resolution file of pattern " + fortio::edit("I3", p)});
      return false;
    }
    io::set_name(io::resolution_file[p], fortio::trim(line));
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    auto& pat = rs.pattern[p];
    // The sign is split off here: -6 becomes 6 with Nba_sign -1. read_background_points needs both
    // to decide whether point records follow.
    if (pat.Nba < 0) {
      pat.Nba = -pat.Nba;
      pat.Nba_sign = -1;
    } else {
      pat.Nba_sign = 1;
    }
    if (pat.Nba > pravon_params::IBACP) {
      error({"         Number of backg. points/pattern:" + fortio::edit("I4", pat.Nba),
             " Maximum Number of backg. points/pattern:" + fortio::edit("I4", pravon_params::IBACP),
             " Too many background points"});
      return false;
    }
    if (pat.Nex > pravon_params::IEXCL) {
      error({"          Number of excl. regions/pattern: " + fortio::edit("I4", pat.Nex),
             "  Maximum number of excl. regions/pattern: " + fortio::edit("I4", pravon_params::IEXCL),
             " Too many excluded regions "});
      return false;
    }
    if (pat.Res != 0) {
      instrumental_resolution::read_irf(p);
      // This failure is not in findfmt_error_code: read_pcr returns early with that code still
      // zero, and the caller has to test inout_error_state as well.
      if (io::inout_error_state.flag != 0) return false;
    }
  }
  return true;
}

// Steps 16 and 17: output switches and their overrides.
bool read_output_switches() {
  auto& rs = state();
  if (one_layout()) {
    auto& p = rs.pattern[1];
    if (!fields("iiiiiiiiiiiiiiiii", p.Ipr, p.Ppl, p.Ioc, rs.Mat, rs.Pcr, p.Ls1, p.Ls2, p.Ls3, rs.NLI, p.Prf, p.Ins,
                rs.Rpa, rs.Sym, p.Hkl, p.Fou, rs.Sho, p.Ana))
      return false;
  } else {
    if (!fields("iiiiii", rs.Mat, rs.Pcr, rs.NLI, rs.Rpa, rs.Sym, rs.Sho)) return false;
    for (int i = 1; i <= rs.NPATT; ++i) {
      auto& p = rs.pattern[i];
      if (!fields("iiiiiiiiiii", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana))
        return false;
    }
  }
  // The overrides come after the records have been read, so the values in the file are consumed
  // but do not count. Ls2 values 5 and 6 survive.
  if (std::abs(rs.Cry) >= 2) {
    rs.pattern.each([](pravon_params::pattern_state& p) {
      p.Ipr = p.Ppl = 0;
      p.Ioc = 1;
      p.Ls1 = 0;
      if (p.Ls2 != 5 && p.Ls2 != 6) p.Ls2 = 0;
      p.Ls3 = p.Ana = p.Hkl = 0;
    });
    rs.Mat = rs.Sho = 0;
  }
  // One phase is forced, and Job 0 becomes 2 and Job 1 becomes 3 for the first pattern; other Job
  // values stay.
  if (rs.Cry == 4) {
    rs.Nph = 1;
    if (rs.pattern[1].Job == 0)
      rs.pattern[1].Job = 2;
    else if (rs.pattern[1].Job == 1)
      rs.pattern[1].Job = 3;
  }
  // Placed last so that it wins over both the file and the overrides above. Rpa becomes -2 only
  // from 0 or -1, so other requests are kept.
  if (io::sequential_flag == 1) {
    if (rs.Rpa == 0 || rs.Rpa == -1) rs.Rpa = -2;
    rs.Sym = 0;
    rs.pattern.each([](pravon_params::pattern_state& p) {
      p.Ipr = p.Ppl = p.Ls1 = p.Ls2 = p.Ls3 = p.Hkl = p.Fou = p.Ana = 0;
    });
    rs.Mat = 0;
    rs.Pcr = 1;
    rs.Sho = 1;
  }
  return true;
}

// Step 18: the wavelength lines.
bool read_wavelengths() {
  auto& rs = state();
  namespace ir = instrumental_resolution;
  // No wavelength record is read in this case; the second component gets no weight.
  if (rs.Cry != 0) {
    rs.pattern.each([](pravon_params::pattern_state& p) {
      p.Ratio[1] = 1.0f;
      p.Ratio[2] = 0.0f;
    });
    return true;
  }
  for (int i = 1; i <= rs.NPATT; ++i) {
    auto& p = rs.pattern[i];
    if (p.Uni > 0) {
      if (!fields("ffi", p.Bkpos, p.Wdt, p.Iabscor)) return false;
      p.lambda1 = p.Lambda2 = 1.0f;
      p.Ratio[1] = p.Ratio[2] = 1.0f;
      if (p.Uni == 1) {
        // These corrections change what the earlier records gave: Prf is forced for |Job| 3, and a
        // profile number other than 9, 10 or 13 becomes 9.
        if (std::abs(p.Job) == 3) p.Prf = 3;
        if (p.Npr != 9 && p.Npr != 10 && p.Npr != 13) p.Npr = 9;
      }
      continue;
    }
    float l1 = 0, l2 = 0, ratio = 0, cthm = 0, rpolarz = 0;
    if (!fields("fffffffff", l1, l2, ratio, p.Bkpos, p.Wdt, cthm, p.muR, p.AsyLim, rpolarz)) return false;
    const bool irf = p.Res != 0;
    // The record is always read in full, but a value the resolution file supplied takes
    // precedence. This relies on read_resolution_and_counts having set the flags of pattern i
    // before.
    if (!irf || ir::wave_given[i] == 0) {
      p.lambda1 = l1;
      p.Lambda2 = l2;
      p.Ratio[2] = ratio;
    }
    if (!irf || ir::cthm_given[i] == 0) p.Cthm = cthm;
    if (!irf || ir::rkk_given[i] == 0) p.Rpolarz = rpolarz;
    // The sign of muR selects the correction and is then removed: -0.5 gives Iabscor 4 and muR
    // 0.5, while 0.5 gives 1 for Ilo 2 and 2 otherwise. From 0 to 0.0001 Iabscor is left alone.
    if (p.muR < 0.0f) {
      p.Iabscor = 4;
      p.muR = -p.muR;
    } else if (p.muR > 0.0001f) {
      p.Iabscor = p.Ilo == 2 ? 1 : 2;
    }
    // This applies to a ratio from either source: -0.5 is stored as 0.5 with Ratio_neg 1, so later
    // code sees a non-negative ratio.
    if (p.Ratio[2] < 0.0f) {
      p.Ratio_neg = 1;
      p.Ratio[2] = -p.Ratio[2];
    } else {
      p.Ratio_neg = 0;
    }
    p.Ratio[1] = 1.0f;
    // The lower bound of 3 holds for constant-wavelength patterns; those with Uni above zero have
    // left the loop earlier.
    if (p.Wdt < 3.0f) p.Wdt = 3.0f;
  }
  return true;
}

// Step 19: the cycle line(s) with the ranges of the patterns.
bool read_cycles() {
  auto& rs = state();
  // The values are held here first, because with a resolution file they must be merged with what
  // the state already has.
  fortio::one_based<std::array<float, 5>, NPATT> range{};
  if (one_layout()) {
    auto& r = range[1];
    if (!fields("iffffffffff", rs.NCY, rs.Eps, rs.R_at, rs.R_an, rs.R_pr, rs.R_gl, r[0], r[1], r[2], r[3], r[4]))
      return false;
  } else {
    if (!fields("ifffff", rs.NCY, rs.Eps, rs.R_at, rs.R_an, rs.R_pr, rs.R_gl)) return false;
    for (int i = 1; i <= rs.NPATT; ++i) {
      auto& r = range(i);
      if (!fields("fffff", r[0], r[1], r[2], r[3], r[4])) return false;
    }
  }
  for (int i = 1; i <= rs.NPATT; ++i) {
    auto& p = rs.pattern[i];
    const auto& r = range(i);
    float* target[5] = {&p.Thmin, &p.Step, &p.Thmax, &p.PSD, &p.Sent0};
    for (int k = 0; k < 5; ++k) {
      if (p.Res == 0)
        *target[k] = r[static_cast<std::size_t>(k)];
      else
        *target[k] = std::max(*target[k], r[static_cast<std::size_t>(k)]);
    }
  }
  // At least one cycle is run, also when the record gives zero or a negative number.
  if (rs.NCY < 1) rs.NCY = 1;
  return true;
}

// Step 20: background points and excluded regions.
bool read_background_points() {
  auto& rs = state();
  if (rs.Cry != 0) return true;
  for (int i = 1; i <= rs.NPATT; ++i) {
    auto& p = rs.pattern[i];
    // Fewer points mean that no records follow: Nba 2 or more is needed when it was given
    // positive, 5 or more when negative. A given -3 therefore reads nothing here.
    if ((p.Nba >= 2 && p.Nba_sign == 1) || (p.Nba >= 5 && p.Nba_sign == -1)) {
      for (int k = 1; k <= p.Nba; ++k) {
        float pos = 0, height = 0, code = 0;
        if (!fields("fff", pos, height, code)) return false;
        p.bkg_point_x(k) = pos;
        // The heights share the pattern parameter array and start at element 13, so point 1 is in
        // 13 and point 4 in 16. The positions are kept apart in bkg_point_x.
        p.pattern_params(12 + k).value = height;
        p.pattern_params(12 + k).code = code;
        // The 0.5 threshold treats a code as zero or not without an exact comparison of floats.
        if (std::fabs(code) > 0.5f) p.bkg_refined = 1;
      }
    }
    // The excluded regions follow the background points of the same pattern, before the points of
    // the next one.
    for (int k = 1; k <= p.Nex; ++k)
      if (!fields("ff", p.LowT(k), p.HighT(k))) return false;
  }
  return true;
}

// Step 21: the additional scattering-factor entries.
bool read_scattering_entries() {
  auto& rs = state();
  for (int i = 1; i <= rs.NPATT; ++i) {
    auto& p = rs.pattern[i];
    const int n = std::abs(p.Nsc);
    const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
    for (int k = 1; k <= n; ++k) {
      pravon_params::species_entry& e = p.species(k);
      std::string name(4, ' ');
      if (!fields("4ffi", name, e.Dfp, e.Dfpp, e.kind)) return false;
      e.species_name = name;
      if (e.kind == 0) {
        // Kind 0 with |Job| 1 or 3 has no further records, and its name keeps its case. For other
        // jobs the name is put in lower case and the data below are read.
        if (neutron) continue;
        string_utilities::lcase(e.species_name);
      }
      if (e.kind == 2) continue;
      // A negative Nsc means that each such entry brings its own table of pairs. It ends at an
      // abscissa of -100, which is not stored, or after MAX_SC_POINTS pairs.
      if (p.Nsc < 0) {
        e.sc_npoints = 0;
        for (int j = 1; j <= pravon_params::MAX_SC_POINTS; ++j) {
          float x = 0, v = 0;
          if (!fields("ff", x, v)) return false;
          if (std::fabs(x + 100.0f) < 0.0001f) break;
          e.sc_abscissa(j) = x;
          e.species_coef(j) = v;
          e.sc_npoints = j;
        }
      } else {
        p.n_sc_points = 0;
        for (;;) {
          float c[9]{};
          if (!reals(9, std::span<float>(c, 9))) return false;
          // The third number tells the two row types apart: if it is not zero, the nine values are
          // the coefficients and close the entry; otherwise the first two are one tabulated point
          // and reading goes on.
          if (std::fabs(c[2]) > 1.0e-6f) {
            for (int j = 0; j < 9; ++j) e.species_coef(j + 1) = c[j];
            break;
          }
          // Tested before the increment, so a table may be filled exactly and the row of
          // coefficients can still follow it.
          if (p.n_sc_points >= pravon_params::MAX_SC_POINTS) {
            error({" Too many scattering factor entries"});
            return false;
          }
          ++p.n_sc_points;
          p.sc_points(p.n_sc_points) = {c[0], c[1]};
        }
      }
    }
  }
  return true;
}

// Step 24: the output ranges at the end of the file.
void read_output_ranges() {
  auto& rs = state();
  for (int i = 1; i <= rs.NPATT; ++i) {
    auto& p = rs.pattern[i];
    if (rs.Rpa != 2 && std::abs(p.Ls2) != 4) continue;
    std::string line;
    if (raw_line_skipping(line, false)) {
      // Locals are used so that a line that is only partly readable changes nothing. A missing
      // line is no error either: the values already in the state go through the checks below.
      float t1 = p.v2Th1_TOF1, t2 = p.v2Th2_TOF2;
      if (fortio::read_list_str(fortio::fixlen(line, 256), t1, t2).ok()) {
        p.v2Th1_TOF1 = t1;
        p.v2Th2_TOF2 = t2;
      }
    }
    // Both ends are forced into the measured range, and zero or less selects its limit. With Thmin
    // 10 and Thmax 120, a request of 5 to 130 becomes 10 to 120.
    if (p.v2Th1_TOF1 <= 0.0f || p.v2Th1_TOF1 < p.Thmin) p.v2Th1_TOF1 = p.Thmin;
    if (p.v2Th2_TOF2 <= 0.0f || p.v2Th2_TOF2 > p.Thmax) p.v2Th2_TOF2 = p.Thmax;
  }
}

}  // namespace

// Calls the step readers in the order of the records in the file, so a step cannot be moved
// without changing the format. Each step's failure ends the run's reading at once, with the state
// filled up to that point.
void read_pcr() {
  auto& rs = state();
  string_utilities::findfmt_error_code = 0;
  string_utilities::findfmt_message.nlines = 0;
  counting_by_findfmt() = false;
  head_counter() = 0;
  rs.Opt = rs.Aut = 0;
  rs.single_layout = 1;
  rs.NPATT = 1;
  rs.pattern[1].W_PAT = 1.0f;
  rs.pattern.each([](pravon_params::pattern_state& p) { p.Pat_Use = 1; });
  rs.chi2_reference = 0.0f;
  // The run's own chi-squared: a run that computes none (a calculated pattern,
  // a global search) writes no "Current global Chi2" line for another run's.
  rs.chi2_current = 0.0f;
  // Nothing of another job's resolution files survives into this one.
  instrumental_resolution::clear_irf_values();

  if (!read_head()) return;

  // The first run allocates the arrays; later runs in the same program reuse them and must clear
  // what the previous one left.
  if (rs.arrays_allocated == 0) {
    pravon_params::read_dimensions();
    pravon_params::allocate_arrays();
  } else {
    pravon_params::fit_pattern_extent();
    pravon_params::clear_arrays();
  }
  // The defaults have to be set before the records are read, or they would overwrite values from
  // the file.
  pravon_init::init_val();
  rs.pattern.each([](pravon_params::pattern_state& p) {
    p.pattern_factor = 0.0f;
    p.bac_file_flag = 0;
  });
  rs.shift_convergence_test = 1;

  float sum = 0.0f;
  for (int p = 1; p <= rs.NPATT; ++p)
    if (rs.pattern[p].Pat_Use != 0) sum += rs.pattern[p].W_PAT;
  // Prevents a division by zero in the scaling below, for example when no pattern is in use.
  if (sum == 0.0f) {
    error({" The weights of the patterns in use (W_PAT) sum to zero"});
    return;
  }
  // The weights of the patterns in use now add up to 1: 1 and 3 become 0.25 and 0.75. An unused
  // pattern is scaled too, although it did not enter the sum.
  for (int p = 1; p <= rs.NPATT; ++p) rs.pattern[p].W_PAT *= 1.0f / sum;

  // The field reader continues from the number of lines already read, so its line numbers refer to
  // the whole file. The switch below then sends raw reads to the same counter.
  string_utilities::init_findfmt(head_counter());
  counting_by_findfmt() = true;

  if (!read_job_lines()) return;
  if (rs.Cry == 3) pravon_params::reallocate_y();
  if (rs.single_layout == 0 && !read_data_names()) return;
  // This has to wait until the data names are read, since the file has one for each original
  // pattern. Zeroing Res, Nba and Nex then keeps the later steps from expecting their records.
  if (rs.Cry != 0) {
    rs.NPATT = 1;
    rs.pattern.each([](pravon_params::pattern_state& pat) { pat.Npr = pat.Nba = pat.Nex = pat.Res = pat.Ste = 0; });
    rs.Dum = 0;
  }
  if (rs.Dum == 3)
    rs.pattern.each([](pravon_params::pattern_state& p) { p.pattern_factor = 1.0f; });
  if (rs.Nph == 0) rs.Nph = 1;

  // The resolution files come before the wavelengths and cycles, because both of those steps merge
  // their records with the values found there.
  if (!read_resolution_and_counts()) return;
  if (!read_output_switches()) return;
  if (!read_wavelengths()) return;
  if (!read_cycles()) return;
  if (!read_background_points()) return;
  if (!read_scattering_entries()) return;
  read_phases();
  // read_phases returns nothing, so its failure is visible only through the error code; the
  // constraints must not be set up from incomplete phases.
  if (failed()) return;
  pravon_codes::set_symmetryconstraints();
  if (failed()) return;
  read_output_ranges();
}

}  // namespace read_pcr_mod
