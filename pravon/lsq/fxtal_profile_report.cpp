// The blocks of the cycle report that profile_param writes for one phase in
// one pattern: values, shifts and standard deviations of the phase-and-
// pattern slots in the listing (.out), values and standard deviations in the
// summary (.sum) and keyed records in the refined-parameter file (.rpa).
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

using lsd::profile_work;

// Slot numbers: a braced list, the vector of a table or a run from range.
using slot_list = std::span<const int>;
// The span points into the temporary array behind the braced list, which lives until the end of
// the full call expression. Pass the result straight on; a stored one would dangle.
slot_list slots_of(std::initializer_list<int> l) { return {l.begin(), l.size()}; }

using lsd::list;

// Everything a block needs for one phase in one pattern: references into the refinement state, so
// values are read as they stand at the time of writing, while shifts and deviations come from the
// shared profile_work. Each report function builds its own.
struct writer {
  int p, ph;
  bool full, final, rpa;
  const pp::pattern_state& pat;
  const pp::phase_state& phase;
  const pp::phase_pattern_state& q;

  // full selects the listing and final the summary, independently of each other; keyed records
  // need both a final report and a positive Rpa.
  writer(int p_, int ph_, int full_report, int final_report)
      : p(p_),
        ph(ph_),
        full(full_report != 0),
        final(final_report != 0),
        rpa(final_report != 0 && lsd::rs().Rpa > 0),
        pat(lsd::rs().pattern(p_)),
        phase(lsd::rs().phase(ph_)),
        q(lsd::rs().phase_pattern(ph_)(p_)) {}

  bool tof() const { return pat.Uni == 1; }
  float value(int k) const { return q.prof_param(k).value; }
  float shift(int k) const { return profile_work.shift(k); }
  float sigma(int k) const { return profile_work.sigma(k); }
  // Interleaves value, shift and deviation per slot to match formats with repeated triples: slots
  // 38, 39 and 40 give nine numbers for 3(3f8.4,1x). The four helpers use different numbers in
  // list, and the result refers to that kept vector, so it belongs in the very next write.
  const std::vector<float>& triples(slot_list slots) const {
    std::vector<float>& v = list(0);
    for (int k : slots) v.insert(v.end(), {value(k), shift(k), sigma(k)});
    return v;
  }
  const std::vector<float>& pairs(slot_list slots) const {
    std::vector<float>& v = list(1);
    for (int k : slots) v.insert(v.end(), {value(k), sigma(k)});
    return v;
  }
  const std::vector<float>& values(slot_list slots) const {
    std::vector<float>& v = list(2);
    for (int k : slots) v.push_back(value(k));
    return v;
  }
  const std::vector<float>& sigmas(slot_list slots) const {
    std::vector<float>& v = list(3);
    for (int k : slots) v.push_back(sigma(k));
    return v;
  }
  const std::vector<float>& triples(std::initializer_list<int> l) const { return triples(slots_of(l)); }
  const std::vector<float>& pairs(std::initializer_list<int> l) const { return pairs(slots_of(l)); }
  const std::vector<float>& values(std::initializer_list<int> l) const { return values(slots_of(l)); }
  const std::vector<float>& sigmas(std::initializer_list<int> l) const { return sigmas(slots_of(l)); }

  void out(std::string_view l) const { fortio::write_record(lsd::listing_unit, l); }
  void sum(std::string_view l) const { fortio::write_record(lsd::summary_unit, l); }
  void rec(std::string_view l) const { fortio::write_record(lsd::rpa_unit, l); }
  // At least one argument is required after the format, so a call with a lone string takes the
  // plain overload and its text is passed on as a finished line, not as a format.
  template <class A0, class... A>
  void out(const char* fmt, const A0& a0, const A&... a) const {
    fortio::write(lsd::listing_unit, fmt, a0, a...);
  }
  template <class A0, class... A>
  void sum(const char* fmt, const A0& a0, const A&... a) const {
    fortio::write(lsd::summary_unit, fmt, a0, a...);
  }
  template <class A0, class... A>
  void rec(const char* fmt, const A0& a0, const A&... a) const {
    fortio::write(lsd::rpa_unit, fmt, a0, a...);
  }

  // A listing group: its label line, then one line per slot.
  void group(const char* label, slot_list slots, const char* line = "(5x,3f10.6)") const {
    out(label);
    for (int k : slots) out(line, value(k), shift(k), sigma(k));
  }
  void group(const char* label, std::initializer_list<int> l, const char* line = "(5x,3f10.6)") const {
    group(label, slots_of(l), line);
  }
  // A summary group: the label and the first pair, then lines of 27 blanks
  // and a pair.
  void sgroup(const char* label, slot_list slots) const {
    // The label of the extinction slot, for one, fills 27 characters, so the pairs on the
    // continuation lines stand under the first. An empty list writes nothing, not even the label.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (i == 0)
        sum("(a,2f10.5)", label, value(slots[i]), sigma(slots[i]));
      else
        sum("(27x,2f10.5)", value(slots[i]), sigma(slots[i]));
    }
  }
  void sgroup(const char* label, std::initializer_list<int> l) const { sgroup(label, slots_of(l)); }
};

// The texts are padded to one width. A Jbt of 5 or -5 gets blanks before the equivalence flag is
// looked at; otherwise a zero flag means that K and -K are distinct.
const char* note_of(const pp::phase_state& phase, int v, bool summary) {
  if (std::abs(phase.Jbt) == 5) return "                                        ";
  if (phase.k_equiv_minus_k(v) == 0) return "K non-equivalent to -K (1/2 * Fourier_C)";
  return summary ? " K equivalent to -K                     " : "K equivalent to -K                      ";
}

// The slots first..last (1 <= first, last <= MPAR), from a table of them all.
slot_list range(int first, int last) {
  // Built once, on the first call. Because the table is static, the spans cut from it stay valid,
  // unlike those of slots_of.
  static const std::array<int, pp::MPAR> all = [] {
    std::array<int, pp::MPAR> a{};
    for (int k = 1; k <= pp::MPAR; ++k) a[static_cast<std::size_t>(k - 1)] = k;
    return a;
  }();
  // The count is clamped at zero, so last below first gives an empty list. range(46, 50) starts at
  // offset 45 and takes five entries.
  return slot_list(all).subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(std::max(last - first + 1, 0)));
}

// ----------------------------------------------------- the main blocks
void listing_powder(const writer& w) {
  // Many slots serve two purposes: with Uni equal to 1 the same number holds a time-of-flight
  // parameter, so the flag picks the label while the slot stays the same.
  const bool tof = w.tof();
  w.out("");
  w.out("(a,3f16.9)", " => Overall scale factor: ", w.value(1), w.shift(1), w.sigma(1));
  w.out("(a,3f10.6)", tof ? " => T.O.F. extinct. parameter : " : " => Eta(p-Voigt) or m(Pearson VII): ", w.value(17),
        w.shift(17), w.sigma(17));
  w.out("(a,3f10.6)", " => Overall tem. factor: ", w.value(2), w.shift(2), w.sigma(2));
  w.group(tof ? " => T.O.F. FWHM: sig2,sig1,sig0: " : " => Halfwidth parameters: ", {3, 4, 5});
  w.out(" => Cell parameters: ");
  // The values come from profile_work because cell_step keeps the cell there and does not write it
  // into slots 6 to 11; only their shift and deviation entries were replaced by those of the cell.
  for (int j = 0; j < 6; ++j) w.out("(4x,3f11.6)", profile_work.cell[static_cast<std::size_t>(j)], w.shift(6 + j), w.sigma(6 + j));
  w.group(" => Preferred orientation: ", {12, 13});
  w.group(tof ? " => T.O.F. shape a0,b0,a1,b1/kappa: " : " => Asymmetry parameters: ", {14, 35, 36, 37});
  w.group(tof ? " => Xtof and Ytof parameters: " : " => X and Y parameters: ", {15, 16});
  // With Str at 1 or 3, slots 18 and up are the generalized strain parameters, which
  // strain_size_blocks prints under their own labels.
  if (w.phase.Str == 0) w.group(tof ? " => Strain parameters s2,s1,s0: " : " => Strain parameters: ", {18, 19, 20});
  w.group(tof ? " => Size   parameters z1,z0: " : " => Size   parameters (G,L): ", {34, 51});
  if (w.phase.Str == 0) {
    // Slots 46 to 50 are shared: split pseudo-Voigt terms for Npr 11, the GAM widths and LSTR in
    // time-of-flight patterns.
    if (w.q.Npr == 11) w.group(" => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ", range(46, 50));
    if (tof) {
      w.out("");
      w.group(" => T.O.F. FWHM: GAM2,GAM1,GAM0: ", {46, 47, 48});
      w.group(" => STRAIN PARAMETER  LSTR : ", {49});
    }
  }
  if (w.pat.Ratio_neg == 1) w.group(" => U,V,W for Lambda(2): ", {43, 44, 45}, "(5x,3f8.5)");
  if (w.q.Npr == 4 || w.q.Npr > 6) w.group(tof ? " => Absorption parameters: " : " => Further shape parameters: ", {41, 42});
}

// The scale-factor groups of an integrated-intensity phase.
struct scale_group {
  const char* label;
  int min_count;  // shown when Num_ScaleFact is above it
  std::vector<int> slots;
};
// The comparison with min_count is strict, so a Num_ScaleFact of 7 passes -1 and 6 and shows two
// groups, each with all six slots; the -1 shows the first group even at a count of 0. The slots
// jump over 13 to 19 and 35, which hold the extinction and Lambda/2 parameters.
const std::vector<scale_group>& scale_groups() {
  static const std::vector<scale_group> g = {{" => Scale factors ( 1: 6): ", -1, {1, 2, 3, 4, 5, 12}},
                                             {" => Scale factors ( 7:12): ", 6, {20, 21, 22, 23, 24, 25}},
                                             {" => Scale factors (13:18): ", 12, {26, 27, 28, 29, 30, 31}},
                                             {" => Scale factors (19:24): ", 18, {32, 33, 34, 36, 37, 38}}};
  return g;
}

void listing_integrated(const writer& w) {
  w.out("");
  for (const scale_group& g : scale_groups())
    if (w.phase.Num_ScaleFact > g.min_count) w.group(g.label, g.slots, "(5x,3f16.6)");
  w.group(" => Extinction Parameters: ", range(13, 19), "(5x,3f16.6)");
  w.group(" => Lambda/2 param: ", {35}, "(5x,3f16.6)");
  w.out("");
}

void listing_vectors(const writer& w) {
  for (int v = 1; v <= std::min(w.phase.Nvk, pp::N_EQ); ++v) {
    // Nine numbers in the order of the format: component c takes elements 3c-3 to 3c-1 as value,
    // shift and deviation, so the third fills t[6] to t[8]. The stored vectors count components
    // from 1.
    std::array<float, 9> t{};
    for (std::size_t c = 1; c <= 3; ++c) {
      t[3 * c - 3] = w.phase.phase_kvectors(v)[c].value;
      t[3 * c - 2] = profile_work.vk_shift(v)[c];
      t[3 * c - 1] = profile_work.vk_sigma(v)[c];
    }
    w.out("(a,i3,a,3(3f8.4,1x))", " => Propagation Vector", v, " [K]=", t);
    w.out("(2a)", " -> ", note_of(w.phase, v, false));
  }
}

void summary_powder(const writer& w) {
  const bool tof = w.tof();
  w.sum("(a,2f16.9)", tof ? " => Overall scale factor : " : " => overall scale factor : ", w.value(1), w.sigma(1));
  w.sgroup(tof ? " => T.O.F. extinction    : " : " => Eta(p-v) or m(p-vii) : ", {17});
  w.sgroup(" => Overall tem. factor  : ", {2});
  w.sgroup(tof ? " => T.O.F. FWHM sig-2,1,0: " : " => Halfwidth parameters : ", {3, 4, 5});
  w.sgroup(" => Preferred orientation: ", {12, 13});
  w.sgroup(tof ? " => T.O.F.   a0,b0,a1,b1 : " : " => Asymmetry parameters : ", {14, 35, 36, 37});
  w.sgroup(tof ? " => Xtof and ytof params : " : " => X and y parameters   : ", {15, 16});
  if (w.phase.Str == 0) w.sgroup(tof ? " => Strain par. s2,s1,s0 : " : " => Strain parameters    : ", {18, 19, 20});
  w.sgroup(tof ? " => Size parameters z1,z0: " : " => Size parameters (G,L): ", {34, 51});
  if (w.phase.Str == 0) {
    if (w.q.Npr == 11) w.sgroup(" => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ", range(46, 50));
    if (tof) {
      w.sum("");
      w.sgroup(" => T.O.F. FWHM gam-2,1,0: ", {46, 47, 48});
      w.sgroup(" => Strain parameter LSTR: ", {49});
    }
  }
  // Apart from the bare STRA below, a record is a key followed by pairs of value and deviation, so
  // the repeat count in the format is twice the number of slots: three halfwidth slots need 6f9.4.
  if (w.rpa) {
    w.rec("(a,2f14.9)", "SCAL ", w.value(1), w.sigma(1));
    w.rec("(a,2f9.5)", "SHAP ", w.value(17), w.sigma(17));
    w.rec("(a,2f9.4)", "BOVE ", w.pairs({2}));
    w.rec("(a,6f9.4)", "HUVW ", w.pairs({3, 4, 5}));
    w.rec("(a,4f9.4)", "PREF ", w.pairs({12, 13}));
    w.rec("(a,8f9.4)", "ASYM ", w.pairs({14, 35, 36, 37}));
    w.rec("(a,4f9.4)", "XYPA ", w.pairs({15, 16}));
    if (w.phase.Str == 0) {
      w.rec("(a,6f9.4)", "STRA ", w.pairs({18, 19, 20}));
      w.rec("(a,4f9.4)", "SIZE ", w.pairs({34, 51}));
    } else {
      // When Str is not 0 the key is still written, without numbers, and no SIZE record follows.
      w.rec("STRA ");
    }
  }
  if (w.pat.Ratio_neg == 1) {
    w.sum(" => U,V,W for Lambda(2)  : ");
    for (int k : {43, 44, 45}) w.sum("(27x,2f10.5)", w.value(k), w.sigma(k));
    w.sum("");
  }
  if (w.q.Npr == 4 || w.q.Npr > 6) {
    w.sum("");
    w.sum(tof ? " => Absorption parameters: " : " => Add. shape parameters: ");
    for (int k : {41, 42}) w.sum("(27x,2f10.5)", w.value(k), w.sigma(k));
    w.sum("");
  }
}

void summary_integrated(const writer& w) {
  w.sum("");
  w.sum(" ==> OVERALL PARAMETERS:");
  w.sum("");
  w.sum("");
  for (const scale_group& g : scale_groups()) {
    if (w.phase.Num_ScaleFact <= g.min_count) continue;
    w.sum(g.label);
    for (int k : g.slots) w.sum("(5x,2f16.6)", w.value(k), w.sigma(k));
  }
  w.sum(" => Extinction parameters: ");
  for (int k = 13; k <= 19; ++k) w.sum("(5x,2f16.6)", w.value(k), w.sigma(k));
}

void summary_cell_and_vectors(const writer& w) {
  w.sum("");
  w.sum(" => Cell parameters      :");
  for (std::size_t j = 0; j < 6; ++j) w.sum("(27x,2f10.5)", profile_work.cell[j], profile_work.cell_sigma[j]);
  w.sum(" ");
  if (w.rpa) {
    w.rec("(a,6f10.5)", "CELL ", profile_work.cell);
    w.rec("(a,6f10.5)", "SIGM ", profile_work.cell_sigma);
    // Written before the early return below, so a phase without propagation vectors still gets its
    // NNVK record.
    w.rec("(a,i5)", "NNVK ", w.phase.Nvk);
  }
  const int nvk = std::min(w.phase.Nvk, pp::N_EQ);
  if (nvk < 1) return;
  w.sum("");
  w.sum(" => Propagation vectors [K]:");
  w.sum("");
  for (int v = 1; v <= nvk; ++v) {
    std::array<float, 3> k{}, s{};
    for (std::size_t c = 0; c < 3; ++c) {
      k[c] = w.phase.phase_kvectors(v)[c + 1].value;
      s[c] = profile_work.vk_sigma(v)[c + 1];
    }
    w.sum("(i5,3f10.5,a,a)", v, k, " ->", note_of(w.phase, v, true));
    w.sum("(5x,3f10.5)", s);
    if (w.rpa) {
      w.rec("(a,i2,3f10.5)", "VECK", v, k);
      w.rec("(a,3f10.5)", "SIGM ", s);
    }
  }
  w.sum(" ");
}

// ------------------------------------------------ hkl-dependent shift models
struct label_rows {
  // Each inner vector is one printed row, and its length sets how many slots that row covers.
  // shift_block starts second at slot 64 and fourth at 70.
  std::vector<std::vector<const char*>> second, fourth;
};
// The labels must stand in slot order, as nothing else ties a name to a slot. For 101, the six
// labels of second cover slots 64 to 69 and the fifteen of fourth 70 to 84. The null pointer for a
// value without a table makes shift_block print no rows.
const label_rows* shift_labels(int mods) {
  static const label_rows m101 = {{{"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"}},
                                  {{"D4_400", "D4_040", "D4_004", "D4_220", "D4_202"},
                                   {"D4_022", "D4_211", "D4_121", "D4_112", "D4_310"},
                                   {"D4_301", "D4_130", "D4_103", "D4_013", "D4_031"}}};
  static const label_rows m102 = {{{"D2_200", "D2_020", "D2_002", "D2_101"}},
                                  {{"D4_400", "D4_040", "D4_004", "D4_220", "D4_202"}, {"D4_022", "D4_121", "D4_301", "D4_103"}}};
  static const label_rows m102c = {{{"D2_200", "D2_020", "D2_002", "D2_110"}},
                                   {{"D4_400", "D4_040", "D4_004", "D4_220", "D4_202"}, {"D4_022", "D4_112", "D4_310", "D4_130"}}};
  static const label_rows m103 = {{{"D2_200", "D2_020", "D2_002"}},
                                  {{"D4_400", "D4_040", "D4_004", "D4_220", "D4_202"}, {"D4_022"}}};
  static const label_rows m104 = {{{"D2_200", "D2_002"}}, {{"D4_400", "D4_004", "D4_220", "D4_202"}}};
  static const label_rows m106 = {{{"D2_200", "D2_002"}}, {{"D4_400", "D4_004", "D4_112", "D4_211"}}};
  static const label_rows m108 = {{{"D2_200", "D2_002"}}, {{"D4_400", "D4_004", "D4_112"}}};
  static const label_rows m113 = {{{"D2_200"}}, {{"D4_400", "D4_220"}}};
  switch (mods) {
    case 101: return &m101;
    case 102: return &m102;
    case -102: return &m102c;
    case 103: return &m103;
    case 104: case 105: return &m104;
    case 106: case 107: return &m106;
    case 108: case 109: case 110: case 111: case 112: return &m108;
    case 113: case 114: return &m113;
    default: return nullptr;
  }
}

// Same layout for Strain_Model, in slots from 18 on: model 1 has 15 labels and ends at slot 32,
// just short of slot 33, which holds the mixing parameter. A null pointer means no table and no
// block.
const std::vector<std::vector<const char*>>* strain_labels(int model) {
  using rows = std::vector<std::vector<const char*>>;
  static const rows s1 = {{"S_400", "S_040", "S_004", "S_220", "S_202"},
                          {"S_022", "S_211", "S_121", "S_112", "S_310"},
                          {"S_301", "S_130", "S_103", "S_013", "S_031"}};
  static const rows s2 = {{"S_400", "S_040", "S_004", "S_220", "S_202"}, {"S_022", "S_121", "S_301", "S_103"}};
  static const rows s2c = {{"S_400", "S_040", "S_004", "S_220", "S_202"}, {"S_022", "S_112", "S_310", "S_130"}};
  static const rows s3 = {{"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}};
  static const rows s4 = {{"S_400", "S_004", "S_220", "S_202"}};
  static const rows s6 = {{"S_400", "S_004", "S_112", "S_211"}};
  static const rows s8 = {{"S_400", "S_004", "S_112"}};
  static const rows s13 = {{"S_400", "S_220"}};
  switch (model) {
    case 1: return &s1;
    case 2: return &s2;
    case -2: return &s2c;
    case 3: return &s3;
    case 4: case 5: return &s4;
    case 6: case 7: return &s6;
    case 8: case 9: case 10: case 11: case 12: return &s8;
    case 13: case 14: return &s13;
    default: return nullptr;
  }
}

// A label row over a row of triples: the prefix, then each label in a field
// as wide as one triple.
// The row is built in a text kept from call to call.
std::string_view label_row(const char* prefix, const std::vector<const char*>& labels, std::size_t width) {
  // The returned view points into this text, so it has to be written before the next call builds
  // another row.
  static std::string s;
  s.assign(prefix);
  for (const char* l : labels) {
    const std::size_t at = s.size();
    s += l;
    // The length is set from where the label began, not from its end, so fields stay equally wide
    // whatever the label's length and each label starts above its own column.
    fortio::set_length(s, at + width);
  }
  return fortio::trim_view(s);
}

// "(<head><n><tail>)": a format for n fields, built in a text kept from call
// to call.
const char* format_for(int n, const char* head, const char* tail) {
  // With 5, "1x," and "(3f8.4,1x)" the text becomes (1x,5(3f8.4,1x)). The pointer refers to this
  // one buffer, so a result is good only until the next call.
  static std::string f;
  f.assign("(");
  f += head;
  f += fortio::write_str("(i0)", n);
  f += tail;
  f += ')';
  return f.c_str();
}

// Rows of triples of consecutive slots from first, one row per label row.
void triple_rows(const writer& w, const char* prefix, const std::vector<std::vector<const char*>>& rows, int& slot,
                 int width, int decimals) {
  // The label width and the number format must agree: three fields of 7 plus a blank make 22
  // columns, three of 8 make 25, the same 3 * width + 1 that label_row gets.
  const char* one = width == 7 && decimals == 3 ? "(3f7.3,1x)" : "(3f8.4,1x)";
  for (const auto& labels : rows) {
    w.out(label_row(prefix, labels, static_cast<std::size_t>(3 * width + 1)));
    const int n = static_cast<int>(labels.size());
    w.out(format_for(n, "1x,", one), w.triples(range(slot, slot + n - 1)));
    slot += n;
  }
}

// Writes one reflection condition and its parameter to the files in use. An n of {1, 0, 2, 3, 1}
// reads as 1H + 0K + 2L = 3n +/- 1: the first three are the index factors, then come the modulus
// and the offset.
void condition_lines(const writer& w, const std::array<int, 5>& n, int slot, const char* name) {
  const char* fmt_out = "(3x,i3,a,i3,a,i3,a,i3,a,i3,a,3f12.5)";
  const char* fmt_sum = "(3x,i3,a,i3,a,i3,a,i3,a,i3,a,2f12.5)";
  if (w.full)
    w.out(fmt_out, n[0], "H + ", n[1], "K + ", n[2], "L = ", n[3], "n +/- ", n[4], name, w.value(slot), w.shift(slot),
          w.sigma(slot));
  if (w.final) w.sum(fmt_sum, n[0], "H + ", n[1], "K + ", n[2], "L = ", n[3], "n +/- ", n[4], name, w.value(slot), w.sigma(slot));
}

void shift_block(const writer& w) {
  for (const bool listing : {true, false}) {
    if (listing ? !w.full : !w.final) continue;
    auto put = [&](std::string_view l) { listing ? w.out(l) : w.sum(l); };
    put("");
    put("");
    put(" => Additional Shift Parameters");
    put("");
  }
  // ModS chooses between three layouts: three plain shifts for 1 and 2, up to ten hkl conditions
  // for -2 to -10, and labelled tables for other values that have one. -102 lies outside the
  // second range and so reaches shift_labels.
  const int mods = w.phase.ModS;
  if (mods == 1 || mods == 2) {
    if (w.full) {
      w.out("    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ");
      w.out("(1x,3(3f8.4,1x))", w.triples({38, 39, 40}));
    }
    if (w.final) {
      w.sum("(22x,a)", " Shift1    Shift2    Shift3");
      w.sum("(22x,3f10.5)", w.values({38, 39, 40}));
      w.sum("(22x,3f10.5)", w.sigmas({38, 39, 40}));
    }
  } else if (mods >= -10 && mods <= -2) {
    // Condition k owns slot 63 + k, so a ModS of -3 uses slots 64, 65 and 66.
    for (int k = 1; k <= -mods; ++k)
      condition_lines(w, w.phase.shift_cond(k), 63 + k, "   Shift-param:");
  } else if (const label_rows* rows = shift_labels(mods); rows != nullptr && w.full) {
    int slot = 64;
    triple_rows(w, " =>        ", rows->second, slot, mods == 101 ? 7 : 8, mods == 101 ? 3 : 4);
    // Set anew because second may have fewer than six labels: for 113 it stops after slot 64, yet
    // the fourth rows still begin at 70.
    slot = 70;
    triple_rows(w, " =>        ", rows->fourth, slot, 8, 4);
  }
}

// A header in both files; the summary's ends in "==>" in place of ":" when
// arrow is set.
void both_headers(const writer& w, std::string_view text, bool arrow = false) {
  if (w.full) w.out(text);
  if (!w.final) return;
  // Only a closing colon is replaced, so a header ending in "parameters:" ends in "parameters==>"
  // in the summary.
  if (arrow && !text.empty() && text.back() == ':')
    w.sum("(2a)", text.substr(0, text.size() - 1), "==>");
  else
    w.sum(text);
}

void strain_size_blocks(const writer& w) {
  const pp::phase_state& phase = w.phase;
  if (phase.Strain_Model > 8 && phase.Str == 0) {
    both_headers(w, " => Additional strain parameters:", true);
    if (w.full) w.out("(5(3f8.2))", w.triples(range(21, 25)));
    if (w.final) {
      w.sum("(5f10.5)", w.values(range(21, 25)));
      w.sum("(5f10.5)", w.sigmas(range(21, 25)));
    }
  }
  if (phase.Size_Model >= -9 && phase.Size_Model <= -2) {
    both_headers(w, " => Size-broadening parameters + hkl-conditions:");
    // The negative of Size_Model is the number of conditions, held in slots from 51: -4 uses 51 to
    // 54. Elements 3 to 7 of the stored condition are the five integers that condition_lines
    // prints.
    for (int k = 1; k <= -phase.Size_Model; ++k) {
      const auto& c = phase.size_cond(k);
      condition_lines(w, {c[3], c[4], c[5], c[6], c[7]}, 50 + k, "   Size-param:");
    }
  }
  if (phase.Size_Model > 14) {
    both_headers(w, " => Spherical Harmonics coeff.(size):");
    for (int row = 0; row < 3; ++row) {
      const slot_list s = range(51 + 3 * row, 53 + 3 * row);
      if (w.full) w.out("(3(3f14.6))", w.triples(s));
      if (w.final) w.sum("(3(2f11.5))", w.pairs(s));
    }
  }
  // A Str of 3 passes this test and the Str > 1 one below, so both generalized strain and
  // generalized size parameters can be printed; 1 gives the strain part alone and 2 the size part
  // alone.
  if (phase.Str == 1 || phase.Str == 3) {
    if (phase.Strain_Model == 0) {
      both_headers(w, " => Generalized strain parameters:", true);
      for (int row = 0; row < 2; ++row) {
        const slot_list s = range(18 + 5 * row, 22 + 5 * row);
        if (w.full) w.out("(5(3f8.2))", w.triples(s));
        if (w.final) {
          w.sum("(5f10.5)", w.values(s));
          w.sum("(5f10.5)", w.sigmas(s));
        }
        if (w.rpa) {
          w.rec("(a,5f10.5)", "GSTR ", w.values(s));
          w.rec("(a,5f10.5)", "SIGM ", w.sigmas(s));
        }
      }
      if (w.final) w.sum(" ");
    } else if (const auto* rows = strain_labels(phase.Strain_Model)) {
      both_headers(w, " => Generalized S_HKL strain parameters:", true);
      int slot = 18;
      for (const auto& labels : *rows) {
        const slot_list s = range(slot, slot + static_cast<int>(labels.size()) - 1);
        const int n = static_cast<int>(labels.size());
        if (w.full) {
          // 25 columns hold a triple with its blank; the summary prints one number per label and
          // so uses 10, the width of f10.5.
          w.out(label_row(" =>         ", labels, 25));
          w.out(format_for(n, "1x,", "(3f8.4,1x)"), w.triples(s));
        }
        if (w.final) {
          w.sum(label_row(" =>  ", labels, 10));
          w.sum(format_for(n, "5x,", "f10.5"), w.values(s));
          w.sum(format_for(n, "5x,", "f10.5"), w.sigmas(s));
        }
        if (w.rpa) {
          w.rec(format_for(n, "a,", "f10.5"), "GSTR ", w.values(s));
          w.rec(format_for(n, "a,", "f10.5"), "SIGM ", w.sigmas(s));
        }
        // Advances by the labels of this row, so the next row starts where it ended: model 2
        // covers 18 to 22, then 23 to 26.
        slot += static_cast<int>(labels.size());
      }
    }
  }
  if (phase.Strain_Model != 0 && w.q.Npr > 6) {
    both_headers(w, " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
    if (w.full) w.out("(5x,3f8.4)", w.value(33), w.shift(33), w.sigma(33));
    if (w.final) w.sum("(5x,2f8.4)", w.value(33), w.sigma(33));
  }
  if (phase.Str > 1) {
    both_headers(w, " => Generalized size parameters ==>");
    if (w.full) {
      w.out("(2x,3(3f12.4))", w.triples({51, 52, 53}));
      w.out("(2x,3(3f12.4))", w.triples({54, 55, 56}));
    }
    if (w.final) {
      w.sum("(6f10.4)", w.values(range(51, 56)));
      w.sum("(6f10.4)", w.sigmas(range(51, 56)));
      w.sum(" ");
    }
    if (w.rpa) {
      w.rec("(6f10.4)", w.values(range(51, 56)));
      w.rec("(6f10.4)", w.sigmas(range(51, 56)));
    }
  }
}

void further_block(const writer& w) {
  const pp::phase_state& phase = w.phase;
  if (phase.Furth <= 0) return;
  auto name = [&](int k) {
    // An index past the end of further_name gives a blank name rather than an out-of-range read,
    // and the fixed length of 9 keeps the numbers in their columns.
    return fortio::fixlen(static_cast<std::size_t>(k) < phase.further_name.size() ? phase.further_name[static_cast<std::size_t>(k)] : "", 9);
  };
  if (w.full) {
    w.out(" => TLS parameters ==>");
    w.out("     Name         Value         Shift         Sigma");
    for (int k = 1; k <= phase.Furth; ++k) w.out("(1x,a,3f14.6)", name(k), w.value(97 + k), w.shift(97 + k), w.sigma(97 + k));
  }
  if (w.final) {
    w.sum(" => TLS parameters  ==>");
    w.sum("        Name         Value         Sigma");
    for (int k = 1; k <= phase.Furth; ++k) w.sum("(5x,a,2f14.6)", name(k), w.value(97 + k), w.sigma(97 + k));
    w.sum(" ");
  }
  if (w.rpa)
    for (int k = 1; k <= phase.Furth; ++k) w.rec("(a,2f14.6)", name(k), w.value(97 + k), w.sigma(97 + k));
}

void special_reflections(const writer& w) {
  if (w.q.Nsp_Ref == 0 || !w.full) return;
  const pp::refinement_state_type& rs = lsd::rs();
  int o = 0;
  // Counts the special reflections of the earlier phases in this pattern, since their slots are
  // numbered on through the phases.
  for (int k = 1; k < w.ph; ++k) o += rs.phase_pattern(k)(w.p).Nsp_Ref;
  w.out("");
  w.out("");
  w.out(" => Parameters of special reflections selected by the user:");
  w.out("   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma");
  const char* fmt = w.tof() ? "(3i4,i5,4f12.3,2f12.5)" : "(3i4,i5,6f12.5)";
  for (int r = 1; r <= w.q.Nsp_Ref; ++r) {
    // Three consecutive slots per reflection, from 98 on. If phase 1 has 4 of them, the first of
    // phase 2 has o = 4 and r = 1, so s = 98 + 12 = 110.
    const int s = 98 + 3 * (o + r - 1);
    // Stays at zeros when SPEC_REF does not exist or r is beyond its capacity; the line is still
    // written with its values.
    std::array<int, 4> hkl{};
    if (rs.SPEC_REF.exists() && r <= rs.SPEC_REF.capacity())
      for (int i = 1; i <= 4; ++i) hkl[static_cast<std::size_t>(i - 1)] = rs.SPEC_REF(i, r, w.ph, w.p);
    w.out(fmt, hkl[0], hkl[1], hkl[2], hkl[3], w.pairs({s, s + 1, s + 2}));
  }
}

}  // namespace

namespace least_squares_detail {

void report_profile_main(int p, int ph, int full_report, int final_report) {
  const writer w(p, ph, full_report, final_report);
  const bool integrated = std::abs(w.q.Irf) == 4;
  if (w.full) {
    if (integrated)
      listing_integrated(w);
    else
      listing_powder(w);
    listing_vectors(w);
  }
  if (!w.final) return;
  // abs above admits both signs of Irf. Such a phase gets its scale factors and extinction in the
  // summary but no cell or propagation vectors there, as the function returns first.
  if (integrated) {
    summary_integrated(w);
    return;
  }
  // The call order fixes that of the keyed records: CELL and VECK come before SCAL and the rest.
  summary_cell_and_vectors(w);
  summary_powder(w);
}

void report_phase_shifts(int p, int ph, int full_report, int final_report) {
  const writer w(p, ph, full_report, final_report);
  // A Ph_Shift of 0 leaves both files without the block; otherwise slots 95 to 97 are printed.
  if (w.q.Ph_Shift == 0) return;
  const std::array<const char*, 3> names = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  if (w.full) {
    w.out("");
    w.out("");
    w.out(" =>  Phase-dependent shift parameters ");
    for (int k = 0; k < 3; ++k) w.out("(a,3f14.6)", names[static_cast<std::size_t>(k)], w.value(95 + k), w.shift(95 + k), w.sigma(95 + k));
  }
  if (w.final) {
    w.sum("");
    w.sum("");
    w.sum(" =>  Phase-dependent shift parameters ");
    for (int k = 0; k < 3; ++k) w.sum("(a,2f14.6)", names[static_cast<std::size_t>(k)], w.value(95 + k), w.sigma(95 + k));
  }
}

void report_march_dollase(int p, int ph, int full_report, int final_report) {
  const writer w(p, ph, full_report, final_report);
  const int n = std::min(w.q.n_po_axes, pp::MAX_PO_AXES);
  for (const bool listing : {true, false}) {
    if (listing ? !w.full : !w.final) continue;
    const int unit = listing ? listing_unit : summary_unit;
    fortio::write_record(unit, "");
    fortio::write_record(unit, "");
    fortio::write_record(unit, " =>  March-Dollase multi-axial model for preferred orientation ");
    fortio::write(unit, "(a,i5)", "     Number of Preferred Orientation Directions: ", w.q.n_po_axes);
    if (w.pat.Nor == 3)
      fortio::write(unit, "(a,i5)", "     Number of Steps for Integration of cones around (hkl): ", w.q.N_Int_steps);
    fortio::write_record(unit, "     Pref-hkl         March-Dollase(r)          Fraction  ");
    for (int k = 1; k <= n; ++k) {
      const auto K = static_cast<std::size_t>(k);
      // The figures come from profile_work, so march_dollase_step must run first. po_axis supplies
      // the three numbers for 3f6.2, and the rest alternate value and deviation.
      fortio::write(unit, "(3f6.2,f12.4,f9.4,f12.4,f9.4)", w.q.po_axis[K], profile_work.md_r[K], profile_work.md_r_sigma[K],
                    profile_work.md_f[K], profile_work.md_f_sigma[K]);
    }
  }
}

void report_profile_models(int p, int ph, int full_report, int final_report) {
  const writer w(p, ph, full_report, final_report);
  // Only the shift block is gated here; the other blocks test their own conditions.
  if (w.phase.Sol != 0) shift_block(w);
  strain_size_blocks(w);
  further_block(w);
  special_reflections(w);
}

}  // namespace least_squares_detail
