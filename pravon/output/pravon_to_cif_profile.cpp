// The powder-profile CIF of a pattern, the CIF channel and the helpers the
// two CIF writers share.
#include <cmath>
#include <set>
#include <vector>

#include "TSLB_string_util.h"
#include "fcal1.h"
#include "fexpu.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_to_cif.h"
#include "pravon_to_cif_detail.h"
#include "reflections_mod.h"

namespace pp = pravon_params;

namespace pravon_to_cif {

// open_channel is what assigns this, and it tests for a value above 0 before closing, so -1 is
// harmless on the first call. All line helpers write to it, so a file must be open before any of
// them runs.
int cif_unit = -1;

namespace {
// The profile files this run wrote a block to: a later block of the same
// file is appended, a file left by an earlier run is replaced.
std::set<std::string>& profile_files() {
  // Keys are the trimmed names as passed in, so two spellings of one path count as two files.
  static std::set<std::string> names;
  return names;
}
}  // namespace

// After this the next block for any name recreates its file instead of appending to it.
void reset_profile_files() { profile_files().clear(); }

// "my run.dat" becomes "my_run.dat". The fallback is used as given, without the character
// replacement, so it must already be a valid name.
std::string block_name(std::string_view text, std::string_view fallback) {
  std::string name = fortio::trim(text);
  // The casts matter where char is signed: bytes from 0x80 up would otherwise compare as negative
  // numbers.
  for (char& c : name)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '_';
  if (name.empty()) name = std::string(fallback);
  // Cutting at 70 leaves five characters for the "_n" that the profile writer may append, which
  // keeps the whole within 75.
  if (name.size() > 70) name.resize(70);
  return name;
}

// Quoting is chosen by what the text holds. A name such as it's stays bare, "my run.dat" gets
// single quotes, and a text with a single quote before a blank gets double quotes. An empty text
// gives "?", the CIF mark for an unknown value.
std::string cif_value(std::string_view text) {
  const std::string t = fortio::trim(fortio::adjustl(text));
  if (t.empty()) return "?";
  bool plain = t.find_first_of(" \t") == std::string::npos;
  const char c0 = t.front();
  // These characters have a meaning of their own in CIF when they start a value, so such a text
  // cannot stand bare.
  if (c0 == '_' || c0 == '#' || c0 == '$' || c0 == '\'' || c0 == '"' || c0 == '[' || c0 == ']' || c0 == ';')
    plain = false;
  // CIF reserved words ignore case, so the test runs on a lower-case copy; DATA_x needs quotes as
  // much as data_x.
  std::string low;
  for (char c : t) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (low.starts_with("data_") || low.starts_with("save_") || low == "loop_" || low == "stop_" ||
      low == "global_")
    plain = false;
  if (plain) return t;
  // In CIF 1.1 a quote ends the string only when white space follows, so an inner quote does harm
  // just before a blank or at the very end.
  if (t.find("' ") == std::string::npos && t.back() != '\'') return "'" + t + "'";
  if (t.find("\" ") == std::string::npos && t.back() != '"') return "\"" + t + "\"";
  // When both quote characters are ruled out the value becomes a text field. Its semicolons must
  // stand in the first column, hence the line breaks; the caller's record then spans several
  // lines.
  return "\n;" + t + "\n;";
}

namespace detail {

// The order counts: the old channel and any other unit holding the file are closed first, because
// in Fortran-style I/O a file belongs to one unit at a time. The free unit is looked for only
// afterwards. The new unit stays open for the line helpers until the next call.
void open_channel(std::string_view file_name, bool append) {
  if (cif_unit > 0 && fortio::is_open(cif_unit)) fortio::close(cif_unit);
  const int other = fortio::unit_of_file(file_name);
  if (other > 0) fortio::close(other);
  cif_unit = fortio::find_free_unit(30, 499);
  if (append)
    fortio::open(cif_unit, file_name, fortio::file_status::unknown, fortio::file_position::append,
                 fortio::file_action::write);
  else
    fortio::open(cif_unit, file_name, fortio::file_status::replace, fortio::file_position::asis,
                 fortio::file_action::write);
}

void line(std::string_view text) { fortio::write_record(cif_unit, text); }

// Width 0 means no padding, so callers can share one code path for both layouts.
void padded(std::string_view text, std::size_t width) {
  if (width == 0) line(text);
  else line(fortio::fixlen(text, width));
}

// With column 35, a name of 33 characters or fewer is padded to 34 and the value starts in column
// 35. A name of 34 gets a single blank, which moves the value to column 36.
std::string item_at(std::string_view name, std::size_t column, std::string_view value) {
  std::string s(name);
  if (s.size() + 1 < column) s.resize(column - 1, ' ');
  else s += ' ';
  return s + std::string(value);
}

// Same rule as item_at, but text may already hold a name and its value; an empty text gives a line
// with the comment alone.
std::string trailer_at(std::string text, std::string_view comment, std::size_t column) {
  if (text.size() + 1 < column) text.resize(column - 1, ' ');
  else text += ' ';
  return text + std::string(comment);
}

// The first comment shares the line with the name; each later one gets an empty head and so stands
// alone in column 43. With value false the caller must write the text field right after, since the
// name would otherwise have no value.
void item_with_trailer(std::string_view name, std::size_t column, std::initializer_list<std::string_view> comments,
                       std::size_t width, bool value) {
  bool first = true;
  for (std::string_view c : comments) {
    const std::string head = first ? (value ? item_at(name, column, "?") : std::string(name)) : std::string();
    padded(trailer_at(head, c, 43), width);
    first = false;
  }
  if (comments.size() == 0) padded(item_at(name, column, "?"), width);
}

// The body has to bring its own opening ";" as its first character, as in "; ?", because only the
// closing one is added here.
void text_field(std::string_view name, std::string_view body, std::size_t width) {
  padded(name, width);
  padded(body, width);
  padded(";", width);
}

// setnum_std makes the text with the sigma in brackets; the blanks around it are removed so that
// callers can position it themselves.
std::string value_text(float value, float sigma) {
  std::string t;
  string_utilities::setnum_std(value, sigma, t);
  return fortio::trim(fortio::adjustl(t));
}

// The buffer grows with blanks when the text would pass its end; otherwise the text overwrites
// what stands there.
void place(std::string& buf, std::size_t column, std::string_view text) {
  // Never let a text run into the one before: a blank stays between them.
  std::size_t at = column - 1;
  const std::size_t used = static_cast<std::size_t>(fortio::len_trim(buf.substr(0, std::min(buf.size(), at))));
  // An 11-character value from column 10 ends in column 20. Asking for column 21 gives at = 20 and
  // used = 20, so the text moves on to column 22 and the two values stay apart.
  if (used > 0 && used >= at) at = used + 1;
  if (buf.size() < at + text.size()) buf.resize(at + text.size(), ' ');
  buf.replace(at, text.size(), text);
}

// The first group takes the raw sums, the second the _net ones with the background removed. The
// last item differs in source: its chi2 comes from the bragg statistics instead of the all-points
// ones. n indexes the pattern directly, so the caller must have checked its range.
void agreement_block(int n) {
  const auto& st = pp::refinement_state.pattern(n).pattern_statistics;
  auto f = [](std::string_view name, float v) { line(std::string(name) + fortio::edit("F12.4", v)); };
  line("#  The following profile R-factors are NOT CORRECTED for background");
  line("#  The sum is extended to all non-excluded points.");
  line("#  These are the current CIF standard");
  line(" ");
  f("_pd_proc_ls_prof_R_factor          ", st.all.rp);
  f("_pd_proc_ls_prof_wR_factor         ", st.all.rwp);
  f("_pd_proc_ls_prof_wR_expected       ", st.all.rexp);
  line(" ");
  line("#  The following profile R-factors are CORRECTED for background");
  line("#  The sum is extended to all non-excluded points.");
  line("#  These items are not in the current CIF standard, but are defined above");
  line(" ");
  f("_pd_proc_ls_prof_cR_factor          ", st.all.rp_net);
  f("_pd_proc_ls_prof_cwR_factor         ", st.all.rwp_net);
  f("_pd_proc_ls_prof_cwR_expected       ", st.all.rexp_net);
  line(" ");
  line("#  The following items are not in the CIF standard, but are defined above");
  line(" ");
  f("_pd_proc_ls_prof_chi2           ", st.all.chi2);
  f("_pd_proc_ls_prof_echi2          ", st.bragg.chi2);
}

// These are comment lines, so CIF readers skip them; they can also end a file that has no data
// block.
void charset_block() {
  line(" ");
  line("# The following lines are used to test the character set of files sent by     ");
  line("# network email or other means. They are not part of the CIF data set.        ");
  line("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  line("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace detail

using namespace detail;

namespace {

// A fixed field that keeps a blank before it when its value fills it.
template <class T>
std::string field(std::string_view fmt, T v) {
  // Loop values are separated by blanks alone. An index of -100 fills I4 completely and would
  // merge with its neighbour, so it becomes " -100", one character wider than the format.
  std::string t = fortio::edit(fmt, v);
  if (!t.empty() && t.front() != ' ') t.insert(0, 1, ' ');
  return t;
}

// Both limits count as excluded. x has to be on the same scale as the limits, which are compared
// without the zero correction. The count is capped at IEXCL so that a larger Nex cannot read past
// the stored regions.
bool excluded(const pp::pattern_state& pat, float x) {
  for (int r = 1; r <= std::min(pat.Nex, pp::IEXCL); ++r)
    if (x >= pat.LowT(r) && x <= pat.HighT(r)) return true;
  return false;
}

// Nothing here depends on the pattern: the values are "?" for the user to fill in, and each record
// is padded to 100 characters.
void instrument_template() {
  constexpr std::size_t w = 100;
  auto p = [](std::string_view s) { padded(s, w); };
  auto blank = [&] { p(""); };
  auto q35 = [&](std::string_view name) { p(item_at(name, 35, "?")); };
  p("#" + std::string(78, '='));
  p("# 9. INSTRUMENT CHARACTERIZATION");
  blank();
  text_field("_exptl_special_details", "; ?", w);
  blank();
  p("# if regions of the data are excluded, the reason(s) are supplied here:");
  text_field("_pd_proc_info_excluded_regions", "; ?", w);
  blank();
  p("# The following item is used to identify the equipment used to record");
  p("# the powder pattern when the diffractogram was measured at a laboratory");
  p("# other than the authors' home institution, e.g. when neutron or synchrotron");
  p("# radiation is used.");
  blank();
  text_field("_pd_instr_location", "; ?", w);
  p("_pd_calibration_special_details           # description of the method used");
  p("                                          # to calibrate the instrument");
  p("; ?");
  p(";");
  blank();
  for (const char* n : {"_diffrn_ambient_temperature", "_diffrn_source", "_diffrn_source_target",
                        "_diffrn_source_type", "_diffrn_measurement_device_type", "_diffrn_detector"})
    q35(n);
  item_with_trailer("_diffrn_detector_type", 35, {"# make or model of detector"}, w);
  blank();
  item_with_trailer("_pd_meas_scan_method", 35, {"# options are 'step', 'cont',", "# 'tof', 'fixed' or",
                                                 "# 'disp' (= dispersive)"}, w);
  text_field("_pd_meas_special_details", ";  ?", w);
  blank();
  p("# The following two items identify the program(s) used (if appropriate).");
  q35("_computing_data_collection");
  q35("_computing_data_reduction");
  blank();
  p("# Describe any processing performed on the data, prior to refinement.");
  p("# For example: a manual Lp correction or a precomputed absorption correction");
  q35("_pd_proc_info_data_reduction");
  blank();
  p("# The following item is used for angular dispersive measurements only.");
  blank();
  q35("_diffrn_radiation_monochromator");
  blank();
  p("# The following items are used to define the size of the instrument.");
  p("# Not all distances are appropriate for all instrument types.");
  blank();
  for (const char* n : {"_pd_instr_dist_src/mono", "_pd_instr_dist_mono/spec", "_pd_instr_dist_src/spec",
                        "_pd_instr_dist_spec/anal", "_pd_instr_dist_anal/detc", "_pd_instr_dist_spec/detc"})
    q35(n);
  blank();
  p("# 10. Specimen size and mounting information");
  blank();
  p("# The next three fields give the specimen dimensions in mm.  The equatorial");
  p("# plane contains the incident and diffracted beam.");
  blank();
  specimen_items(w, false);
}

}  // namespace

namespace detail {

// The structure file gets no separating blank lines from the blank lambda, but has an extra
// comment before the mounting items; the profile file has it the other way round.
void specimen_items(std::size_t w, bool structure_file) {
  auto p = [&](std::string_view s) { padded(s, w); };
  auto blank = [&] {
    if (!structure_file) p("");
  };
  item_with_trailer("_pd_spec_size_axial", 35, {"# perpendicular to", "# equatorial plane"}, w);
  blank();
  item_with_trailer("_pd_spec_size_equat", 35, {"# parallel to", "# scattering vector", "# in transmission"}, w);
  blank();
  item_with_trailer("_pd_spec_size_thick", 35, {"# parallel to", "# scattering vector", "# in reflection"}, w);
  if (structure_file) {
    p(" ");
    p("# The next five fields are character fields that describe the specimen.");
    p(" ");
  } else {
    blank();
  }
  // Its value is the text field that follows.
  item_with_trailer("_pd_spec_mounting", 35, {"# This field should be", "# used to give details of the ", "# container."},
                    w, false);
  // These two lines are the value of _pd_spec_mounting and must stay directly behind it.
  p("; ?");
  p(";");
  blank();
  item_with_trailer("_pd_spec_mount_mode", 35, {"# options are 'reflection'", "# or 'transmission'"}, w);
  blank();
  item_with_trailer("_pd_spec_shape", 35, {"# options are 'cylinder' ", "# 'flat_sheet' or 'irregular'"}, w);
  blank();
}

}  // namespace detail

// Writes one complete data block for pattern n and leaves the channel open. Both loops collect
// their rows first and write the loop header afterwards, since only then is it known whether a row
// survived the exclusions.
void write_cif_powder_profile(std::string_view file_name, int n, int /*name_length*/) {
  const auto& rs = pp::refinement_state;
  const std::string name = fortio::trim(file_name);
  // Must be looked up before the name is inserted below; otherwise the first block of a run would
  // be appended to a file left by an earlier one.
  const bool again = profile_files().count(name) > 0;
  open_channel(name, again);
  profile_files().insert(name);
  // An index outside the pattern array still leaves a file, holding just the character-set
  // comments. Pattern 0 passes, and then has no data file name.
  if (n < 0 || n > pp::NPATT) {
    charset_block();
    return;
  }
  const auto& pat = rs.pattern(n);
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;

  // 1-2. Heading and block name.
  const std::string hashes = "#" + std::string(46, '=');
  line(" ");
  line(hashes);
  line("# Powder diffraction pattern number " + fortio::edit("I3", n));
  line(hashes);
  line(" ");
  // Two patterns of one data file share the file: each block then carries
  // its pattern number so that the names stay unique.
  const auto data_file_of = [](int k) {
    return fortio::trim(pravon_inout::pattern_data_file(k));
  };
  const std::string data_file = n >= 1 ? data_file_of(n) : std::string();
  // Patterns 1 and 2 both reading run1.dat give data_run1.dat_1 and data_run1.dat_2, while a file
  // used once keeps its plain name. The number is added after block_name has cut the text, so the
  // cut cannot remove it.
  bool shared = false;
  for (int k = 1; k <= rs.NPATT && n >= 1; ++k)
    if (k != n && data_file_of(k) == data_file) shared = true;
  std::string bn = data_file.empty() ? std::string("profile") : block_name(data_file, "profile");
  if (shared) bn += "_" + std::to_string(n);
  line("data_" + bn);
  line(" ");
  if (data_file.empty()) line("_pd_block_id      ?");
  else line("_pd_block_id    " + cif_value(data_file));

  // 3. Instrument template.
  instrument_template();

  // 4. Probe and wavelength.
  line("     ");
  // Job values outside 0 to 3 write no probe line.
  if (pat.Job == 0 || pat.Job == 2) line("_diffrn_radiation_probe                x-rays ");
  else if (pat.Job == 1 || pat.Job == 3) line("_diffrn_radiation_probe                neutron ");
  if (pat.Uni == 0) line("_diffrn_radiation_wavelength        " + fortio::edit("F10.4", pat.lambda1));
  line("     ");

  // 5. Agreement factors.
  agreement_block(n);

  // 6. Method.
  line("  ");
  line("_pd_proc_ls_background_function   ");
  line(";   Pravon Background function number  ");
  line(";");
  padded("", 100);
  line("_exptl_absorpt_process_details");
  line(";   Pravon Absorption/surface roughness correction    ");
  padded(" No correction is applied ?.", 102);
  line(";");
  padded("", 100);
  line("_pd_proc_ls_profile_function");
  line(";");
  line(";");
  line("_pd_proc_ls_peak_cutoff 0.00500");
  line("_pd_calc_method  \"   Rietveld Refinement\" ");
  padded("", 100);
  line("#---- raw/calc data loop -----   ");

  // 7. Ranges (2theta only: the point loop defines the other abscissae).
  if (pat.Uni == 0) {
    // The measured limits are as recorded and the processed ones have the zero shift taken off:
    // 10.00 with a zero of 0.05 gives 9.95. The step is a difference, so the shift cancels and it
    // stays the same.
    auto r = [](std::string_view nm, float v) { line(std::string(nm) + fortio::edit("F10.4", v)); };
    r("_pd_meas_2theta_range_min ", pat.Thmin);
    r("_pd_meas_2theta_range_max ", pat.Thmax);
    r("_pd_meas_2theta_range_inc ", pat.Step);
    r("_pd_proc_2theta_range_min ", pat.Thmin - zero);
    r("_pd_proc_2theta_range_max ", pat.Thmax - zero);
    r("_pd_proc_2theta_range_inc ", pat.Step);
  }

  // 8-9. Point loop.
  // The background of each point, as the end-of-run driver put it aside for
  // this pattern (computed here when it did not).
  const auto& work = fexpu::background_work;
  // Only the length is tested, so background_work must belong to pattern n when this runs. Points
  // count from 1 and the vector from 0.
  auto background = [&](int i) {
    return static_cast<int>(work.size()) >= pat.NPTS ? work[static_cast<std::size_t>(i - 1)] : backa(i, n);
  };
  // A loop needs one row at least: without points or reflections it is
  // left out.
  std::vector<std::string> rows;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float x = pp::TXV(i, n);
    // The test uses the abscissa before the zero correction, as the limits do. The row keeps its
    // original point number, so the numbers jump across an excluded region.
    if (excluded(pat, x)) continue;
    std::string buf(132, ' ');
    buf.replace(0, 6, fortio::edit("I6", i));
    if (pat.Uni == 2) {
      // Energies are scaled by 1000 and left-adjusted, because their length varies more than that
      // of the other abscissae.
      place(buf, 10, fortio::trim(fortio::adjustl(fortio::edit("F15.4", (x - zero) * 1000.0f))));
    } else {
      float a = x - zero;
      if (pat.Uni == 1) {
        // For Uni = 1 the position becomes a d spacing by the linear term alone: 10000 with no
        // offsets and dtt1 = 5000 gives 2.0000. A nonzero total_Dtt1 takes precedence over the
        // refined Dtt1, and if both are zero the spacing is written as 0 instead of dividing.
        const float dtt1 = pat.total_Dtt1 != 0.0f ? pat.total_Dtt1 : pat.pattern_params[pp::glb_slot::Dtt1].value;
        a = dtt1 != 0.0f ? (x - zero - pat.Zero_i) / dtt1 : 0.0f;
      }
      place(buf, 10, fortio::edit("F8.4", a));
    }
    // The clamp keeps a negative variance from reaching the square root, which would give NaN as
    // sigma.
    const std::string yt = value_text(pp::Y(i, n), std::sqrt(std::max(0.0f, pp::VAR(i, n))));
    place(buf, 21, yt + " " + fortio::edit("F18.4", pp::YC(i, n)) + fortio::edit("F18.4", background(i)));
    rows.push_back(fortio::fixlen(buf, 132));
  }
  line(" ");
  if (!rows.empty()) {
    line("loop_");
    line("_pd_proc_point_id");
    // The item name must follow the same Uni cases as the conversion in the row loop above; change
    // them together.
    line(pat.Uni == 0 ? "_pd_proc_2theta_corrected   " : pat.Uni == 1 ? "_pd_proc_d_spacing " : "_pd_proc_energy_incident  ");
    line("_pd_proc_intensity_total");
    line("_pd_calc_intensity_total");
    line("_pd_proc_intensity_bkg_calc");
    line(" ");
    for (const auto& r : rows) line(r);
  }
  // Counts the rows kept, not NPTS, and is written even when it is 0 and the loop is left out.
  line("_pd_proc_number_of_points" + fortio::edit("I7", static_cast<int>(rows.size())));
  line(" ");

  // 10. Reflection loop.
  rows.clear();
  int nref = 0;
  // The reflections of all phases sit in one list per pattern, so its length is the sum over the
  // phases.
  for (int p = 1; p <= pp::NPHT; ++p) nref += rs.phase_pattern(p)(n).n_refl;
  for (int i = 1; i <= nref; ++i) {
    if (excluded(pat, pp::refs(i, 2, n))) continue;
    const auto c = reflections_mod::unpack_code(pp::IREFS(i, n));
    const int ph = c.phase;
    std::string s;
    const int iv = pp::IHKL(i, n);
    // The clamp only guards the array access; the row shows the phase number as unpacked.
    const auto& phs = rs.phase(std::clamp(ph, 0, pp::NPHT));
    // A reflection with a valid propagation vector gets fractional indices: h = 1 with a first
    // component of 0.5 is written as 1.50. The others keep integer indices.
    if (phs.Nvk != 0 && iv > 0 && iv <= pp::N_EQ) {
      const auto& kv = phs.phase_kvectors(iv);
      s = field("F7.2", c.h + kv[1].value) + field("F7.2", c.k + kv[2].value) + field("F7.2", c.l + kv[3].value);
    } else {
      s = field("I4", c.h) + field("I4", c.k) + field("I4", c.l);
    }
    s += field("I3", pp::MLT(i, n)) + field("I3", ph) + "  o  ";
    s += field("F14.4", pp::FOBS(i, n)) + field("F14.4", pp::FF(i, n));
    // The stored phase is in radians; 57.29578 turns it into degrees, so 3.14159 is written as
    // 180.00.
    s += field("F8.2", pp::PHASEN(i, n) * 57.29578f) + field("F10.5", pp::refs(i, 4, n));
    rows.push_back(s);
  }
  if (!rows.empty()) {
    padded("loop_", 31);
    // The order of these names must match the order in which the fields were added to each row,
    // because CIF assigns loop values by position.
    for (const char* nm : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                           "_refln_observed_status", "_refln_F_squared_meas", "_refln_F_squared_calc",
                           "_refln_phase_calc", "_refln_d_spacing"})
      padded(std::string(6, ' ') + nm, 31);
    for (const auto& r : rows) line(r);
  }

  // 11. Character-set test.
  charset_block();
}

}  // namespace pravon_to_cif
