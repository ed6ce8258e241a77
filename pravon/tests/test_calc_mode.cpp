// The calculation modes of the patterns: the classification as one table of
// cases, with the features the fast paths leave out, and the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_test_support.h"

namespace {

namespace pp = pravon_params;
namespace wo = write_out_mod;

// The defaults describe a contributing phase with every special feature off, which is classified
// as mode 1 when Opt is 1. A table row therefore states only what departs from that.
struct phase_in_pattern {
  int jbt = 0, jtyp = 1, npr = 5;
  bool contributes = true;
  int str = 0, size_model = 0, strain_model = 0, mods = 0, nvk = 0, nsp_ref = 0, layer = 0;
  float ph_zero = 0.0f;
};

// One row of the table: mode is the value expected in calc_mode_table[1] once the phases are set
// up as pattern 1 with Opt set to opt.
struct mode_case {
  const char* what;
  int opt;
  std::vector<phase_in_pattern> phases;
  int mode;
};

class CalcMode : public setup_test::setup_case, public ::testing::WithParamInterface<mode_case> {};

TEST_P(CalcMode, ClassifiesThePattern) {
  const mode_case& c = GetParam();
  auto& rs = pp::refinement_state;
  rs.Opt = c.opt;
  rs.NPATT = 1;
  rs.Nph = static_cast<int>(c.phases.size());
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    // The program's phase arrays count from 1 and the vector from 0, so phase 1 takes element 0.
    const phase_in_pattern& d = c.phases[static_cast<std::size_t>(ph - 1)];
    pp::phase_state& f = rs.phase[ph];
    f.Jbt = d.jbt;
    f.Str = d.str;
    f.Size_Model = d.size_model;
    f.Strain_Model = d.strain_model;
    f.ModS = d.mods;
    // Held at 0 for every row; the table has no column for it.
    f.Sol = 0;
    f.Nvk = d.nvk;
    f.layer_axis = d.layer;
    pp::phase_pattern_state& pps = rs.phase_pattern[ph][1];
    // Starting from a fresh state gives the fields not assigned below their defaults, whatever
    // they held before.
    pps = pp::phase_pattern_state{};
    pps.contrib = d.contributes ? 1 : 0;
    pps.Jtyp = d.jtyp;
    pps.Npr = d.npr;
    pps.Nsp_Ref = d.nsp_ref;
    pps.prof_param[pp::prof_slot::Zero_ph].value = d.ph_zero;
  }
  // Opened before the classification, because the lines it writes are compared below.
  open_listings();
  wo::set_calc_mode();
  EXPECT_EQ(pp::calc_mode_table[1], c.mode);
  const std::vector<std::string> l = listing();
  if (c.opt == 0) {
    // Only the tail of the listing is compared: two lines with Opt 0, otherwise four including the
    // closing blank.
    EXPECT_EQ(std::vector<std::string>(l.end() - 2, l.end()),
              (std::vector<std::string>{" ", " => No optimization for routine tasks"}));
  } else {
    // The name keeps its padding, so in mode 0 this line must end in the five blanks after
    // CM_GENERAL.
    EXPECT_EQ(std::vector<std::string>(l.end() - 4, l.end()),
              (std::vector<std::string>{" ", " => Optimizations for routine tasks applied:",
                                        " => Calculation mode for patter#:   1  " + wo::calc_mode_name(c.mode), " "}));
  }
}

phase_in_pattern ph(int jbt, int jtyp, int npr) {
  phase_in_pattern p;
  p.jbt = jbt;
  p.jtyp = jtyp;
  p.npr = npr;
  return p;
}
// Works on its own copy and returns it, so a row can change one field inside the initialiser list.
template <class F>
phase_in_pattern with(phase_in_pattern p, F f) {
  f(p);
  return p;
}

// Profile 7 can add 10 to the mode (1 becomes 11, 5 becomes 15, 0 becomes 10), but special
// reflections, layer broadening and a phase zero give plain 0 even with it. A pattern without
// contributing phases gives 11 although its phase has profile 5.
const mode_case cases[] = {
    {"no optimisation", 0, {ph(0, 1, 5)}, 0},
    {"plain neutron phase", 1, {ph(0, 1, 5)}, 1},
    {"plain neutron phase with TCH", 1, {ph(0, 1, 7)}, 11},
    {"plain X-ray phase", 1, {ph(0, 0, 5)}, 5},
    {"plain X-ray phase with TCH", 1, {ph(0, 0, 7)}, 15},
    {"time-of-flight job type -1 is no neutron match", 1, {ph(0, -1, 5)}, 0},
    {"nuclear and magnetic phases", 1, {ph(0, 1, 7), ph(1, 1, 7)}, 10},
    {"phase not contributing is ignored", 1, {ph(0, 1, 5), with(ph(1, 1, 7), [](auto& p) { p.contributes = false; })}, 1},
    {"strain switch on", 1, {with(ph(0, 1, 5), [](auto& p) { p.str = 1; })}, 0},
    {"strain switch on with X-rays and TCH", 1, {with(ph(0, 0, 7), [](auto& p) { p.str = 1; })}, 10},
    {"no contributing phase", 1, {with(ph(0, 1, 5), [](auto& p) { p.contributes = false; })}, 11},
    {"rigid body", 1, {ph(4, 1, 7)}, 10},
    {"profile matching", 1, {ph(2, 0, 12)}, 5},
    {"profile function 6", 1, {ph(0, 1, 6)}, 0},
    // Features a fast path leaves out keep the pattern on a path that has them.
    {"hkl-dependent shifts", 1, {with(ph(0, 1, 5), [](auto& p) { p.mods = 1; })}, 0},
    {"hkl-dependent shifts with TCH", 1, {with(ph(0, 1, 7), [](auto& p) { p.mods = 1; })}, 10},
    {"propagation vectors", 1, {with(ph(0, 0, 5), [](auto& p) { p.nvk = 1; })}, 0},
    {"special reflections", 1, {with(ph(0, 1, 7), [](auto& p) { p.nsp_ref = 2; })}, 0},
    {"layer broadening", 1, {with(ph(0, 0, 7), [](auto& p) { p.layer = 3; })}, 0},
    {"zero of the phase", 1, {with(ph(0, 1, 7), [](auto& p) { p.ph_zero = 0.01f; })}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, CalcMode, ::testing::ValuesIn(cases), pravon_test::case_name());

// Modes 0 and 9 share one name, and 19 gives fifteen blanks rather than an empty string.
TEST(CalcModeNames, FifteenCharacterNames) {
  EXPECT_EQ(wo::calc_mode_name(0), "CM_GENERAL     ");
  EXPECT_EQ(wo::calc_mode_name(9), "CM_GENERAL     ");
  EXPECT_EQ(wo::calc_mode_name(11), "PV_NEUTRONS_N  ");
  EXPECT_EQ(wo::calc_mode_name(18), "PV_PROFILEMATCH");
  EXPECT_EQ(wo::calc_mode_name(19), std::string(15, ' '));
}

}  // namespace
