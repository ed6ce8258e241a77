// reflections_mod: the integrated-intensity file (.int), read (read_integ_hkl)
// and written (write_hkl_sx, intensity_clusters). One layout for every writer
// of the suite: a title, a format line in edit-descriptor notation, a header
// line, the optional X-ray cluster line, orientation matrix and propagation
// vectors, then one reflection per data line read with the format.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "TSLB_string_util.h"
#include "extinction_correction.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;

namespace {

// The reader and write_hkl_sx share this unit, so only one .int file can be open at a time and
// each of them closes it when done.
constexpr int int_unit = 15;

// ------------------------------------------------------------ file reading
// The lines of the file as the reader takes them, counted.
struct int_file {
  // The count is used in the error messages. fields_line passes it to the field reader and takes
  // it back, so that lines consumed there are counted as well.
  int line_number = 0;
  bool next(std::string& line) {
    // The end of the file and a read error both give false, and the callers treat them alike.
    if (!fortio::read_record(int_unit, line).ok()) return false;
    ++line_number;
    return true;
  }
};

// The file is closed first so that the unit is free again for whatever follows the stop.
[[noreturn]] void stop_closing(std::string_view text) {
  fortio::close(int_unit);
  stop(text);
}

// A line of the file read by the field reader against the template; a line
// that does not fit, a read error or the end of the file stops the run with
// the reader's message and the line number.
void fields_line(int_file& in, std::string_view tmpl, std::string& line, std::string& fmt) {
  // The field reader works on buffers of fixed length, so the line is preset to 140 blanks and the
  // format to 60. The format it leaves behind describes where the values stand in this particular
  // line.
  line.assign(140, ' ');
  fmt.assign(60, ' ');
  string_utilities::init_findfmt(in.line_number);
  string_utilities::findfmt(int_unit, line, tmpl, fmt);
  in.line_number = string_utilities::findfmt_lines_read;
  const int code = string_utilities::findfmt_error_code;
  if (code == 0) return;
  const auto& m = string_utilities::findfmt_message;
  for (int i = 0; i < m.nlines; ++i) pravon_inout::mess_cons(fortio::trim(m.txt[static_cast<std::size_t>(i)]));
  const std::string where = " at line " + std::to_string(in.line_number) + " of " +
                            fortio::trim(pravon_inout::work_file_name);
  // Code -1 is the end of the file. Any other code that is not zero is reported as a read error,
  // after the reader's own message lines.
  if (code == -1) stop_closing(" End of the integrated intensity file" + where);
  stop_closing(" Error reading the integrated intensity file" + where);
}

// The values of a fields line.
template <class... A>
void read_fields(int_file& in, std::string_view tmpl, A&... a) {
  std::string line, fmt;
  fields_line(in, tmpl, line, fmt);
  const fortio::io_status st = fortio::read_str(line, fortio::trim(fmt), a...);
  if (!st.ok())
    stop_closing(" Error reading the integrated intensity file at line " + std::to_string(in.line_number) + ": " +
                 st.message);
}

// The format line: the first line that, left-adjusted within its first 60
// characters, starts with "(" and ends with ")".
std::string format_line(int_file& in) {
  std::string line;
  while (in.next(line)) {
    // Lines that do not have the shape of a format are passed over silently, so remarks may stand
    // between the title and the format. Cutting at the line's own size keeps substr within short
    // lines.
    const std::string t = fortio::trim(fortio::adjustl(line.substr(0, std::min<std::size_t>(line.size(), 60))));
    if (!t.empty() && t.front() == '(' && t.back() == ')') return t;
  }
  stop_closing("Error reading the format item in the integrated intensity file");
}

// The real descriptors of a format: for every "f" or "F" the repeat count
// written between the last comma before it (or the opening parenthesis) and
// the letter; none or an unreadable one counts 1.
int real_descriptors(const std::string& fmt) {
  // In "(3i4,2f10.2,i4,3f8.4)" the two real groups count 2 and 3, hence 5, and a plain "f8.2"
  // counts 1. The text must contain an opening parenthesis, which format_line guarantees.
  int count = 0;
  const std::size_t open = fmt.find('(');
  for (std::size_t i = open + 1; i < fmt.size(); ++i) {
    if (fmt[i] != 'f' && fmt[i] != 'F') continue;
    std::size_t start = fmt.rfind(',', i);
    if (start == std::string::npos || start < open) start = open;
    const std::string rep = fortio::trim(fmt.substr(start + 1, i - start - 1));
    int r = 1;
    if (!rep.empty() && !fortio::read_list_str(rep, r).ok()) r = 1;
    count += r > 0 ? r : 1;
  }
  return count;
}

// The names are padded to one width so that the listing stays aligned. The numbers are those of
// Ext_Model, which correct_int uses to choose the formula.
const char* extinction_name(int model) {
  switch (model) {
    case 1:
      return "Shelx-like Isotropic     ";
    case 2:
      return "Becker-Coppens Gaussian  ";
    case 3:
      return "Becker-Coppens Lorentzian";
    case 4:
      return "Shelx-like Anisotropic   ";
    default:
      return "No correction            ";
  }
}

void listing(std::string_view text) { fortio::write_record(listing_unit, text); }

// The sums of the observed reflections of a phase: all, fundamental and satellite.
struct phase_sums {
  // The pointers refer to members of the phase, so adding through them changes the phase directly.
  // They must not outlive it.
  float* f;
  float* f2;
  float* f2w;
  int* nobs;
};
phase_sums all_sums(pp::phase_state& ph) { return {&ph.int_sum_f, &ph.int_sum_f2, &ph.int_sum_f2w, &ph.int_nobs}; }
// Vector number 0 means a fundamental reflection, and any other number a satellite. These split
// sums are kept only for phases with propagation vectors.
phase_sums split_sums(pp::phase_state& ph, int ivk) {
  if (ivk == 0) return {&ph.int_sum_f_fund, &ph.int_sum_f2_fund, &ph.int_sum_f2w_fund, &ph.int_nobs_fund};
  return {&ph.int_sum_f_sat, &ph.int_sum_f2_sat, &ph.int_sum_f2w_sat, &ph.int_nobs_sat};
}

void clear_sums(pp::phase_state& ph) {
  ph.int_sum_f = ph.int_sum_f2 = ph.int_sum_f2w = 0.0f;
  ph.int_sum_f_fund = ph.int_sum_f2_fund = ph.int_sum_f2w_fund = 0.0f;
  ph.int_sum_f_sat = ph.int_sum_f2_sat = ph.int_sum_f2w_sat = 0.0f;
  ph.int_nobs = ph.int_nobs_fund = ph.int_nobs_sat = 0;
  ph.int_mean_variance = 0.0f;
}

// The index of the j-th integrated reflection of the phase (offset: the
// reflections of the earlier phases).
int integ_index(int offset, int j) { return std::max(1, state().MaxREFLT - (offset + j) + 1); }

[[noreturn]] void too_many_reflections() {
  const int max = state().MaxREFLT;
  fortio::write(listing_unit, "(a,i8)", " -> Too many reflections!!! More than :", max);
  pravon_inout::message_cons(" Too many reflections, more than :", max, 0.0f, 1);
  stop_closing(" Too many reflections ");
}

// sin(theta)^2 above 1 of a reflection: the listing and message lines, then the stop.
[[noreturn]] void impossible_reflection(const rvec3& h) {
  const std::string text = " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:";
  const std::string line = " -> " + text + fortio::write_str("(3f8.2)", h);
  listing(line);
  pravon_inout::mess_cons(line);
  stop_closing(" Error in the list of reflections ");
}

}  // namespace

// =====================================================================
void read_integ_hkl(int p, int ph) {
  // The steps depend on one another: the header decides which lines follow it and how many reals a
  // data line holds, and the sums can be completed only after the last reflection. The phases have
  // to be read in ascending order, because the position in the arrays comes from the counts of the
  // earlier ones.
  pp::refinement_state_type& rs = state();
  pp::phase_state& phase = phase_of(ph);
  const pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
  const pp::pattern_state& pat = pattern_of(p);
  // 1. Start.
  int offset = 0, powder_before = 0;
  for (int j = 1; j < ph; ++j) {
    // Integrated reflections of the earlier phases shift the start of this block. Their powder
    // reflections in this pattern use up the same arrays and are taken off the room further down.
    offset += phase_of(j).n_int_refl;
    powder_before += phase_pattern_of(j, p).n_refl;
  }
  clear_sums(phase);
  // The count stays 0 while the file is being read and is set once the number of accepted
  // reflections is known.
  phase.n_int_refl = 0;
  pravon_inout::openfile(6, p, ph);
  if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);

  // 2. Title, format and header.
  int_file in;
  std::string title;
  if (!in.next(title)) stop_closing("Error reading the format item in the integrated intensity file");
  title = fortio::trim(title.substr(0, std::min<std::size_t>(title.size(), 90)));
  std::string fmt = format_line(in);
  float lambda = 0.0f, p1 = 0.0f, p2 = 0.0f;
  int kind = 0, subkind = 0, ub_flag = 0, ext_sel = 0, nuclear = 0;
  read_fields(in, "fiiffiii", lambda, kind, subkind, p1, p2, ub_flag, ext_sel, nuclear);
  // A selector outside 0 to 4 counts as 0, which means no extinction pre-factor is computed for
  // the reflections.
  if (ext_sel < 0 || ext_sel > 4) ext_sel = 0;
  const bool flipping = kind == 2;
  // For flipping ratios the two extra reals are the polarisation degrees of the beams, and a value
  // of practically zero is taken as not given and becomes 1. Setting subkind to 0 keeps such data
  // out of the cluster branches.
  if (flipping) {
    subkind = 0;
    if (std::abs(p1) < 1.0e-5f) p1 = 1.0f;
    if (std::abs(p2) < 1.0e-5f) p2 = 1.0f;
    rs.beam_pol_plus = p1;
    rs.beam_pol_minus = p2;
    rs.fr_nuclear_given = nuclear != 0 ? 1 : 0;
  }
  const bool clusters = std::abs(subkind) >= 2;
  // Clusters are always intensities, so a kind of 1 in the header must not trigger the conversion
  // from F to F^2 at the end.
  if (clusters) kind = 0;
  const bool nuclear_given = flipping && nuclear != 0;
  phase.int_lambda = lambda;
  phase.int_data_kind = kind;
  phase.int_data_subkind = subkind;
  const int jtyp = pps.Jtyp;

  // 3. Echo into the listing.
  listing(flipping ? " => Header of the Flipping Ratios file:" : " => Header of the Integrated Intensity file:");
  listing(" -> Title: " + title);
  listing(" -> Format of data: " + fmt);
  float cthm_mono = 0.0f, polarisation = 0.0f, muR = 0.0f;
  if (jtyp == -1) {
    if (subkind == -2) {
      // In this type of file the first header field is not a wavelength but the sine of the bank
      // angle, as intensity_clusters writes it.
      fortio::write(listing_unit, "(a,f10.5)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", lambda);
    } else {
      listing(" -> T.O.F. Single Xtal data ");
      listing(std::string(" -> Extinction correction of type: ") + extinction_name(phase.Ext_Model));
    }
  } else {
    fortio::write(listing_unit, "(a,f10.5)", " -> Wavelength (Angstr.): ", lambda);
    if (subkind == 2) {
      fortio::write(listing_unit, "(a,f10.5)", " -> Absorption ( muR   ): ", p1);
      // The header supplies muR for constant-wavelength clusters. For X-ray clusters the value of
      // the extra line below replaces it.
      muR = p1;
    }
  }
  // This line belongs only to clusters of a phase with Jtyp 0. Reading it in any other case would
  // swallow the matrix, the propagation vectors or the first reflection.
  if (clusters && jtyp == 0) {
    read_fields(in, "fff", cthm_mono, polarisation, muR);
    listing(" -> X-ray Powder data:");
    fortio::write(listing_unit, "(a,f10.5)", "                     cos2(2theta_monok)=", cthm_mono);
    fortio::write(listing_unit, "(a,f10.5)", "                  Polarization constant=", polarisation);
    fortio::write(listing_unit, "(a,f10.5)", "             Absorption correction(muR)=", muR);
  }
  phase.ub_given = ub_flag == 1 ? 1 : 0;
  if (ub_flag == 1)
    for (auto& row : phase.ub_matrix) read_fields(in, "fff", row[0], row[1], row[2]);
  std::string type_text;
  // The order of the tests matters: the cluster kinds come first because their kind has been
  // forced to 0 and would otherwise be described as plain F2.
  if (subkind == 2)
    type_text = " Powder integrated intensities of peak-clusters (C.W.)";
  else if (subkind == -2)
    type_text = " Powder F^2 of peak-clusters (T.O.F.)";
  else if (kind == 1)
    type_text = " F and Sig(F) have been converted to F2, Sig(F2)";
  else if (kind == 2)
    type_text = " Flipping Ratios  R= I+/I- have been input";
  else if (subkind == 1)
    type_text = " F2 and Sig(F2) have been input (from powder or twinned crystal)";
  else
    type_text = " F2 and Sig(F2) have been input";
  listing(" -> Type of data: " + type_text);
  if (flipping) {
    fortio::write(listing_unit, "(a,f10.5)", "   Polarization degree of beam +: ", p1);
    fortio::write(listing_unit, "(a,f10.5)", "   Polarization degree of beam -: ", p2);
    if (nuclear_given) listing("   Nuclear structure factors read from input flipping-ratios file ");
  }
  // 4. Format check. The layout of time-of-flight single-crystal data needs a
  // sixth real (c4).
  const bool has_k = phase.Nvk != 0;
  const bool tof_sx = jtyp == -1;
  // The numbers are the value and its sigma plus the extra reals of the data kind, so each is two
  // more than n_extra below. The two must be changed together.
  const int required = flipping ? (nuclear_given ? 8 : 7) : (tof_sx ? 6 : 5);
  const int found = real_descriptors(fmt);
  if (found < required) {
    // The closing parenthesis is replaced by the reals still needed. "(3i4,2f8.2,i4)" has two
    // where five are required and becomes "(3i4,2f8.2,i4,3f8.0)".
    fmt = fmt.substr(0, fmt.rfind(')')) + "," + std::to_string(required - found) + "f8.0)";
    pravon_inout::mess_cons(flipping ? (nuclear_given ? " WARNING: For flipping ratio data the program expect to read 6 final real numbers"
                                                      : " WARNING: For flipping ratio data the program expect to read 5 final real numbers")
                                     : (tof_sx ? " WARNING: For integrated intensity data the program expect to read 4 final real numbers"
                                               : " WARNING: For integrated intensity data the program expect to read 3 final real numbers"));
    pravon_inout::mess_cons(" WARNING: The format has been changed accordingly to: " + fmt);
  }
  if (ub_flag == 1) {
    fortio::write(listing_unit, "(a,3f12.6)", " -> Orientation Matrix (UB): ", phase.ub_matrix[0]);
    fortio::write(listing_unit, "(29x,3f12.6)", phase.ub_matrix[1]);
    fortio::write(listing_unit, "(29x,3f12.6)", phase.ub_matrix[2]);
  }

  // 5. Propagation vectors.
  if (has_k) {
    int count = 0;
    read_fields(in, "i", count);
    // The number of vectors in the file must be that of the phase, because each data line refers
    // to them by number.
    if (count != phase.Nvk) stop_closing(" Wrong number of k-vectors!! ");
    for (int j = 1; j <= count; ++j) {
      std::string line, f;
      fields_line(in, "ifff", line, f);
      int num = 0;
      rvec3 k{};
      // A line that does not fit the number and three components is tried again as three
      // components alone.
      if (!fortio::read_str(line, fortio::trim(f), num, k[0], k[1], k[2]).ok() &&
          !fortio::read_list_str(line, k[0], k[1], k[2]).ok())
        stop_closing(" Error reading the k-vectors!! ");
      const auto& given = phase.phase_kvectors(j);
      bool differs = false;
      for (int c = 0; c < 3; ++c)
        differs = differs || std::abs(k[static_cast<std::size_t>(c)] - given[static_cast<std::size_t>(c + 1)].value) >= 1.0e-4f;
      // A difference is only reported. The calculation goes on with the phase's own vectors, and
      // those of the file are not stored.
      if (differs) pravon_inout::message_cons(" Difference between read and supplied K-vectors: ", j, 0.0f, 1);
    }
  }

  // 6. Data lines.
  const fortio::format data_format(fmt);
  // This is the number of reflections that still fit between the earlier integrated blocks, which
  // grow downwards, and the powder reflections of the earlier phases.
  const int room = rs.MaxREFLT - powder_before - offset;
  // The volume of the pattern's cell is preferred, and that of the phase cell serves when the
  // former has not been set to a positive value. It enters the extinction pre-factors squared.
  const float volume = pps.cell_volume > 0.0f ? pps.cell_volume : phase.phase_cell.cell_vol;
  const int n_extra = flipping ? (nuclear_given ? 6 : 5) : (tof_sx ? 4 : 3);
  double variance_sum = 0.0;
  int n = 0;
  std::string line;
  while (in.next(line)) {
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.size() > 140) line.resize(140);
    int h = 0, k = 0, l = 0, nk = 0, dom = 0;
    float v = 0.0f, sigma = 0.0f;
    std::array<float, 6> c{};
    // The items must stand in the order of the columns: indices, vector number if the phase has
    // any, value, sigma, domain, extra reals. They refer to the variables declared just above,
    // which start from zero for each line.
    std::vector<fortio::in_item> items = {fortio::make_in_item(h), fortio::make_in_item(k), fortio::make_in_item(l)};
    if (has_k) items.push_back(fortio::make_in_item(nk));
    items.push_back(fortio::make_in_item(v));
    items.push_back(fortio::make_in_item(sigma));
    items.push_back(fortio::make_in_item(dom));
    for (int i = 0; i < n_extra; ++i) items.push_back(fortio::make_in_item(c[static_cast<std::size_t>(i)]));
    const fortio::io_status st =
        data_format.ok() ? fortio::read_internal_items(line, data_format, items) : data_format.status();
    if (!st.ok()) {
      // The data end at a line the format cannot read; before the end of the file that is worth a line.
      const std::string warning = " => WARNING: line " + std::to_string(in.line_number) +
                                  " of the integrated intensity file cannot be read with the format " + fmt +
                                  " (" + st.message + "): the data end there";
      listing(warning);
      pravon_inout::mess_cons(warning);
      break;
    }
    // A line of zero indices ends the data. With propagation vectors, 0 0 0 together with a vector
    // number is a real satellite of the origin, so only a vector number of 0 ends the list.
    if (h == 0 && k == 0 && l == 0 && (!has_k || nk == 0)) break;
    // A vector number names one of the phase's propagation vectors (0: none).
    if (has_k && (nk < 0 || nk > phase.Nvk)) {
      pravon_inout::message_cons(" Propagation vector number out of range:", nk, 0.0f, 1);
      stop_closing(" Error reading the integrated intensity file at line " + std::to_string(in.line_number) + " of " +
                   fortio::trim(pravon_inout::work_file_name));
    }
    // The reflection code holds indices -127..127; one beyond would be stored as other indices.
    if (std::abs(h) > 127 || std::abs(k) > 127 || std::abs(l) > 127) {
      fortio::write(listing_unit, "(a,3i6)", " => Reflection skipped, indices beyond +/-127: ", h, k, l);
      continue;
    }
    // The test comes before the index is formed, since integ_index is limited to 1 from below and
    // would otherwise put surplus reflections on top of each other.
    if (n + 1 > room) too_many_reflections();
    ++n;
    const int r = integ_index(offset, n);
    // Twin domains are 1..24; any other number (0, above 24, or below 0,
    // which would select no scale factor at all) is domain 1.
    if (dom <= 0 || dom > 24) dom = 1;
    pp::IREFS(r, p) = pack_code(ph, 1, h, k, l);
    pp::FOBS(r, p) = v;
    pp::IHKL(r, p) = has_k ? nk : 0;
    // The absences of the space group hold for nuclear scattering, so the test is limited to Jbt 0
    // and 10 without propagation vectors. An excluded reflection keeps its place in the arrays
    // with code 0, for which the calculation with derivatives sets the value to zero.
    if (!has_k && (phase.Jbt == 0 || phase.Jbt == 10) &&
        reflections_utilities::hkl_absenti({h, k, l}, phase.phase_spacegroup)) {
      fortio::write(listing_unit, "(a,3i4,a,i3,a)", " -> Reflection: (", std::array<int, 3>{h, k, l}, ")  of domain ", dom,
                    " is forbidden (excluded)");
      pp::ICOD(r, p) = 0;
    } else {
      pp::ICOD(r, p) = dom;
    }
    // A zero or negative sigma would break the weights and the divisions just below, so it is
    // replaced by a small positive number.
    if (sigma < 1.0e-8f) sigma = 0.001f;
    pp::SIGM(r, p) = sigma;
    variance_sum += static_cast<double>(sigma) * sigma;
    // A flipping ratio of 1 means no difference between the two beam states, so the signal is the
    // distance from 1. With R = 1.05, sigma 0.02 and Rmub 2, 0.05 exceeds 0.04 and the reflection
    // counts as observed.
    const float y = flipping ? std::abs(v - 1.0f) : v;
    // For data given as F these sums are of F at this stage, in spite of the member names. They
    // are moved to the F sums after the loop.
    if (pps.Rmub * sigma <= y) {
      *all_sums(phase).f2 += y;
      *all_sums(phase).f2w += (y / sigma) * (y / sigma);
      *all_sums(phase).nobs += 1;
      if (has_k) {
        const phase_sums s = split_sums(phase, nk);
        *s.f2 += y;
        *s.f2w += (y / sigma) * (y / sigma);
        *s.nobs += 1;
      }
    }
    rvec3 hr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    if (nk != 0) {
      const auto& kv = phase.phase_kvectors.at(static_cast<std::size_t>(nk));
      for (int i = 0; i < 3; ++i) hr[static_cast<std::size_t>(i)] += kv[static_cast<std::size_t>(i + 1)].value;
    }
    // This is sin(theta)/lambda at the real indices, and lambda times it is used as sin(theta)
    // below.
    const float s = std::abs(reflections_utilities::hs_r(hr, phase.phase_cell));
    pp::refs(r, 4, p) = s;
    if (pps.Irf == -4) {
      pp::ASFA(r, p) = c[0];
      pp::BSFA(r, p) = c[1];
    }
    // 7. Values by data kind.
    if (!clusters) {
      // Without an orientation matrix the first extra real is taken as the squared sine itself.
      // All the following columns are shifted by one against the layout with a matrix.
      if (flipping && ub_flag != 1) {
        pp::GAM(r, p) = c[0];
        if (nuclear_given) {
          pp::refs(r, 5, p) = c[1];
          pp::refs(r, 6, p) = c[2];
          for (int i = 0; i < 3; ++i) pp::refs(r, i + 1, p) = c[static_cast<std::size_t>(i + 3)];
        } else {
          for (int i = 0; i < 3; ++i) pp::refs(r, i + 1, p) = c[static_cast<std::size_t>(i + 1)];
        }
      } else if (flipping) {
        if (nuclear_given) {
          pp::refs(r, 5, p) = c[0];
          pp::refs(r, 6, p) = c[1];
          for (int i = 0; i < 3; ++i) pp::refs(r, i + 1, p) = c[static_cast<std::size_t>(i + 2)];
        } else {
          for (int i = 0; i < 3; ++i) pp::refs(r, i + 1, p) = c[static_cast<std::size_t>(i)];
        }
        // The squared sine of the angle between UB h and the polarisation axis.
        std::array<double, 3> q{};
        for (int i = 0; i < 3; ++i)
          q[static_cast<std::size_t>(i)] = phase.ub_matrix[static_cast<std::size_t>(i)][0] * h +
                                           phase.ub_matrix[static_cast<std::size_t>(i)][1] * k +
                                           phase.ub_matrix[static_cast<std::size_t>(i)][2] * l;
        const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        // The third axis of the matrix frame is the polarisation axis. For q = (3, 0, 4) the
        // result is 1 - 16/25 = 0.36. A zero vector has no direction and gets 0.
        pp::GAM(r, p) = q2 > 0.0 ? static_cast<float>(1.0 - q[2] * q[2] / q2) : 0.0f;
      } else if (tof_sx) {
        // The extra reals are the wavelength, the scattering angle 2 theta in degrees, a
        // correction factor and a factor of the extinction pre-factor. The wavelength and
        // correction go to columns 5 and 6, from which wavelength_of and correction take them.
        pp::refs(r, 5, p) = c[0];
        pp::refs(r, 6, p) = c[2];
        const double half = std::sin(0.5 * c[1] * 0.017453292519943295);
        // The pre-factor is 1000 c[3] lambda^4 / (V^2 sin^2(theta)), with half holding sin(theta).
        pp::refs(r, 1, p) = static_cast<float>(1000.0 * c[3] * std::pow(c[0], 4) / (volume * volume * half * half));
        const float x = std::cos(c[1] * 0.017453292519943295f);
        // Here the phase's Ext_Model chooses the coefficients, 2 for Gaussian and 3 for
        // Lorentzian. The constant-wavelength branch below uses the selector of the file header
        // instead, where the same two are 1 and 2.
        if (phase.Ext_Model == 2) {
          pp::refs(r, 2, p) = extinction_correction::ag_theta(x);
          pp::refs(r, 3, p) = extinction_correction::bg_theta(x);
        } else if (phase.Ext_Model == 3) {
          pp::refs(r, 2, p) = extinction_correction::al_theta(x);
          pp::refs(r, 3, p) = extinction_correction::bl_theta(x);
        }
      } else {
        for (int i = 0; i < 3; ++i) pp::refs(r, i + 1, p) = c[static_cast<std::size_t>(i)];
      }
      // The pre-factor computed here overwrites column 1, and selectors 1 and 2 overwrite columns
      // 2 and 3 as well. With selector 0 the extra reals of the file stay in use.
      if (!tof_sx && ext_sel != 0) {
        // The extinction pre-factor and the Becker-Coppens coefficients at
        // the signed cos(2 theta) = 1 - 2 sin^2(theta).
        const float t = lambda * s;
        // The test has to come before the asin, whose argument is sin(theta).
        if (t > 1.0f) impossible_reflection(hr);
        const float S = std::sin(2.0f * std::asin(t));
        // For sin(theta) = 0.5 this gives 0.5, the cosine of 60 degrees. The sign is kept, so it
        // turns negative beyond 2 theta = 90 degrees, which a root of 1 - S^2 would lose.
        const float x = 1.0f - 2.0f * t * t;
        pp::refs(r, 1, p) = 1000.0f * lambda * lambda * lambda * extinction_correction::get_tbar(0.0f, 0.0f) / (S * volume * volume);
        if (ext_sel == 1) {
          pp::refs(r, 2, p) = extinction_correction::ag_theta(x);
          pp::refs(r, 3, p) = extinction_correction::bg_theta(x);
        } else if (ext_sel == 2) {
          pp::refs(r, 2, p) = extinction_correction::al_theta(x);
          pp::refs(r, 3, p) = extinction_correction::bl_theta(x);
        }
      }
    } else {
      // 8. Peak clusters.
      if (has_k) {
        pp::MLT(r, p) = dom;
        pp::ICOD(r, p) = 1;
      }
      if (subkind == 2) {
        // Without propagation vectors the multiplicity comes from the space group, not from the
        // file.
        if (!has_k) pp::MLT(r, p) = reflections_utilities::hkl_multi({h, k, l}, phase.phase_spacegroup, true);
        const float sin2 = s * s * lambda * lambda;
        if (sin2 > 1.0f) impossible_reflection(hr);
        float lp = 0.0f;
        loren(jtyp, cthm_mono, polarisation, muR, sin2, std::sqrt(1.0f - sin2), lp);
        // Lorentz factor and multiplicity are combined in column 1. The function correction
        // returns this column unchanged for clusters, so the calculated F^2 becomes comparable
        // with the integrated intensity.
        pp::refs(r, 1, p) = lp * pp::MLT(r, p);
      } else {
        // These clusters are given as F^2, so their factor is 1.
        pp::refs(r, 1, p) = 1.0f;
      }
    }
  }

  // 9. After the last line.
  const int points_room = rs.MaxPOINT - rs.MaxREFLT + offset + n + powder_before;
  if (pat.NPTS > points_room) too_many_reflections();
  if (n == 0) {
    pravon_inout::mess_cons(" No reflection read: Probably the format given in the INT file is wrong");
    pravon_inout::mess_cons(" The used format is: " + fmt);
    pravon_inout::mess_cons(" Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    pravon_inout::mess_cons(" In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    stop_closing(" Zero reflections!! ");
  }
  // From here on block_of and the offsets of the later phases see the reflections of this file.
  phase.n_int_refl = n;
  // The helper visits the reflections in the order in which they were read and uses the local
  // count n.
  auto each = [&](auto&& f) {
    for (int j = 1; j <= n; ++j) f(integ_index(offset, j));
  };
  if (kind == 1) {
    // F and sigma(F) become F^2 and 2 F sigma(F); the sums of F stay.
    phase.int_sum_f = phase.int_sum_f2;
    phase.int_sum_f_fund = phase.int_sum_f2_fund;
    phase.int_sum_f_sat = phase.int_sum_f2_sat;
    phase.int_sum_f2 = phase.int_sum_f2w = 0.0f;
    phase.int_sum_f2_fund = phase.int_sum_f2w_fund = phase.int_sum_f2_sat = phase.int_sum_f2w_sat = 0.0f;
    each([&](int r) {
      const float F = pp::FOBS(r, p);
      if (F < 0.0f) return;
      // The sigma follows from the derivative of F^2: F = 10 with sigma 0.2 becomes 100 with sigma
      // 4. A negative F is left as read, since squaring would turn it into a positive intensity.
      pp::SIGM(r, p) = 2.0f * F * pp::SIGM(r, p);
      pp::FOBS(r, p) = F * F;
      // The threshold is applied again to F^2. As sigma(F^2)/F^2 is twice sigma(F)/F, a reflection
      // that passed as F may fail here.
      if (pps.Rmub * pp::SIGM(r, p) > pp::FOBS(r, p)) return;
      // With unit weights the sum is left undivided at this point, and the common mean variance is
      // applied once after the loop.
      float w = pat.Iwg == 1 ? 1.0f : pp::SIGM(r, p) * pp::SIGM(r, p);
      if (pps.Rmuc > 0.9f && phase.int_chi2 > 0.1f) w *= phase.int_chi2;
      const float o = pp::FOBS(r, p);
      phase.int_sum_f2 += o;
      phase.int_sum_f2w += o * o / w;
      if (has_k) {
        const phase_sums sp = split_sums(phase, pp::IHKL(r, p));
        *sp.f2 += o;
        *sp.f2w += o * o / w;
      }
    });
  } else if (kind == 2) {
    phase.int_sum_f = phase.int_sum_f2;
  } else {
    phase.int_sum_f = phase.int_sum_f_fund = phase.int_sum_f_sat = 0.0f;
    each([&](int r) {
      const float o = pp::FOBS(r, p);
      if (pps.Rmub * pp::SIGM(r, p) > o) return;
      // With a threshold that is not negative, the test above has already turned away negative
      // intensities, so the root is taken of a number that is at least zero.
      const float f = std::sqrt(o);
      phase.int_sum_f += f;
      if (has_k) *split_sums(phase, pp::IHKL(r, p)).f += f;
    });
  }
  fortio::close(int_unit);
  // The mean variance of the reflections (of all of them when none is
  // observed; 0 for a file without reflections).
  const int nv = phase.int_nobs > 0 ? phase.int_nobs : n;
  phase.int_mean_variance = nv > 0 ? static_cast<float>(variance_sum / nv) : 0.0f;
  if (pat.Iwg == 1 && phase.int_mean_variance > 0.0f) {
    // The mean variance is the common divisor of unit weighting. The test for a positive value
    // avoids a division by zero.
    phase.int_sum_f2w /= phase.int_mean_variance;
    if (has_k) {
      phase.int_sum_f2w_fund /= phase.int_mean_variance;
      phase.int_sum_f2w_sat /= phase.int_mean_variance;
    }
  }
  fortio::write(listing_unit, "(a,f8.3,a)", " -> Reflections included only when F2>", pps.Rmub, "* sF2");
  fortio::write(listing_unit, "(a,i8,a,i8)", " -> Nobserv (I>n*sigma): ", phase.int_nobs, " -> Numb. reflections: ", n);
  fortio::write(listing_unit, "(a,f16.4,a,f16.4,a,f16.4)", " -> SumF:", phase.int_sum_f, " SumF2:", phase.int_sum_f2,
                " SumF2w:", phase.int_sum_f2w);
  listing(" => Weighting Scheme:");
  if (pat.Iwg == 1) {
    listing(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    fortio::write(listing_unit, "(a,f16.4)", "    Mean Variance for unit Weighting:", phase.int_mean_variance);
  } else if (pat.Iwg == 2) {
    listing(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    listing(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

// =====================================================================
void write_hkl_sx(int ph, int p) {
  // Note the order of the arguments, phase before pattern, which is the reverse of read_integ_hkl.
  const pp::refinement_state_type& rs = state();
  const pp::phase_state& phase = phase_of(ph);
  const bool has_k = phase.Nvk != 0;
  // The unit is shared with the reader and may still be connected, so it is closed before the new
  // file is opened on it.
  fortio::close(int_unit);
  const std::string name = fortio::trim(pravon_inout::job_code) + ".int";
  if (!fortio::open(int_unit, name, fortio::file_status::replace).ok())
    stop(" => Error opening file: " + name + " Unit:15");
  fortio::write_record(int_unit, fortio::fixlen(rs.title, 80));
  // The same text is declared in the file and used to write the reflections. Both must stay
  // identical, or the file would not read back with its own format.
  const char* layout = has_k ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  fortio::write_record(int_unit, layout);
  if (phase.ub_given == 0) {
    fortio::write_record(int_unit, "!  Lambda  Itypdata  iPow ");
    fortio::write(int_unit, "(f8.4,2i8)", phase.int_lambda, phase.int_data_kind, phase.int_data_subkind);
  } else {
    fortio::write_record(int_unit, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    // Polarisations and the matrix flag are written only when a matrix follows, since the flag of
    // 1 is what makes the reader expect the three rows.
    fortio::write(int_unit, "(f8.4,2i8,2f10.5,i5)", phase.int_lambda, phase.int_data_kind, phase.int_data_subkind,
                  rs.beam_pol_plus, rs.beam_pol_minus, 1);
    for (const auto& row : phase.ub_matrix) fortio::write(int_unit, "(3f9.4)", row);
  }
  if (has_k) {
    fortio::write(int_unit, "(i5)", phase.Nvk);
    for (int j = 1; j <= phase.Nvk; ++j) {
      const auto& kv = phase.phase_kvectors(j);
      fortio::write(int_unit, "(i5,3f10.5)", j, kv[1].value, kv[2].value, kv[3].value);
    }
  }
  // The column heading as a comment line, so that the file reads back.
  fortio::write_record(int_unit, has_k ? "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)"
                                       : "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  // The data in the widths the declared format reads.
  const fortio::format line(layout);
  int before = 0;
  for (int j = 1; j < ph; ++j) before += phase_of(j).n_int_refl;
  for (int j = 1; j <= phase.n_int_refl; ++j) {
    // Counting up in j gives the reflections in the order in which they were read.
    const int r = integ_index(before, j);
    const reflection_code c = unpack_code(pp::IREFS(r, p));
    const std::array<int, 3> h{c.h, c.k, c.l};
    if (has_k)
      fortio::write(int_unit, line, h, pp::IHKL(r, p), pp::FOBS(r, p), 0.1f, 1, pp::CORR(r, p), pp::GAM(r, p));
    else
      fortio::write(int_unit, line, h, pp::FOBS(r, p), 0.1f, 1, pp::CORR(r, p), pp::GAM(r, p));
  }
  fortio::close(int_unit);
}

void intensity_clusters(int n, int ph, int p) {
  const pp::phase_state& phase = phase_of(ph);
  const pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
  const pp::pattern_state& pat = pattern_of(p);
  constexpr int cluster_unit = 26;
  // FHASEN links each entry to its reflection, and nothing below can work without it. With n = 0
  // it is not needed, and a file with its header alone is written.
  if (n > 0 && !pp::FHASEN.allocated()) stop(" The entries of the peak-cluster file are missing (FHASEN) ");
  // 1. The file, or the opener's message.
  pravon_inout::openfile(22, p, ph);
  if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);
  const bool has_k = phase.Nvk != 0;
  fortio::write(cluster_unit, "(a,i3,1x,a30,a)", "! Phase No: ", ph, fortio::fixlen(phase.phase_name, 30),
                "  Overlapped reflections re-grouped ");
  // This line must state the same format as the one used for the entries further down.
  fortio::write_record(cluster_unit, fortio::fixlen(has_k ? "(4i4,2f16.5,i4,3f14.4)" : "(3i4,2f16.5,i4,3f14.4)", 30));
  if (pps.Jtyp == -1) {
    // The pattern's Lambda slot is taken as the full angle in degrees, halved, and its sine
    // written where the other files have the wavelength. The -2 tells the reader that the values
    // are cluster F^2 by time of flight.
    fortio::write(cluster_unit, "(f9.5,2i4)", math_gen::sind_sp(0.5f * pat.pattern_params[pp::glb_slot::Lambda].value), 0,
                  -2);
  } else {
    // Subkind 1 is written for Jvi -11 and makes the reader treat the lines as ordinary F2 data,
    // while 2 makes it treat them as clusters and take muR from the next field.
    fortio::write(cluster_unit, "(f9.5,2i4,f10.4)", pat.lambda1, 0, phase.Jvi == -11 ? 1 : 2, pat.muR);
    if (phase.Jvi != -11 && pps.Jtyp == 0) fortio::write(cluster_unit, "(2f10.4)", pat.Cthm, pat.Rpolarz);
  }
  if (has_k) {
    fortio::write(cluster_unit, "(i4)", phase.Nvk);
    for (int j = 1; j <= phase.Nvk; ++j) {
      const auto& kv = phase.phase_kvectors(j);
      fortio::write(cluster_unit, "(i3,3f10.5)", j, kv[1].value, kv[2].value, kv[3].value);
    }
  }
  // 2. The thresholds.
  const float cw = pps.Rmub < 0.01f ? 1.0f : pps.Rmub;
  const float ci = pps.Rmuc < 0.01f ? 0.2f : pps.Rmuc;
  listing("");
  listing(" ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:");
  listing("");
  fortio::write(listing_unit, "(a,f5.2)", "   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw = ", cw);
  fortio::write(listing_unit, "(a,f5.2)", "   b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci  ci = ", ci);
  listing("");
  // 3-4. Grouping: an entry joins the next one when they overlap.
  auto refl = [&](int e) { return static_cast<int>(std::lround(pp::FHASEN(e, p))); };
  double S = 0.0, Q = 0.0;
  // FOBS and SIGM are changed in place, entry by entry. The comparison with entry e + 1 is sound
  // because that entry still has its own intensity when e is handled.
  for (int e = 1; e < n; ++e) {
    const int a = refl(e), b = refl(e + 1);
    S += pp::FOBS(e, p);
    Q += static_cast<double>(pp::SIGM(e, p)) * pp::SIGM(e, p);
    const float delta = pp::refs(b, 2, p) - pp::refs(a, 2, p);
    const float W = pp::refs(b, 1, p) + pp::refs(a, 1, p);
    // With cw = 0.5, widths 0.2 and 0.2 and a distance of 0.15, condition a fails because 0.15 is
    // above 0.1. Condition b joins the entries if the next intensity is below ci times the running
    // sum, for instance 10 against 0.2 x 100.
    if (delta < W * cw * 0.5f || (pp::FOBS(e + 1, p) < S * ci && delta < W * 0.5f)) {
      // The value -1 marks a member whose sum goes on, and calculate_phases reads it in that
      // sense. S and Q are kept for the next entry.
      pp::FOBS(e, p) = -1.0f;
    } else {
      // The last member of a cluster carries its total. Intensities 10 and 20 with sigmas 3 and 4
      // become -1 and 30, the latter with sigma 5.
      pp::FOBS(e, p) = static_cast<float>(S);
      pp::SIGM(e, p) = static_cast<float>(std::sqrt(Q));
      S = Q = 0.0;
    }
  }
  if (n >= 1) {
    // The last entry has no successor and always closes a cluster. If the one before it was
    // closed, S and Q are 0 and its own values remain.
    pp::FOBS(n, p) = static_cast<float>(pp::FOBS(n, p) + S);
    pp::SIGM(n, p) = static_cast<float>(std::sqrt(Q + static_cast<double>(pp::SIGM(n, p)) * pp::SIGM(n, p)));
  }
  // 5-6. The lines, with the small-sigma rule.
  const fortio::format line(has_k ? "(4i4,2f16.5,i4,3f14.4)" : "(3i4,2f16.5,i4,3f14.4)");
  auto write_entry = [&](int e) {
    // An entry with practically no intensity and no sigma would get an enormous weight when the
    // file is read, so its sigma is set to 1. The -1 of a cluster member is not touched.
    if (pp::FOBS(e, p) >= 0.0f && pp::FOBS(e, p) < 0.001f && pp::SIGM(e, p) < 0.001f) pp::SIGM(e, p) = 1.0f;
    // Two kinds of index meet here: FOBS and SIGM belong to the entry e, while the indices,
    // multiplicity, structure-factor parts and position belong to the reflection r.
    const int r = refl(e);
    const reflection_code c = unpack_code(pp::IREFS(r, p));
    const std::array<int, 3> h{c.h, c.k, c.l};
    if (has_k)
      fortio::write(cluster_unit, line, h, pp::IHKL(r, p), pp::FOBS(e, p), pp::SIGM(e, p), pp::MLT(r, p), pp::ASFA(r, p),
                    pp::BSFA(r, p), pp::refs(r, 2, p));
    else
      fortio::write(cluster_unit, line, h, pp::FOBS(e, p), pp::SIGM(e, p), 1, pp::ASFA(r, p), pp::BSFA(r, p),
                    pp::refs(r, 2, p));
  };
  if (pat.Uni == 1) {
    // Time of flight: the clusters from the last to the first, each with its
    // members in decreasing order before its closing line.
    int end = n;
    while (end >= 1) {
      int start = end;
      while (start > 1 && pp::FOBS(start - 1, p) == -1.0f) --start;
      // With FOBS of -1, -1, 30, -1, 12 the entries come out as 4, 5 and then 2, 1, 3. The closing
      // line stays last in its cluster, which the calculation needs because it sums until it meets
      // an observation that is not negative.
      for (int e = end - 1; e >= start; --e) write_entry(e);
      write_entry(end);
      end = start - 1;
    }
  } else {
    // In ascending order each closing line already follows the other members of its cluster.
    for (int e = 1; e <= n; ++e) write_entry(e);
  }
  fortio::close(cluster_unit);
}

}  // namespace reflections_mod
