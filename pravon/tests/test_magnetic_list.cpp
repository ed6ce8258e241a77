// The magnetic reflection list of the end of a run (sortmag) and the moments
// of a spherical description in crystallographic components
// (print_magmon_cryst).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "magnetic_support.h"
#include "pravon_inout.h"
#include "reflections_mod.h"

namespace {

using namespace magnetic_test;
namespace io = pravon_inout;

// Precondition: s is no longer than n. The difference is unsigned, so a longer s would wrap to a
// huge count and make the string constructor throw. The heading of phase 1 has 35 characters, so
// padding it to 46 adds 11 blanks.
std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// A reflection of pattern 1.
struct reflection {
  // The phase and the indices go together into the packed code of IREFS, so they are not readable
  // separately in the arrays.
  int phase;
  std::array<int, 3> hkl;
  // Number of the propagation vector added to hkl, counted from 1; 0 marks a reflection without a
  // vector.
  int ihkl;
  // The position goes to column 2 of refs, the calculated F^2 (ff) to FF and the observed one to
  // BSFA.
  float position, ff, obs;
  int mult;
  float d;
};

// Phase 1 "Test magnetic phase" (k = 1/2 0 0 unless without_vector) and a
// phase 2, pattern 1 from 5 to 120 with the region 50..60 excluded and the
// zero 0.1, run 77 at 4.2 K; the list as given.
void set_list(const std::vector<reflection>& list, bool without_vector = false) {
  // Starts from a fresh run, so a second call within one test replaces the first list instead of
  // adding to it. Anything a test wants different, such as the job code, must be set after this
  // call.
  refinement_test::fresh_run(1, 2, 500, 64);
  io::job_code = "job";
  pp::phase_state& ph = rs.phase[1];
  ph.phase_name = "Test magnetic phase";
  ph.Isy = 1;
  // Only the count switches the vector off; its components are filled in either way, and the ihkl
  // of the reflections stay as given.
  ph.Nvk = without_vector ? 0 : 1;
  ph.phase_kvectors[1][1].value = 0.5f;
  pp::pattern_state& pat = rs.pattern[1];
  pat.Thmin = 5.0f;
  pat.Thmax = 120.0f;
  pat.Nex = 1;
  pat.LowT[1] = 50.0f;
  pat.HighT[1] = 60.0f;
  pat.pattern_params[pp::glb_slot::Zero].value = 0.1f;
  pat.Numor = 77;
  pat.Tsample = 4.2f;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const reflection& r = list[i];
    // The program's arrays count from 1, the vector from 0.
    const int k = static_cast<int>(i + 1);
    pp::IREFS(k, 1) = reflections_mod::pack_code(r.phase, 1, r.hkl[0], r.hkl[1], r.hkl[2]);
    pp::IHKL(k, 1) = r.ihkl;
    pp::refs(k, 2, 1) = r.position;
    pp::refs(k, 4, 1) = r.d;
    pp::FF(k, 1) = r.ff;
    pp::BSFA(k, 1) = r.obs;
    pp::MLT(k, 1) = r.mult;
  }
}

// Two reflections at one position within 0.1 % of each other (merged, the
// weaker listed), two at one position with clearly different values (the
// stronger first, though listed second), one of phase 2, one in the excluded
// region, one too weak, one without vector.
const std::vector<reflection> mixed = {
    {1, {0, 0, 0}, 1, 10.0f, 100.0f, 90.0f, 2, 8.0f},  {1, {-1, 0, 0}, 1, 10.0005f, 100.05f, 95.0f, 2, 8.0f},
    {1, {0, 1, 0}, 1, 20.0003f, 10.0f, 12.0f, 4, 4.0f}, {1, {1, 0, 0}, 1, 20.0f, 50.0f, 55.0f, 4, 4.0f},
    {2, {3, 0, 0}, 0, 30.0f, 99.0f, 1.0f, 2, 3.0f},     {1, {2, 1, 0}, 1, 55.0f, 30.0f, 10.0f, 2, 1.5f},
    {1, {1, 1, 1}, 1, 70.0f, 0.0005f, 7.0f, 2, 1.3f},   {1, {2, 2, 2}, 0, 80.0f, 5.0f, 4.0f, 8, 1.2f},
};

class MagneticList : public pravon_test::scratch_test {};

// Of eight entries five are printed: one is merged, one belongs to phase 2 and one is too weak.
// The merged line sums both partners: multiplicity 2 + 2 = 4, observed 90 + 95 = 185, calculated
// 100 + 100.05 = 200.05. RF2 leaves out the line marked Excluded, though the count of 5 includes
// it: (15.05 + 5 + 2 + 1) / (185 + 55 + 12 + 4) = 23.05 / 256 = 9.00 %. With that line it would be
// 43.05 / 266, about 16.2 %.
TEST_F(MagneticList, MergesAndExcludesAsTheListGoes) {
  set_list(mixed);
  sortmag(1, static_cast<int>(mixed.size()), 1);
  const std::string blank(20, ' ');
  EXPECT_EQ(pravon_test::file_lines("job1.hkl"),
            (std::vector<std::string>{
                pad("! Phase No:   1 Test magnetic phase", 46),
                "       5      77    4.20 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   9.00",
                " Number of propagation vectors:  1",
                "          Kx        Ky        Kz ",
                "  1     0.50000   0.00000   0.00000",
                "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing",
                "   0   0   0   1    4       185.000       200.050    0.5000  0.0000  0.0000     8.00000" + blank,
                "   1   0   0   1    4        55.000        50.000    1.5000  0.0000  0.0000     4.00000" + blank,
                "   0   1   0   1    4        12.000        10.000    0.5000  1.0000  0.0000     4.00000" + blank,
                "   2   1   0   1    2        10.000        30.000    2.5000  1.0000  0.0000     1.50000   Excluded from RF2",
                "   2   2   2   0    8         4.000         5.000    2.0000  2.0000  2.0000     1.20000" + blank,
            }));
  // The unit must be free again after the list is written.
  EXPECT_FALSE(fortio::is_open(16));
}

TEST_F(MagneticList, WithoutPropagationVectorsAndWithoutReflections) {
  set_list(mixed, true);
  sortmag(1, static_cast<int>(mixed.size()), 1);
  const std::vector<std::string> lines = pravon_test::file_lines("job1.hkl");
  // The same five reflections as with a vector, but the three lines about vectors are gone: phase,
  // summary and column heading, then 5 rows. The rows also lose the vector number and the Q
  // columns.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
  EXPECT_EQ(lines[3], "   0   0   0    4       185.000       200.050     8.00000" + std::string(20, ' '));

  // Nothing of calculated F^2 >= 0.001: the heading, no line, RF2 = 0.
  set_list({{1, {1, 1, 1}, 1, 70.0f, 0.0009f, 7.0f, 2, 1.3f}, {2, {3, 0, 0}, 0, 30.0f, 99.0f, 1.0f, 2, 3.0f}});
  // 0.0009 lies just under the limit and the other entry belongs to phase 2, so the sum of the
  // observed values is zero; RF2 must still print as 0.00.
  sortmag(1, 2, 1);
  EXPECT_EQ(pravon_test::file_lines("job1.hkl"),
            (std::vector<std::string>{
                pad("! Phase No:   1 Test magnetic phase", 46),
                "       0      77    4.20 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00",
                " Number of propagation vectors:  1",
                "          Kx        Ky        Kz ",
                "  1     0.50000   0.00000   0.00000",
                "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing",
            }));
}

// The list leaves the pattern's arrays as they are, and takes a list longer
// than the pattern has points.
TEST_F(MagneticList, KeepsThePatternArrays) {
  std::vector<reflection> many;
  // Positions 10 to 49 are a whole degree apart and stay below the excluded region at 50, and the
  // calculated values start at 10. Nothing is merged, dropped or marked, so the file must hold one
  // line for each of the 40.
  for (int i = 0; i < 40; ++i) many.push_back({1, {i % 5, i / 5, 1}, 1, 10.0f + i, 10.0f + i, 9.0f + i, 2, 2.0f});
  set_list(many);
  // Guards the premise of the test: with 40 points or more the list would no longer be longer than
  // the pattern.
  ASSERT_LT(rs.MaxPOINT, 40);
  for (int i = 1; i <= rs.MaxPOINT; ++i) {
    // Each array gets its own multiple of the index, so values that are overwritten, shifted or
    // exchanged between arrays show up. The products are exact in float, which allows the
    // comparisons for equality below.
    pp::Y(i, 1) = 1.5f * i;
    pp::YC(i, 1) = 2.5f * i;
    pp::IWW(i, 1) = 3 * i;
  }
  // ASFA is filled per reflection, up to 40, not per point.
  for (int k = 1; k <= 40; ++k) pp::ASFA(k, 1) = 0.5f * k;
  sortmag(1, 40, 1);
  for (int i = 1; i <= rs.MaxPOINT; ++i) {
    EXPECT_EQ(pp::Y(i, 1), 1.5f * i);
    EXPECT_EQ(pp::YC(i, 1), 2.5f * i);
    EXPECT_EQ(pp::IWW(i, 1), 3 * i);
  }
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(pp::ASFA(k, 1), 0.5f * k);
  // Six heading lines, as in the first test, and 40 reflections.
  EXPECT_EQ(pravon_test::file_lines("job1.hkl").size(), 6u + 40u);
}

TEST_F(MagneticList, AFileThatCannotBeOpenedStopsTheRun) {
  set_list(mixed);
  // Must follow set_list, which sets the job code itself. The message has to name the complete
  // file: job code, pattern number and extension.
  io::job_code = "no_such_folder/job";
  fortio::capture_output console;
  EXPECT_THROW(sortmag(1, 1, 1), io::program_stop);
  EXPECT_NE(console.text().find("no_such_folder/job1.hkl"), std::string::npos) << console.text();
}

// ---------------------------------------------------------- print_magmon_cryst

// A phase of two spherical moments in an orthogonal cell: the components are
// the Cartesian ones; MagPh as stored.
TEST_F(MagneticList, CrystallographicComponentsInAnOrthogonalCell) {
  refinement_test::fresh_run(1, 1);
  crystal_types::set_crystal_cell({5.1f, 6.2f, 7.3f}, {90, 90, 90}, rs.phase[1].phase_cell);
  // The cell is kept both in the phase and as parameters of the phase in the pattern; the two are
  // set alike here.
  for (int k = 0; k < 3; ++k) rs.phase_pattern[1][1].cell_param(k + 1) = rs.phase[1].phase_cell.cell[static_cast<std::size_t>(k)];
  for (int k = 4; k <= 6; ++k) rs.phase_pattern[1][1].cell_param(k) = 90.0f;
  // A negative Jbt selects the spherical description, in which columns 6 to 11 are read as length,
  // phi and theta of the real and then of the imaginary part.
  rs.phase[1].Jbt = -1;
  // With x = m sin(theta) cos(phi), y = m sin(theta) sin(phi) and z = m cos(theta), the first atom
  // has real part (3, 0, 0) and imaginary part (0, 1, 0), the second (0, 0, 2) and (-0.5, 0, 0).
  // The last number is MagPh.
  const std::array<std::array<float, 7>, 2> cols = {{{3.0f, 0.0f, 90.0f, 1.0f, 90.0f, 90.0f, 1.25f},
                                                    {2.0f, 0.0f, 0.0f, 0.5f, 180.0f, 90.0f, -0.3f}}};
  for (int i = 0; i < 2; ++i) {
    const int j = refinement_test::add_atom(1, i == 0 ? "Fe1" : "Fe2", "MFE3", {0, 0, 0}, 0, 1, 1);
    for (int k = 0; k < 7; ++k) rs.atom[j].atom_param(6 + k).value = cols[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  }
  fortio::capture_output listing(7);
  print_magmon_cryst(1, 1, 0);
  // (A component that vanishes may come out as a rounding residue of either
  // sign: "-0.0000" is read as zero.)
  std::vector<std::string> lines = listing.lines();
  // The replacement has the same seven characters, so the columns stay aligned, and it no longer
  // contains the pattern, so the search ends.
  for (std::string& l : lines)
    for (std::size_t p; (p = l.find("-0.0000")) != std::string::npos;) l.replace(p, 7, " 0.0000");
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "",
                " => Crystallographic components of Fourier Coefficients of Magnetic Moments",
                "",
                "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)",
                "",
                "     Fe1     3.0000    0.0000    0.0000    0.0000    1.0000    0.0000    1.2500",
                "     Fe2     0.0000    0.0000    2.0000   -0.5000    0.0000    0.0000   -0.3000",
            }));
}

// Oblique cells: the printed components are those of numpy
// (tests/data/magnetic/crystal_components.txt).
TEST_F(MagneticList, CrystallographicComponentsInObliqueCells) {
  const std::vector<magnetic_test::component_cell> cells = magnetic_test::crystal_component_cells();
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& one : cells) {
    const auto& cell = one.cell;
    const auto& moments = one.moments;
    refinement_test::fresh_run(1, 1);
    crystal_types::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, rs.phase[1].phase_cell, "A");
    for (int k = 0; k < 6; ++k) rs.phase_pattern[1][1].cell_param(k + 1) = cell[static_cast<std::size_t>(k)];
    for (const auto& m : moments) {
      const int j = refinement_test::add_atom(1, "Co", "MCO2", {0, 0, 0}, 0, 1, 1);
      auto& prm = rs.atom[j].atom_param;
      // Real and imaginary parts get the same moment, so one reference vector serves for both
      // halves of the printed line.
      prm[6].value = prm[9].value = m.m;
      prm[7].value = prm[10].value = m.phi;
      prm[8].value = prm[11].value = m.theta;
    }
    fortio::capture_output listing(7);
    print_magmon_cryst(1, 1, 0);
    const std::vector<std::string> lines = listing.lines();
    // Five heading lines come before the first atom.
    ASSERT_EQ(lines.size(), 5u + moments.size());
    for (std::size_t i = 0; i < moments.size(); ++i) {
      // Skips the nine characters of the atom label; the six components follow, and the phase at
      // the end is left unread.
      std::istringstream is(lines[5 + i].substr(9));
      std::array<double, 6> v{};
      for (double& x : v) is >> x;
      // k % 3 compares Rx, Ry, Rz and then Ix, Iy, Iz with the same vector. Four printed decimals
      // can be off by 5e-5 from rounding alone; the rest of the tolerance is for single precision.
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)], moments[i].u[static_cast<std::size_t>(k % 3)], 6e-5) << lines[5 + i];
    }
  }
}

}  // namespace
