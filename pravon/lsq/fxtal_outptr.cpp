// outptr: the shift application of one least-squares cycle (every refined
// atom, wave, anisotropic, form-factor and global slot; the magnetic and
// profile slots through mag_write and profile_param) with its built-in
// corrections, and the cycle report in the listing (.out), the summary (.sum)
// and the refined-parameter file (.rpa); rms_b, the principal axes of an
// atom's displacement tensor.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_math_3D.h"
#include "TSLB_symmetry.h"
#include "fcal1.h"
#include "frfact.h"
#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

constexpr double rad_to_deg = 57.29577951308232;
// 2π² = 19.739, the factor between beta and U* in rms_b. Four times it is 8π², which turns U into
// B there.
constexpr double two_pi2 = 2.0 * 3.14159265358979323846 * 3.14159265358979323846;

// The texts of the cycle report, by file and report level. Every line goes
// straight to its files (texts, or a format and its values): a cycle builds
// no text on the heap for them.
struct report {
  // outptr sets the flags once per cycle so that final implies full, and rpa implies final. A line
  // for the summary therefore belongs to a cycle whose listing is written as well, and rms_b,
  // which writes to the listing without asking, may be called under final alone.
  bool full = false, final = false, rpa = false;

  void out(std::string_view l) const {
    if (full) fortio::write_record(lsd::listing_unit, l);
  }
  void sum(std::string_view l) const {
    if (final) fortio::write_record(lsd::summary_unit, l);
  }
  void rec(std::string_view l) const {
    if (rpa) fortio::write_record(lsd::rpa_unit, l);
  }
  void both(std::string_view l) const {
    out(l);
    sum(l);
  }
  // The first value a0 is spelled out on purpose. With a bare pack, a call such as out("text")
  // would match this template better than the string_view overload, and the text would be read as
  // a format. As it stands, a lone argument is text, and an argument followed by values is a
  // format.
  template <class A0, class... A>
  void both(const char* fmt, const A0& a0, const A&... a) const {
    out(fmt, a0, a...);
    sum(fmt, a0, a...);
  }
  template <class A0, class... A>
  void out(const char* fmt, const A0& a0, const A&... a) const {
    if (full) fortio::write(lsd::listing_unit, fmt, a0, a...);
  }
  template <class A0, class... A>
  void sum(const char* fmt, const A0& a0, const A&... a) const {
    if (final) fortio::write(lsd::summary_unit, fmt, a0, a...);
  }
  template <class A0, class... A>
  void rec(const char* fmt, const A0& a0, const A&... a) const {
    if (rpa) fortio::write(lsd::rpa_unit, fmt, a0, a...);
  }
};

// Shift and standard deviation of the slots of the quantity being treated
// (an atom or a pattern), read by the report.
fortio::one_based<float, pp::NGL> slot_shift{}, slot_sigma{};

// Texts for A edit descriptors as fixed-length fields (blank-padded on the
// right, so that a shorter text is left-adjusted as in the stored records),
// made in the caller's text, which keeps its room from call to call.
const std::string& fx(std::string& into, const std::string& s, std::size_t n) {
  // The result refers to the caller's text, so it holds until the next fx call on the same text.
  // Two fields in one write call need two texts, which is why the name and the space group have
  // one each: with a shared text both fields would show the same content.
  into.assign(s, 0, std::min(s.size(), n));
  fortio::set_length(into, n);
  return into;
}
// Returned by value, unlike fx, so that two or three labels can stand side by side in one write
// call without overwriting each other.
std::string lab(const std::string& s) { return fortio::fixlen(s, 4); }
// The texts fx makes for the phase name and space-group symbol.
std::string name_text, group_text;

const std::string rule_87 = " " + std::string(87, '-'), rule_78(78, '-'), rule_120 = " " + std::string(120, '+');

using lsd::list;

using lsd::trunc_field;

// Gives a reference to the stored slot of the atom, not a copy, so apply_shift changes the atom
// itself. Both numbers count from 1, and a runs over the atoms of all phases, which is why callers
// add the phase's offset first.
pp::coded_value& atom_slot(int a, int k) {
  return lsd::rs().atom(a).atom_param(k);
}

void apply_atom_slots(int a, int first, int last, float relaxation, recorded_flags& rec, int& n_at_limit,
                      bool capped) {
  // The shift and deviation of slot k land in slot_shift(k) and slot_sigma(k), where triple,
  // add_values_then_sigmas and the report lines pick them up. A block must therefore call this for
  // an atom before it prints that atom, and before the next atom reuses the same places.
  for (int k = first; k <= last; ++k)
    apply_shift(atom_slot(a, k), relaxation, slot_shift(k),
                slot_sigma(k), rec, n_at_limit, capped);
}

// Value, shift and deviation in print order, brought to the printed unit by the one factor f. A
// fractional z of 0.25 with shift 0.01 and f = 12 gives 3.0 and 0.12. The stored slot stays as it
// is.
std::array<float, 3> triple(int a, int k, double f = 1.0) {
  const std::size_t s = static_cast<std::size_t>(k);
  return {static_cast<float>(atom_slot(a, k).value * f), static_cast<float>(slot_shift[s] * f),
          static_cast<float>(slot_sigma[s] * f)};
}
template <class R>
void append(std::vector<float>& v, const R& w) {
  v.insert(v.end(), w.begin(), w.end());
}
// The numbers stand in shared list 0, so the reference must be used up before something else asks
// for list(0).
const std::vector<float>& triples(int a, int first, int last) {
  std::vector<float>& v = list(0);
  for (int k = first; k <= last; ++k) append(v, triple(a, k));
  return v;
}
// Values of slots first..last, then their deviations, after what v holds.
std::vector<float>& add_values_then_sigmas(std::vector<float>& v, int a, int first, int last) {
  for (int k = first; k <= last; ++k) v.push_back(atom_slot(a, k).value);
  for (int k = first; k <= last; ++k) v.push_back(slot_sigma(k));
  // Handing v back lets calls nest: the inner call fills its values and deviations first and the
  // outer one appends its own, which gives the order value row, deviation row, value row,
  // deviation row.
  return v;
}

bool pattern_active(int p) { return lsd::rs().pattern(p).Pat_Use != 0; }
bool any_pattern_active() {
  for (int p = 1; p <= lsd::rs().NPATT; ++p)
    if (pattern_active(p)) return true;
  return false;
}

struct phase_kind {
  bool magnetic = false, negative_magnetic = false, structure = false, rigid = false;
};

// The sign of Jbt matters for negative_magnetic alone; the rest goes by its size. Jbt = -1 gives
// magnetic, negative_magnetic and structure; Jbt = 4 gives structure and rigid; Jbt = 2 gives none
// of the four. 10 and 15 count as magnetic when MagMat is not 0.
phase_kind classify(const pp::phase_state& ph) {
  const int j = std::abs(ph.Jbt);
  phase_kind k;
  k.magnetic = j == 1 || j == 5 || ((j == 10 || j == 15) && ph.MagMat != 0);
  k.negative_magnetic = k.magnetic && ph.Jbt < 0;
  k.structure = j != 2 && j != 3;
  k.rigid = j == 4;
  return k;
}

// ----------------------------------------------------------- phase headings
void phase_headings(const report& r, int iph, const phase_kind& kind) {
  const pp::refinement_state_type& rs = lsd::rs();
  const pp::phase_state& ph = rs.phase(iph);
  r.out(rule_87);
  r.out("(a,i2,a,a70)", " => Phase ", iph, " Name: ", fx(name_text, ph.phase_name, 164));
  r.out(rule_87);
  if (kind.structure) {
    r.out(" => New parameters, shifts, and standard deviations");
    r.out("");
    if (kind.rigid) {
      r.out(" Atom      x1     dx1     sx1       y2     dy2     sy2       "
            "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5");
      r.out("          Thet7     dP7     sT7     Phi8     dP8     sP8");
    } else {
      r.out(" Atom      x       dx      sx       y       dy      sy       "
            "z       dz      sz       B       dB      sB"
            "      occ.    docc.   socc.");
      r.out("");
    }
  }
  r.sum("");
  r.sum(rule_78);
  // report::sum would drop the line by itself outside the final cycle; testing here as well saves
  // building the two padded texts for nothing.
  if (r.final)
    r.sum("(a,i2,1x,a40,a20)", " => Phase No. ", iph, fx(name_text, ph.phase_name, 164),
          fx(group_text, ph.spgr_symbol, 20));
  r.sum(rule_78);
  r.sum("");
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::phase_pattern_state& q = rs.phase_pattern(iph)(p);
    if (!pattern_active(p) || q.contrib == 0) continue;
    const pp::pattern_state& pat = rs.pattern(p);
    // Wavelengths that differ by more than 0.000001 are taken as a doublet and the count is marked
    // "/2". With 1.5406 and 1.5444 the line ends in "/2"; with equal ones it ends in two blanks,
    // which keeps the width the same.
    const char* two = std::fabs(pat.lambda1 - pat.Lambda2) > 0.000001f ? "/2" : "  ";
    // Integrated-data phases count the reflections of their intensity list,
    // which the phase-pattern reflection count holds until that reader lands.
    r.sum("(a,i3,a,i6,a2)", " =>  No. of reflections for pattern#: ", p, ":", q.n_refl, two);
    r.sum("");
  }
  if (kind.structure) {
    r.sum("");
    if (kind.rigid) {
      r.sum("   ==> ATOM PARAMETERS (Rigid Body description) :");
      r.sum("");
      r.sum("  Name    x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
      r.sum("          Thet7   sT7    Phi8   sP8");
    } else {
      r.sum(" ==> ATOM PARAMETERS:");
      r.sum("");
      r.sum("  Name    x     sx       y     sy       z      sz      B   sB  occ.  socc.  Mult");
    }
  }
  // From here on the lines go to the .rpa file alone.
  if (!r.rpa) return;
  r.rec("(a,i1,1x,a30)", "PHAS", iph, fx(name_text, ph.phase_name, 164));
  r.rec("(a,a20)", "SPGR ", fx(group_text, ph.spgr_symbol, 20));
  r.rec("(a,i4)", "NATM ", ph.Nat);
  r.rec("(a,4i4)", "COND ", ph.Jbt, ph.atom_block_kind, ph.Str, ph.Furth);
}

// ------------------------------------------------------------- atom lines
void atom_lines(const report& r, const pp::phase_state& ph, const phase_kind& kind, int a,
                const std::array<float, 6>& f) {
  const pp::atom_state& at = lsd::rs().atom(a);
  // The fields of every atom in fixed arrays: no heap allocation per atom.
  if (kind.structure) {
    // The .rpa record takes the slots as they are stored, without the factors f, so its
    // coordinates stay fractional even where the listing shows a layer phase in cell lengths.
    std::array<float, 5> v{}, s{};
    for (int k = 1; k <= 5; ++k) {
      v[static_cast<std::size_t>(k - 1)] = atom_slot(a, k).value;
      s[static_cast<std::size_t>(k - 1)] = slot_sigma(k);
    }
    r.rec("(a,a4,5f10.5,2i3,i5)", "ATOM ", lab(at.label), v, at.In, at.Fin, at.Spc);
    r.rec("(a,5f10.5)", "SIGM     ", s);
  }
  // Five triples in a row, matching the five groups of the format: slot k starts at 3*(k-1), so
  // slot 4 fills places 9 to 11.
  std::array<float, 15> line{};
  for (int k = 1; k <= 5; ++k) {
    const std::array<float, 3> t = triple(a, k, f[static_cast<std::size_t>(k)]);
    std::copy(t.begin(), t.end(), line.begin() + 3 * (k - 1));
  }
  r.out("(1x,a4,2x,5(3f8.5,1x))", lab(at.label), line);
  const bool degrees = at.Vek[0] >= 1;  // DEG of a rigid-body atom
  // Slots 7 and 8 of a rigid-body atom are applied in outptr under the same condition, an active
  // pattern. Without one there is no shift to show for them.
  if (kind.rigid && any_pattern_active()) {
    const std::array<float, 3> t7 = triple(a, 7, degrees ? rad_to_deg : 1.0), t8 = triple(a, 8, degrees ? rad_to_deg : 1.0);
    const std::array<float, 6> ang{t7[0], t7[1], t7[2], t8[0], t8[1], t8[2]};
    r.out(degrees ? "(7x,2(3f8.3,1x))" : "(7x,2(3f8.5,1x))", ang);
  }
  // What follows builds summary text, so it is skipped outside the final cycle and for phases
  // without a structure.
  if (!kind.structure || !r.final) return;
  // The summary lines are built in texts kept from call to call, field by
  // field (each short enough to be made in place).
  static std::string s, t;
  // Appends "value(deviation) ", the deviation counted in units of the last printed decimal. The
  // scale must therefore fit the value format: 1e5 with f8.5, 1000 with f6.3 or f8.3. A deviation
  // of 0.000123 beside an f8.5 value shows as 12.
  const auto value_and_sigma = [](std::string& into, const char* value_fmt, float v, const char* sigma_fmt,
                                  float scale, float sigma) {
    into += fortio::write_str(value_fmt, v);
    into += '(';
    into += trunc_field(sigma_fmt, scale, sigma);
    into += ") ";
  };
  s.assign(" ");
  s += lab(at.label);
  s += ' ';
  for (int k = 1; k <= 3; ++k) {
    const double fk = f[static_cast<std::size_t>(k)];
    value_and_sigma(s, "(f8.5)", static_cast<float>(atom_slot(a, k).value * fk), "(i4)", 1e5f,
                    slot_sigma(k) * static_cast<float>(fk));
  }
  for (int k = 4; k <= 5; ++k)
    value_and_sigma(s, "(f6.3)", atom_slot(a, k).value, "(i3)", 1000.0f, slot_sigma(k));
  // The multiplicity is found from the shifted but unscaled coordinates, because the symmetry
  // operators act on fractions of the cell. The values times f printed above would describe a
  // different position in a layer phase.
  const crystallographic_symmetry::rvec3 x{atom_slot(a, 1).value, atom_slot(a, 2).value, atom_slot(a, 3).value};
  s += fortio::write_str("(i4)", crystallographic_symmetry::get_multip_pos(x, ph.phase_spacegroup));
  r.sum(s);
  if (kind.rigid) {
    t.assign("      ");
    for (int k = 7; k <= 8; ++k) {
      const double v = atom_slot(a, k).value, sg = slot_sigma(k);
      if (degrees)
        value_and_sigma(t, "(f8.3)", static_cast<float>(v * rad_to_deg), "(i4)", 1000.0f,
                        static_cast<float>(sg * rad_to_deg));
      else
        value_and_sigma(t, "(f8.5)", static_cast<float>(v), "(i4)", 1e5f, static_cast<float>(sg));
    }
    r.sum(t);
  }
}

// ------------------------------------------------------- displacement waves
void displacement_waves(const report& r, const pp::phase_state& ph, int offset, recorded_flags& rec,
                        int& n_at_limit) {
  const pp::refinement_state_type& rs = lsd::rs();
  r.out("");
  r.out("");
  r.out(" => Atomic Displacement parameters, shifts, and standard deviations");
  r.out("");
  r.out(" Atom    Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas ");
  r.sum("");
  r.sum(" ==> Atomic Displacement parameters:");
  r.sum("");
  r.sum("  Name   Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
  r.sum("");
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const pp::atom_state& at = rs.atom(a);
    for (int w = 1; w <= at.Nki; ++w) {
      // Wave w owns seven slots in a row: 19 to 25 for w = 1, 26 to 32 for w = 2. The first three
      // go on the first line, the last four on the second.
      const int k0 = 7 * w + 12;
      // Nki may ask for more waves than an atom has slots for. A wave whose last slot would pass
      // NAT_P is left out whole, so neither the shift nor the report reaches beyond the atom's
      // slots.
      if (k0 + 6 > pp::NAT_P) break;
      apply_atom_slots(a, k0, k0 + 6, rs.R_at, rec, n_at_limit, true);
      // The atom's name stands on its first wave only; later waves of the same atom get four
      // blanks so that the columns stay in line.
      const std::string label = w == 1 ? fortio::fixlen(at.label, 4) : std::string(4, ' ');
      r.out("(1x,a4,2x,3(3f8.5,1x))", label, triples(a, k0, k0 + 2));
      r.out("(1x,4x,2x,4(3f8.5,1x),a)", triples(a, k0 + 3, k0 + 6), "  <-- imaginary component+phase");
      if (!r.final) continue;
      // Same value(deviation) form as in atom_lines: the factor 1e5 counts the deviation in the
      // fifth decimal, the last one shown by f8.5.
      auto pairs = [&](int first, int last) {
        std::string s;
        for (int k = first; k <= last; ++k)
          s += fortio::write_str("(f8.5)", atom_slot(a, k).value) + "(" +
               trunc_field("(i4)", 1e5f, slot_sigma(k)) + ") ";
        return s;
      };
      r.sum(" " + label + "  " + pairs(k0, k0 + 2));
      r.sum(" " + std::string(4, ' ') + "  " + pairs(k0 + 3, k0 + 6) + " <-- imaginary components");
    }
  }
}

// --------------------------------------------------------- anisotropic block
void anisotropic_block(const report& r, int iph, const pp::phase_state& ph, const phase_kind& kind, int offset,
                       const std::array<float, 6>& f, recorded_flags& rec, int& n_at_limit) {
  const pp::refinement_state_type& rs = lsd::rs();
  const bool rigid = kind.rigid && any_pattern_active();
  if (rigid) {
    r.out("");
    r.out(" Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11");
    r.out("           Xo12      dX12      sX12      Yo13      dY13      sY13      Zo14      dZ14      sZ14");
    r.out("          Chi15      dC15      sC15");
    r.out("");
    r.sum("");
    r.sum(" =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):");
    r.sum("");
    r.sum(" Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15");
    r.sum("         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
    r.sum("");
  } else {
    r.out("");
    r.out(" Atom       B11      DB11      SB11       B22      DB22"
          "      SB22       B33      DB33      SB33");
    r.out("            B12      DB12      "
          "SB12       B13      DB13      SB13       B23      DB23      SB23");
    r.sum("");
    r.sum(" =>   Anisotropic Betas*1E04");
    r.sum("");
    r.sum(" Name      B11     B22     B33     B12     B13     B23  ");
    r.sum("          sB11    sB22    sB33    sB12    sB13    sB23  ");
    r.sum("");
  }
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const pp::atom_state& at = rs.atom(a);
    if (kind.rigid) {
      // Shifts go in before the units are chosen, so the stored angles and origin stay in their
      // own units and the factors below touch the printed numbers alone.
      apply_atom_slots(a, 9, 15, rs.R_an, rec, n_at_limit, false);
      const bool degrees = at.Vek[0] >= 1;
      const int kind_rb = at.Mag[0];
      // Units of slots 9..15: 1 as they stand, rad_to_deg for angles, and the
      // layer factors of the centre.
      std::array<double, 7> unit{1, 1, 1, f[1], f[2], f[3], 1};
      if (degrees) {
        unit[6] = rad_to_deg;
        // Which of slots 10 and 11 are angles depends on Mag[0]: both for 0 and 3, slot 10 alone
        // for 2. The remaining one is printed as stored, while slot 15 is turned into degrees in
        // each of these cases.
        if (kind_rb == 0 || kind_rb == 3) unit[1] = unit[2] = rad_to_deg;
        if (kind_rb == 2) unit[1] = rad_to_deg;
      }
      // Four different list numbers, because the four are filled side by side in one loop: t holds
      // triples for the listing, pairs holds value and deviation alternately, vals and sigs hold
      // them apart.
      std::vector<float>&t = list(0), &pairs = list(1), &vals = list(2), &sigs = list(3);
      for (int k = 9; k <= 15; ++k) {
        const double u = unit[static_cast<std::size_t>(k - 9)];
        append(t, triple(a, k, u));
        pairs.push_back(static_cast<float>(atom_slot(a, k).value * u));
        pairs.push_back(static_cast<float>(slot_sigma(k) * u));
        vals.push_back(static_cast<float>(atom_slot(a, k).value * u));
        sigs.push_back(static_cast<float>(slot_sigma(k) * u));
      }
      // The two layouts consume the numbers in different order. In the degree layout the listing
      // reads 21 numbers, three per slot: slot 9 with six decimals, 10 and 11 with three, 12 to 14
      // with six, 15 with three. The summary reads 14 numbers as value and deviation pairs in the
      // same slot order.
      if (degrees) {
        r.out("(1x,a4,3f10.6,6f10.3/5x,9f10.6/5x,3f10.3)", lab(at.label), t);
        r.sum("(1x,a4,2(1x,f9.5),4(1x,f9.3)/5x,6(1x,f9.5),2(1x,f9.3))", lab(at.label), pairs);
      } else {
        r.out("(1x,a4,9f10.6/5x,9f10.6/5x,3f10.6)", lab(at.label), t);
        append(vals, sigs);
        r.sum("(1x,a4,6(1x,f9.5)/5x,8(1x,f9.5))", lab(at.label), vals);
      }
      continue;
    }
    apply_atom_slots(a, 13, 18, rs.R_an, rec, n_at_limit, false);
    r.out("(1x,a4,9f10.6/5x,9f10.6)", lab(at.label), triples(a, 13, 18));
    // Six values and then their six deviations, both times 10000, in the order 11, 22, 33, 12, 13,
    // 23. rms_b relies on this order and on this factor, so a change here must be made there too.
    std::array<float, 12> b{};
    for (int k = 0; k < 6; ++k) {
      b[static_cast<std::size_t>(k)] = atom_slot(a, 13 + k).value * 10000.0f;
      b[static_cast<std::size_t>(k + 6)] = slot_sigma(13 + k) * 10000.0f;
    }
    r.sum("(1x,a4,1x,6f8.1/6x,6f8.1)", lab(at.label), b);
    if (r.final) {
      // rms_b takes the phase number by non-const reference, and iph is passed on through a local
      // copy.
      int phase_number = iph;
      rms_b(phase_number, b);
    }
  }
}

// -------------------------------------------------------- form-factor block
void form_factor_block(const report& r, const pp::phase_state& ph, int offset, recorded_flags& rec,
                       int& n_at_limit) {
  const pp::refinement_state_type& rs = lsd::rs();
  for (const char* t : {"=>", "Form-Factor Parameters and ADPs:"}) {
    r.out("");
    r.out("(1x,a)", t);
    r.out("");
  }
  r.out("");
  r.out(" Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..");
  r.out("");
  r.out(" Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23");
  r.out("");
  r.sum("");
  r.sum(" =>Form-Factor Parameters and ADPs:");
  r.sum("");
  for (const char* t : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                        "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                        "            f8        f9       f10       f11       f12       f13       f14",
                        "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                        "         bet11     bet22     bet33     bet12     bet13     bet23",
                        "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
    r.sum(t);
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const pp::atom_state& at = rs.atom(a);
    // Atoms with N_t of 3 or less have no form-factor slots to treat here; they get neither shifts
    // nor lines from this block.
    if (at.N_t <= 3) continue;
    // The whole range 13 to 50 is applied for each atom that gets here, whatever its type. The
    // type decides below which of these slots are printed, so a slot can change without showing in
    // the report.
    apply_atom_slots(a, 13, 50, rs.R_an, rec, n_at_limit, false);
    r.out("(1x,a4,6f12.6/(5x,6f12.6))", lab(at.label), triples(a, 13, 32));
    // Twenty-eight numbers in four rows of seven, as the headings announce: values of slots 19 to
    // 25, their deviations, values of 26 to 32, their deviations. f1 is thus slot 19 and f14 slot
    // 32.
    if (r.final)
      r.sum("(1x,a4,7(1x,f9.5)/(5x,7(1x,f9.5)))", lab(at.label),
            add_values_then_sigmas(add_values_then_sigmas(list(1), a, 19, 25), a, 26, 32));
    const std::string typ = fortio::trim(at.Typ);
    // Slots 33 to 50 are printed for this type alone. In the summary 33 to 46 follow in rows of
    // seven and the last four in rows of four, the format being reused for the deviations.
    if (typ == "MULT") {
      r.out("(5x,6f12.6)", triples(a, 33, 50));
      if (r.final) {
        r.sum("(5x,7(1x,f9.5))", add_values_then_sigmas(add_values_then_sigmas(list(1), a, 33, 39), a, 40, 46));
        r.sum("(5x,4(1x,f9.5))", add_values_then_sigmas(list(1), a, 47, 50));
      }
    }
    if (at.N_t == 5) {
      r.out("(1x,a4,6f12.6/(5x,6f12.6))", lab(at.label), triples(a, 13, 18));
      if (r.final) r.sum("(1x,a4,6(1x,f9.5)/(5x,6(1x,f9.5)))", lab(at.label), add_values_then_sigmas(list(1), a, 13, 18));
    }
    float moment = 0.0f, moment_sigma = 0.0f;
    bool derived = true;
    if (typ == "MULT") {
      // The factor is √(4π) = 3.545. With 0.5 in each of slots 19 and 21 the moment is 3.545. The
      // two deviations are added plainly, which gives an upper bound for the deviation of the sum
      // whatever the correlation between the slots.
      const float c = std::sqrt(4.0f * 3.14159265f);
      moment = c * (atom_slot(a, 19).value + atom_slot(a, 21).value);
      moment_sigma = c * (slot_sigma[19] + slot_sigma[21]);
    } else if (typ == "DIPO" || typ == "DISP" || typ == "QUAD" || typ == "HXAP") {
      moment = atom_slot(a, 19).value;
      moment_sigma = slot_sigma[19];
    } else {
      // Other types have no moment that can be read off their slots, so nothing is written for
      // them.
      derived = false;
    }
    if (derived) {
      for (int u : {lsd::listing_unit, lsd::summary_unit}) {
        if ((u == lsd::listing_unit && !r.full) || (u == lsd::summary_unit && !r.final)) continue;
        fortio::write(u, "(8x,a,f10.4,a,f10.4,a)", "Magnetic Moment: ", moment, " (+/- ", moment_sigma,
                      ") Bohr magnetons");
        fortio::write_record(u, "");
      }
    }
  }
}

// ------------------------------------------------------ restraint listings
void restraint_lists(const report& r, const pp::phase_state& ph) {
  if (ph.Dis > 0) {
    r.out("");
    r.out(" => Distance constraints:      Dobs     Dcalc  diff/sigma");
    r.out("");
    for (const pp::distance_constraint& d : ph.dist_constraints) {
      // Signed misfit in units of sigma: a wanted 1.54 against a calculated 1.52 with sigma 0.01
      // gives 2.0. A zero sigma shows 0 instead of dividing by it.
      const float q = d.SIGMA != 0.0f ? (d.DIST - d.calc) / d.SIGMA : 0.0f;
      r.out("(a,a4,a,a4,a,f10.5,f10.5,f12.5)", "    (", lab(d.At1), " - ", lab(d.At2), "):       ", d.DIST, d.calc, q);
    }
    write_restraint_statistics({" => Slack Constraints(dist):", "         Sum{W(Dobs-Dcal)**2}/",
                                "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} =",
                                "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"},
                               ph.restraint_stats[pp::distance_restraints], 3, r.full, r.final);
  }
  if (ph.Ang > 0) {
    r.out("");
    r.out(" => Angle constraints:            Ang_obs   Ang_calc  diff/sigma    ");
    r.out("");
    for (const pp::angle_constraint& c : ph.angle_constraints) {
      // Same rule as for distances: wanted less calculated over sigma, and 0 where sigma is 0.
      const float q = c.sigma != 0.0f ? (c.angle - c.calc) / c.sigma : 0.0f;
      r.out("(a,a4,a,a4,a,a4,a,f10.5,f10.5,f12.5)", "    (", lab(c.label[0]), " - ", lab(c.label[1]), " - ", lab(c.label[2]),
            "):       ", c.angle, c.calc, q);
    }
    write_restraint_statistics({" => Slack Constraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
                                "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =",
                                "    S2=      Sum{w(yobs-ycal)**2}     =", "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"},
                               ph.restraint_stats[pp::angle_restraints], 3, r.full, r.final);
  }
}

// -------------------------------------------------------- the global block
struct global_writer {
  // The writer holds references and copies nothing, so it shows the slots as they are at the time
  // of each call. Shifts and deviations come from slot_shift and slot_sigma, so it makes sense
  // only after global_block has applied the shifts of this pattern.
  const report& r;
  int p;
  pp::pattern_state& pat;

  pp::coded_value& slot(int k) const { return pat.pattern_params(k); }
  float value(int k) const { return slot(k).value; }
  float sigma(int k) const { return slot_sigma(k); }
  // Value, shift and deviation of slots first..last (after what v holds).
  std::vector<float>& add_triples(std::vector<float>& v, int first, int last) const {
    for (int k = first; k <= last; ++k) v.insert(v.end(), {value(k), slot_shift(k), sigma(k)});
    return v;
  }
  // Value and deviation.
  std::vector<float>& add_pairs(std::vector<float>& v, int first, int last) const {
    for (int k = first; k <= last; ++k) v.insert(v.end(), {value(k), sigma(k)});
    return v;
  }
  // triples, pairs, values and sigmas each have a list of their own (0 to 3), so one result of
  // each kind can be in use at once. A second call of the same kind takes over the list of the
  // first.
  const std::vector<float>& triples(int first, int last) const { return add_triples(list(0), first, last); }
  const std::vector<float>& pairs(int first, int last) const { return add_pairs(list(1), first, last); }
  const std::vector<float>& values(int first, int last) const {
    std::vector<float>& v = list(2);
    for (int k = first; k <= last; ++k) v.push_back(value(k));
    return v;
  }
  const std::vector<float>& sigmas(int first, int last) const {
    std::vector<float>& v = list(3);
    for (int k = first; k <= last; ++k) v.push_back(sigma(k));
    return v;
  }
  // A block of .out triples and .sum pairs, one slot per line.
  void lines(const char* out_fmt, const char* sum_fmt, int first, int last) const {
    for (int k = first; k <= last; ++k) {
      r.out(out_fmt, triples(k, k));
      r.sum(sum_fmt, pairs(k, k));
    }
  }
  // One record of values under the given key, followed by one of deviations under SIGM. The format
  // takes six numbers per record, so callers pass six slots at a time.
  void back_records(const char* key, int first, int last) const {
    r.rec("(a,6g12.4)", key, values(first, last));
    r.rec("(a,6g12.4)", "SIGM ", sigmas(first, last));
  }
};

// Takes back this cycle's shift of a microabsorption slot and halves its
// multiplier.
void take_back(pp::coded_value& c, int k) {
  // slot_shift(k) must still hold what this cycle added to the slot, so the rules run after the
  // shifts and before another quantity reuses the array. P0 moved by 0.05 to 1.03 goes back to
  // 0.98. The shift entry is left alone, so the listing still shows the 0.05 that was refused.
  c.value -= slot_shift(k);
  lsd::halve_multiplier(c);
}

void microabsorption_rules(pp::pattern_state& pat) {
  pp::coded_value& p0 = pat.pattern_params[pp::glb_slot::P0];
  if (p0.value > 1.0f) {
    take_back(p0, pp::glb_slot::P0);
    pravon_inout::mess_cons(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    fortio::write_record(lsd::listing_unit, "");
    fortio::write_record(lsd::listing_unit, " ----> Warning! Microabsorption parameter P0 >1 !");
    fortio::write_record(lsd::listing_unit, "       Program is fixing P0 to previous value (s.d. unreliable)");
  }
  for (int k = pp::glb_slot::P0; k <= pp::glb_slot::Tau; ++k) {
    pp::coded_value& c = pat.pattern_params(k);
    if (c.value >= 0.0f) continue;
    take_back(c, k);
    pravon_inout::mess_cons(" Warning! Some microabsorption parameter < 0");
    pravon_inout::mess_cons(" Program is fixing such parameters to previous values! ");
    fortio::write_record(lsd::listing_unit, "");
    fortio::write_record(lsd::listing_unit, " ----> Warning! Some microabsorption parameter is negative!");
    fortio::write_record(lsd::listing_unit,
                         "    Program is fixing such parameters to previous values (s.d. unreliables)");
    break;  // only the first negative one
  }
}

void linear_restraints(const report& r) {
  const pp::refinement_state_type& rs = lsd::rs();
  r.out("");
  r.out("");
  r.out(" ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm");
  r.out("");
  // Bounded by the size of the table as well as by the count, as is the loop over the terms below.
  for (int i = 1; i <= rs.NLI && i <= pp::N_LINC; ++i) {
    const pp::linear_restraint& lr = rs.lin_restraint(i);
    const float q = lr.sigma != 0.0f ? (lr.value - lr.current) / lr.sigma : 0.0f;
    r.out("(a,a8,a,f10.5,f10.5,f12.5)", "    Indentifier: ", fortio::fixlen(lr.name, 8), "      ", lr.value, lr.current, q);
    // The whole equation, however many terms: no fixed-length buffer (a text
    // kept from call to call, its fields short enough to be built in place).
    static std::string eq;
    eq.assign("    - Equation#");
    eq += fortio::write_str("(i2)", i);
    eq += " -> ";
    for (int j = 1; j <= lr.n_coef && j <= pp::MAX_LIN_COEF; ++j) {
      const int n = lr.param(j);
      // The parameter less its shift, so the terms show the values from before this cycle's shift.
      // A number outside 1 to MaxPARAM has no table entry and shows 0.
      const float before = n >= 1 && n <= rs.MaxPARAM ? pp::VALX[static_cast<std::size_t>(n)] - pp::DVX(n) : 0.0f;
      eq += fortio::write_str("(f10.5)", lr.coef(j));
      eq += '*';
      eq += fortio::write_str("(f10.5)", before);
      eq += '+';
    }
    // Each term leaves a '+' behind it, and the last one has to go before the equals sign. An
    // equation without terms ends in a blank here, so nothing is removed.
    if (eq.back() == '+') eq.pop_back();
    eq += " = ";
    eq += fortio::write_str("(f10.5)", lr.current);
    eq += "        Obs:";
    eq += fortio::write_str("(f10.5)", lr.value);
    r.out(fortio::trim_view(eq));
  }
  const float L = rs.linear_restraint_penalty;
  // The penalty L carries the factor Chi2, as its own line below says, so dividing by the count
  // and by Chi2 gives the plain mean: L = 12 with 3 restraints and Chi2 = 2 gives 2.0. No
  // restraints or a zero Chi2 shows 0.
  const float mean = rs.NLI > 0 && rs.chi2_current != 0.0f ? L / static_cast<float>(rs.NLI) / rs.chi2_current : 0.0f;
  const float lr_s2 = rs.chi2_weighted_sum != 0.0f ? L / rs.chi2_weighted_sum : 0.0f;
  r.both("");
  r.both(" => Sum Restraints(linear):");
  r.both("(a,i3,a,g12.3,4x,a,f12.5)", "         Sum{W(Vobs-Vcal)**2}/", rs.NLI, " =", mean, " LR/S2 =", lr_s2);
  r.both("(a,g12.3)", "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", L);
  r.both("(a,g12.3)", "    S2=      Sum{w(yobs-ycal)**2} =", rs.chi2_weighted_sum);
}

void global_block(const report& r, int p, int cycle, recorded_flags& rec, int& n_at_limit,
                  const fortio::one_based<std::string, pp::NPATT>& method_tag) {
  pp::refinement_state_type& rs = lsd::rs();
  pp::pattern_state& pat = rs.pattern(p);
  // Made before the shifts are applied, which is harmless because it refers to the pattern and
  // reads its slots afresh in each call.
  const global_writer g{r, p, pat};
  // The two arrays still hold the numbers of what was treated before, an atom for instance, and
  // are wiped so that none of those can appear as a global shift.
  slot_shift.fill(0.0f);
  slot_sigma.fill(0.0f);
  for (int k = 1; k <= pp::NGL; ++k)
    apply_shift(g.slot(k), rs.R_gl, slot_shift(k), slot_sigma(k),
                rec, n_at_limit, false);
  // The wavelength: a doublet keeps the ratio of its two lines.
  const bool lambda_refined = g.slot(pp::glb_slot::Lambda).number != 0;
  if (lambda_refined && g.value(pp::glb_slot::Lambda) > 0.0f) {
    const float l = g.value(pp::glb_slot::Lambda);
    pat.Lambda2 = pat.lambda1 != 0.0f ? pat.Lambda2 / pat.lambda1 * l : l;
    pat.lambda1 = l;
  }
  r.both("");
  r.out("(a,i3)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
  r.sum("(a,i3)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
  r.both("");
  r.out("");
  r.out("(a,3f10.4)", " => Zero-point: ", g.triples(1, 1));
  if (lambda_refined) r.out("(a,3f9.6)", " => Refined wavelength: ", g.triples(9, 9));
  const bool micro = pat.MORE == 1 || pat.MORE == 3;
  if (micro) {
    // Must come before the lines below and the MICR record, so that these show the values after a
    // refused shift has been taken back.
    microabsorption_rules(pat);
    r.out("");
    r.out(" => Microabsorption parameters ==> ");
    r.out("(3(1x,3f12.5/))", g.triples(10, 12));
  }
  r.sum("");
  r.sum("(a,2f10.4)", " => Zero-point: ", g.pairs(1, 1));
  if (lambda_refined) r.sum("(a,2f9.6)", " => Refined wavelength: ", g.pairs(9, 9));
  if (micro) {
    r.sum("");
    r.sum(" => Microabsorption parameters ==> ");
    r.sum("(3(29x,2f12.5/))", g.pairs(10, 12));
  }
  r.rec("(a,2f10.5)", "ZERO ", g.pairs(1, 1));
  if (lambda_refined) r.rec("(a,2f10.5)", "LAMB ", g.pairs(9, 9));
  if (micro) r.rec("(a,6f10.5)", "MICR ", g.pairs(10, 12));

  // Together nba and sign select the background model, and the same slots from 13 on mean
  // something different in each. More than one of the blocks below can apply: nba = 1 with sign -1
  // prints the polynomial and then the Debye terms.
  const int nba = pat.Nba, sign = pat.Nba_sign;
  if (pat.bkg_refined != 0) {
    r.both(" => Background Parameters (linear interpolation)  ==>");
    // One slot per background point, from 13 on: 30 points end at slot 42. The limit NGL - 12
    // keeps a longer list of points inside the slot table.
    g.lines("(5x,3g15.6)", "(29x,2g15.6)", 13, 12 + std::min(nba, pp::NGL - 12));
  }
  if (nba == 0 || ((nba == 1 || nba == 3) && sign == -1)) {
    r.both(" => Background Polynomial Parameters ==>");
    // Six coefficients in slots 13 to 18, or twelve up to slot 24 when nba is 3 with sign -1.
    const int last = nba == 3 && sign == -1 ? 24 : 18;
    g.lines("(5x,3g12.6)", "(29x,2g12.6)", 13, last);
    r.sum(" ");
    g.back_records("BACK ", 13, 18);
    if (last == 24) {
      r.rec("(a,12g12.4)", "BACK ", g.pairs(19, 24));
      r.rec("(a,12g12.4)", "SIGM ", g.pairs(19, 24));
    }
  }
  if (nba == 1 && sign == -1) {
    r.both("");
    r.both(" => Background Debye-Parameters ==>");
    r.both("");
    r.out("     Bc       DBc       SBc           d       Dd        Sd");
    r.sum("      Bc        SBc            d       Sd");
    r.both("");
    // Term by term, the coefficient Bc in slot i and its distance d six slots further on: the
    // first line joins slots 25 and 31, the last 30 and 36. The nested calls put both into one
    // list so that they share a line.
    for (int i = 25; i <= 30; ++i) {
      r.out("(3f10.4,2x,3f10.4)", g.add_triples(g.add_triples(list(0), i, i), i + 6, i + 6));
      r.sum("(2f10.4,2x,2f10.4)", g.add_pairs(g.add_pairs(list(1), i, i), i + 6, i + 6));
    }
    r.sum(" ");
    g.back_records("BACQ ", 25, 30);
    g.back_records("BACD ", 31, 36);
  }
  if (nba == 4 && sign == -1) {
    r.out(" =>  Cosine Fourier Background Parameters ==>");
    r.sum(" => Cosine Fourier Background Parameters ==>");
    g.lines("(5x,3g12.6)", "(29x,2g12.6)", 13, 24);
    r.sum(" ");
    // Twelve coefficients in two calls, since a record takes six numbers.
    g.back_records("BACK ", 13, 18);
    g.back_records("BACK ", 19, 24);
  }
  if (pat.MORE == 2 || pat.MORE == 3) {
    r.both(" => Additional background coefficients (linear combination of user-given profiles)");
    // The number of slots follows the number of user profiles, held to the MAX_BKG_PROFILES slots
    // reserved for them.
    g.lines("(5x,3f15.6)", "(29x,2f15.6)", pp::glb_slot::BkgProfiles,
            pp::glb_slot::BkgProfiles - 1 + std::min(pat.n_bkg_profiles, pp::MAX_BKG_PROFILES));
  }
  if (nba == 1 && sign == 1) {
    // Transforming coefficients out of range start again from zero.
    for (const auto& [k, bound] : {std::pair{15, 0.1f}, std::pair{16, 3.0f}}) {
      pp::coded_value& c = g.slot(k);
      // Only refined coefficients are reset; a fixed one stays as the user gave it, however large.
      // A refined slot 15 at 0.12 exceeds its bound 0.1 and goes to 0, with 0.9999 shown as its
      // deviation. This is done before printing, so the report and the BACT record show the reset
      // value.
      if (c.number != 0 && std::fabs(c.value) > bound) {
        c.value = 0.0f;
        slot_sigma(k) = 0.9999f;
      }
    }
    r.out("");
    r.out(" => Background transforming coefficients ==>");
    r.out("");
    r.out("(10x,3f16.6)", g.triples(13, 16));
    r.sum("");
    r.sum(" => Background transforming coefficients  ==>");
    r.sum("");
    r.sum("         a/Sa          b/Sb          c/Sc          d/Sd ");
    r.sum("");
    r.sum("(4f14.5)", g.values(13, 16));
    r.sum("(4f14.5)", g.sigmas(13, 16));
    r.sum(" ");
    r.rec("(a,4g12.4)", "BACT ", g.values(13, 16));
    r.rec("(a,4g12.4)", "SIGM ", g.sigmas(13, 16));
  }
  if (pat.Uni == 1 || pat.Uni == 2) {
    // The slots hold corrections to the starting constants, and the totals are formed anew from
    // those constants in each cycle. Adding the slot to the previous total instead would count the
    // earlier shifts again.
    pat.total_Dtt1 = pat.Dtt1_i + g.value(2);
    pat.total_Dtt2 = pat.Dtt2_i + g.value(3);
    if (pat.Uni == 1 && pat.Npr == 10) {
      pat.total_Dtt1t = pat.Dtt1t_i + g.value(5);
      pat.total_Dtt2t = pat.Dtt2t_i + g.value(6);
    }
  }
  // The texts stand for consecutive slots starting at first, so their order in the list decides
  // which value they label: five texts with first = 4 cover slots 4 to 8. The two number formats
  // are completed here with the leading text field.
  auto constants = [&](std::initializer_list<const char*> texts, int first, const char* out_num, const char* sum_num) {
    const std::string of = std::string("(a,") + out_num + ")", sf = std::string("(a,") + sum_num + ")";
    int k = first;
    for (const char* text : texts) {
      r.out(of.c_str(), text, g.triples(k, k));
      r.sum(sf.c_str(), text, g.pairs(k, k));
      ++k;
    }
  };
  r.both("");
  if (pat.Uni == 1) {
    constants({" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):"}, 2, "3f10.2",
              "2f10.2");
    if (pat.Npr == 10)
      constants({" => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
                 " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
                 " => T.O.F.- Width of cross-over in  dsp :"},
                4, "3f10.4", "2f10.4");
  } else if (pat.Uni == 2) {
    constants({" => Energy-StE1 (       Eo=StE1*s       ):", " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):"}, 2,
              "3f10.2", "2f10.2");
  } else {
    constants({" => Cos( theta)-shift parameter : ", " => Sin(2theta)-shift parameter : "}, 2, "3f8.4", "2f8.4");
  }
  if (rs.NLI > 0) linear_restraints(r);
  // n_at_limit has been counting since the start of outptr, so the atoms and profiles of the
  // phases treated before are included, not just the global slots of this pattern.
  if (rs.Nre != 0 && r.full && n_at_limit > 0) plimite(r.final ? 1 : 0, n_at_limit, rs.n_refined);
  write_r_factors(p, r.full ? 1 : 0, r.final ? 1 : 0, cycle, method_tag, 4);
}

}  // namespace

// Phases come first, with their atoms, restraints, magnetic and profile slots, and the global
// slots of the patterns after them. One set of shift_recorded flags and one n_at_limit pass
// through every block, so both cover the whole cycle. A status of 123 means convergence and makes
// this the final report, whatever the cycle number.
int outptr(int& cycle, int& status) {
  pp::refinement_state_type& rs = lsd::rs();
  fortio::one_based<std::string, pp::NPATT> method_tag;
  method_tag.fill("L.S.");
  // One flag per parameter number, cleared at entry (kept between calls so
  // that a cycle allocates nothing for it).
  static recorded_flags shift_recorded;
  // One place more than the highest parameter number, so that numbers counted from 1 index the
  // flags directly. The larger of the two counts is taken so that neither numbering can run past
  // the end.
  shift_recorded.assign(static_cast<std::size_t>(std::max(rs.MaxPARAM, rs.n_refined)) + 1, 0);
  int n_at_limit = 0;
  if (rs.Nre != 0)
    for (int n = 1; n <= rs.n_refined; ++n) pp::IANA(n) = 0;
  for (int p = 1; p <= rs.NPATT; ++p)
    if (pattern_active(p) && rs.pattern(p).Iwg == 1) method_tag(p) = "M.L.";

  report r;
  // The last planned cycle gets the final report even without convergence. Since final also
  // switches full on, the setting Sho can silence the listing of intermediate cycles but not of
  // the last one.
  r.final = status == 123 || cycle == rs.NCY;
  r.full = rs.Sho == 0 || r.final;
  r.rpa = r.final && rs.Rpa > 0;
  r.out(rule_120);
  r.out("");
  r.out("(a,i4)", " => CYCLE No.: ", cycle);
  if (status == 123) {
    pravon_inout::mess_cons(" ");
    pravon_inout::message_cons(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
    r.out(" =>  Convergence reached at this CYCLE !!!!");
    r.out(" =>  Parameter shifts set to zero");
  }
  r.sum("");
  r.sum(" ==> RESULTS OF REFINEMENT:");
  r.sum("");
  r.sum("");
  r.sum("(a,i4)", " => No. of fitted parameters: ", rs.n_refined);
  r.sum("");
  if (rs.Cry == 0)
    for (int p = 1; p <= rs.NPATT; ++p)
      if (pattern_active(p)) calc_rfac(p);

  bool profile_matching_phase = false;
  for (int iph = 1; iph <= rs.Nph; ++iph) {
    pp::phase_state& ph = rs.phase(iph);
    if (ph.phase_inactive != 0) continue;
    // Print factors for slots 1 to 5, indexed by slot number with place 0 unused. For a layer
    // phase the coordinate along the layer axis is multiplied by that cell length: axis 3 with c =
    // 12 shows z = 0.25 as 3.0. Everything else keeps the factor 1.
    std::array<float, 6> f{1, 1, 1, 1, 1, 1};
    if (ph.layer_axis >= 1 && ph.layer_axis <= 3) {
      const std::size_t axis = static_cast<std::size_t>(ph.layer_axis);
      f[axis] = ph.phase_cell.cell[axis - 1];
    }
    const phase_kind kind = classify(ph);
    if (!kind.structure) profile_matching_phase = true;
    // Atoms of all phases share one numbering; those of this phase are offset + 1 to offset + Nat,
    // the range used in each block below.
    const int offset = pp::atom_offset(iph);
    bool has_nt3 = false;
    if (kind.magnetic)
      for (int a = offset + 1; a <= offset + ph.Nat; ++a) has_nt3 = has_nt3 || rs.atom(a).N_t == 3;
    phase_headings(r, iph, kind);
    // Slots 6 to 8 are applied here for non-magnetic phases with an active pattern; otherwise the
    // loop stops at 5, and the magnetic slots are left to mag_write.
    const int nslots = !kind.magnetic && any_pattern_active() ? 8 : 5;
    for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
      // Cleared for each atom, because slots beyond nslots are not filled below and could
      // otherwise show the numbers of the atom before.
      slot_shift.fill(0.0f);
      slot_sigma.fill(0.0f);
      apply_atom_slots(a, 1, nslots, rs.R_at, shift_recorded, n_at_limit, true);
      atom_lines(r, ph, kind, a, f);
    }
    if (kind.structure && std::abs(ph.Jbt) == 15 && ph.DepMat != 0)
      displacement_waves(r, ph, offset, shift_recorded, n_at_limit);
    // A magnetic phase gets this block even without atom_block_kind 1 as soon as one of its atoms
    // has N_t = 3.
    if (kind.structure && (ph.atom_block_kind == 1 || (kind.magnetic && has_nt3)))
      anisotropic_block(r, iph, ph, kind, offset, f, shift_recorded, n_at_limit);
    if (kind.structure && ph.atom_block_kind == 3) form_factor_block(r, ph, offset, shift_recorded, n_at_limit);
    if (ph.Dis != 0 || ph.Ang != 0) restraint_lists(r, ph);
    if (kind.magnetic)
      mag_write(ph.Nat, iph, offset, n_at_limit, kind.negative_magnetic ? 1 : 0, r.full ? 1 : 0, r.final ? 1 : 0,
                shift_recorded);
    for (int p = 1; p <= rs.NPATT; ++p) {
      const pp::phase_pattern_state& q = rs.phase_pattern(iph)(p);
      if (!pattern_active(p) || q.contrib == 0) continue;
      const char* heading =
          q.Irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#" : " ==> PROFILE PARAMETERS FOR PATTERN#";
      r.both("");
      r.out("(a,i3)", heading, p);
      r.sum("(a,i3)", heading, p);
      profile_param(p, iph, n_at_limit, r.full ? 1 : 0, r.final ? 1 : 0, shift_recorded);
    }
  }

  if (rs.Cry == 0)
    for (int p = 1; p <= rs.NPATT; ++p)
      if (pattern_active(p)) global_block(r, p, cycle, shift_recorded, n_at_limit, method_tag);

  r.both("");
  r.both("(a,g9.3)", " => Global user-weigthed Chi2 (Bragg contrib.): ", rs.chi2_current);
  pravon_inout::message_cons(" => Global user-weigthed Chi2 (Bragg contrib.): ", 0, rs.chi2_current, 2);
  // Intensity extraction for every profile-matching phase, not only when the
  // last phase treated is one.
  if (rs.Opt == 0 || profile_matching_phase) bragg(r.full ? 1 : 0);
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& pat = rs.pattern(p);
    // The filter is run for patterns with Nba = 2 and sign -1. Its size argument is four times the
    // points plus the rounded window: 3000 points and a window of 50.4 give 4 * 3050 = 12200.
    if (pattern_active(p) && pat.Nba == 2 && pat.Nba_sign == -1 && rs.Cry == 0)
      bac_filter(p, 4 * (pat.NPTS + static_cast<int>(std::lround(pat.fourier_window))));
  }
  return 0;
}

// Expects b as anisotropic_block fills it: the six betas times 10000, then six deviations, which
// are not used here. It forms U in the orthogonal frame, takes its eigenvalues as the mean square
// displacements along the principal axes, and lists them with Uequiv, Bequiv and the angles to the
// cell axes. The lines go to the listing regardless of report level.
int rms_b(int& phase, const std::array<float, 12>& b) {
  const pp::phase_state& ph = lsd::rs().phase(phase);
  const crystal_types::crystal_cell_type& cell = ph.phase_cell;
  // beta/2pi^2 is U* (A^2 in reciprocal units); U = A U* A^T once.
  const std::array<std::array<double, 3>, 3> beta{{{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}}};
  math_3d::rmat3 u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          s += static_cast<double>(cell.Cr_Orth_cel[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]) *
               beta[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] *
               static_cast<double>(cell.Cr_Orth_cel[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)]);
      // Still 10000 times too large, like b; the factor is removed from the eigenvalues below. For
      // a = 10 at right angles to the other axes and b[0] = 10 (beta11 = 0.001) this gives 10 *
      // 100 / 19.739 = 50.66, which ends up as U11 = 0.00507 Å².
      u[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<float>(s / two_pi2);
    }
  math_3d::rvec3 eig{};
  math_3d::rmat3 vec{};
  math_3d::matrix_diageigen(u, eig, vec);
  auto out = [](const std::string& l) { fortio::write_record(lsd::listing_unit, l); };
  out("");
  out("    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int j = 0; j < 3; ++j) {
    // Takes out the factor 10000 that came with b. It has to happen before the sum and the square
    // roots below; the eigenvectors do not depend on it.
    eig[static_cast<std::size_t>(j)] *= 0.0001f;
    // Eigenvector j is column j of vec, so the row index runs along the printed line.
    fortio::write(lsd::listing_unit, "(5x,f10.5,a,3(1x,f10.5))", eig[static_cast<std::size_t>(j)], "          ----",
                  vec[0][static_cast<std::size_t>(j)], vec[1][static_cast<std::size_t>(j)],
                  vec[2][static_cast<std::size_t>(j)]);
  }
  // The sum of the eigenvalues equals the trace of U, so a third of it is the equivalent isotropic
  // U whatever the orientation of the axes.
  const float total = eig[0] + eig[1] + eig[2];
  bool negative = false;
  std::array<float, 3> root{};
  for (std::size_t j = 0; j < 3; ++j) {
    // A negative eigenvalue has no real root, so there is no displacement along that axis. The
    // loop goes on and repeats the message for each such value.
    if (eig[j] >= 0.0f) {
      root[j] = std::sqrt(eig[j]);
    } else {
      negative = true;
      out("");
      out("   -> Matrix U non-positive definite! ");
    }
  }
  const float u_equiv = total / 3.0f;
  out("");
  fortio::write(lsd::listing_unit, "(a,f8.4)", "    Isotropic temperature factor Uequiv(A**2): ", u_equiv);
  fortio::write(lsd::listing_unit, "(a,f8.4)", "    Isotropic temperature factor Bequiv(A**2): ",
                static_cast<float>(4.0 * two_pi2 * u_equiv));
  out("");
  // Uequiv and Bequiv are still listed for a tensor that is not positive definite; the table of
  // root mean square displacements and angles is left out as a whole.
  if (negative) return 0;
  out("     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (std::size_t j = 0; j < 3; ++j) {
    std::array<float, 3> angle{};
    for (std::size_t i = 0; i < 3; ++i) {
      double c = 0.0;
      // Column i of Cr_Orth_cel is cell axis i in the orthogonal frame. Its scalar product with
      // the unit eigenvector, divided by the axis length, is the cosine of the angle between them.
      // The sign of an eigenvector is arbitrary, so an angle may come out as its supplement, 150
      // for 30.
      for (std::size_t k = 0; k < 3; ++k) c += static_cast<double>(cell.Cr_Orth_cel[k][i]) * vec[k][j];
      c /= cell.cell[i];
      // Rounding can push the cosine of a nearly parallel axis just past 1, for which acos would
      // return NaN in place of 0 degrees.
      c = std::clamp(c, -1.0, 1.0);
      angle[i] = static_cast<float>(std::acos(c) * rad_to_deg);
    }
    fortio::write(lsd::listing_unit, "(5x,f10.5,a,3(1x,f10.3))", root[j], "          ----", angle);
  }
  out(" ");
  return 0;
}
