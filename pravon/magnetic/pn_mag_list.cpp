// pn_mag: the magnetic reflection list of the end of a run (sortmag) and the
// moments of a spherical description in crystallographic components
// (print_magmon_cryst).
#include <cmath>
#include <string>
#include <vector>

#include "fortio.h"
#include "pn_mag.h"
#include "pn_mag_detail.h"
#include "pravon_inout.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace md = magnetic_detail;
// Writes two magnetic reports from the shared refinement state: a reflection file for one phase
// and a moment table on the listing. sortmag selects reflections of the phase, orders them within
// groups of equal position, and folds near-equal neighbours into merged_line records. The records
// are collected before output because the count and RF2 are printed above them. print_magmon_cryst
// needs no earlier call here and converts each atom's moment as it prints.
pp::refinement_state_type& rs = pp::refinement_state;

constexpr int listing = 7;
constexpr int list_unit = 16;  // openfile code 10

// One line of the list: the reflection that closes it and its sums.
struct merged_line {
  // Index into the reflection arrays; the indices, d-spacing and vector number are read back
  // through it when the line is written.
  int refl = 0;
  float calc = 0.0f, obs = 0.0f;
  int mult = 0;
  bool excluded = false;
};

bool outside_rf2(const pp::pattern_state& pat, float x) {
  // The limits themselves count as outside: with Thmin at 10, a position of exactly 10 is
  // excluded.
  if (x >= pat.Thmax || x <= pat.Thmin) return true;
  // Nex is capped at IEXCL so that the loop stays within the dimension of the region table.
  for (int e = 1; e <= std::min(pat.Nex, pp::IEXCL); ++e)
    if (x >= pat.LowT(e) && x <= pat.HighT(e)) return true;
  return false;
}

}  // namespace

void sortmag(int p, int n, int ph) {
  pravon_inout::openfile(10, p, ph);
  if (pravon_inout::inout_error_state.flag != 0) pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
  const pp::phase_state& phase = rs.phase[ph];
  const pp::pattern_state& pat = rs.pattern[p];
  fortio::write(list_unit, "(a,i3,1x,a30)", "! Phase No: ", ph, fortio::fixlen(phase.phase_name, 30));

  // Selection and grouping by position; within a group the stronger first.
  std::vector<int> selected;
  // The floor on FF also keeps the sum f1 + f2 used as a divisor below above zero.
  for (int k = 1; k <= n; ++k)
    if (reflections_mod::unpack_code(pp::IREFS(k, p)).phase == ph && pp::FF(k, p) >= 0.001f) selected.push_back(k);
  const auto pos = [&](int k) { return pp::refs(k, 2, p); };
  std::size_t start = 0;
  while (start < selected.size()) {
    // Distances are taken from the first member, not the neighbour: positions 20.0000, 20.0008 and
    // 20.0016 give a group of two, and the third starts a new one. This relies on the input being
    // ordered by position.
    std::size_t end = start + 1;
    while (end < selected.size() && std::fabs(pos(selected[end]) - pos(selected[start])) <= 0.001f) ++end;
    for (std::size_t a = start; a + 1 < end; ++a)
      for (std::size_t b = a + 1; b < end; ++b)
        if (pp::FF(selected[a], p) < pp::FF(selected[b], p)) std::swap(selected[a], selected[b]);
    start = end;
  }

  // Merging into lines, each closed by the last member of its run.
  std::vector<merged_line> lines;
  int count = 1;
  float sc = 0.0f, so = 0.0f;
  double D = 0.0, O = 0.0;
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
  for (std::size_t m = 0; m < selected.size(); ++m) {
    const int k = selected[m];
    if (m + 1 < selected.size()) {
      const int k2 = selected[m + 1];
      const float f1 = pp::FF(k, p), f2 = pp::FF(k2, p);
      // The intensity test is a percentage of the mean of the two. FF values 1000 and 999.5 differ
      // by 0.05 and merge; 1000 and 998 differ by 0.2 and stay apart. The sort by strength puts
      // such partners next to each other.
      if (pos(k2) - pos(k) < 0.001f && 200.0f * std::fabs(f2 - f1) / (f2 + f1) < 0.1f) {
        ++count;
        sc += f1;
        so += pp::BSFA(k, p);
        continue;
      }
    }
    merged_line g;
    g.refl = k;
    g.calc = sc + pp::FF(k, p);
    g.obs = so + pp::BSFA(k, p);
    // A run of three reflections closed by one of multiplicity 4 prints 12.
    g.mult = pp::MLT(k, p) * count;
    // The range and excluded regions are compared with the position after the zero shift is added.
    g.excluded = outside_rf2(pat, zero + pos(k));
    // An excluded line still goes into the list, with a flag, but adds nothing to RF2.
    if (!g.excluded) {
      D += std::fabs(g.calc - g.obs);
      O += g.obs;
    }
    lines.push_back(g);
    count = 1;
    sc = so = 0.0f;
  }
  // With nothing summed the divisor becomes 1, so an empty list prints 0 instead of dividing by
  // zero.
  const float rf2 = static_cast<float>(100.0 * D / (O < 1.0e-20 ? 1.0 : O));
  fortio::write(list_unit, "(2i8,f8.2,a,f6.2)", static_cast<int>(lines.size()), pat.Numor, pat.Tsample,
                " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2);

  const int nvk = std::min(phase.Nvk, pp::N_EQ);
  if (nvk == 0) {
    fortio::write(list_unit, "(a)", "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
  } else {
    fortio::write(list_unit, "(a,i3)", " Number of propagation vectors:", phase.Nvk);
    fortio::write(list_unit, "(a)", "          Kx        Ky        Kz ");
    for (int v = 1; v <= nvk; ++v) {
      const auto& k = phase.phase_kvectors(v);
      fortio::write(list_unit, "(i3,2x,3f10.5)", v, k[1].value, k[2].value, k[3].value);
    }
    fortio::write(list_unit, "(a)",
                  "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
  }
  for (const merged_line& g : lines) {
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(g.refl, p));
    const std::string flag = g.excluded ? "Excluded from RF2" : std::string(17, ' ');
    const float d = pp::refs(g.refl, 4, p);
    if (nvk == 0) {
      fortio::write(list_unit, "(3i4,i5,2f14.3,f12.5,tr3,a)", c.h, c.k, c.l, g.mult, g.obs, g.calc, d, flag);
    } else {
      const int v = pp::IHKL(g.refl, p);
      std::array<float, 3> q = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
      // The printed Q is the index triple plus its propagation vector: 1 0 0 with vector 0.5 0 0
      // gives 1.5 0 0. A vector number outside 1 to nvk leaves the plain indices.
      if (v >= 1 && v <= nvk)
        for (int i = 0; i < 3; ++i) q[static_cast<std::size_t>(i)] += phase.phase_kvectors(v)[static_cast<std::size_t>(i + 1)].value;
      fortio::write(list_unit, "(4i4,i5,2f14.3,2x,3f8.4,f12.5,tr3,a)", c.h, c.k, c.l, v, g.mult, g.obs, g.calc, q,
                    d, flag);
    }
  }
  fortio::close(list_unit);
}

// Columns 6 to 8 hold the real part in spherical form and 9 to 11 the imaginary part; both go
// through a Cartesian vector to components along the cell axes. The offset is the number of atoms
// stored ahead of this phase.
void print_magmon_cryst(int p, int ph, int offset) {
  fortio::write(listing, "(/,a,/)", " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  fortio::write(listing, "(a,/)",
                "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  const auto& cell = rs.phase_pattern[ph][p].cell_param;
  const md::dvec3 len = {cell[1], cell[2], cell[3]};
  const auto& O = rs.phase[ph].phase_cell.Orth_Cr_cel;
  for (int i = 1; i <= rs.phase[ph].Nat; ++i) {
    const pp::atom_state& at = rs.atom[offset + i];
    const auto& prm = at.atom_param;
    const md::rvec3 mr = md::crystal_components(len, O, md::spherical_vector(prm[6].value, prm[7].value, prm[8].value));
    const md::rvec3 mi = md::crystal_components(len, O, md::spherical_vector(prm[9].value, prm[10].value, prm[11].value));
    fortio::write(listing, "(t6,a4,7f10.4)", fortio::fixlen(at.label, 4), mr, mi, prm[12].value);
  }
}
