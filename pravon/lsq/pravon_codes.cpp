// pravon_codes: treatment, automatic numbering and restoring of the
// refinement codes.
#include "pravon_codes.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "TSLB_string_util.h"
#include "fortio.h"

namespace pravon_codes {

namespace {

namespace pp = pravon_params;
// All functions here work in place on this one global state, so their order matters: treat_codes
// turns codes into numbers and multipliers, modify_codes needs those numbers, and restore_codes
// rebuilds the codes from them.
pp::refinement_state_type& rs = pp::refinement_state;
using pp::coded_value;

constexpr float deg_to_rad = 0.017453292f;

bool pattern_in_use(int p) { return rs.pattern[p].Pat_Use != 0; }

// Writes the error of a number above MaxPARAM; the code shown is the one the
// slot has or would have.
void report_code_error(float code) {
  namespace su = string_utilities;
  // Nothing stops here. The callers return early, and mod_codes tests this error code before it
  // goes on to the automatic numbering.
  su::findfmt_error_code = 100;
  su::findfmt_message.nlines = 2;
  su::findfmt_message.txt[0] =
      fortio::fixlen("                        Error in a code: " + fortio::edit("F12.2", code), 132);
  su::findfmt_message.txt[1] =
      fortio::fixlen("    The maximum number of parameters is: " + fortio::edit("I4", rs.MaxPARAM), 132);
}

// Treats one slot; false when its number is out of range (the error is set).
bool treat_slot(coded_value& s, bool zero_first, int& maxnum) {
  // Zeroing the code first makes the slot decode to number 0 and multiplier 0, so a slot of an
  // unused phase or pattern is fixed and claims no parameter.
  if (zero_first) s.code = 0.0f;
  const decoded_code d = decode(s.code);
  if (d.number > rs.MaxPARAM) {
    report_code_error(s.code);
    return false;
  }
  if (d.number > maxnum) maxnum = d.number;
  s.number = d.number;
  // The code is overwritten by the multiplier, so a slot must not be treated twice: 21.0 gives
  // number 2 and multiplier 1.0, and decoding that 1.0 again would give number 0.
  s.code = d.multiplier;
  s.multiplier = d.multiplier;
  float& start = pp::VALX.at(static_cast<std::size_t>(d.number));
  // The start value of a parameter comes from its first slot with a positive multiplier and a
  // value that is not near zero; later slots of the same number leave it alone.
  if (std::fabs(start) <= 1.0e-6f && d.multiplier > 0.0f) start = s.value;
  return true;
}

// The imaginary moment of a helix made perpendicular to the real one, in the
// metric of the cell angles alone (moment components along the axes).
void perpendicular_moment(pp::atom_state& at, float ca, float cb, float cg) {
  const float r1 = at.atom_param[6].value, r2 = at.atom_param[7].value, r3 = at.atom_param[8].value;
  const float i1 = at.atom_param[9].value, i2 = at.atom_param[10].value;
  // Setting the scalar product of the real (r) and imaginary (i) moments to zero and solving for
  // the third imaginary component gives this denominator. With right angles, r = (1, 0, 1) and i1
  // = 2 give -2. If it is zero, the component keeps its value.
  const float den = r3 + cb * r1 + ca * r2;
  if (den != 0.0f)
    at.atom_param[11].value = -(r1 * i1 + r2 * i2 + cg * (r1 * i2 + r2 * i1) + r3 * (ca * i2 + cb * i1)) / den;
  // The component now follows from the others, so it must not be refined on its own.
  at.atom_param[11].code = at.atom_param[11].multiplier = 0.0f;
  at.atom_param[11].number = 0;
}

// The same for moments in spherical components: slots 7, 8 hold phi and theta
// of the real part, 10, 11 those of the imaginary part (degrees).
void perpendicular_spherical(pp::atom_state& at) {
  const float phr = at.atom_param[7].value, thr = at.atom_param[8].value;
  float& phi = at.atom_param[10].value;
  float& thi = at.atom_param[11].value;
  // Perpendicularity needs cos(phi - phr) = -cot(thr) cot(thi). With the two thetas more than 90
  // degrees apart, theta is replaced instead, in the plane of the real part.
  if (std::fabs(thr - thi) > 90.0f) {
    thi = thr + 90.0f;
    phi = phr;
  } else {
    const float cot_r = std::cos(thr * deg_to_rad) / std::sin(thr * deg_to_rad);
    const float cot_i = std::cos(thi * deg_to_rad) / std::sin(thi * deg_to_rad);
    // The clamp keeps the argument of acos in its domain. For thr = thi = 45 the value is -1 and
    // phi becomes phr + 180; for thr = 90 it is 0 and phi becomes phr + 90.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, -cot_r * cot_i));
    phi = phr + 57.29578f * std::acos(c);
  }
  at.atom_param[10].code = at.atom_param[10].multiplier = 0.0f;
  at.atom_param[10].number = 0;
}

// Slots in the order of the automatic numbering: global slots of every
// pattern; then per phase its phase-pattern slots (patterns in order), its
// vector slots and its atom slots (those the treatment converts).
std::vector<coded_value*> numbering_order() {
  // This order decides which slot gets the lower number, and it differs from that of
  // for_each_slot. The pointers refer straight into the state, so changes made through them are
  // permanent.
  std::vector<coded_value*> v;
  for (int p = 1; p <= rs.NPATT; ++p)
    for (int k = 1; k <= pp::NGL; ++k) v.push_back(&rs.pattern[p].pattern_params[k]);
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    for (int p = 1; p <= rs.NPATT; ++p)
      for (int k = 1; k <= pp::MPAR; ++k) v.push_back(&rs.phase_pattern[ph][p].prof_param[k]);
    for (int iv = 1; iv <= rs.phase[ph].Nvk; ++iv)
      for (int c = 1; c <= 3; ++c) v.push_back(&rs.phase[ph].phase_kvectors[iv][c]);
    // Atom slots of these phases were never decoded, so their number and multiplier must not take
    // part in the numbering.
    if (!atoms_treated(ph)) continue;
    const int off = pp::atom_offset(ph);
    for (int a = off + 1; a <= off + rs.phase[ph].Nat; ++a)
      for (int k = 1; k <= pp::NAT_P; ++k) v.push_back(&rs.atom[a].atom_param[k]);
  }
  return v;
}

}  // namespace

// ----------------------------------------------------------------- code form
decoded_code decode(float code) {
  const float a = std::fabs(code);
  decoded_code d;
  d.number = code_number(code);
  // The tens in double: ten times a number of 2^31 / 10 or more would
  // overflow int (the single rounding to float is that of the int product).
  const float m = a - static_cast<float>(10.0 * d.number);
  d.multiplier = code >= 0.0f ? m : -m;  // NaN compares unordered: negative
  return d;
}

int code_number(float code) {
  // As a double, 0.1f lies slightly above 0.1, so exact multiples of ten do not truncate to the
  // number below: 30.0 gives a little over 3 and hence 3.
  const double prod = static_cast<double>(std::fabs(code)) * static_cast<double>(0.1f);
  // The negated test also catches NaN, which gives 0. Huge or infinite codes are capped at
  // 2000000000, so the conversion to int cannot overflow.
  if (!(prod < 2.0e9)) return prod >= 2.0e9 ? 2000000000 : 0;
  return static_cast<int>(prod);
}

float encode(int number, float multiplier) {
  // The sign belongs to the whole code: number 2 with multiplier -0.5 gives -20.5. A multiplier of
  // size 10 or more would spill into the number when decoded again.
  const float c = std::fabs(multiplier) + static_cast<float>(10.0 * number);
  return multiplier >= 0.0f ? c : -c;
}

// ------------------------------------------------------------------ the slots
coded_value& slot_value(const slot_id& id) {
  switch (id.family) {
    case slot_family::global:
      return rs.pattern[id.pattern].pattern_params.at(static_cast<std::size_t>(id.slot));
    case slot_family::phase_pattern:
      return rs.phase_pattern[id.phase][id.pattern].prof_param.at(static_cast<std::size_t>(id.slot));
    case slot_family::kvector:
      return rs.phase[id.phase].phase_kvectors.at(static_cast<std::size_t>(id.vector)).at(static_cast<std::size_t>(id.slot));
    case slot_family::atom:
    default:
      return rs.atom.at(static_cast<std::size_t>(id.atom)).atom_param.at(static_cast<std::size_t>(id.slot));
  }
}

void for_each_slot(const std::function<void(const slot_id&, coded_value&)>& visit) {
  // The atom number runs on over all phases and is not reset, as slot_id::atom requires.
  int a = 0;
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    for (int i = 1; i <= rs.phase[ph].Nat; ++i) {
      ++a;
      for (int k = 1; k <= pp::NAT_P; ++k) {
        slot_id id{slot_family::atom, k, 0, ph, 0, a};
        // Atoms of phases that are not treated are visited too; a visitor that must leave them
        // alone has to ask atoms_treated itself, as restore_codes does.
        visit(id, rs.atom[a].atom_param[k]);
      }
    }
    for (int v = 1; v <= rs.phase[ph].Nvk; ++v)
      for (int c = 1; c <= 3; ++c) {
        slot_id id{slot_family::kvector, c, 0, ph, v, 0};
        visit(id, rs.phase[ph].phase_kvectors[v][c]);
      }
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    for (int ph = 1; ph <= rs.Nph; ++ph)
      for (int k = 1; k <= pp::MPAR; ++k) {
        slot_id id{slot_family::phase_pattern, k, p, ph, 0, 0};
        visit(id, rs.phase_pattern[ph][p].prof_param[k]);
      }
    for (int k = 1; k <= pp::NGL; ++k) {
      slot_id id{slot_family::global, k, p, 0, 0, 0};
      visit(id, rs.pattern[p].pattern_params[k]);
    }
  }
}

bool atoms_treated(int phase) {
  const int jbt = std::abs(rs.phase[phase].Jbt);
  return jbt != 2 && jbt != 3;
}

// ----------------------------------------------------------------- operations
void mod_codes() {
  int in_use = 0;
  for (int p = 1; p <= rs.NPATT; ++p) in_use += pattern_in_use(p) ? 1 : 0;
  // A pattern out of use has its codes zeroed, which can leave gaps in the numbers. Aut is
  // therefore switched on for this call only, so that modify_codes closes them.
  const bool switched = in_use < rs.NPATT && rs.Aut == 0;
  if (switched) rs.Aut = 1;
  int maxnum = 0;
  treat_codes(maxnum);
  rs.codes_treated = 1;
  if (string_utilities::findfmt_error_code == 0 && rs.Aut != 0) modify_codes(maxnum);
  if (switched) rs.Aut = 0;
}

void treat_codes(int& maxnum) {
  maxnum = 0;
  // The flags of all phases are set before any slot is treated, because they decide whether the
  // atom and vector codes are zeroed.
  for (int k = 1; k <= rs.Nph; ++k) {
    int inactive = 1;
    for (int p = 1; p <= rs.NPATT; ++p)
      if (rs.phase_pattern[k][p].contrib == 1 && pattern_in_use(p)) inactive = 0;
    rs.phase[k].phase_inactive = inactive;
  }
  for (int k = 1; k <= rs.Nph; ++k) {
    pp::phase_state& ph = rs.phase[k];
    // An atom number out of range ends only the atoms of that phase; the error stays set while the
    // treatment goes on with the vectors and the next phase.
    treat_atomcodes(k, ph.Nat, pp::atom_offset(k), maxnum, ph.phase_inactive);
    for (int v = 1; v <= ph.Nvk; ++v)
      for (int c = 1; c <= 3; ++c)
        if (!treat_slot(ph.phase_kvectors[v][c], ph.phase_inactive == 1, maxnum)) return;
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    // Profile and global slots depend on the use of the pattern alone; phase_inactive plays no
    // part for them.
    const bool zero = !pattern_in_use(p);
    for (int k = 1; k <= rs.Nph; ++k)
      for (int s = 1; s <= pp::MPAR; ++s)
        if (!treat_slot(rs.phase_pattern[k][p].prof_param[s], zero, maxnum)) return;
    for (int s = 1; s <= pp::NGL; ++s)
      if (!treat_slot(rs.pattern[p].pattern_params[s], zero, maxnum)) return;
  }
}

void treat_atomcodes(int phase, int nat, int offset, int& maxnum, int inactive) {
  pp::phase_state& ph = rs.phase[phase];
  if (!atoms_treated(phase)) return;
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  if (ph.Hel == 1) {
    // The cell angles come from pattern 1, whichever patterns the phase contributes to.
    const auto& cell = rs.phase_pattern[phase][1].prof_param;
    ca = std::cos(cell[9].value * deg_to_rad);
    cb = std::cos(cell[10].value * deg_to_rad);
    cg = std::cos(cell[11].value * deg_to_rad);
  }
  ph.atom_block_kind = 0;
  for (int a = offset + 1; a <= offset + nat; ++a) {
    pp::atom_state& at = rs.atom[a];
    // The kind only rises from atom to atom, so the highest one found holds for the phase: one
    // atom with N_t 4 gives 3 even if the others give 1 or 2.
    if (at.N_t == 2 || at.N_t == 3) ph.atom_block_kind = std::max(ph.atom_block_kind, 1);
    if (at.N_t == 4 || at.N_t == 5) ph.atom_block_kind = std::max(ph.atom_block_kind, 3);
    bool in_range = true;
    for (int k = 1; k <= pp::NAT_P && in_range; ++k) {
      in_range = treat_slot(at.atom_param[k], inactive == 1, maxnum);
      if (in_range && k >= 9 && k <= 11 && std::fabs(at.atom_param[k].value) >= 1.0e-9f)
        ph.atom_block_kind = std::max(ph.atom_block_kind, 2);
    }
    if (!in_range) break;  // the rest of the phase's atoms is abandoned
    // This has to follow the slot loop: it tests a number that treat_slot has just set, and it
    // clears a slot that treat_slot would otherwise fill again. The cleared number is already
    // counted in maxnum, so it may remain as a gap.
    if (ph.Jbt == 1 && ph.Hel == 1 && at.atom_param[8].number != 0) perpendicular_moment(at, ca, cb, cg);
    if (ph.Jbt == -1 && ph.Hel == 1 && at.atom_param[7].number != 0) perpendicular_spherical(at);
  }
  if (std::abs(ph.Jbt) == 4) ph.atom_block_kind = 1;
}

void modify_codes(int maxnum) {
  const int n = std::max(maxnum, 0);
  // Numbers in use, as a bitmap over 1..n.
  std::vector<std::uint64_t> used(static_cast<std::size_t>(n / 64 + 1), 0);
  auto is_used = [&](int k) { return (used[static_cast<std::size_t>(k / 64)] >> (k % 64)) & 1u; };
  std::vector<coded_value*> order = numbering_order();
  // Number k is bit k % 64 of word k / 64, so 70 is bit 6 of word 1. Slots sharing a number set
  // the same bit and count once.
  for (coded_value* s : order)
    if (s->number >= 1 && s->number <= n) used[static_cast<std::size_t>(s->number / 64)] |= std::uint64_t{1} << (s->number % 64);
  std::vector<int> free_numbers;
  int in_use = 0;
  for (int k = 1; k <= n; ++k) {
    if (is_used(k))
      ++in_use;
    else
      free_numbers.push_back(k);
  }

  std::size_t next = 0;
  int last = n, fresh = 0, newly = 0;
  for (coded_value* s : order) {
    float m = s->multiplier;
    if (std::fabs(m) <= 0.001f || s->number != 0) continue;
    // A multiplier above 1 in size loses 1 and keeps its sign: 1.5 becomes 0.5 and -2.0 becomes
    // -1.0, while 1.0 stays.
    if (std::fabs(m) > 1.001f) m = m >= 0.0f ? std::fabs(m) - 1.0f : -(std::fabs(m) - 1.0f);
    int num;
    if (next < free_numbers.size()) {
      // Gaps are filled from the lowest up, and numbers above n are given only when none is left.
      num = free_numbers[next++];
    } else {
      num = n + (++fresh);
      if (num > rs.MaxPARAM) {
        report_code_error(encode(num, m));
        // The slots numbered so far keep their new numbers, and n_refined is not updated.
        return;
      }
      last = num;
    }
    s->number = num;
    s->code = s->multiplier = m;
    pp::VALX.at(static_cast<std::size_t>(num)) = s->value;
    ++newly;
  }

  // With no gap left the numbers run without a break from 1 to last, so nothing has to move.
  if (next >= free_numbers.size()) {
    rs.n_refined = last;
    return;
  }
  rs.n_refined = in_use + newly;
  // Close up: the numbers above n_refined move down into the holes left.
  std::vector<std::vector<coded_value*>> carrying(static_cast<std::size_t>(n + 1));
  for (coded_value* s : order)
    if (s->number > rs.n_refined && s->number <= n) carrying[static_cast<std::size_t>(s->number)].push_back(s);
  // With 1, 2, 4 and 6 in use and nothing new, n_refined is 4 and the gaps are 3 and 5: 6 moves to
  // 3, and 5 is skipped because no slot carries it. All slots of a number move together, which
  // keeps them tied to one parameter.
  for (int l = n; l > rs.n_refined && next < free_numbers.size(); --l) {
    auto& slots = carrying[static_cast<std::size_t>(l)];
    if (slots.empty()) continue;
    const int to = free_numbers[next++];
    for (coded_value* s : slots) {
      s->number = to;
      if (s->multiplier > 0.0f) pp::VALX.at(static_cast<std::size_t>(to)) = s->value;
    }
  }
}

void restore_codes() {
  for_each_slot([](const slot_id& id, coded_value& s) {
    if (id.family == slot_family::atom && !atoms_treated(id.phase)) return;
    // With Aut off, a multiplier without a number is dropped; with Aut on it is written as the
    // code, so the next treatment can number it again. Number and multiplier stay unchanged.
    s.code = (s.number == 0 && rs.Aut == 0) ? 0.0f : encode(s.number, s.multiplier);
  });
  // On hexagonal axes gamma refined on the parameter of a only for the run
  // (the hk coefficient of the metric follows A); its code is 0.
  for (int ph = 1; ph <= rs.Nph; ++ph)
    if (const int laue = rs.phase(ph).Laue; laue >= 8 && laue <= 12)
      for (int p = 1; p <= rs.NPATT; ++p)
        rs.phase_pattern(ph)(p)
            .prof_param(pp::prof_slot::Cell + 5)
            .code = 0.0f;
  rs.codes_treated = 0;
}

void get_code_max(int& maxnum) {
  maxnum = 0;
  // This must run while the codes are in control-file form. After treat_codes they hold bare
  // multipliers, which give 0 when smaller than 10 in size.
  for_each_slot([&](const slot_id&, coded_value& s) { maxnum = std::max(maxnum, code_number(s.code)); });
}

}  // namespace pravon_codes
