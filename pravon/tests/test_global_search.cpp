// The global searches against integrated intensities: the cost without
// derivatives against stfac and against its definition, the Monte-Carlo
// search and the simulated annealing recovering a known configuration from
// seeded runs, the moves through the slot lists, the solution files and the
// animation frames.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fexpu.h"
#include "fortio.h"
#include "fsim_anl.h"
#include "magnetic_support.h"
#include "pn_pcr.h"
#include "pravon_codes.h"
#include "pravon_test_support.h"
#include "refinement_support.h"
#include "rigid_body.h"
#include "TSLB_string_util.h"
#include "structure_factors_mod.h"

namespace {

using namespace refinement_test;
using rvec3 = std::array<float, 3>;

class GlobalSearch : public pravon_test::scratch_test {};

const rvec3 true_xyz = {0.2013f, 0.1377f, 0.3921f};

// FOBS of phase 1's integrated block: the calculated F^2 of the structure as
// it stands (strmod for a rigid-body phase, stfac otherwise).
void observe_current_structure() {
  int first = 0, last = 0;
  integrated_range(1, first, last);
  const auto g = phase_metric(1, 1);
  const auto& ph = rs.phase[1];
  for (int q = first; q <= last; ++q) {
    std::array<float, 3> hv{};
    float s2 = 0, f2 = 0;
    reflection_vector(1, 1, q, g, hv, s2);
    if (ph.Jbt == 4)
      rigid_body::strmod(1, q, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, s2, f2);
    else
      structure_factors_mod::stfac(1, q, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, s2, f2);
    pp::FOBS(q, 1) = f2;
  }
}

// Phase 1 of integrated intensities (|Irf| = 4) in P 21 21 21 with three
// atoms; `nref` reflections at the top of the arrays with FOBS from the true
// structure (CORR 1, scale 1).
void integrated_phase(int nref = 40) {
  fresh_run(1, 1, 100, 200);
  rs.MaxPOINT = 4000;
  pp::deallocate_all();
  pp::allocate_arrays();
  set_phase(1, "P 21 21 21", {7.1f, 8.3f, 9.5f, 90, 90, 90});
  rs.phase[1].phase_name = "Test phase for the searches";
  auto& pps = rs.phase_pattern[1][1];
  pps.Irf = 4;
  pps.Rmub = 0.0f;
  auto& s = pps.prof_param;
  s[1].value = 1.0f;
  s[6].value = 1 / (7.1f * 7.1f);
  s[7].value = 1 / (8.3f * 8.3f);
  s[8].value = 1 / (9.5f * 9.5f);
  set_species(1, 1, "fe", coef_fe, -1.179f, 3.204f);
  set_species(1, 2, "o", coef_o, 0.047f, 0.032f);
  set_species(1, 3, "s", coef_s, 0.319f, 0.557f);
  add_atom(1, "Fe", "Fe", {0.0813f, 0.4012f, 0.1133f}, 0.5f, 1.0f);
  add_atom(1, "S", "S", true_xyz, 0.6f, 1.0f);
  add_atom(1, "O", "O", {0.3517f, 0.1022f, 0.7034f}, 0.9f, 1.0f);
  for (int a = 1; a <= 3; ++a) rs.atom[a].ff_entry[1] = a == 1 ? 1 : a == 2 ? 3 : 2;
  rs.phase[1].n_int_refl = nref;
  rs.phase[1].int_lambda = 1.54f;
  int first = 0, last = 0;
  integrated_range(1, first, last);
  int r = first;
  for (int h = 0; h <= 4 && r <= last; ++h)
    for (int k = 0; k <= 4 && r <= last; ++k)
      for (int l = 1; l <= 4 && r <= last; ++l, ++r) {
        pp::IREFS(r, 1) = 65536 * (h + 128) + 256 * (k + 128) + (l + 128);
        pp::ICOD(r, 1) = 1;
        pp::IHKL(r, 1) = 0;
        pp::SIGM(r, 1) = 1.0f;
      }
  observe_current_structure();
  rs.Nph = 1;
}

// Parameter n drives slot k of atom a between limits.
void limited(int n, int a, int k, float lo, float hi, float multiplier = 1.0f) {
  refine(rs.atom[a].atom_param(k), n, multiplier);
  pp::NUMPAR(n) = 1;
  pp::VLIM1(n) = lo;
  pp::VLIM2(n) = hi;
  pp::NAMPAR(n) = fortio::fixlen("X_S" + std::to_string(n), 20);
  rs.Nre = std::max(rs.Nre, n);
  pp::ILI(n) = n;
}

// stfac_nd from the tables of set_formfactors equals stfac: unit
// scatterers, anomalous atoms, betas, centric phases, stored contributions
// and both forms of F^2.
TEST_F(GlobalSearch, StfacNdEqualsStfac) {
  struct row {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<row> rows = {
      {"plain", [] {}},
      {"unit scatterer", [] { rs.atom[3].ff_entry[1] = 0; }},
      {"betas", [] { set_betas(2, {0.007f, 0.005f, 0.004f, 0.001f, -0.001f, 0.0006f}); }},
      {"Friedel mean", [] { rs.phase[1].int_data_kind = 3; }},
      {"stored contribution",
       [] {
         rs.phase_pattern[1][1].Irf = -4;
         for (int r = 1; r <= 200; ++r) {
           pp::ASFA(r, 1) = 3.0f;
           pp::BSFA(r, 1) = -1.5f;
         }
       }},
      {"centric", [] { set_phase(1, "P -1", {6.2f, 7.4f, 8.1f, 95, 104, 88}); }},
  };
  for (const row& rw : rows) {
    integrated_phase(20);
    rw.change();
    int first = 0, last = 0;
    integrated_range(1, first, last);
    const auto g = phase_metric(1, 1);
    set_formfactors(1, 1, 0, last, first, g);
    const auto& ph = rs.phase[1];
    for (int r = first; r <= last; ++r) {
      std::array<float, 3> h{};
      float s2 = 0, a = 0, b = 0;
      reflection_vector(1, 1, r, g, h, s2);
      stfac_nd(1, last, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, a);
      structure_factors_mod::stfac(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, b);
      EXPECT_NEAR(a, b, 1e-5 * std::fabs(b) + 1e-4) << rw.what << " r " << r;
    }
  }
}

// The cost against its definition: a group of reflections closes at its
// member with FOBS >= 0 (going down), ICOD 0 neither counts nor closes, and
// with Nscalef the scales make the calculated sum the observed one.
TEST_F(GlobalSearch, CostFollowsItsGroupRules) {
  for (int nscalef : {0, 1}) {
    integrated_phase(12);
    rs.Nscalef = nscalef;
    rs.phase_pattern[1][1].prof_param[1].value = 0.7f;
    int first = 0, last = 0;
    integrated_range(1, first, last);
    pp::FOBS(last - 2, 1) = -1.0f;  // overlaps with the one below it
    pp::FOBS(last - 5, 1) = 0.0f;   // closes a group
    pp::ICOD(last - 7, 1) = 0;      // not used
    pp::FOBS(first, 1) = -1.0f;     // a group that never closes
    set_formfactors(1, 1, 0, last, first, phase_metric(1, 1));
    float obs = 0;
    for (int r = first; r <= last; ++r) obs += std::max(0.0f, pp::FOBS(r, 1));
    float cost = 0;
    ASSERT_TRUE(calc_cost(1, 1, 0, last, first, obs, cost));
    double S = 0;
    for (int r = first; r <= last; ++r)
      if (pp::ICOD(r, 1) != 0) S += pp::CORR(r, 1) * pp::FF(r, 1);
    const double scale = rs.phase_pattern[1][1].prof_param[1].value;
    if (nscalef != 0) {
      EXPECT_NEAR(scale * S, obs, 1e-3 * obs);
    } else {
      EXPECT_FLOAT_EQ(static_cast<float>(scale), 0.7f);
    }
    double sum = 0, group = 0;
    for (int r = last; r >= first; --r) {
      if (pp::ICOD(r, 1) == 0) continue;
      group += scale * pp::FF(r, 1);
      if (pp::FOBS(r, 1) >= 0) {
        sum += std::fabs(pp::FOBS(r, 1) - group);
        group = 0;
      }
    }
    EXPECT_NEAR(cost, 100 * sum / obs, 1e-3 * cost + 1e-4) << nscalef;
  }
  // Phases that cannot be searched.
  integrated_phase(12);
  float cost = 1;
  EXPECT_FALSE(calc_cost(1, 1, 0, 200, 189, 0.0f, cost));
  rs.phase[1].Jbt = 2;
  EXPECT_FALSE(calc_cost(1, 1, 0, 200, 189, 10.0f, cost));
}

// The run fields of a seeded Monte-Carlo search.
void monte_carlo_run(const std::string& code, int nconfg, int nsolu, int seed) {
  pravon_inout::job_code = code;
  rs.Cry = 2;
  rs.Nconfg = nconfg;
  rs.Nsolu = nsolu;
  rs.Seed_Random = seed;
}
// A seeded Monte-Carlo search of the integrated phase with 40 reflections.
void monte_carlo_job(const std::string& code, int nconfg, int nsolu, int seed) {
  integrated_phase(40);
  monte_carlo_run(code, nconfg, nsolu, seed);
}

// Solution file k of job `code` read as phase 1's block of a control file
// (header records, then its atoms, which are cleared first); false with a
// test failure when the reader reports an error.
bool read_solution_file(const std::string& code, int k, int& nat) {
  fortio::open(1, code + ".so" + std::to_string(k), fortio::file_status::old);
  string_utilities::findfmt_error_code = 0;
  nat = 0;
  read_pcr_mod::read_phcond(1, nat);
  if (string_utilities::findfmt_error_code == 0) {
    for (int j = 1; j <= nat; ++j) rs.atom[j] = {};
    read_pcr_mod::read_phatom(1, nat);
  }
  fortio::close(1);
  EXPECT_EQ(string_utilities::findfmt_error_code, 0) << string_utilities::findfmt_message.txt[0];
  return string_utilities::findfmt_error_code == 0;
}

// A slot as read back against the one written: the value within tol, the
// code's parameter number and (when refined) its multiplier.
void expect_slot(const pp::coded_value& got, const pp::coded_value& want, double value, double tol,
                 const std::string& where) {
  EXPECT_NEAR(got.value, value, tol) << where;
  const pravon_codes::decoded_code c = pravon_codes::decode(got.code);
  EXPECT_EQ(c.number, want.number) << where;
  if (want.number != 0) {
    EXPECT_FLOAT_EQ(c.multiplier, want.multiplier) << where;
  }
}

TEST_F(GlobalSearch, MonteCarloRanksTheKnownConfigurationFirst) {
  monte_carlo_job("mcjob", 400, 4, 12345);
  limited(1, 2, 1, 0.0f, 0.5f);
  rs.atom[2].atom_param[1].value = 0.45f;  // a poor start
  fortio::capture_output out;
  monte(1);
  EXPECT_NEAR(rs.atom[2].atom_param[1].value, true_xyz[0], 0.01f);
  EXPECT_LT(solution_cost[1], 5.0f);
  for (int k = 2; k <= 4; ++k) EXPECT_LE(solution_cost(k - 1), solution_cost(k));
  EXPECT_FLOAT_EQ(pp::SOLUC(1, 1), rs.atom[2].atom_param[1].value);
  // The solution files hold the kept values and leave the state alone.
  for (int k = 1; k <= 4; ++k) {
    std::ifstream in("mcjob.so" + std::to_string(k));
    ASSERT_TRUE(in.good()) << k;
    std::string l;
    bool found = false;
    while (std::getline(in, l))
      if (l.rfind("S    S   ", 0) == 0) {
        EXPECT_NEAR(std::stof(l.substr(11, 9)), pp::SOLUC(1, k), 1e-5) << k;
        found = true;
      }
    EXPECT_TRUE(found) << k;
  }
  EXPECT_FALSE(std::ifstream("mcjob.so5").good());
  EXPECT_EQ(rs.atom[2].atom_param[1].number, 1);
  EXPECT_EQ(rs.atom[2].atom_param[1].multiplier, 1.0f);
}

// Each solution file of a seeded search, read as the phase block of a
// control file by the control-file reader, gives the kept configuration: the
// first slot of a parameter its value, a further slot moved by its
// multiplier times the shift, every other value and code as in the run.
TEST_F(GlobalSearch, SolutionFilesReadBackAsControlFileBlocks) {
  monte_carlo_job("mcread", 300, 9, 4711);
  rs.single_layout = 1;
  rs.phase[1].spgr_symbol = fortio::fixlen("P 21 21 21", 20);
  limited(1, 2, 1, 0.0f, 0.5f);
  refine(rs.atom[3].atom_param[2], 1, -0.5f);  // O y follows S x at -1/2
  limited(2, 1, 4, 0.1f, 1.5f);                // Fe Biso
  rs.atom[2].atom_param[1].value = 0.45f;
  const auto start = rs.atom;
  const auto phase = rs.phase[1];
  {
    fortio::capture_output out;
    monte(1);
  }
  const float shift0 = rs.atom[2].atom_param[1].value;  // the best one, now in the state
  EXPECT_NEAR(shift0, pp::SOLUC(1, 1), 1e-6);
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE("solution " + std::to_string(k));
    ASSERT_LT(solution_cost(k), empty_solution_cost);
    // What the file must hold, from the run's own state.
    auto want = start;
    want[2].atom_param[1].value = pp::SOLUC(1, k);
    want[3].atom_param[2].value = start[3].atom_param[2].value - 0.5f * (pp::SOLUC(1, k) - start[2].atom_param[1].value);
    want[1].atom_param[4].value = pp::SOLUC(2, k);
    int nat = 0;
    ASSERT_TRUE(read_solution_file("mcread", k, nat));
    ASSERT_EQ(nat, 3);
    EXPECT_EQ(rs.phase[1].Jbt, phase.Jbt);
    EXPECT_EQ(fortio::trim(rs.phase[1].spgr_symbol), fortio::trim(phase.spgr_symbol));
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(fortio::trim(rs.atom[j].label), fortio::trim(want[j].label)) << j;
      for (std::size_t m = 1; m <= 5; ++m)
        expect_slot(rs.atom[j].atom_param[m], want[j].atom_param[m], want[j].atom_param[m].value, 6e-6,
                    std::to_string(j) + " " + std::to_string(m));
    }
  }
  EXPECT_FALSE(std::ifstream("mcread.so10").good());
}

// The phase as one rigid group (Jbt 4) of three atoms: C1 opens it (kind 1,
// orientation theta, phi, chi in radians, origin X0 Y0 Z0), C2 and C3 in
// spherical internal coordinates (r, theta, phi); DEG as given; FOBS from
// this true group.
void rigid_integrated_phase(int deg) {
  integrated_phase(40);
  rs.phase[1].Jbt = 4;
  rs.phase[1].Nat = 0;
  struct member {
    const char* label;
    const char* typ;
    int species;
    rvec3 internal;
  };
  for (const member& m : {member{"C1", "Fe", 1, {0, 0, 0}}, member{"C2", "S", 3, {1.9f, 1.1f, 0.4f}},
                          member{"C3", "O", 2, {2.2f, 0.7f, 2.5f}}}) {
    const int a = add_atom(1, m.label, m.typ, {0, 0, 0}, 0.6f, 1.0f);
    for (std::size_t k = 0; k < 3; ++k) rs.atom[a].atom_param[9 + k].value = m.internal[k];
    rs.atom[a].ff_entry[1] = m.species;
    rs.atom[a].Mag[0] = 0;  // KIND
    rs.atom[a].Vek[0] = deg;
  }
  auto& p = rs.atom[1].atom_param;
  p[6].value = 1.0f;
  p[7].value = 0.6f;
  p[8].value = 1.3f;
  p[15].value = 0.4f;
  p[12].value = 0.21f;
  p[13].value = 0.33f;
  p[14].value = 0.12f;
  rs.current_cycle = 1;
  fortio::capture_output banner;
  observe_current_structure();
}

// The solution files of a seeded Monte-Carlo search of a rigid-body phase,
// read as the phase block of a control file by the control-file reader, give
// the kept configurations: the first holds the search's best one, as left in
// the state, every slot and code (the group's positions as the set-up left
// them); the k-th the k-th kept values, further slots moved by their
// multipliers. Angles in radians with DEG 0, in degrees (to the file's three
// decimals) with DEG 1.
TEST_F(GlobalSearch, RigidBodySolutionFilesReadBack) {
  constexpr double r2d = 180.0 / M_PI;
  for (int deg : {0, 1}) {
    SCOPED_TRACE("DEG " + std::to_string(deg));
    rigid_integrated_phase(deg);
    monte_carlo_run("rbread", 300, 9, 1234);
    rs.single_layout = 1;
    rs.phase[1].spgr_symbol = fortio::fixlen("P 21 21 21", 20);
    limited(1, 1, 12, 0.0f, 0.5f);                // X0
    limited(2, 1, 7, 0.0f, 3.0f);                 // theta of the group
    refine(rs.atom[1].atom_param[15], 2, -0.5f);  // chi follows theta at -1/2
    limited(3, 2, 9, 1.6f, 2.2f);                 // r of C2
    refine(rs.atom[3].atom_param[9], 3, 0.5f);    // r of C3 at 1/2
    rs.atom[1].atom_param[12].value = 0.45f;      // a poor start
    rs.atom[1].atom_param[7].value = 2.5f;
    {
      fortio::capture_output out;
      monte(1);
    }
    const auto best = rs.atom;
    EXPECT_LT(solution_cost[1], solution_cost[2]);
    struct driven {
      int atom, slot, parameter;
      float multiplier;
    };
    const std::vector<driven> slots = {{1, 12, 1, 1}, {1, 7, 2, 1}, {1, 15, 2, -0.5f}, {2, 9, 3, 1}, {3, 9, 3, 0.5f}};
    for (int k = 1; k <= 9; ++k) {
      SCOPED_TRACE("solution " + std::to_string(k));
      ASSERT_LT(solution_cost(k), empty_solution_cost);
      auto want = best;
      for (const driven& d : slots) {
        const int first_atom = d.parameter == 1 || d.parameter == 2 ? 1 : 2;
        const int first_slot = d.parameter == 1 ? 12 : d.parameter == 2 ? 7 : 9;
        const float shift = pp::SOLUC(d.parameter, k) - best[first_atom].atom_param(first_slot).value;
        want[d.atom].atom_param(d.slot).value += d.multiplier * shift;
      }
      if (k == 1) {
        for (const driven& d : slots)
          EXPECT_NEAR(want[d.atom].atom_param(d.slot).value,
                      best[d.atom].atom_param(d.slot).value, 1e-6);
      }
      int nat = 0;
      ASSERT_TRUE(read_solution_file("rbread", k, nat));
      ASSERT_EQ(nat, 3);
      EXPECT_EQ(rs.phase[1].Jbt, 4);
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(fortio::trim(rs.atom[j].label), fortio::trim(want[j].label)) << j;
        EXPECT_EQ(rs.atom[j].Vek[0], deg) << j;
        EXPECT_EQ(rs.atom[j].Mag[0], 0) << j;
        // A group's first atom carries slots 1-16, the others 1-5 and 9-11
        // (their slots 6-8 written as zeros).
        for (std::size_t m = 1; m <= 16; ++m) {
          if (j > 1 && m > 5 && (m < 9 || m > 11)) continue;
          const bool angle = (j == 1 && (m == 7 || m == 8 || m == 15)) || m == 10 || m == 11;
          const double factor = angle && deg == 1 ? r2d : 1.0;
          const pp::coded_value& exp = want[j].atom_param[m];
          expect_slot(rs.atom[j].atom_param[m], exp, exp.value * factor, angle && deg == 1 ? 6e-4 : 6e-6,
                      std::to_string(j) + " " + std::to_string(m));
        }
      }
      rs.atom = best;
    }
  }
}

TEST_F(GlobalSearch, MonteCarloWithOneConfigurationKeepsTheStart) {
  integrated_phase(20);
  pravon_inout::job_code = "one";
  rs.Cry = 2;
  rs.Nconfg = 1;
  rs.Nsolu = 2;
  limited(1, 2, 1, 0.0f, 0.5f);
  fortio::capture_output out;
  monte(1);
  EXPECT_FLOAT_EQ(rs.atom[2].atom_param[1].value, true_xyz[0]);
  bool said = false;
  for (const auto& l : out.lines()) said = said || l.find("the starting values are kept") != std::string::npos;
  EXPECT_TRUE(said);
}

// The first slot of a parameter takes exactly the annealing value; the
// further slots follow by their multipliers; a rejected move restores them.
TEST_F(GlobalSearch, MovesThroughTheSlotLists) {
  integrated_phase(10);
  limited(1, 2, 1, 0.0f, 0.5f, 2.0f);
  refine(rs.atom[3].atom_param[2], 1, -1.0f);
  limited(2, 1, 4, 0.0f, 2.0f);  // drives only atom slots
  refine(rs.phase_pattern[1][1].prof_param[2], 3, 1.0f);
  pp::ILI(3) = 3;
  rs.Nre = 3;
  std::vector<int> count, atoms, phases;
  ASSERT_TRUE(get_indexes(1, 1, 3, 0, 3, count, atoms, phases));
  EXPECT_EQ(count[1], 2);
  EXPECT_EQ(count[2], 1);
  EXPECT_EQ(count[3], -1);
  const float x0 = rs.atom[2].atom_param[1].value, y0 = rs.atom[3].atom_param[2].value;
  int pos = 3;
  setconfg_sa_indx(1, 1, 1, pos, count[1], atoms, phases, 0.05f);
  EXPECT_FLOAT_EQ(rs.atom[2].atom_param[1].value, x0 + 0.05f);
  EXPECT_FLOAT_EQ(rs.atom[3].atom_param[2].value, y0 - 0.05f);
  EXPECT_EQ(pos, 4);
  pos -= std::abs(count[1]) - 1;
  setconfg_sa_indx(1, 1, 1, pos, count[1], atoms, phases, -0.05f);
  EXPECT_FLOAT_EQ(rs.atom[2].atom_param[1].value, x0);
  EXPECT_FLOAT_EQ(rs.atom[3].atom_param[2].value, y0);
  const float bov = rs.phase_pattern[1][1].prof_param[2].value;
  setconfg_sa_indx(1, 1, 3, pos, count[3], atoms, phases, 0.25f);
  EXPECT_FLOAT_EQ(rs.phase_pattern[1][1].prof_param[2].value, bov + 0.25f);
  EXPECT_EQ(pos, 4);
  // setconfg_sa the same way, from a value.
  setconfg_sa(1, 1, 0, 3, 1, 0.3f);
  EXPECT_FLOAT_EQ(rs.atom[2].atom_param[1].value, 0.3f);
  EXPECT_NEAR(rs.atom[3].atom_param[2].value, y0 - (0.3f - x0), 1e-6);
  // More slots than the lists hold.
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 64; ++k) rs.atom[a].atom_param(k).number = 1;
  rs.phase[1].Nat = 3;
  for (int a = 4; a <= 30; ++a) {
    add_atom(1, "O", "O", {0, 0, 0}, 0, 1);
    for (int k = 1; k <= 64; ++k) rs.atom[a].atom_param(k).number = 1;
  }
  EXPECT_FALSE(get_indexes(1, 1, 30, 0, 1, count, atoms, phases));
}

// The annealing schedule of the seeded runs: 40 temperatures from 5 down by
// 0.8, NCyclM cycles each (the first two not counted), the fixed steps of
// the limits' ranges at the start.
void annealing_schedule(int ncyclm, int init_conf) {
  rs.Cry = 3;
  rs.T_ini = 5.0f;
  rs.Anneal = 0.8f;
  rs.Accept = 0.001f;
  rs.NumTemps = 40;
  rs.NumThCyc = 2;
  rs.Nconfg = ncyclm;
  rs.InitConf = init_conf;
  rs.NAlgor = 0;
}

void annealing_job() {
  integrated_phase(40);
  pravon_inout::job_code = "sajob";
  annealing_schedule(12, 0);
  rs.Seed_Random = 4711;
  rs.Nsolu = 3;
  limited(1, 2, 1, 0.0f, 0.5f);
  limited(2, 2, 2, 0.0f, 0.5f);
  pp::JPOUT(1) = 0;
  pp::JPOUT(2) = 1;
}

TEST_F(GlobalSearch, AnnealingRecoversTheKnownConfiguration) {
  annealing_job();
  fortio::capture_output out;
  simulated_annealing(1, 2);
  EXPECT_NEAR(rs.atom[2].atom_param[1].value, true_xyz[0], 0.002f);
  EXPECT_NEAR(rs.atom[2].atom_param[2].value, true_xyz[1], 0.002f);
  EXPECT_LT(rs.phase_pattern[1][1].R_Bragg, 1.0f);
  std::ifstream anl("sajob.anl"), cfg("sajob.cfg");
  std::vector<std::string> a, c;
  for (std::string l; std::getline(anl, l);) a.push_back(l);
  for (std::string l; std::getline(cfg, l);) c.push_back(l);
  ASSERT_GE(a.size(), 4u);
  ASSERT_GE(c.size(), 3u);
  EXPECT_EQ(a[0], "! Simulated Anneling Run from Pravon 2000");
  EXPECT_EQ(a[1], "! Test phase for the searches   ");
  EXPECT_EQ(a[2], "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp     X_S1      X_S2    ");
  EXPECT_EQ(c[0], "! Simulated Anneling Run from Pravon 2000");
  EXPECT_EQ(c[1], "! NT    Temp   R-optimum  X_S1      X_S2    ");
  // The first temperature is T_ini; one .cfg line per cycle.
  EXPECT_EQ(a[3].substr(0, 14), "   1    5.0000");
  EXPECT_EQ(c[2].substr(0, 14), "   1    5.0000");
  EXPECT_EQ(c[2 + 12].substr(0, 4), "   2");
  // The final steps go back to DERIV for the control file.
  EXPECT_GT(pp::DERIV(1), 0.0f);
  EXPECT_LE(pp::DERIV(1), 0.5f);
}

TEST_F(GlobalSearch, AnnealingRefusesRunsWithoutCountedCycles) {
  annealing_job();
  rs.NumThCyc = rs.Nconfg;
  fortio::capture_output out;
  simulated_annealing(1, 2);
  EXPECT_FALSE(std::ifstream("sajob.anl").good());
  bool said = false;
  for (const auto& l : out.lines()) said = said || l.find("NumThCyc must be below NCyclM") != std::string::npos;
  EXPECT_TRUE(said);
}

// The viewer file shows the annealed phase (here phase 2; phase 1 has no
// integrated intensities), rewritten after every cycle.
TEST_F(GlobalSearch, ViewerFileShowsTheAnnealedPhase) {
  annealing_job();
  rs.NumTemps = 1;
  rs.Nph = 2;
  rs.phase[2] = rs.phase[1];
  rs.phase_pattern[2][1] = rs.phase_pattern[1][1];
  for (int a = 1; a <= 3; ++a) {
    rs.atom[3 + a] = rs.atom[a];
    rs.atom[3 + a].label = fortio::fixlen(fortio::trim(rs.atom[a].label) + "x", 4);
  }
  for (int a = 1; a <= 3; ++a)
    for (auto& s : rs.atom[a].atom_param) s.number = 0;
  rs.phase_pattern[1][1].Irf = 0;
  rs.phase[2].n_int_refl = 40;
  rs.phase[1].n_int_refl = 0;
  rs.pattern[1].Ls2 = 5;
  fortio::capture_output out;
  simulated_annealing(1, 2);
  std::ifstream in("simann.pst");
  ASSERT_TRUE(in.good());
  int mine = 0, other = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("ATOM Sx  ", 0) == 0) ++mine;
    if (l.rfind("ATOM S   ", 0) == 0) ++other;
  }
  EXPECT_EQ(mine, 1);
  EXPECT_EQ(other, 0);
}

TEST(AnnealingFrames, CoordinatesIntoTheCell) {
  struct row {
    float x, expect;
    int t;
  };
  for (const row& r : {row{0.5f, 0.5f, 0}, row{1.25f, 0.25f, 1}, row{-0.25f, 0.75f, -1}, row{0.99999f, 0.0f, 1},
                       row{0.999995f, 0.0f, 1}, row{-0.00001f, 0.0f, 0}, row{2.0f, 0.0f, 2}}) {
    float x = r.x;
    const int t = into_cell(x);
    EXPECT_NEAR(x, r.expect, 1e-6) << r.x;
    EXPECT_EQ(t, r.t) << r.x;
  }
}

}  // namespace

namespace {
// A nuclear frame holds every image of each atom once, equal as a set
// (modulo 1) to the orbit from gemmi (tests/data/global_search/orbits.txt);
// only the first frame carries the labels.
TEST_F(GlobalSearch, FramesHoldTheOrbits) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/global_search/orbits.txt");
  ASSERT_TRUE(in.good());
  struct block {
    std::string symbol;
    rvec3 x{};
    std::vector<rvec3> images;
  };
  std::vector<block> blocks;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    if (l.rfind("GROUP ", 0) == 0) {
      block b;
      const std::size_t bar = l.find('|');
      b.symbol = l.substr(6, bar - 6);
      std::sscanf(l.c_str() + bar + 1, "%f %f %f", &b.x[0], &b.x[1], &b.x[2]);
      blocks.push_back(b);
    } else {
      rvec3 p{};
      std::sscanf(l.c_str(), "%f %f %f", &p[0], &p[1], &p[2]);
      blocks.back().images.push_back(p);
    }
  }
  ASSERT_EQ(blocks.size(), 5u);
  for (const block& b : blocks) {
    fresh_run(1, 1);
    reset_frames();
    set_phase(1, b.symbol, {7.1f, 8.3f, 9.5f, 90, 95, 90});
    add_atom(1, "Cu1", "Cu", b.x, 0.5f, 1.0f);
    fortio::open(97, "frames.snl", fortio::file_status::replace);
    write_xdatcar(1, 0, 97);
    write_xdatcar(1, 0, 97);
    fortio::close(97);
    std::ifstream f("frames.snl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    const std::size_t n = b.images.size();
    ASSERT_EQ(lines.size(), 2 * (n + 1)) << b.symbol;
    EXPECT_EQ(lines[0], "   ");
    EXPECT_EQ(lines[1].substr(52), "Cu    Cu1 ");
    EXPECT_EQ(lines[n + 2].substr(52), std::string(10, ' '));
    for (std::size_t i = 0; i < n; ++i) {
      rvec3 p{};
      std::sscanf(lines[1 + i].c_str(), "%f %f %f", &p[0], &p[1], &p[2]);
      bool found = false;
      for (const rvec3& q : b.images) {
        double d = 0;
        for (int k = 0; k < 3; ++k) {
          const double e = std::fabs(p[k] - q[k]);
          d += std::min(e, 1 - e);
        }
        found = found || d < 1e-4;
      }
      EXPECT_TRUE(found) << b.symbol << ": " << lines[1 + i];
    }
  }
}
}  // namespace

namespace {
// The annealing rules on costs of known shape (search_cost_override) with
// one parameter, x of atom 2 in [0, 1].
struct known_cost : GlobalSearch {
  void SetUp() override {
    GlobalSearch::SetUp();
    annealing_job();
    rs.Nre = 1;
    pp::VLIM2(1) = 1.0f;
    rs.atom[2].atom_param[2].number = 0;
    rs.Anneal = 1.0f;  // one temperature throughout
    rs.Accept = 0.0f;
    rs.NumThCyc = 0;
  }
  void TearDown() override {
    search_cost_override = nullptr;
    GlobalSearch::TearDown();
  }
  static float x() { return rs.atom[2].atom_param[1].value; }
  // The .anl rows: %Acc (column 4) per temperature.
  static std::vector<float> acceptance() {
    std::ifstream in("sajob.anl");
    std::vector<float> v;
    for (std::string l; std::getline(in, l);)
      if (l[0] != '!') v.push_back(std::stof(l.substr(24, 10)));
    return v;
  }
  // The accepted x after each cycle (.cfg column 4).
  static std::vector<float> states() {
    std::ifstream in("sajob.cfg");
    std::vector<float> v;
    for (std::string l; std::getline(in, l);)
      if (l[0] != '!') v.push_back(std::stof(l.substr(24, 10)));
    return v;
  }
};

// The step rule (Corana et al. 1987, c = 2) brings the acceptance of a
// smooth cost into 40-60 % whatever the starting step.
TEST_F(known_cost, StepRuleSettlesTheAcceptance) {
  search_cost_override = [] { return 400.0f * (x() - 0.3f) * (x() - 0.3f); };
  rs.NAlgor = 1;
  rs.Nconfg = 100;
  rs.NumTemps = 20;
  for (float start : {0.5f, 0.002f}) {
    pp::DERIV(1) = start;
    fortio::capture_output out;
    simulated_annealing(1, 1);
    const std::vector<float> acc = acceptance();
    ASSERT_EQ(acc.size(), 20u);
    double late = 0;
    for (std::size_t k = 10; k < 20; ++k) late += acc[k];
    late /= 10;
    EXPECT_GE(late, 40.0) << start;
    EXPECT_LE(late, 60.0) << start;
  }
}

// Metropolis: with uniform proposals over [0, 1] and a cost of 0 below 0.5
// and D above, the chain spends exp(-D/T)/(1 + exp(-D/T)) of its time above.
TEST_F(known_cost, MetropolisAcceptanceFollowsTheBoltzmannFactor) {
  search_cost_override = [] { return x() < 0.5f ? 0.0f : 1.0f; };
  rs.NAlgor = 2;  // fixed steps of the whole range: proposals uniform
  pp::DERIV(1) = 1.0f;
  rs.Nconfg = 4000;
  rs.NumTemps = 1;
  for (float T : {2.0f, 1.0f, 0.5f}) {
    rs.T_ini = T;
    fortio::capture_output out;
    simulated_annealing(1, 1);
    const std::vector<float> s = states();
    ASSERT_EQ(s.size(), 4000u);
    double high = 0;
    for (float v : s) high += v >= 0.5f;
    const double e = std::exp(-1.0 / T), p = e / (1 + e), n = static_cast<double>(s.size());
    // The chain's correlation (about 1 - (1 + e)/2 per step) widens the
    // spread by sqrt((1 + l)/(1 - l)).
    const double l = 1 - (1 + e) / 2, sigma = std::sqrt(n * p * (1 - p) * (1 + l) / (1 - l));
    const double chi = (high - n * p) / sigma;
    EXPECT_LT(chi * chi, 3.84 * 2.5) << "T " << T << ": " << high / n << " vs " << p;
  }
}

// The solution files change nothing of the run: multipliers, numbers, the
// rigid-body angles (written in degrees) and the Irf of a |Jbt| = 2 phase.
TEST_F(GlobalSearch, SolutionFilesLeaveTheStateAlone) {
  integrated_phase(10);
  pravon_inout::job_code = "state";
  rs.Nsolu = 2;
  rs.Nph = 2;
  rs.phase[1].Jbt = 4;
  rs.atom[2].label = fortio::fixlen("S1", 4);
  rs.atom[2].Vek[0] = 1;
  rs.atom[2].atom_param[7].value = 0.7f;
  refine(rs.atom[2].atom_param[7], 1, 0.5f);
  pp::NUMPAR(1) = 1;
  pp::SOLUC(1, 1) = 0.9f;
  pp::SOLUC(1, 2) = 0.8f;
  solution_cost[1] = 1.5f;
  solution_cost[2] = 2.5f;
  rs.phase[2].Jbt = 2;
  rs.phase_pattern[2][1].Irf = 0;
  const auto atom = rs.atom[2];
  write_configs(1);
  write_configs(1);
  for (int k = 1; k <= pp::NAT_P; ++k) {
    EXPECT_EQ(rs.atom[2].atom_param(k).value, atom.atom_param(k).value) << k;
    EXPECT_EQ(rs.atom[2].atom_param(k).multiplier, atom.atom_param(k).multiplier) << k;
    EXPECT_EQ(rs.atom[2].atom_param(k).number, atom.atom_param(k).number) << k;
  }
  EXPECT_EQ(rs.phase_pattern[2][1].Irf, 0);
  std::ifstream in("state.so1");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  bool angle = false, irf2 = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("S1   S   ", 0) == 0) {
      // Slot 7 in degrees: SOLUC 0.9 rad; its code 10 + 0.5.
      EXPECT_NEAR(std::stof(lines[i].substr(65, 9)), 0.9 * 180 / 3.14159265, 1e-3);
      EXPECT_NEAR(std::stof(lines[i + 1].substr(65, 9)), 10.5, 1e-3);
      angle = true;
    }
    if (lines[i].rfind("!Nat Dis", 0) == 0 && i + 1 < lines.size() && lines[i + 1].substr(24, 8) == "   2   2") irf2 = true;
  }
  EXPECT_TRUE(angle);
  EXPECT_TRUE(irf2);
}
}  // namespace

namespace {
// A magnetic frame: the operator block once, one record per distinct image
// (an atom on the centre once), moments through the magnetic matrix and the
// time reversal of the image, phase MagPh plus the matrix's phase.
TEST_F(GlobalSearch, MagneticFrame) {
  fresh_run(1, 1);
  reset_frames();
  set_phase(1, "P -1", {5.0f, 6.0f, 7.0f, 90, 100, 90});
  auto& ph = rs.phase[1];
  ASSERT_EQ(ph.Cen, 2);
  ph.Jbt = 1;
  ph.MagMat = 1;
  ph.mag_matrix[1][1].m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.mag_matrix[1][1].Ph = 0.25f;
  ph.time_reversal[1] = 1;
  ph.time_reversal[2] = -1;
  for (const rvec3& x : {rvec3{0, 0, 0}, rvec3{0.1f, 0.2f, 0.3f}}) {
    const int a = add_atom(1, "Mn" + std::to_string(ph.Nat + 1), "MN", x, 0.3f, 1.0f, 1);
    auto& p = rs.atom[a].atom_param;
    p[6].value = 1.5f;
    p[7].value = -0.5f;
    p[8].value = 2.0f;
    p[12].value = 0.1f;
    rs.atom[a].Mag[0] = 1;
  }
  fortio::open(97, "mag.snl", fortio::file_status::replace);
  write_xdatcarmag(1, 0, 97);
  write_xdatcarmag(1, 0, 97);
  fortio::close(97);
  std::ifstream in("mag.snl");
  std::vector<std::string> l;
  for (std::string s; std::getline(in, s);) l.push_back(s);
  ASSERT_EQ(l.size(), 3u + 2 * (1 + 6));
  EXPECT_EQ(l[0], "MULT   2  2");
  EXPECT_EQ(l[1].substr(0, 5), "SYMM ");
  EXPECT_EQ(l[3], "     2");
  EXPECT_EQ(l[4].substr(0, 10), "ATOM Mn1  ");
  EXPECT_EQ(l[5], "Sk_j           1.50000    -0.50000     2.00000     0.00000     0.00000     0.00000  0.35000");
  EXPECT_EQ(l[6], "ATOM Mn2       0.10000     0.20000     0.30000     MN");
  EXPECT_EQ(l[8], "ATOM Mn2       0.90000     0.80000     0.70000     MN");
  EXPECT_EQ(l[9], "Sk_j          -1.50000     0.50000    -2.00000    -0.00000    -0.00000    -0.00000  0.35000");
  EXPECT_EQ(l[10], "     2");  // the second frame: no operator block
}
}  // namespace

namespace {
// The searches on a magnetic phase: a collinear antiferromagnet (two Ni sites
// of opposite moments, reversed along c by k = 0 0 1/2) whose moment is the
// unknown, with integrated intensities from the direct sums over its
// supercell (tools/make_magnetic_search.py), described by components (Jbt 1)
// or by a length and two angles (Jbt -1). Site 2 follows site 1 through its
// magnetic phase 1/2; its moment slots are driven by site 1's parameters.
const char* const magnetic_fixture = "global_search/magnetic_search.txt";

magnetic_test::mag_case magnetic_phase(const std::string& what) {
  const magnetic_test::mag_case c = magnetic_test::find_case(what, magnetic_fixture);
  magnetic_test::set_up(c);
  rs.MaxPOINT = 4000;
  pp::deallocate_all();
  pp::allocate_arrays();
  auto& pps = rs.phase_pattern[1][1];
  pps.Irf = 4;
  pps.Rmub = 0.0f;
  auto& s = pps.prof_param;
  s[1].value = 1.0f;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(c.cell[k + 3], 90.0f) << "the metric below is that of an orthogonal cell";
    s[6 + k].value = 1 / (c.cell[k] * c.cell[k]);
  }
  const int n = static_cast<int>(c.refl.size());
  rs.phase[1].n_int_refl = n;
  rs.phase[1].int_lambda = 2.4f;
  int first = 0, last = 0;
  integrated_range(1, first, last);
  for (int i = 0; i < n; ++i) {
    const int r = first + i;
    const magnetic_test::refl_row& row = c.refl[static_cast<std::size_t>(i)];
    pp::IREFS(r, 1) = 65536 * (row.hkl[0] + 128) + 256 * (row.hkl[1] + 128) + (row.hkl[2] + 128);
    pp::IHKL(r, 1) = row.ihkl;
    pp::ICOD(r, 1) = 1;
    pp::SIGM(r, 1) = 1.0f;
    pp::FOBS(r, 1) = static_cast<float>(row.value);
  }
  rs.Nph = 1;
  return c;
}

std::vector<double> more_of(const magnetic_test::mag_case& c, const std::string& kind, std::size_t k = 0) {
  std::vector<std::vector<double>> v;
  for (const auto& [name, values] : c.more)
    if (name == kind) v.push_back(values);
  if (k >= v.size()) {
    ADD_FAILURE() << c.what << ": no " << kind << " line " << k;
    return std::vector<double>(4, 0.0);
  }
  return v[k];
}

// Columns 6-8 of both sites (the partner keeps its magnetic phase).
void set_moment_columns(const std::vector<double>& v) {
  for (int a = 1; a <= 2; ++a)
    for (std::size_t k = 0; k < 3; ++k) rs.atom[a].atom_param[6 + k].value = static_cast<float>(v[k]);
}

// The Cartesian moment of site a (the cell is orthogonal: components along
// the axes are Cartesian components).
std::array<double, 3> moment_of(int a) {
  const auto& p = rs.atom[a].atom_param;
  if (rs.phase[1].Jbt > 0) return {p[6].value, p[7].value, p[8].value};
  const double d = M_PI / 180, m = p[6].value, phi = p[7].value * d, th = p[8].value * d;
  return {m * std::sin(th) * std::cos(phi), m * std::sin(th) * std::sin(phi), m * std::cos(th)};
}

// Distance (Bohr magnetons) from the moment of site a to the nearest
// solution of the case.
double off_solution(const magnetic_test::mag_case& c, int a) {
  const std::array<double, 3> m = moment_of(a);
  double best = 1e30;
  for (const auto& [name, s] : c.more)
    if (name == "solution")
      best = std::min(best, std::hypot(m[0] - s[0], m[1] - s[1], m[2] - s[2]));
  return best;
}

// The cost of the annealing (tabulated form factors, calmag_nd) against the
// agreement factor of the direct sums: zero at the true moments, the
// reference's value at a wrong start, for both descriptions.
TEST_F(GlobalSearch, MagneticCostAgainstTheDirectSums) {
  for (const char* what : {"collinear antiferromagnet, components", "collinear antiferromagnet, spherical"}) {
    SCOPED_TRACE(what);
    const magnetic_test::mag_case c = magnetic_phase(what);
    int first = 0, last = 0;
    integrated_range(1, first, last);
    float obs = 0;
    for (int r = first; r <= last; ++r) obs += pp::FOBS(r, 1);
    set_formfactors(1, 1, 0, last, first, phase_metric(1, 1));
    float cost = -1;
    ASSERT_TRUE(calc_cost(1, 1, 0, last, first, obs, cost));
    EXPECT_LT(cost, 2e-3f);
    const std::vector<double> start = more_of(c, "start");
    set_moment_columns(start);
    ASSERT_TRUE(calc_cost(1, 1, 0, last, first, obs, cost));
    EXPECT_NEAR(cost, start[3], 1e-4 * start[3]);
  }
}

// A seeded search from the wrong start finds the moment, up to the
// solutions of equal intensities (here m and -m): the Monte-Carlo search on
// the direction, the annealing on the components and on length and
// direction.
TEST_F(GlobalSearch, MagneticSearchesFindTheMoment) {
  struct parameter {
    int slot;
    float lo, hi;
    int periodic;
  };
  struct row {
    const char* what;
    const char* description;
    bool annealing;
    std::vector<parameter> params;
    int nconfg;
    double tolerance;  // Bohr magnetons
    bool known_length;  // column 6 starts at the true length
  };
  const std::vector<row> rows = {
      {"Monte Carlo, direction", "collinear antiferromagnet, spherical", false, {{7, 0, 360, 0}, {8, 0, 180, 0}},
       20000, 0.1, true},
      {"annealing, components", "collinear antiferromagnet, components", true,
       {{6, -3, 3, 0}, {7, -3, 3, 0}, {8, -3, 3, 0}}, 30, 0.01, false},
      {"annealing, length and direction", "collinear antiferromagnet, spherical", true,
       {{6, 0.5f, 3.5f, 0}, {7, 0, 360, 1}, {8, 0, 180, 0}}, 30, 0.01, false},
  };
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.what);
    const magnetic_test::mag_case c = magnetic_phase(rw.description);
    pravon_inout::job_code = "magsearch";
    rs.Seed_Random = 2718;
    rs.Nsolu = 3;
    std::vector<double> start = more_of(c, "start");
    if (rw.known_length) start[0] = c.atoms[0].cols[0];
    set_moment_columns(start);
    for (std::size_t i = 0; i < rw.params.size(); ++i) {
      const parameter& q = rw.params[i];
      const int n = static_cast<int>(i) + 1;
      limited(n, 1, q.slot, q.lo, q.hi);
      refine(rs.atom[2].atom_param(q.slot), n, 1.0f);
      pp::JPOUT(n) = q.periodic;
    }
    ASSERT_GT(off_solution(c, 1), 1.0);
    fortio::capture_output out, listing(7);
    if (rw.annealing) {
      annealing_schedule(rw.nconfg, 1);  // from the wrong start
      simulated_annealing(1, static_cast<int>(rw.params.size()));
      EXPECT_LT(rs.phase_pattern[1][1].R_Bragg, 0.5f);
    } else {
      rs.Cry = 2;
      rs.Nconfg = rw.nconfg;
      monte(1);
      EXPECT_LT(solution_cost[1], 2.0f);
    }
    EXPECT_LT(off_solution(c, 1), rw.tolerance);
    // The partner site moved with it (up to the rounding that the shifts of
    // many configurations gather: some 1e-3 degrees after 20000).
    for (std::size_t k = 6; k <= 8; ++k)
      EXPECT_NEAR(rs.atom[2].atom_param[k].value, rs.atom[1].atom_param[k].value, 5e-3f) << k;
  }
}
}  // namespace

namespace {
// The moments of a spherical description in the frames are the components
// along the unit cell vectors that the structure factors use: numpy's
// (tests/data/magnetic/crystal_components.txt) in two oblique cells.
TEST_F(GlobalSearch, MagneticFrameOfSphericalMomentsInObliqueCells) {
  const std::vector<magnetic_test::component_cell> cells = magnetic_test::crystal_component_cells();
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& one : cells) {
    const auto& cell = one.cell;
    const auto& moments = one.moments;
    fresh_run(1, 1);
    reset_frames();
    set_phase(1, "P 1", cell);
    auto& ph = rs.phase[1];
    ph.Jbt = -1;
    ph.MagMat = 1;
    ph.mag_matrix[1][1].m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ph.time_reversal[1] = 1;
    for (std::size_t i = 0; i < moments.size(); ++i) {
      const int a = add_atom(1, "Co" + std::to_string(i + 1), "CO", {0.1f * static_cast<float>(i), 0.2f, 0.3f}, 0.3f, 1.0f, 1);
      auto& p = rs.atom[a].atom_param;
      p[6].value = p[9].value = moments[i].m;
      p[7].value = p[10].value = moments[i].phi;
      p[8].value = p[11].value = moments[i].theta;
      rs.atom[a].Mag[0] = 1;
    }
    fortio::open(97, "mag.snl", fortio::file_status::replace);
    write_xdatcarmag(1, 0, 97);
    fortio::close(97);
    std::ifstream in("mag.snl");
    std::size_t i = 0;
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("Sk_j", 0) != 0) continue;
      ASSERT_LT(i, moments.size());
      std::istringstream is(l.substr(4));
      std::array<double, 6> v{};
      for (double& x : v) is >> x;
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(v[k], moments[i].u[k % 3], 2e-5) << l;
      ++i;
    }
    EXPECT_EQ(i, moments.size());
  }
}

// The moments of a cone (Jbt 5) in the frames: of length Mom, opposite to
// numpy's polar unit vectors e_theta, e_phi at the cone axis, in the
// components along the unit cell vectors of the structure factors.
TEST_F(GlobalSearch, MagneticFrameOfConeMomentsInObliqueCells) {
  const std::vector<magnetic_test::component_cell> cells = magnetic_test::crystal_component_cells();
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& c : cells)
    for (const auto& cone : c.cones) {
      SCOPED_TRACE("cell beta " + std::to_string(c.cell[4]) + ", cone " + std::to_string(cone.phi) + " " +
                   std::to_string(cone.theta));
      fresh_run(1, 1);
      reset_frames();
      set_phase(1, "P 1", c.cell);
      rs.phase[1].Jbt = 5;
      auto& p = rs.atom[add_atom(1, "Cr1", "CR", {0.1f, 0.2f, 0.3f}, 0.3f, 1.0f, 1)].atom_param;
      p[6].value = 2.8f;
      p[7].value = 40;
      p[9].value = cone.phi;
      p[10].value = cone.theta;
      fortio::open(97, "mag.snl", fortio::file_status::replace);
      write_xdatcarmag(1, 0, 97);
      fortio::close(97);
      std::ifstream in("mag.snl");
      int records = 0;
      for (std::string l; std::getline(in, l);) {
        if (l.rfind("Sk_j", 0) != 0) continue;
        ++records;
        std::istringstream is(l.substr(4));
        std::array<double, 6> v{};
        for (double& x : v) is >> x;
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_NEAR(v[k], -2.8 * cone.u[k], 2e-5) << l;
          EXPECT_NEAR(v[k + 3], -2.8 * cone.v[k], 2e-5) << l;
        }
      }
      EXPECT_EQ(records, 1);
    }
}
}  // namespace

namespace {
std::vector<std::array<double, 6>> viewer_moments(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::array<double, 6>> out;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("SKP", 0) != 0) continue;
    std::istringstream is(l.substr(18));
    std::array<double, 6> v{};
    for (double& x : v) is >> x;
    out.push_back(v);
  }
  return out;
}

// Components along the unit cell vectors back to a Cartesian vector.
std::array<double, 3> cartesian(const crystal_types::crystal_cell_type& cell, const double* u) {
  std::array<double, 3> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[static_cast<std::size_t>(i)] += cell.Cr_Orth_cel[i][j] / cell.cell[j] * u[j];
  return c;
}

// The viewer file of a magnetic phase shows its moments as the structure
// factors take them, components along the unit cell vectors, also in an
// oblique cell: spherical moments are numpy's components
// (tests/data/magnetic/crystal_components.txt); the rotating parts of a
// helix and of a cone keep their lengths and stay perpendicular, a cone's
// axial part keeps its length.
TEST_F(GlobalSearch, ViewerMomentsInObliqueCells) {
  const std::vector<magnetic_test::component_cell> cells = magnetic_test::crystal_component_cells();
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& one : cells) {
    const auto& cell = one.cell;
    const auto& moments = one.moments;
    SCOPED_TRACE("cell " + std::to_string(cell[4]));
    auto new_phase = [&cell = cell](int jbt, int hel) {
      fresh_run(1, 1);
      set_phase(1, "P 1", cell);
      rs.phase[1].Jbt = jbt;
      rs.phase[1].Hel = hel;
      rs.phase[1].Isy = 1;
      rs.phase[1].spgr_symbol = fortio::fixlen("P 1", 20);
      rs.phase[1].Nvk = 1;
      rs.phase[1].phase_kvectors[1][3].value = 0.2f;
    };
    auto view = [] {
      fortio::open(30, "view.pst", fortio::file_status::replace);
      pravon_studio(1, 0, 30, -1);
      fortio::close(30);
      return viewer_moments("view.pst");
    };
    // Spherical moments (Jbt -1).
    new_phase(-1, 0);
    for (std::size_t i = 0; i < moments.size(); ++i) {
      auto& p = rs.atom[add_atom(1, "Co" + std::to_string(i + 1), "CO", {0.1f * static_cast<float>(i), 0.2f, 0.3f}, 0.3f, 1.0f, 1)].atom_param;
      p[6].value = p[9].value = moments[i].m;
      p[7].value = p[10].value = moments[i].phi;
      p[8].value = p[11].value = moments[i].theta;
    }
    std::vector<std::array<double, 6>> got = view();
    ASSERT_EQ(got.size(), moments.size());
    for (std::size_t i = 0; i < moments.size(); ++i)
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[i][k], moments[i].u[k % 3], 2e-5) << i << " " << k;
    auto length = [](const std::array<double, 3>& v) { return std::hypot(v[0], v[1], v[2]); };
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // A helix (Hel 2): Mr 3.1, Mi 1.9, Euler angles 25, 40, 65.
    new_phase(1, 2);
    auto& h = rs.atom[add_atom(1, "Mn1", "MN", {0.1f, 0.2f, 0.3f}, 0.3f, 1.0f, 1)].atom_param;
    h[6].value = 3.1f;
    h[7].value = 1.9f;
    h[8].value = 25;
    h[9].value = 40;
    h[10].value = 65;
    got = view();
    ASSERT_EQ(got.size(), 1u);
    const auto& crystal = rs.phase[1].phase_cell;
    std::array<double, 3> re = cartesian(crystal, got[0].data()), im = cartesian(crystal, got[0].data() + 3);
    EXPECT_NEAR(length(re), 3.1, 5e-5);
    EXPECT_NEAR(length(im), 1.9, 5e-5);
    EXPECT_NEAR(dot(re, im), 0.0, 1e-4);
    // A cone (Jbt 5, Irf 0: axial and rotating parts): Mom 2.8 at Phic 40
    // about the axis phi 20, theta 70.
    new_phase(5, 0);
    auto& c = rs.atom[add_atom(1, "Cr1", "CR", {0.1f, 0.2f, 0.3f}, 0.3f, 1.0f)].atom_param;
    c[6].value = 2.8f;
    c[7].value = 40;
    c[9].value = 20;
    c[10].value = 70;
    got = view();
    ASSERT_EQ(got.size(), 2u);
    const double cs = std::cos(40 * M_PI / 180), sn = std::sin(40 * M_PI / 180);
    const std::array<double, 3> axial = cartesian(crystal, got[0].data());
    re = cartesian(crystal, got[1].data());
    im = cartesian(crystal, got[1].data() + 3);
    EXPECT_NEAR(length(axial), 2.8 * cs, 5e-5);
    EXPECT_NEAR(length(re), 2.8 * sn, 5e-5);
    EXPECT_NEAR(length(im), 2.8 * sn, 5e-5);
    EXPECT_NEAR(dot(re, im), 0.0, 1e-4);
    EXPECT_NEAR(dot(axial, re), 0.0, 1e-4);
  }
}
}  // namespace
