// reflections_mod: the packed reflection code, what the two list builders
// share, and the generated list (genera).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "fortio_arrays.h"
#include "pravon_inout.h"
#include "pseudo_voigt_mod.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;
namespace ps = pp::prof_slot;

// ------------------------------------------------------------ packed code

int pack_code(int phase, int w, int h, int k, int l) {
  // Layout from the low end: 8 bits each for l, k and h (offset by 128), 3 for w, then the phase.
  // Phases 9 to 16 use the sign, as q up to 8 is what fits an int. Phase 1, w 1, (1 0 0) gives
  // 159481984 and phase 9 its negative. Indices must lie in -128 to 127, or they carry into the
  // next field.
  const int sign = phase > 8 ? -1 : 1;
  const int q = phase > 8 ? phase - 8 : phase;
  return sign * ((((8 * q + w) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128));
}

// Reverses pack_code on the magnitude, then uses the sign to restore the phase: -159481984 has q =
// 1 and so phase 9, w 1 and (1 0 0).
reflection_code unpack_code(int code) {
  const int m = std::abs(code);
  reflection_code c;
  const int q = m >> 27;
  c.phase = code < 0 ? q + 8 : q;
  c.w = (m >> 24) & 7;
  c.h = ((m >> 16) & 255) - 128;
  c.k = ((m >> 8) & 255) - 128;
  c.l = (m & 255) - 128;
  return c;
}

// ------------------------------------------------- shared by the builders

namespace detail {

int wavelength_count(int p) {
  const auto& pat = pattern_of(p);
  // A second wavelength equal to the first would enter each reflection twice.
  return std::abs(pat.Lambda2) < 0.001f || std::abs(pat.Lambda2 - pat.lambda1) < 1.0e-6f ? 1 : 2;
}

void check_room(const list_setup& ls, int entries, bool read_list) {
  // One candidate can add an entry for each of two wavelengths, so two places must be free. With a
  // maximum of 100, 98 entries pass and 99 stop the run.
  if (entries <= ls.max_reflections - 2) return;
  fortio::write(listing_unit, "(i8,a)", ls.max_reflections, "  Too many reflections");
  pravon_inout::message_cons(" Too many reflections", ls.max_reflections, 0.0f, 1);
  if (read_list) pravon_inout::message_cons(" For pattern number: ", ls.pattern, 0.0f, 1);
  stop(" Too many reflections ");
}

void clear_entry(int n, int p) {
  pp::IREFS(n, p) = 0;
  pp::MLT(n, p) = 0;
  pp::IHKL(n, p) = 0;
  pp::ICOD(n, p) = 0;
  pp::spec_ref(n, p) = 0;
  pp::REFS(n, p) = {};
  for (auto* c : {&pp::FF, &pp::PHASEN, &pp::HALFL, &pp::HALFG, &pp::GAM, &pp::GGI, &pp::CCI, &pp::SL_I,
                  &pp::DL_I, &pp::ASFA, &pp::BSFA, &pp::CORR})
    (*c)(n, p) = 0.0f;
}

// For example 0.55 becomes 0.47, and 0.12 is raised from 0.07 to the floor 0.1, which keeps the
// number of generated reflections finite.
float lowered_dmin(float d) {
  if (d < 0.5f) d -= 0.05f;
  else if (d < 0.6f) d -= 0.08f;
  else if (d < 0.7f) d -= 0.10f;
  else d -= 0.15f;
  return std::max(d, 0.1f);
}

void limit_by_dlim(list_setup& ls, std::string_view heading, std::string_view unit_text, std::string_view indent) {
  const auto& pat = pattern_of(ls.pattern);
  const float dlim = phase_pattern_of(ls.phase, ls.pattern).dlim;
  if (!(dlim > 0.001f)) return;
  fortio::write(listing_unit, "(a,f14.6,a)", heading, dlim, unit_text);
  if (pat.Uni == 0) {
    // Bragg's law: lambda1 1.54 and dlim 1.0 give 2 asin(0.77) = 100.7 degrees. Taking the minimum
    // means the user's limit can narrow the range but not widen it. Units 2 to 4 get no X limit
    // here; range_of cuts their s_max instead.
    ls.x_max = std::min(ls.x_max, 2.0f * math_gen::asind_sp(0.5f * pat.lambda1 / dlim));
    fortio::write(listing_unit, "(a,a,f14.4,a)", indent, "2Theta(max) = ", ls.x_max, " degrees ");
  } else if (pat.Uni == 1) {
    ls.x_min = std::max(ls.x_min, dlim * pat.total_Dtt1);
    fortio::write(listing_unit, "(a,a,f14.4,a)", indent, "T.O.F.(min) = ", ls.x_min, " micro-seconds ");
  }
}

void mark_special(const list_setup& ls, int n, int h, int k, int l, int ivk) {
  const auto& rs = state();
  const int nsp = phase_pattern_of(ls.phase, ls.pattern).Nsp_Ref;
  if (nsp <= 0 || !rs.SPEC_REF.exists()) return;
  // Runs on after a match, so of duplicate special reflections the last one wins.
  for (int i = 1; i <= nsp && i <= rs.SPEC_REF.capacity(); ++i) {
    const int dh = std::abs(h - rs.SPEC_REF(1, i, ls.phase, ls.pattern));
    const int dk = std::abs(k - rs.SPEC_REF(2, i, ls.phase, ls.pattern));
    const int dl = std::abs(l - rs.SPEC_REF(3, i, ls.phase, ls.pattern));
    const int dv = std::abs(ivk - rs.SPEC_REF(4, i, ls.phase, ls.pattern));
    if (dh + dk + dl + dv == 0) {
      pp::spec_ref(n, ls.pattern) = 1;
      // Each special reflection owns three consecutive parameters, counted over the earlier phases
      // too: with special_offset 4 and i = 2 the code is SpecialRefl + 15.
      pp::ICOD(n, ls.pattern) = ps::SpecialRefl + 3 * (ls.special_offset + i - 1);
    }
  }
}

}  // namespace detail

// ---------------------------------------------------------- generated list

namespace {

constexpr double pi = 3.14159265358979323846;

// The range of a generation in sin(theta)/lambda and X, with the reported d.
struct generation_range {
  // s = 0.5 / d, so s_min belongs to d_max and s_max to d_min. The density is a constant part that
  // position completes with the reflection's angle or d.
  float s_min = 0, s_max = 0, x_min = 0, x_max = 0, d_min = 0, d_max = 0, density = 0;
};

// Turns the measured X range into limits on s, by which hkl_gen works. The s range may be wider
// than the pattern; the X limits then serve as the finer test for each wavelength in genera.
generation_range range_of(const list_setup& ls) {
  const int p = ls.pattern, ph = ls.phase;
  const auto& pat = pattern_of(p);
  const auto& phase = phase_of(ph);
  const float dlim = phase_pattern_of(ph, p).dlim;
  generation_range r;
  switch (pat.Uni) {
    case 0: {
      const float l1 = pat.lambda1, l2 = pat.Lambda2;
      // pi * Thmin / 360 is theta in radians. The floor of 0.001 keeps d_max finite, at 500 at
      // most before a longer second wavelength lowers s_min.
      r.s_min = std::max(0.001f, static_cast<float>(std::sin(pi * pat.Thmin / 360.0) / l1));
      const double tm = pi * pat.Thmax / 360.0, u = tm / 2.0, tu = std::tan(u), cu = std::cos(u);
      const double hg2 = (prof(ph, p, ps::U) * tu + prof(ph, p, ps::V)) * tu + prof(ph, p, ps::W) +
                         prof(ph, p, ps::GauSiz) / (cu * cu);
      // A squared width that is negative or almost zero is replaced by a tiny width, so the root
      // stays real.
      float H = hg2 < 1.0e-20 ? 1.0e-10f : static_cast<float>(std::sqrt(hg2));
      if (phase_pattern_of(ph, p).Npr == 7) {
        const float hl = static_cast<float>(prof(ph, p, ps::X) * tu + prof(ph, p, ps::Y) / cu);
        float eta = 0.0f;
        pseudo_voigt_mod::tch(H, hl, H, eta);
      }
      // Peaks centred just past Thmax still send their tails into the pattern, so the range is
      // extended by a multiple of the width. Wdt 10 and H 0.2 add 4 degrees, or 12 with
      // propagation vectors, before the wavelength scaling.
      double delta = (phase.Nvk != 0 ? 6.0 : 2.0) * pat.Wdt * H;
      if (l1 < 0.5f) delta *= 0.5;
      else if (l1 > 2.5f) delta *= 3.0;
      // For profile matching the range ends at Thmax: a centre beyond it would be clamped by
      // point_of to the last point, and complete would take its starting intensity there.
      if (std::abs(phase.Jbt) == 2) delta = 0.0;
      // 1.5620697 is 89.5 degrees of theta, the same cap as the 179 of x_max.
      const double tp = std::min(tm + delta * pi / 360.0, 1.5620697);
      r.s_max = static_cast<float>(std::sin(tp) / l1);
      r.x_max = static_cast<float>(std::min(pat.Thmax + delta, 179.0));
      r.x_min = pat.Thmin;
      // The range must serve both wavelengths: the longer one reaches smaller s, the shorter one
      // larger s. With 1.5406 and 1.5444, s_min is multiplied by 0.9975. A Lambda2 of zero changes
      // neither limit.
      if (l1 < l2) r.s_min *= l1 / l2;
      if (l2 > 0.0f && l2 < l1) r.s_max *= l1 / l2;
      // Applied after the stretch for Lambda2, which would otherwise push s_max past the user's
      // limit.
      if (dlim > 0.001f) r.s_max = std::min(r.s_max, 0.5f / dlim);
      r.density = static_cast<float>(ls.step * ls.volume * (16.0 * pi * pi / 180.0) / (double(l1) * l1 * l1));
      r.d_max = 0.5f / r.s_min;
      r.d_min = 0.5f / r.s_max;
      break;
    }
    case 1: {
      const float dtt1 = pat.total_Dtt1;
      float x0 = pat.Thmin;
      // When the first excluded region covers the start, the useful data begin at its end: Thmin
      // 1000 with a region from 500 to 1500 gives x0 1500.
      if (pat.Nex >= 1 && pat.LowT[1] <= x0 && x0 < pat.HighT[1]) x0 = pat.HighT[1];
      r.d_max = pat.Npr == 10 ? pat.Thmax / pat.total_Dtt1t : pat.Thmax / dtt1;
      r.d_min = lowered_dmin(x0 / dtt1);
      // Follows the lowering, so the margin cannot undercut the user's limit.
      if (dlim > 0.001f) r.d_min = std::max(r.d_min, dlim);
      r.s_min = 0.5f / r.d_max;
      r.s_max = 0.5f / r.d_min;
      r.density = static_cast<float>(ls.step * ls.volume * 4.0 * pi / dtt1);
      r.x_max = pat.Thmax;
      // Derived from the lowered d_min rather than from Thmin, so the X test agrees with the s
      // range.
      r.x_min = r.d_min * dtt1;
      break;
    }
    default: {
      if (pat.Uni == 2) {
        const float dtt1 = pat.total_Dtt1;
        float x1 = pat.Thmax;
        // Nex is bounded by the size of the exclusion tables before it serves as an index. The
        // last region is the one that can cover the end of the pattern.
        const int last = std::clamp(pat.Nex, 0, pp::IEXCL);
        if (last > 0 && pat.LowT[last] < x1 && x1 < pat.HighT[last]) x1 = pat.LowT[last];
        r.s_min = 0.5f / (dtt1 / pat.Thmin);
        r.s_max = 0.5f / (dtt1 / x1);
        r.density = static_cast<float>(ls.step * ls.volume * 4.0 * pi / dtt1);
      } else if (pat.Uni == 3) {
        // Q = 4 pi s, so Q = 6.2832 gives s = 0.5 and d = 1. For 1/d the relation is 1/d = 2s.
        r.s_min = static_cast<float>(pat.Thmin / (4.0 * pi));
        r.s_max = static_cast<float>(pat.Thmax / (4.0 * pi));
      } else {
        r.s_min = 0.5f * pat.Thmin;
        r.s_max = 0.5f * pat.Thmax;
      }
      r.x_min = pat.Thmin;
      r.x_max = pat.Thmax;
      if (dlim > 0.001f) r.s_max = std::min(r.s_max, 0.5f / dlim);
      r.d_max = 0.5f / r.s_min;
      r.d_min = 0.5f / r.s_max;
      break;
    }
  }
  return r;
}

// The symbol of the group of the lattice conditions alone: the lattice letter
// of the phase's group with the centrosymmetric group of its Laue class. The
// trigonal classes with mirrors are written as groups exist: R -3 m, and on a
// primitive lattice P -3 m 1 or P -3 1 m (a bare "P -3 m" names no group).
std::string lattice_symbol(const crystallographic_symmetry::spacegroup_type& g) {
  const std::string laue = fortio::trim(fortio::adjustl(g.laue_class));
  const std::string letter = fortio::trim(g.lattice_letter);
  // An R lattice with a -3m class must be caught before the plain -3m test, which would append the
  // 1 of a primitive lattice.
  const bool rhombohedral = letter == "R";
  // Stays at -1, the lowest centrosymmetric group, for a class that matches none of the names
  // below.
  std::string rest = "-1";
  if (laue == "2/m") rest = "2/m";
  else if (laue == "mmm") rest = "m m m";
  else if (laue == "4/m") rest = "4/m";
  else if (laue == "4/mmm") rest = "4/m m m";
  else if (laue == "-3" || laue == "-3 R") rest = "-3";
  else if (laue == "-3m R" || ((laue == "-3m" || laue == "-3m1" || laue == "-31m") && rhombohedral)) rest = "-3 m";
  else if (laue == "-3m" || laue == "-3m1") rest = "-3 m 1";
  else if (laue == "-31m") rest = "-3 1 m";
  else if (laue == "6/m") rest = "6/m";
  else if (laue == "6/mmm") rest = "6/m m m";
  else if (laue == "m-3" || laue == "m3") rest = "m -3";
  else if (laue == "m-3m" || laue == "m3m") rest = "m -3 m";
  return fortio::fixlen((letter.empty() ? std::string("P") : letter) + " " + rest, 20);
}

void laue_line(const crystallographic_symmetry::spacegroup_type& g, int p) {
  fortio::write(listing_unit, "(a,a,a,i2)", " => Laue symmetry ", fortio::fixlen(g.laue_class, 5),
                " will be used to generate HKL for pattern# ", p);
}

// The group whose reflection conditions apply to the generation (and the
// symbol replacement of a triclinic magnetic phase given by operators): the
// phase's own group, or one built into `built`.
const crystallographic_symmetry::spacegroup_type& generation_group_of(
    int p, int ph, std::optional<crystallographic_symmetry::spacegroup_type>& built) {
  // Not const, because the symbol stored in the phase may be rewritten below and stays so
  // afterwards.
  auto& phase = phase_of(ph);
  if (phase.Isy == 0 && phase.mag_symbol_flag == 1) {
    // The group is constructed in the caller's optional, so the returned reference remains valid
    // as long as that object does.
    crystallographic_symmetry::set_spacegroup(lattice_symbol(phase.phase_spacegroup), built.emplace());
    fortio::write_record(listing_unit, "");
    laue_line(*built, p);
    fortio::write_record(listing_unit, " => Only Lattice reflection conditions are considered (magnetic phase)");
    return *built;
  }
  if (phase.Isy == 0) {
    laue_line(phase.phase_spacegroup, p);
    return phase.phase_spacegroup;
  }
  const int jbt = std::abs(phase.Jbt);
  if (jbt == 1 || jbt == 5 || jbt == 10) {
    static const std::array<std::string_view, 7> letters{"P", "A", "B", "C", "I", "F", "R"};
    const std::string symbol = fortio::trim(phase.spgr_symbol);
    // A group such as "C 1" becomes "C -1", which makes (h k l) and (-h -k -l) equivalent. This
    // has to precede set_spacegroup, which reads the symbol.
    for (auto letter : letters)
      if (symbol == std::string(letter) + " 1") phase.spgr_symbol = fortio::fixlen(std::string(letter) + " -1", 20);
  }
  crystallographic_symmetry::set_spacegroup(phase.spgr_symbol, built.emplace());
  laue_line(*built, p);
  return *built;
}

// Accepted satellite vectors, looked up within 1e-4 per component through a
// grid of that size.
class vector_set {
 public:
  explicit vector_set(int capacity) : capacity_(capacity) {}
  int size() const { return static_cast<int>(items_.size()); }
  bool full() const { return size() >= capacity_; }
  // A vector within the tolerance may sit just across a cell border, so the 27 cells around v are
  // searched. One neighbour each way is enough because the cell edge equals the tolerance.
  bool contains(const rvec3& v) const {
    const auto c = cell_of(v);
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy)
        for (long dz = -1; dz <= 1; ++dz) {
          const auto it = grid_.find(key(c[0] + dx, c[1] + dy, c[2] + dz));
          if (it == grid_.end()) continue;
          for (int i : it->second) {
            const auto& u = items_[static_cast<std::size_t>(i)];
            if (std::abs(v[0] - u[0]) < 1.0e-4f && std::abs(v[1] - u[1]) < 1.0e-4f && std::abs(v[2] - u[2]) < 1.0e-4f)
              return true;
          }
        }
    return false;
  }
  // Tests neither capacity nor duplicates; the caller does both beforehand.
  void add(const rvec3& v) {
    const auto c = cell_of(v);
    // The index is size() before the vector is appended. Appending first would store a number one
    // too high.
    grid_[key(c[0], c[1], c[2])].push_back(size());
    items_.push_back(v);
  }

 private:
  static std::array<long, 3> cell_of(const rvec3& v) {
    // floor gives the cells equal size on both sides of zero: -0.00005 falls in cell -1, not 0.
    // lround just converts the whole number.
    return {std::lround(std::floor(v[0] * 1.0e4f)), std::lround(std::floor(v[1] * 1.0e4f)),
            std::lround(std::floor(v[2] * 1.0e4f))};
  }
  static unsigned long long key(long x, long y, long z) {
    // Each coordinate gets 21 bits after an offset of 2^20, which is unique for components up to
    // about 104. Larger ones wrap and can share a key, which costs extra comparisons but no wrong
    // match, as contains compares the vectors themselves.
    auto u = [](long a) { return static_cast<unsigned long long>(a + (1L << 20)) & 0x1fffffULL; };
    return (u(x) << 42) | (u(y) << 21) | u(z);
  }
  int capacity_;
  std::vector<rvec3> items_;
  std::unordered_map<unsigned long long, std::vector<int>> grid_;
};

}  // namespace

// Generates the progenitors (h k l) up to s_max, expands each into the fundamental reflection and
// its satellites, and appends the accepted ones after the entries of earlier phases. Phases must
// therefore be processed in increasing order. Running out of room stops the run.
void genera(int p, int max_reflections, int ph) {
  list_setup ls = prepare_list(p, max_reflections, ph, false);
  const auto& pat = pattern_of(p);
  auto& phase = phase_of(ph);
  const auto& pps = phase_pattern_of(ph, p);
  const generation_range r = range_of(ls);
  // position and the X test in candidate read these from ls, so they must be set before the first
  // candidate.
  ls.density = r.density;
  ls.x_min = r.x_min;
  ls.x_max = r.x_max;
  // A group of its own only where the phase's group is not the one (a record
  // of some 70 KB).
  std::optional<crystallographic_symmetry::spacegroup_type> built;
  // May refer to the object inside built, which therefore has to outlive it.
  const crystallographic_symmetry::spacegroup_type& group = generation_group_of(p, ph, built);

  // Room for the largest count: zero pages that only the records generated touch.
  using reflect_type = reflections_utilities::reflect_type;
  static_assert(std::is_trivially_copyable_v<reflect_type>);  // a fresh record is all zero bytes
  const std::size_t room = static_cast<std::size_t>(std::max(max_reflections, 0));
  const std::size_t bytes = room * sizeof(reflect_type);
  const auto release = [bytes](reflect_type* b) { fortio::release_zeros(b, bytes); };
  const std::unique_ptr<reflect_type, decltype(release)> block(
      static_cast<reflect_type*>(fortio::zero_block(bytes)), release);
  const std::span<reflect_type> records(block.get(), room);
  int n_gen = 0;
  // Time of flight has no lower s limit here; without propagation vectors, the X test in candidate
  // removes reflections with too long a d.
  const float s_low = pat.Uni == 1 ? 0.0f : r.s_min;
  reflections_utilities::hkl_gen(phase.phase_cell, group, true, s_low, r.s_max, n_gen, records);
  fortio::write(listing_unit, "(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / r.d_max,
                " A-1 and S(1/d)max:", 1.0f / r.d_min, " A-1");
  fortio::write(listing_unit, "(a,f8.4,a,f8.4,a)", " =>                                    dmax:", r.d_max,
                " A   and      dmin:", r.d_min, " A");
  fortio::write(listing_unit, "(a,i6)", " => The number of reflections generated is: ", n_gen);
  fortio::write(listing_unit, "(a,f14.4)", " => The max. scatt. variable (gen.ref.) is: ", r.x_max);
  if (phase.Isy != 0) {
    if (pps.Irf == 0) {
      fortio::write_record(listing_unit, " => A new file with relevant HKLs for the present model will be written");
      fortio::write_record(listing_unit, "    because isym/=0");
      fortio::write_record(listing_unit, "");
    } else if (pps.Irf < 0) {
      fortio::write_record(listing_unit, " => (hkl) progenitors generated from space group symbol");
      fortio::write_record(listing_unit, "     a file with hkl-satellites relevant to the present model");
      fortio::write_record(listing_unit, "     will be written");
      fortio::write_record(listing_unit, "");
    }
  }
  const float dlim = pps.dlim;
  limit_by_dlim(ls, " => Generation of reflections limited by user to d > dmin: ", " Angstroms",
                "                                         ");

  // Keeps j within the vector table when phase_kvectors is read below.
  const int nvk = std::clamp(phase.Nvk, 0, pp::N_EQ);
  const int nwave = wavelength_count(p);
  vector_set accepted(max_reflections);
  int entries = ls.first;  // entries now in the pattern's list

  // One candidate: every wavelength whose position is accepted gives an entry.
  auto candidate = [&](const rvec3& H, float s, int hp, int kp, int lp, int ivk, int mult, bool range_test) {
    bool kept = false;
    for (int w = 1; w <= nwave; ++w) {
      // entries advances on acceptance only, so the place of a rejected wavelength is cleared and
      // used again by the next one.
      const int n = entries + 1;
      clear_entry(n, p);  // the position reads the entry's shift coefficient
      const entry_position pos = position(ls, n, w, H, s);
      if (!pos.valid) continue;
      if (range_test && !(pos.X >= ls.x_min && pos.X <= ls.x_max)) continue;
      // The vector is recorded once, by its first accepted wavelength, since both wavelengths
      // share it.
      if (nvk > 0 && !kept) {
        if (accepted.full()) {
          pravon_inout::message_cons(" Too many reflections", max_reflections, 0.0f, 1);
          stop(" Too many reflections ");
        }
        accepted.add(H);
      }
      kept = true;
      entries = n;
      pp::IREFS(n, p) = pack_code(ph, w, hp, kp, lp);
      // Has to be set before complete, which divides the profile-matching start by it.
      pp::MLT(n, p) = mult;
      pp::IHKL(n, p) = ivk;
      mark_special(ls, n, hp, kp, lp, ivk);
      complete(ls, n, w, H, s, pos);
    }
  };

  bool first_record = true;
  const int axis = phase.layer_axis;
  for (int i = 0; i < n_gen; ++i) {
    const auto& rec = records[static_cast<std::size_t>(i)];
    const int h = rec.h[0], k = rec.h[1], l = rec.h[2];
    // The packed code has 8 bits per index. The bound is 127 on both sides because satellites also
    // store the negated indices, and +128 would not fit.
    if (std::abs(h) > 127 || std::abs(k) > 127 || std::abs(l) > 127) continue;
    if (axis >= 1 && axis <= 3) {
      const int a = axis - 1;
      const bool axial = rec.h[static_cast<std::size_t>((a + 1) % 3)] == 0 && rec.h[static_cast<std::size_t>((a + 2) % 3)] == 0;
      // Along the layer axis just multiples of the layer order remain: with axis 3 and order 2, (0
      // 0 3) is dropped and (0 0 4) kept. Order 0 drops all axial reflections and is tested first,
      // before the remainder could divide by zero.
      if (axial && (phase.layer_order == 0 || rec.h[static_cast<std::size_t>(a)] % phase.layer_order != 0)) continue;
    }
    // Done once, at the first record that passes the tests above. These satellites come first, so
    // a later vector equal to one of them, or to its negative, is rejected as a duplicate.
    if (first_record && nvk > 0) {
      // The (000)+k satellites: no range or equivalence test.
      for (int j = 1; j <= nvk; ++j) {
        const auto& kv = phase.phase_kvectors(j);
        const rvec3 K{kv[1].value, kv[2].value, kv[3].value};
        // A zero vector would give (000) itself, with s = 0 and no finite d.
        if (std::abs(K[0]) + std::abs(K[1]) + std::abs(K[2]) < 1.0e-5f) continue;
        check_room(ls, entries, false);
        const float s = reflections_utilities::hs_r(K, phase.phase_cell);
        candidate(K, s, 0, 0, 0, j, phase.nvk_negative == 'Y' ? 1 : 2, false);
      }
    }
    first_record = false;
    const rvec3 base{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    // c = 0 is the fundamental, 1 to nvk are h + k, and the rest -h + k. With two vectors, c = 3
    // is -h with vector 1.
    for (int c = 0; c <= 2 * nvk; ++c) {
      rvec3 H = base;
      int hp = h, kp = k, lp = l, ivk = 0;
      if (c == 0) {
        if (pps.Irf == -1) continue;
      } else {
        const int j = c <= nvk ? c : c - nvk;
        const auto& kv = phase.phase_kvectors(j);
        const float sign = c <= nvk ? 1.0f : -1.0f;
        if (sign < 0.0f) {
          // The stored indices are negated as well, so H equals (hp kp lp) plus vector ivk for
          // both signs. For (1 0 0) and k = (0.5 0 0), the satellites are (1.5 0 0) and (-0.5 0
          // 0).
          hp = -h;
          kp = -k;
          lp = -l;
        }
        H = {sign * base[0] + kv[1].value, sign * base[1] + kv[2].value, sign * base[2] + kv[3].value};
        ivk = j;
      }
      // H and -H count as the same reflection. Different progenitors can lead to one satellite,
      // hence the search.
      if (nvk > 0 && (accepted.contains(H) || accepted.contains({-H[0], -H[1], -H[2]}))) continue;
      const float s = reflections_utilities::hs_r(H, phase.phase_cell);
      // The generator limited the progenitor's s; adding a vector moves it, so H is tested again.
      if (s > r.s_max || s < s_low) continue;
      check_room(ls, entries, false);
      candidate(H, s, hp, kp, lp, ivk, rec.mult, nvk == 0);
    }
  }

  // Counts this phase alone. prepare_list adds it up to place the lists of later phases, so it
  // must be set before they are built.
  phase_pattern_of(ph, p).n_refl = entries - ls.first;
  if (dlim > 0.001f)
    fortio::write(listing_unit, "(a,i8)", " => The effective number of generated reflections is: ", entries);
  sort(p, max_reflections, ph);
}

}  // namespace reflections_mod
