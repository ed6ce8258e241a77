// Names of the refined parameters: the examples of each family, the names of
// every slot of a large run (all distinct, at most 20 characters, each
// parsed back to its slot), the control-file forms the parser accepts, the
// list of every name and NAMPAR.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "pravon_codes.h"
#include "pravon_names_mod.h"
#include "refinement_support.h"

namespace {

using namespace refinement_test;
namespace pn = pravon_names_mod;
namespace pc = pravon_codes;

// Each test here first calls fresh_run, directly or through three_kinds_run, because the tests
// share the run state rs. Atom numbers count up from 1 in the order of the add_atom calls, and
// expected values below rely on that.
class Names : public pravon_test::scratch_test {};

std::string trimmed(const std::string& s) { return fortio::trim(s); }

// The width is checked before trimming: a name comes back blank-padded to 20 characters, and a
// slot without a name trims to an empty string. The check is non-fatal, so the caller still gets
// the name to compare.
std::string par(int ph, int slot, int p) {
  std::string n;
  pn::get_namepar_par(ph, slot, p, n);
  EXPECT_EQ(n.size(), 20u);
  return trimmed(n);
}

// Pattern 1: 2 theta; pattern 2: time of flight; pattern 3: energy.
void three_kinds_run() {
  // Patterns come first, then phases. Twelve of each give two-digit numbers in the suffixes, such
  // as _ph12_pat3.
  fresh_run(12, 12);
  rs.pattern[2].Uni = 1;
  rs.pattern[3].Uni = 2;
}

TEST_F(Names, PhasePatternSlots) {
  three_kinds_run();
  // Each of phases 2 to 8 differs from the plain phase 1 in one respect, so a row of the table
  // shows the effect of that setting. Slot 17, for example, is MPears with Npr 6 in phase 3 and
  // has no name with Npr 7 in phase 2.
  rs.phase_pattern[2][1].Npr = 7;
  rs.phase_pattern[3][1].Npr = 6;
  rs.phase_pattern[4][1].Npr = 11;
  rs.phase_pattern[5][1].Irf = 4;
  rs.phase_pattern[6][1].Irf = -4;
  rs.phase[7].ModS = 120;
  rs.phase[8].Furth = 2;
  // Entry 0 is a filler, since further names count from 1 and start at slot 98. Names are cut to
  // nine characters, so LongName12 appears as LongName1. Nine is what fits in the widest case: 9 +
  // 5 for _ph11 + 6 for _pat10 = 20.
  rs.phase[8].further_name = {"", "Occ_Mn   ", "LongName12"};
  struct name_case {
    int ph, slot, p;
    const char* name;
  };
  // From slot 98 on, a phase without further names has three slots per special reflection.
  // Reflection 12 has offset 3 * 11 = 33, so its slots are 131 (DHG2ref12), 132 (DHLoref12) and
  // 133 (Shft_ref12). Slot 0 is out of range and gives PAR_unknown instead of failing.
  const name_case cases[] = {
      {2, 3, 1, "U_ph2_pat1"},           {1, 25, 1, "Strain8_ph1_pat1"},  {1, 100, 1, "Shft_ref1_ph1_pat1"},
      {12, 1, 3, "Scale_ph12_pat3"},     {3, 17, 1, "MPears_ph3_pat1"},   {2, 17, 1, ""},
      {1, 3, 3, ""},                     {1, 16, 3, ""},                  {1, 17, 3, ""},
      {6, 1, 1, "Scale_ph6_pat1"},       {6, 2, 1, "Bover_ph6_pat1"},     {1, 95, 1, "phZer_ph1_pat1"},
      {4, 3, 1, "Uleft_ph4_pat1"},       {4, 16, 1, "Yleft_ph4_pat1"},    {1, 15, 1, "Xpar_ph1_pat1"},
      {1, 3, 2, "Sig-2_ph1_pat2"},       {1, 14, 2, "Alpha0_ph1_pat2"},   {1, 15, 2, "Xt_ph1_pat2"},
      {1, 35, 2, "Beta0_ph1_pat2"},      {1, 41, 2, "TOF_Abs1_ph1_pat2"}, {1, 46, 2, "Gam-2_ph1_pat2"},
      {1, 51, 2, "Z0_ph1_pat2"},         {1, 34, 2, "Z1_ph1_pat2"},       {1, 46, 1, "URght_ph1_pat1"},
      {5, 1, 1, "Scale1_ph5_pat1"},      {5, 12, 1, "Scale6_ph5_pat1"},   {5, 13, 1, "Ext1_ph5_pat1"},
      {5, 25, 1, "Scale12_ph5_pat1"},    {5, 35, 1, "x-Lamb1_2_ph5_pat1"}, {5, 39, 1, "Chir_frac_ph5_pat1"},
      {5, 40, 1, ""},                    {2, 41, 1, "SL_asym_ph2_pat1"},  {1, 42, 1, "Shp2_ph1_pat1"},
      {1, 64, 1, "Shf1_ph1_pat1"},       {7, 64, 1, "D2_Shf1_ph7_pat1"},  {7, 84, 1, "D4_Shf15_ph7_pat1"},
      {1, 85, 1, "PO_MDol_1_ph1_pat1"},  {1, 94, 1, "PO_Frac_5_ph1_pat1"}, {1, 6, 1, "Cell_A_ph1_pat1"},
      {8, 98, 1, "Occ_Mn_ph8_pat1"},     {8, 99, 1, "LongName1_ph8_pat1"}, {8, 100, 1, ""},
      {11, 98 + 3 * 11 + 1, 10, "DHLoref12_ph11_pat10"}, {11, 98 + 3 * 11, 10, "DHG2ref12_ph11_pat10"},
      {1, 98 + 3 * 11 + 2, 1, "Shft_ref12_ph1_pat1"}, {1, 0, 1, "PAR_unknown_ph1_pat1"},
  };
  for (const auto& c : cases) EXPECT_EQ(par(c.ph, c.slot, c.p), c.name) << c.ph << " " << c.slot << " " << c.p;
}

TEST_F(Names, AtomGlobalAndVectorSlots) {
  fresh_run(2, 7);
  rs.pattern[2].Uni = 1;
  struct phase_kind {
    int isy, hel, jbt;
  };
  // One row per phase, with at most one field set, so that each name can be traced to Isy, Hel or
  // Jbt. The last row is the plain phase.
  const phase_kind kinds[] = {{-2, 0, 0}, {0, 2, 0}, {0, 0, 10}, {0, 0, -1}, {0, 0, 5}, {0, 0, 4}, {0, 0, 0}};
  for (int ph = 1; ph <= 7; ++ph) {
    rs.phase[ph].Isy = kinds[ph - 1].isy;
    rs.phase[ph].Hel = kinds[ph - 1].hel;
    rs.phase[ph].Jbt = kinds[ph - 1].jbt;
    add_atom(ph, "Fe1", "FE", {0, 0, 0}, 0, 1);
  }
  auto xl = [](int ph, int slot) {
    std::string n;
    pn::get_namepar_xl(ph, slot, ph, n);  // atom ph is the one atom of phase ph
    return trimmed(n);
  };
  EXPECT_EQ(xl(7, 1), "X_Fe1_ph7");
  EXPECT_EQ(xl(7, 5), "Occ_Fe1_ph7");
  // These arrays are indexed by phase - 1, in the order of kinds. Phases 6 and 7 agree in every
  // array except slot13, where Jbt 4 gives Y_RGB_ and the plain phase bet11_.
  const char* slot6[] = {"C1_", "Mr_", "Rx_", "Rmom_", "Rmom_", "Rmom_", "Rmom_"};
  const char* slot7[] = {"C2_", "Mi_", "Ry_", "RPhi_", "RPhi_", "ThRGB_", "ThRGB_"};
  const char* slot8[] = {"C3_", "HChi_", "Rz_", "RThet_", "Mphas_", "PhRGB_", "PhRGB_"};
  const char* slot11[] = {"C6_", "PhiIn_", "Iz_", "IThet_", "PhiIn_", "PhiIn_", "PhiIn_"};
  const char* slot12[] = {"X_RGB_", "X_RGB_", "Mphas_", "Mphas_", "X_RGB_", "X_RGB_", "X_RGB_"};
  const char* slot13[] = {"C7_", "bet11_", "bet11_", "bet11_", "bet11_", "Y_RGB_", "bet11_"};
  for (int ph = 1; ph <= 7; ++ph) {
    const std::string suffix = "Fe1_ph" + std::to_string(ph);
    EXPECT_EQ(xl(ph, 6), slot6[ph - 1] + suffix);
    EXPECT_EQ(xl(ph, 7), slot7[ph - 1] + suffix);
    EXPECT_EQ(xl(ph, 8), slot8[ph - 1] + suffix);
    EXPECT_EQ(xl(ph, 11), slot11[ph - 1] + suffix);
    EXPECT_EQ(xl(ph, 12), slot12[ph - 1] + suffix);
    EXPECT_EQ(xl(ph, 13), slot13[ph - 1] + suffix);
    EXPECT_EQ(xl(ph, 18), "bet23_" + suffix);
  }
  // The number after FF is the slot less 18: slot 20 gives FF2 and slot 64 gives FF46.
  EXPECT_EQ(xl(1, 20), "FF2_Fe1_ph1");
  EXPECT_EQ(xl(1, 64), "FF46_Fe1_ph1");

  // The name of a global slot depends on the kind of data of its pattern, so slots 2 and 9 are
  // tried for pattern 1 and for pattern 2, which has Uni 1.
  auto glb = [](int slot, int p) {
    std::string n;
    pn::get_namepar_glb(slot, p, n);
    return trimmed(n);
  };
  EXPECT_EQ(glb(1, 1), "Zero_pat1");
  EXPECT_EQ(glb(2, 1), "SyCos_pat1");
  EXPECT_EQ(glb(2, 2), "Dtt1_pat2");
  EXPECT_EQ(glb(9, 1), "Lambda_pat1");
  EXPECT_EQ(glb(9, 2), "TOF_2Theta_pat2");
  EXPECT_EQ(glb(12, 1), "Tau_mabs_pat1");
  // Background names count from 0 at slot 13, so slot 112 is coefficient 99.
  EXPECT_EQ(glb(13, 1), "Bck_0_pat1");
  EXPECT_EQ(glb(112, 1), "Bck_99_pat1");
  EXPECT_EQ(glb(0, 2), "GLB_unknown_pat2");

  std::string n;
  pn::get_namepar_propg(1, 1, 1, n);
  EXPECT_EQ(trimmed(n), "Kx_1_ph1");
  pn::get_namepar_propg(3, 12, 3, n);
  EXPECT_EQ(trimmed(n), "Kz_12_ph3");
  // A vector has components 1 to 3 only; component 4 gives the unknown form, which still carries
  // the vector and phase numbers.
  pn::get_namepar_propg(3, 12, 4, n);
  EXPECT_EQ(trimmed(n), "PVK_unknown12_ph3");
}

// Every slot of a run of 10 patterns (three kinds of data) and 11 phases of
// several kinds: names are distinct, fit into 20 characters and parse back.
TEST_F(Names, EverySlotHasItsOwnNameThatParsesBack) {
  fresh_run(10, 11);
  // Uni runs through 1, 2, 0, so patterns 1 to 3 already cover the three kinds of data.
  for (int p = 1; p <= 10; ++p) rs.pattern[p].Uni = p % 3;
  for (int ph = 1; ph <= 11; ++ph) {
    rs.phase[ph].Jbt = (ph % 4 == 1) ? 1 : (ph % 4 == 2) ? -10 : 0;
    rs.phase[ph].ModS = ph % 2 == 0 ? 150 : 0;
    rs.phase[ph].Nvk = 2;
    // One label begins the other, so a parser that stopped at the first label contained in the
    // name would take O11 for O1.
    add_atom(ph, "O1", "O", {0, 0, 0}, 0, 1);
    add_atom(ph, "O11", "O", {0, 0, 0}, 0, 1, 5);
    for (int p = 1; p <= 10; ++p) {
      // Irf is 4 where phase + pattern is a multiple of 5, and Npr runs from 5 to 12. The pair of
      // phase 3 and pattern 2, parsed back below, has Irf 4 and the further names as well.
      rs.phase_pattern[ph][p].Irf = (ph + p) % 5 == 0 ? 4 : 0;
      rs.phase_pattern[ph][p].Npr = 5 + (ph + p) % 8;
    }
  }
  rs.phase[3].Furth = 3;
  rs.phase[3].further_name = {"", "F_one", "F_two", "F_three"};
  std::map<std::string, std::string> seen;
  int checked = 0;
  // The lambda runs once per slot. A return, including the one inside a failed ASSERT, ends only
  // the visit to that slot and not the walk.
  pc::for_each_slot([&](const pc::slot_id& id, pp::coded_value&) {
    std::string name;
    // The name functions take their arguments in different orders: atom then slot, vector then
    // component, phase then slot, and slot then pattern.
    switch (id.family) {
      case pc::slot_family::atom:
        pn::get_namepar_xl(id.atom, id.slot, id.phase, name);
        break;
      case pc::slot_family::kvector:
        pn::get_namepar_propg(id.phase, id.vector, id.slot, name);
        break;
      case pc::slot_family::phase_pattern:
        pn::get_namepar_par(id.phase, id.slot, id.pattern, name);
        break;
      case pc::slot_family::global:
        pn::get_namepar_glb(id.slot, id.pattern, name);
        break;
    }
    ASSERT_EQ(name.size(), 20u);
    const std::string key = trimmed(name);
    // Slots without a name must be left out here, or they would all collide on the empty key.
    if (key.empty()) return;
    const std::string where = std::to_string(static_cast<int>(id.family)) + ":" + std::to_string(id.slot) + ":" +
                              std::to_string(id.pattern) + ":" + std::to_string(id.phase) + ":" +
                              std::to_string(id.vector) + ":" + std::to_string(id.atom);
    // emplace keeps the first owner when the key is already there, so the message can name both
    // slots.
    const auto [it, fresh] = seen.emplace(key, where);
    EXPECT_TRUE(fresh) << key << " names " << it->second << " and " << where;
    // Parse back a sample: the atoms, vectors and globals, and the
    // phase-pattern slots of three phase-pattern pairs.
    const bool sample = id.family != pc::slot_family::phase_pattern ||
                        (id.phase == 1 && id.pattern == 1) || (id.phase == 11 && id.pattern == 10) ||
                        (id.phase == 3 && id.pattern == 2);
    if (!sample) return;
    std::array<int, 6> ix{};
    // The start value is not 0, so a parser that never sets err fails the check.
    int err = -9;
    pn::get_indices_from_name(name, ix, err, 20);
    ++checked;
    ASSERT_EQ(err, 0) << key;
    const int kind = id.family == pc::slot_family::global        ? 1
                     : id.family == pc::slot_family::atom        ? 2
                     : id.family == pc::slot_family::phase_pattern ? 3
                                                                 : 4;
    // The order is kind, slot, atom, vector, phase, pattern, with 0 for an index the family does
    // not use. Component 3 of vector 2 in phase 5 is {4, 3, 0, 2, 5, 0}.
    EXPECT_EQ(ix, (std::array<int, 6>{kind, id.slot, id.atom, id.vector, id.phase, id.pattern})) << key;
  });
  // Guards against a walk that passes because it visited few or no slots.
  EXPECT_GT(checked, 3000);
  EXPECT_TRUE(seen.count("DHLoref12_ph11_pat10"));
}

TEST_F(Names, ControlFileFormsAndFailures) {
  fresh_run(1, 2);
  add_atom(1, "Fe1", "FE", {0, 0, 0}, 0, 1);
  add_atom(2, "O1", "O", {0, 0, 0}, 0, 1);
  add_atom(2, "O11", "O", {0, 0, 0}, 0, 1);
  struct parse_case {
    const char* name;
    std::array<int, 6> indices;
    bool error;
  };
  // BISO_O11 differs in case from the written Biso_O11, so the looser search applies and O1, atom
  // 2, is found inside O11. Z_O11 matches as written and gives atom 3. Ky_2_ph3 is accepted
  // although the run has two phases.
  const parse_case cases[] = {
      {"U-cagl_ph1_pat1", {3, 3, 0, 0, 1, 1}, false},
      {"X-tan_ph2_pat1", {3, 15, 0, 0, 2, 1}, false},
      {"G-Size_ph1_pat1", {3, 34, 0, 0, 1, 1}, false},
      {"phZero_ph1_pat1", {3, 95, 0, 0, 1, 1}, false},
      {"Scale10_ph1_pat1", {3, 1, 0, 0, 1, 1}, false},   // the first stem that begins it
      {"Dtt1t_pat1", {1, 5, 0, 0, 0, 1}, false},         // as written
      {"Dtt1_pat1", {1, 2, 0, 0, 0, 1}, false},          // not written for 2 theta: the stem found
      {"Bck_12_pat1", {1, 25, 0, 0, 0, 1}, false},
      {"  bck_3_pat1", {1, 16, 0, 0, 0, 1}, false},       // leading blanks, any case of the stem
      {"FF3_Fe1_ph1", {2, 21, 1, 0, 1, 0}, false},
      {"Z_O11_ph2", {2, 3, 3, 0, 2, 0}, false},
      {"BISO_O11_ph2", {2, 4, 2, 0, 2, 0}, false},        // not as written: the first label contained
      {"Ky_2_ph3", {4, 2, 0, 2, 3, 0}, false},
      {"Nonsense_ph1_pat1", {0, 0, 0, 0, 0, 0}, true},
      {"X_Zz9_ph1", {0, 0, 0, 0, 0, 0}, true},
      {"Zero_patx", {0, 0, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    std::array<int, 6> ix{};
    int err = 0;
    pn::get_indices_from_name(c.name, ix, err, 20);
    EXPECT_EQ(ix, c.indices) << c.name;
    // Only zero or non-zero is compared; the error value itself is not fixed by this test.
    EXPECT_EQ(err != 0, c.error) << c.name;
  }
}

TEST_F(Names, NamparTakesTheFirstSlotOfEachNumber) {
  fresh_run(1, 2);
  add_atom(1, "Fe1", "FE", {0, 0, 0}, 0, 1);
  add_atom(2, "O1", "O", {0, 0, 0}, 0, 1);
  // Untreated codes: 21.0 names parameter 2, 19.9 parameter 1.
  rs.atom[2].atom_param[1].code = 21.0f;
  rs.atom[1].atom_param[4].code = 19.9f;
  rs.phase_pattern[1][1].prof_param[1].code = 21.0f;  // shares parameter 2: the atom, visited first, names it
  rs.pattern[1].pattern_params[1].code = 31.0f;
  // The code stands for number 501, while get_nampar is called with a limit of 4.
  rs.pattern[1].pattern_params[13].code = 5010.0f;    // beyond maxpar: skipped
  // No slot has number 4 yet, so this marker shows that an entry without a slot is left as it was.
  pp::NAMPAR(4) = fortio::fixlen("untouched", 20);
  pn::get_nampar(4);
  EXPECT_EQ(trimmed(pp::NAMPAR(1)), "Biso_Fe1_ph1");
  EXPECT_EQ(trimmed(pp::NAMPAR(2)), "X_O1_ph2");
  EXPECT_EQ(trimmed(pp::NAMPAR(3)), "Zero_pat1");
  EXPECT_EQ(trimmed(pp::NAMPAR(4)), "untouched");
  // After the treatment the numbers are read from the slots.
  pc::mod_codes();
  // The number is set by hand without changing the code, so Biso can become name 4 only if
  // get_nampar reads the number.
  rs.atom[1].atom_param[4].number = 4;
  pn::get_nampar(4);
  EXPECT_EQ(trimmed(pp::NAMPAR(4)), "Biso_Fe1_ph1");
}

TEST_F(Names, ListOfEveryName) {
  fresh_run(1, 1);
  rs.pattern[1].Nba = 0;
  add_atom(1, "Fe1", "FE", {0, 0, 0}, 0, 1);      // N_t 0: 5 names
  add_atom(1, "Fe2", "FE", {0, 0, 0}, 0, 1, 2);   // 18 names
  rs.phase[1].Nvk = 2;
  rs.phase[1].nvk_negative = 'Y';                  // one independent vector
  int count = 0;
  pn::get_namelist(count);
  EXPECT_EQ(pn::name_list_status, 0);
  // In list order: 18 globals, 5 and 18 atom names, 3 components of the one independent vector,
  // and 350 phase-pattern slots, 394 in all. The groups therefore start at indices 0, 18, 23, 41
  // and 44, which the checks below use.
  EXPECT_EQ(count, 18 + 5 + 18 + 3 + 350);
  ASSERT_EQ(static_cast<int>(pn::name_list.size()), count);
  EXPECT_EQ(trimmed(pn::name_list[0]), "Zero_pat1");
  EXPECT_EQ(trimmed(pn::name_list[17]), "Bck_5_pat1");
  EXPECT_EQ(trimmed(pn::name_list[18]), "X_Fe1_ph1");
  EXPECT_EQ(trimmed(pn::name_list[23]), "X_Fe2_ph1");
  EXPECT_EQ(trimmed(pn::name_list[41]), "Kx_1_ph1");
  EXPECT_EQ(trimmed(pn::name_list[44]), "Scale_ph1_pat1");
  // Integrated intensities: the first 19 slots of pattern 1, no global or vector names.
  rs.Cry = 1;
  pn::get_namelist(count);
  // The count is set anew and not added to the earlier 394: 5 + 18 atom names and 19 slots make
  // 42.
  EXPECT_EQ(count, 23 + 19);
}

}  // namespace
