// read_pcr_mod: the profile records of a phase in every pattern it takes
// part in (scale, widths, cell, asymmetry, preferred orientation, shifts,
// size and strain models, further parameters, special reflections), its
// propagation vectors and its chirality record.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TSLB_cryst_types.h"
#include "TSLB_propagk.h"
#include "pn_pcr.h"
#include "pn_pcr_detail.h"
#include "pravon_params.h"
#include "pravon_codes.h"

namespace read_pcr_mod {

using namespace detail;

namespace {

namespace pp = pravon_params;
namespace sl = pravon_params::prof_slot;
using table = fortio::one_based<pp::coded_value, pp::MPAR>;

pp::coded_value& slot(table& t, int s) { return t(s); }

// Reads one line of values and one of codes into slots that need not be adjacent; the order of the
// list is the order of the numbers on the line. Both lines go to temporaries first, so a failed
// read leaves the table untouched. The temporaries hold 24 numbers, which bounds the length of the
// list.
bool slots(table& t, std::initializer_list<int> s) {
  std::vector<pp::coded_value*> p;
  for (int k : s) p.push_back(&slot(t, k));
  float v[24]{}, c[24]{};
  const int n = static_cast<int>(s.size());
  if (!reals(n, std::span<float>(v, s.size()))) return false;
  if (!reals(n, std::span<float>(c, s.size()))) return false;
  for (int k = 0; k < n; ++k) {
    p[static_cast<std::size_t>(k)]->value = v[k];
    p[static_cast<std::size_t>(k)]->code = c[k];
  }
  return true;
}

// Three reals of an axis vector.
bool axis(std::array<float, 3>& a) { return fields("fff", a[0], a[1], a[2]); }

// Lines of the Laue-class terms: counts per line, slots from first.
bool term_lines(table& t, int first, std::initializer_list<int> counts) {
  // The lines fill one unbroken run of slots: counts {5, 4} from Strain1 put the first line in
  // Strain1 to Strain1 + 4 and the second in Strain1 + 5 to Strain1 + 8.
  for (int n : counts) {
    if (!values_and_codes(t, first, n)) return false;
    first += n;
  }
  return true;
}

// Step 13: satellite and hkl-dependent shifts.
bool read_shifts(int iph, table& t) {
  auto& ph = state().phase[iph];
  if (!fields("fffi", slot(t, sl::Shift1).value, slot(t, sl::Shift1 + 1).value, slot(t, sl::Shift1 + 2).value, ph.ModS))
    return false;
  float c[3]{};
  if (!reals(3, std::span<float>(c, 3))) return false;
  for (int k = 0; k < 3; ++k) slot(t, sl::Shift1 + k).code = c[k];
  // ModS selects what follows: magnitude 1 an axis, a negative number of conditions a list, 101 to
  // 114 the D2 and D4 term lines, and other values nothing more.
  const int m = ph.ModS;
  if (std::abs(m) == 1) return axis(ph.shift_axis);
  // For -2 and below the magnitude is the number of condition lines, so -3 reads three of them
  // into Shf1 to Shf1 + 2. The value -102 is kept out because it shares the term lines of 102
  // below.
  if (m < -1 && m != -102) {
    if (-m > pp::MAX_SHIFT_COND) {
      error({" Too many shift conditions! "});
      return false;
    }
    for (int i = 1; i <= -m; ++i) {
      auto& n = ph.shift_cond(i);
      auto& s = slot(t, sl::Shf1 + i - 1);
      if (!fields("iiiiiff", n[0], n[1], n[2], n[3], n[4], s.value, s.code)) return false;
    }
    return true;
  }
  // The D2 line comes before the D4 lines, and the short circuit leaves the D4 lines unread when
  // the D2 line fails.
  auto d2_d4 = [&](int n2, std::initializer_list<int> n4) {
    return term_lines(t, sl::D2_Shf, {n2}) && term_lines(t, sl::D4_Shf, n4);
  };
  switch (m) {
    case 101: return d2_d4(6, {5, 5, 5});
    case 102:
    case -102: return d2_d4(4, {5, 4});
    case 103: return d2_d4(3, {6});
    case 104: case 105: case 106: case 107: return d2_d4(2, {4});
    case 108: case 109: case 110: case 111: case 112: return d2_d4(2, {3});
    case 113: case 114: return d2_d4(1, {2});
    default: return true;
  }
}

// Step 14: the size model (Str <= 1).
bool read_size(int iph, table& t) {
  auto& ph = state().phase[iph];
  const int m = ph.Size_Model;
  if (std::abs(m) == 1) return axis(ph.size_axis);
  // From -2 to -9 the magnitude is the number of condition lines: -4 reads four lines of eight
  // integers, a value and a code into Size1 to Size1 + 3. Values from -10 to -14 and from 2 to 14
  // read nothing here.
  if (m >= -9 && m <= -2) {
    for (int i = 1; i <= -m; ++i) {
      auto& n = ph.size_cond(i);
      auto& s = slot(t, sl::Size1 + i - 1);
      if (!fields("iiiiiiiiff", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], s.value, s.code)) return false;
    }
    return true;
  }
  // Six terms fill Size1 to Size1 + 5; for magnitudes 15, 16 and 21 a further three fill Size1 + 6
  // to Size1 + 8.
  if (std::abs(m) >= 15) {
    if (!values_and_codes(t, sl::Size1, 6)) return false;
    const int a = std::abs(m);
    if (a == 15 || a == 16 || a == 21) return values_and_codes(t, sl::Size1 + 6, 3);
  }
  return true;
}

bool generalised_size(table& t) { return values_and_codes(t, sl::Size1, 6); }
bool twelve_strains(table& t) { return term_lines(t, sl::Strain1, {6, 6}); }

// Steps 15 and 16: strain and generalised size.
bool read_strain(int iph, table& t) {
  auto& ph = state().phase[iph];
  const int sm = ph.Strain_Model;
  // With Str 0 the first three strain slots have already come from the scale line in read_block,
  // so the five extra terms start at Strain1 + 3.
  if (ph.Str == 0) {
    if (sm == 7 && !axis(ph.strain_axis)) return false;
    if (sm >= 9 && !values_and_codes(t, sl::Strain1 + 3, 5)) return false;
  }
  switch (ph.Str) {
    case 2: return generalised_size(t);
    case 3: return generalised_size(t) && twelve_strains(t);
    case 1:
    case -1:
      // Strain model 0 takes the twelve general terms and returns at once, so no generalised size
      // is read for it even when Str is -1. For the other models Str -1 reads the size line first
      // and the strain terms after it.
      if (sm == 0) return twelve_strains(t);
      if (ph.Str == -1 && !generalised_size(t)) return false;
      switch (sm) {
        case 1: return term_lines(t, sl::Strain1, {5, 5, 5});
        case 2: case -2: return term_lines(t, sl::Strain1, {5, 4});
        case 3: return term_lines(t, sl::Strain1, {6});
        case 4: case 5: case 6: case 7: return term_lines(t, sl::Strain1, {4});
        case 8: case 9: case 10: case 11: case 12: return term_lines(t, sl::Strain1, {3});
        case 13: case 14: return term_lines(t, sl::Strain1, {2});
        default: return true;
      }
    default: return true;
  }
}

// Metric product of an index vector with itself: w^T G* w.
float metric_length(const crystal_types::crystal_cell_type& c, const std::array<float, 3>& w) {
  // The double sum yields a squared length and no root is taken. In a cubic cell with an edge of 4
  // the vector (1, 1, 0) gives 2/16 = 0.125; a zero vector gives 0.
  float s = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      s += w[static_cast<std::size_t>(i)] * c.GR[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
           w[static_cast<std::size_t>(j)];
  return s;
}

// What keeps six numbers from being a cell, or "" for a cell: lengths and
// angles finite and positive, angles below 180 degrees that close a volume,
// and a metric that single precision holds.
std::string shown(std::string_view fmt, float v) { return fortio::trim(fortio::adjustl(fortio::edit(fmt, v))); }

std::string cell_fault(const float (&cv)[6]) {
  static const char* const names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  using kind = crystal_types::cell_fault_found::kind;
  const crystal_types::cell_fault_found f =
      crystal_types::find_cell_fault(cv, {.small_angle_is_right = false, .metric_check = true});
  // Names the single offending number through f.index, so it is used just for the kinds of fault
  // that concern one number; the angle faults below print all three angles instead.
  auto given = [&] { return std::string(names[f.index]) + " = " + shown("G14.6", cv[f.index]); };
  switch (f.what) {
    case kind::none: return {};
    case kind::not_finite: return given() + " is not a finite number";
    case kind::not_positive_edge: return given() + " is not a positive length";
    case kind::angle_out_of_range: return given() + " is not an angle between 0 and 180 degrees";
    case kind::angles_reach_360:
    case kind::angle_not_below_others:
    case kind::no_volume:
      return "the angles " + shown("F9.3", cv[3]) + ", " + shown("F9.3", cv[4]) + ", " + shown("F9.3", cv[5]) +
             " enclose no volume";
    case kind::volume_out_of_range: return "the volume " + shown("G14.6", f.volume) + " is out of range";
  }
  return {};
}

// Step 19: the cell through the cell constraints, the phase's cell and the
// metric quantities of the pattern.
void store_cell(int iph, int ipat) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  auto& q = rs.phase_pattern[iph][ipat];
  auto& cx = pp::cellx;
  // pp::cellx is shared working storage. The six numbers go in, cell_const is called, and the
  // slots, cell_param and the metric are then all taken from cellx, so that they describe the same
  // cell.
  for (int k = 1; k <= 6; ++k) cx.cell[static_cast<std::size_t>(k)] = q.prof_param(sl::Cell + k - 1).value;
  pravon_codes::cell_const(iph, ipat, 0);
  for (int k = 1; k <= 6; ++k) {
    q.prof_param(sl::Cell + k - 1).value = cx.cell[static_cast<std::size_t>(k)];
    q.cell_param(k) = cx.cell[static_cast<std::size_t>(k)];
  }
  // The Cartesian frame of the whole program, x along a: the one the cycles
  // rebuild the phase's cell record in.
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({cx.cell[1], cx.cell[2], cx.cell[3]}, {cx.cell[4], cx.cell[5], cx.cell[6]}, cell, "A");
  cx.metric = pravon_params::metric_coefficients(cell);
  // The first pattern to reach this point supplies the phase's cell; later patterns leave it alone
  // and keep their own numbers in cell_param.
  if (ph.phase_cell_stored == 0) {
    ph.phase_cell = cell;
    ph.phase_cell_stored = 1;
  }
  // The axes must have been read by now, which is why read_block calls this function after the
  // shift, size, strain and orientation records. The three phase-level results are overwritten for
  // each pattern, while po_axis_sq belongs to the pattern.
  ph.size_axis_sq = metric_length(cell, ph.size_axis);
  ph.strain_axis_sq = metric_length(cell, ph.strain_axis);
  ph.shift_axis_sq = metric_length(cell, ph.shift_axis);
  for (int k = 1; k <= q.n_po_axes; ++k)
    q.po_axis_sq(k) = metric_length(cell, q.po_axis(k));
}

// The records of phase iph in pattern ipat.
bool read_block(int iph, int ipat, bool first_pattern) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  auto& pat = rs.pattern[ipat];
  auto& q = rs.phase_pattern[iph][ipat];
  table& t = q.prof_param;
  // Chooses between two layouts of the scale, width and asymmetry lines. Cry 4 forces the sx
  // layout for the phase whatever its Irf is.
  const bool sx = std::abs(q.Irf) == 4 || rs.Cry == 4;

  // 1-3. Scale line.
  if (sx) {
    // This form of the line carries no strain model, so the field is zeroed; the Lorentzian strain
    // record further down is then not expected.
    ph.Strain_Model = 0;
    float v[6]{};
    if (!fields("ffffffi", v[0], v[1], v[2], v[3], v[4], v[5], ph.Num_ScaleFact)) return false;
    float c[6]{};
    if (!reals(6, std::span<float>(c, 6))) return false;
    for (int d = 1; d <= 6; ++d) slot(t, sl::scale_slot(d)) = {v[d - 1], c[d - 1], 0, 0.0f};
  } else {
    // The numbers on the line go to slots that are not adjacent, and this list fixes which number
    // goes where.
    const int s[6] = {sl::Scale, sl::Extinc, sl::Bov, sl::Strain1, sl::Strain1 + 1, sl::Strain1 + 2};
    float v[6]{};
    if (!fields("ffffffi", v[0], v[1], v[2], v[3], v[4], v[5], ph.Strain_Model)) return false;
    for (int k = 0; k < 6; ++k) slot(t, s[k]).value = v[k];
    float c[6]{};
    if (!reals(6, std::span<float>(c, 6))) return false;
    for (int k = 0; k < 6; ++k) slot(t, s[k]).code = c[k];
    // For Npr below 4 the extinction and strain values are kept but their codes are cleared.
    if (q.Npr < 4)
      for (int k : {sl::Extinc, sl::Strain1, sl::Strain1 + 1, sl::Strain1 + 2}) slot(t, k).code = 0.0f;
  }
  if (std::abs(q.Irf) == 4) {
    // Scale factors beyond the sixth come in groups of six that start at 7, 13 and 19. A group is
    // read whole as soon as its first member is needed: Num_ScaleFact 8 reads factors 7 to 12, and
    // 6 reads none.
    for (int first = 7; first <= 19; first += 6) {
      if (ph.Num_ScaleFact < first) break;
      float v[6]{}, c[6]{};
      if (!reals(6, std::span<float>(v, 6)) || !reals(6, std::span<float>(c, 6))) return false;
      for (int d = 0; d < 6; ++d) slot(t, sl::scale_slot(first + d)) = {v[d], c[d], 0, 0.0f};
    }
  }
  if (std::abs(ph.Jbt) == 2 && pat.Uni == 1) slot(t, sl::Extinc) = {};

  // 4-5. Width lines.
  if (sx) {
    // The seventh model field on this line is Ext_Model, so Size_Model is zeroed and read_size
    // later finds nothing to read.
    ph.Size_Model = 0;
    float v[7]{};
    if (!fields("fffffffi", v[0], v[1], v[2], v[3], v[4], v[5], v[6], ph.Ext_Model)) return false;
    float c[7]{};
    if (!reals(7, std::span<float>(c, 7))) return false;
    for (int k = 0; k < 7; ++k) slot(t, sl::Ext1 + k) = {v[k], c[k], 0, 0.0f};
    // A non-zero code on the first extinction term needs a model to act on, so model 0 becomes 1.
    if (std::fabs(c[0]) > 0.001f && ph.Ext_Model == 0) ph.Ext_Model = 1;
  } else {
    const int s[7] = {sl::U, sl::V, sl::W, sl::X, sl::Y, sl::GauSiz, sl::LorSiz};
    float v[7]{};
    if (!fields("fffffffi", v[0], v[1], v[2], v[3], v[4], v[5], v[6], ph.Size_Model)) return false;
    float c[7]{};
    if (!reals(7, std::span<float>(c, 7))) return false;
    for (int k = 0; k < 7; ++k) slot(t, s[k]) = {v[k], c[k], 0, 0.0f};
  }
  if (std::abs(q.Irf) != 4 && (q.Npr == 11 || pat.Uni == 1) && !values_and_codes(t, sl::Ur, 5)) return false;

  // 6. The cell, with the phase's remark after "#" on the first pattern.
  std::string line;
  if (!next_data_line(line)) return false;
  // The line is taken raw because the remark has to be cut off before the numbers are read. The
  // stored remark keeps its "#" and is brought to 80 characters.
  if (const std::size_t hash = line.find('#'); hash != std::string::npos) {
    if (first_pattern) ph.phase_comment = fortio::fixlen(line.substr(hash), 80);
    line = fortio::fixlen(line.substr(0, hash), 256);
  }
  float cv[6]{};
  if (!fields_in_hand(line, "ffffff", cv[0], cv[1], cv[2], cv[3], cv[4], cv[5])) return false;
  // Checked before anything is stored, so store_cell does not build a metric from a cell that
  // encloses no volume.
  if (const std::string fault = cell_fault(cv); !fault.empty()) {
    error({" Impossible cell of phase" + fortio::edit("I3", iph) + " at line " +
               std::to_string(string_utilities::findfmt_lines_read) + " of the PCR file:",
           "   " + fault});
    return false;
  }
  float cc[6]{};
  if (!reals(6, std::span<float>(cc, 6))) return false;
  for (int k = 0; k < 6; ++k) slot(t, sl::Cell + k) = {cv[k], cc[k], 0, 0.0f};

  // 7-8. Asymmetry and preferred-orientation parameters.
  if (sx) {
    // The line of cell codes has to be read to stay in step with the file, but in this layout the
    // codes are discarded.
    for (int k = 0; k < 6; ++k) slot(t, sl::Cell + k).code = 0.0f;
    float v[5]{}, c[5]{};
    if (!reals(5, std::span<float>(v, 5)) || !reals(5, std::span<float>(c, 5))) return false;
    slot(t, sl::x_Lambda_2) = {v[0], c[0], 0, 0.0f};
    for (int k = 1; k <= 4; ++k) q.sx_unused[static_cast<std::size_t>(k)] = {v[k], c[k], 0, 0.0f};
  } else if (q.Npr != 7) {
    if (!slots(t, {sl::Pref1, sl::Pref2, sl::Asy1, sl::Asy2, sl::Asy2 + 1, sl::Asy2 + 2})) return false;
  } else {
    // Npr 7 carries S_L and D_L at the end of this record, eight numbers in place of six. That is
    // why 7 is left out of the condition that reads these two from a line of their own further
    // down.
    if (!slots(t, {sl::Pref1, sl::Pref2, sl::Asy1, sl::Asy2, sl::Asy2 + 1, sl::Asy2 + 2, sl::S_L, sl::D_L})) return false;
  }
  if (pat.Uni == 1 && q.Npr == 10 && !values_and_codes(t, sl::alph0t, 4)) return false;

  // 9. Phase-dependent zero and displacement.
  if (q.Ph_Shift != 0 && !values_and_codes(t, sl::Zero_ph, 3)) return false;

  // 10. Preferred orientation.
  if (pat.Nor == 1) {
    // An entry below 0.00001, zero and negative numbers included, becomes 1; the axes of Nor 2 and
    // 3 get the same treatment below.
    if (slot(t, sl::Pref1).value < 0.00001f) slot(t, sl::Pref1).value = 1.0f;
  } else if (pat.Nor == 2 || pat.Nor == 3) {
    if (!fields("ii", q.n_po_axes, q.N_Int_steps)) return false;
    // Zero steps means the default of 20, for Nor 3 alone; with Nor 2 a zero stays.
    if (q.N_Int_steps == 0 && pat.Nor == 3) q.N_Int_steps = 20;
    if (q.n_po_axes > pp::MAX_PO_AXES) {
      error({"  Maximum 5 preferred orientation directions"}, -2);
      return false;
    }
    for (int k = 1; k <= q.n_po_axes; ++k) {
      auto& d = q.po_axis(k);
      auto& md = slot(t, sl::po_mdr(k));
      auto& fr = slot(t, sl::po_fraction(k));
      if (!fields("fffffff", d[0], d[1], d[2], md.value, md.code, fr.value, fr.code)) return false;
      if (md.value < 0.00001f) md.value = 1.0f;
    }
    // The last fraction loses its code. With three axes the codes of the first two stand; with one
    // axis its sole fraction has none.
    if (q.n_po_axes >= 1) slot(t, sl::po_fraction(q.n_po_axes)).code = 0.0f;
  }

  // 11-12. Second-wavelength widths, shape or absorption terms.
  if (pat.Ratio_neg == 1 && !values_and_codes(t, sl::U_Lam2, 3)) return false;
  if (q.Npr == 4 || q.Npr >= 8) {
    auto& a = slot(t, sl::S_L);
    auto& b = slot(t, sl::D_L);
    if (!fields("ffff", a.value, a.code, b.value, b.code)) return false;
  }

  // 13-17. Shifts, size, strain, Lorentzian strain.
  if (ph.Sol == 1 && !read_shifts(iph, t)) return false;
  // For Str 2 and 3 the size terms are read by read_strain as generalised size, so they are not
  // looked for here.
  if (ph.Str <= 1 && !read_size(iph, t)) return false;
  if (!read_strain(iph, t)) return false;
  if (ph.Strain_Model != 0 && q.Npr >= 7) {
    auto& s = slot(t, sl::LorStr);
    if (!fields("ff", s.value, s.code)) return false;
  }

  // 18. Further parameters.
  if (ph.Furth > 0) {
    // Parameter k goes to slot Further + k, so the last one used is Further + Furth and must not
    // pass MPAR. Names are indexed from 1 as well, hence the extra element; the list is rebuilt
    // for each pattern, so the names of the last one read remain.
    if (sl::Further + ph.Furth > pp::MPAR) {
      limit_error("further parameters (Furth)", ph.Furth, pp::MPAR - sl::Further);
      return false;
    }
    ph.further_name.assign(static_cast<std::size_t>(ph.Furth) + 1, std::string());
    for (int k = 1; k <= ph.Furth; ++k) {
      std::string name(9, ' ');
      auto& s = slot(t, sl::Further + k);
      if (!fields("9ff", name, s.value, s.code)) return false;
      ph.further_name[static_cast<std::size_t>(k)] = name;
    }
  }

  // 19. The cell and the special reflections.
  store_cell(iph, ipat);
  read_special_refl(iph, ipat);
  // read_special_refl returns nothing, so its outcome is picked up here.
  return !failed();
}

}  // namespace

void read_phprof(int iph) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  bool first = true;
  for (int p = 1; p <= rs.NPATT; ++p) {
    // A pattern the phase does not contribute to has no records and leaves first set. The remark
    // on the cell line is therefore taken from the first contributing pattern, even if that is
    // pattern 2 or later.
    if (rs.phase_pattern[iph][p].contrib == 0) continue;
    if (!read_block(iph, p, first)) return;
    first = false;
  }

  // 20. Propagation vectors.
  for (int v = 1; v <= ph.Nvk; ++v) {
    auto& k = ph.phase_kvectors(v);
    if (!fields("fff", k[1].value, k[2].value, k[3].value)) return;
    if (!fields("fff", k[1].code, k[2].code, k[3].code)) return;
  }

  // The chirality record and the change of Irf below apply to Jbt of magnitude 1 with at least one
  // propagation vector.
  if (std::abs(ph.Jbt) != 1 || ph.Nvk < 1) return;
  // 21. Chirality.
  ph.chiral_flag = 0;
  bool all_equivalent = true;
  const std::string lattice = fortio::fixlen(ph.phase_spacegroup.lattice_letter, 1);
  for (int v = 1; v <= ph.Nvk; ++v) {
    const auto& k = ph.phase_kvectors(v);
    // A vector is equivalent to its negative when the two differ by a reciprocal lattice vector.
    // In a P lattice (0.5, 0, 0) is, since the difference is (1, 0, 0); (0.3, 0, 0) is not. One
    // vector that fails the test is enough to look for a chirality record.
    if (!propagation_vectors::k_equiv_minus_k({k[1].value, k[2].value, k[3].value}, lattice)) all_equivalent = false;
  }
  if (!all_equivalent) {
    std::string line;
    // The record is optional, so the next line is read on trial. The word has to appear in just
    // this mixture of cases. When no line is left, the flag stays 0 and the phase goes on.
    if (raw_line(line)) {
      if (line.find("Chiral") != std::string::npos) {
        ph.chiral_flag = 1;
        // One value and code line is read per pattern, including patterns the phase does not
        // contribute to.
        for (int p = 1; p <= rs.NPATT; ++p) {
          auto& s = rs.phase_pattern[iph][p].prof_param(sl::Chiral);
          if (!fields("ff", s.value, s.code)) return;
        }
      } else {
        // The line belongs to whatever follows, so it is handed back for the next reader.
        step_back();
      }
    }
  }
  // 22. Magnetic phases generate their reflections as satellites.
  for (int p = 1; p <= rs.NPATT; ++p)
    if (rs.phase_pattern[iph][p].Irf == 0) rs.phase_pattern[iph][p].Irf = -1;
}

}  // namespace read_pcr_mod
