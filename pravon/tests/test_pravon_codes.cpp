// The refinement codes: the code form against numpy float32 arithmetic, the
// treatment with its error lines, automatic numbering, inactive patterns and
// phases, the moment rules of helices, and the way back to codes.
#include <gtest/gtest.h>

#include <cmath>

#include "TSLB_string_util.h"
#include "pravon_codes.h"
#include "refinement_support.h"
#include "test_fixture.h"

namespace {

using namespace refinement_test;
namespace pc = pravon_codes;
namespace su = string_utilities;

class Codes : public pravon_test::scratch_test {};

TEST(CodeForm, AgreesWithSinglePrecisionReference) {
  const auto rows = test_fixture::load_keyed_rows("pravon_codes/decode_float32.txt");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& [kind, v] : rows) {
    const float c = static_cast<float>(v[0]);
    SCOPED_TRACE(v[0]);
    const pc::decoded_code d = pc::decode(c);
    EXPECT_EQ(d.number, static_cast<int>(v[1]));
    EXPECT_EQ(d.multiplier, static_cast<float>(v[2]));
    EXPECT_EQ(pc::code_number(c), d.number);
    EXPECT_EQ(pc::encode(d.number, d.multiplier), static_cast<float>(v[3]));
  }
}

// Codes whose number is past what int holds when multiplied by ten: the
// number is held at its ceiling and the code form still goes both ways.
TEST(CodeForm, HugeCodesKeepTheirForm) {
  for (const float c : {2.2e10f, 3.0e10f, -3.0e10f, 9.9e30f, -2.15e10f}) {
    SCOPED_TRACE(c);
    const pc::decoded_code d = pc::decode(c);
    EXPECT_EQ(d.number, 2000000000);
    EXPECT_EQ(d.multiplier >= 0.0f, c >= 0.0f);
    EXPECT_EQ(pc::encode(d.number, d.multiplier), c);
  }
}

// Codes on slots of every family of a two-pattern, two-phase run.
struct slot_code {
  const char* what;
  pc::slot_id id;
  float code;
};
const slot_code mixed_codes[] = {
    {"x of atom 1", {pc::slot_family::atom, 1, 0, 1, 0, 1}, 31.0f},
    {"Biso of atom 2", {pc::slot_family::atom, 4, 0, 1, 0, 2}, -31.0f},
    {"beta12 of atom 3", {pc::slot_family::atom, 16, 0, 2, 0, 3}, 20.5f},
    {"kz of vector 1", {pc::slot_family::kvector, 3, 0, 2, 1, 0}, -41.25f},
    {"scale of phase 2 in pattern 2", {pc::slot_family::phase_pattern, 1, 2, 2, 0, 0}, 51.0f},
    {"zero of pattern 1", {pc::slot_family::global, 1, 1, 0, 0, 0}, 61.0f},
    {"background of pattern 2", {pc::slot_family::global, 14, 2, 0, 0, 0}, 70.5f},
    {"fixed code", {pc::slot_family::atom, 2, 0, 1, 0, 1}, 10.0f},
    {"no number", {pc::slot_family::atom, 3, 0, 1, 0, 1}, 9.99f},
};

void two_phase_run() {
  fresh_run(2, 2);
  add_atom(1, "Fe1", "FE", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f);
  add_atom(1, "O1", "O", {0.25f, 0.0f, 0.5f}, 0.7f, 1.0f);
  add_atom(2, "Si1", "SI", {0.0f, 0.0f, 0.0f}, 0.4f, 0.5f, 2);
  rs.phase[2].Nvk = 1;
  int a = 0;
  for (const auto& c : mixed_codes) {
    pc::slot_value(c.id).code = c.code;
    pc::slot_value(c.id).value = 0.125f * static_cast<float>(++a);
  }
}

TEST_F(Codes, TreatmentGivesNumbersMultipliersAndStartValues) {
  two_phase_run();
  pc::mod_codes();
  EXPECT_EQ(su::findfmt_error_code, 0);
  EXPECT_EQ(rs.codes_treated, 1);
  struct expect {
    int number;
    float multiplier;
  };
  const expect e[] = {{3, 1.0f}, {3, -1.0f}, {2, 0.5f}, {4, -1.25f}, {5, 1.0f}, {6, 1.0f}, {7, 0.5f}, {1, 0.0f}, {0, 9.99f}};
  for (std::size_t i = 0; i < std::size(mixed_codes); ++i) {
    SCOPED_TRACE(mixed_codes[i].what);
    const pp::coded_value& s = pc::slot_value(mixed_codes[i].id);
    EXPECT_EQ(s.number, e[i].number);
    EXPECT_FLOAT_EQ(s.multiplier, e[i].multiplier);
    EXPECT_EQ(s.code, s.multiplier);
  }
  // VALX: the first slot with a positive multiplier gives the start value.
  EXPECT_FLOAT_EQ(pp::VALX[3], 0.125f);  // the slot coded 31.00, not -31.00
  EXPECT_FLOAT_EQ(pp::VALX[2], 0.375f);
  EXPECT_FLOAT_EQ(pp::VALX[4], 0.0f);    // only a negative multiplier
  int top = 0;
  pc::restore_codes();
  EXPECT_EQ(rs.codes_treated, 0);
  pc::get_code_max(top);
  EXPECT_EQ(top, 7);
  for (const auto& c : mixed_codes) {
    SCOPED_TRACE(c.what);
    // Numbered codes come back exactly; a code below 10 has no number and
    // becomes 0 without automatic numbering.
    EXPECT_EQ(pc::slot_value(c.id).code, c.code >= 10.0f || c.code <= -10.0f ? c.code : 0.0f);
  }
}

TEST_F(Codes, NumberAboveTheLimitGivesTheTwoErrorLines) {
  fresh_run(1, 1);
  add_atom(1, "Fe1", "FE", {0, 0, 0}, 0, 1);
  add_atom(1, "Fe2", "FE", {0, 0, 0}, 0, 1);
  rs.atom[1].atom_param[1].code = 5010.0f;  // number 501 > MaxPARAM 500
  rs.atom[1].atom_param[2].code = 21.0f;    // abandoned with the rest of the phase's atoms
  rs.atom[2].atom_param[1].code = 11.0f;
  rs.phase_pattern[1][1].prof_param[1].code = 31.0f;  // later groups are still treated
  pc::mod_codes();
  EXPECT_EQ(su::findfmt_error_code, 100);
  ASSERT_EQ(su::findfmt_message.nlines, 2);
  EXPECT_EQ(fortio::trim(su::findfmt_message.txt[0]), "                        Error in a code:      5010.00");
  EXPECT_EQ(fortio::trim(su::findfmt_message.txt[1]), "    The maximum number of parameters is:  500");
  EXPECT_EQ(rs.atom[1].atom_param[2].number, 0);
  EXPECT_EQ(rs.atom[2].atom_param[1].number, 0);
  EXPECT_EQ(rs.phase_pattern[1][1].prof_param[1].number, 3);
}

TEST_F(Codes, AutomaticNumberingFillsHolesThenGoesOn) {
  fresh_run(1, 1);
  add_atom(1, "Fe1", "FE", {0.1f, 0.2f, 0.3f}, 0, 1);
  rs.Aut = 1;
  auto& prm = rs.atom[1].atom_param;
  prm[1].code = 1.0f;   // gets the free number 1
  prm[2].code = 1.0f;   // the list is used up: N + 1 = 3
  prm[3].code = 21.0f;  // N = 2
  prm[4].code = -1.5f;  // multiplier -0.5, number 4
  prm[5].code = 1.5f;   // multiplier 0.5, number 5
  prm[6].code = -1.0f;  // multiplier -1, number 6
  pc::mod_codes();
  EXPECT_EQ(prm[1].number, 1);
  EXPECT_EQ(prm[2].number, 3);
  EXPECT_EQ(prm[3].number, 2);
  EXPECT_EQ(prm[4].number, 4);
  EXPECT_FLOAT_EQ(prm[4].multiplier, -0.5f);
  EXPECT_FLOAT_EQ(prm[5].multiplier, 0.5f);
  EXPECT_FLOAT_EQ(prm[6].multiplier, -1.0f);
  EXPECT_EQ(rs.n_refined, 6);
  EXPECT_FLOAT_EQ(pp::VALX[1], 0.1f);
  EXPECT_FLOAT_EQ(pp::VALX[3], 0.2f);
  // Written back with their numbers; the automatic form is gone.
  pc::restore_codes();
  EXPECT_FLOAT_EQ(prm[2].code, 31.0f);
  EXPECT_FLOAT_EQ(prm[4].code, -40.5f);
}

TEST_F(Codes, AutomaticNumbersPastTheLimitAreRefused) {
  fresh_run(1, 1, 3);
  add_atom(1, "Fe1", "FE", {0, 0, 0}, 0, 1);
  rs.Aut = 1;
  for (int k = 1; k <= 5; ++k) rs.atom[1].atom_param[k].code = 1.0f;
  pc::mod_codes();
  EXPECT_EQ(su::findfmt_error_code, 100);
  EXPECT_EQ(fortio::trim(su::findfmt_message.txt[0]), "                        Error in a code:        41.00");
  EXPECT_EQ(fortio::trim(su::findfmt_message.txt[1]), "    The maximum number of parameters is:    3");
  EXPECT_EQ(rs.atom[1].atom_param[3].number, 3);
  EXPECT_EQ(rs.atom[1].atom_param[4].number, 0);
}

TEST_F(Codes, InactivePatternClosesTheNumbersUp) {
  fresh_run(2, 2);
  add_atom(1, "Fe1", "FE", {0.1f, 0, 0}, 0, 1);
  add_atom(2, "O1", "O", {0.2f, 0, 0}, 0, 1);
  rs.pattern[2].Pat_Use = 0;
  for (int ph = 1; ph <= 2; ++ph) rs.phase_pattern[ph][1].contrib = 0;
  rs.phase_pattern[1][1].contrib = 1;  // phase 2 contributes to pattern 2 only: inactive
  rs.pattern[1].pattern_params[1].code = 11.0f;
  rs.pattern[2].pattern_params[1].code = 21.0f;  // zeroed
  rs.atom[1].atom_param[1].code = 31.0f;
  rs.atom[2].atom_param[1].code = 41.0f;  // zeroed: phase 2 is inactive
  rs.phase_pattern[2][1].prof_param[1].code = 51.0f;  // kept: pattern 1 is in use
  rs.phase_pattern[1][2].prof_param[1].code = 61.0f;  // zeroed
  rs.pattern[1].pattern_params[2].code = 1.0f;        // numbered: automatic for this call
  pc::mod_codes();
  EXPECT_EQ(rs.Aut, 0);
  EXPECT_EQ(rs.phase[2].phase_inactive, 1);
  EXPECT_EQ(rs.phase[1].phase_inactive, 0);
  EXPECT_EQ(rs.pattern[2].pattern_params[1].number, 0);
  EXPECT_EQ(rs.atom[2].atom_param[1].number, 0);
  EXPECT_EQ(rs.phase_pattern[1][2].prof_param[1].number, 0);
  // 1, 3, 5 remain with the new slot: closed up to 1..4.
  EXPECT_EQ(rs.n_refined, 4);
  std::vector<int> numbers = {rs.pattern[1].pattern_params[1].number, rs.pattern[1].pattern_params[2].number,
                              rs.atom[1].atom_param[1].number, rs.phase_pattern[2][1].prof_param[1].number};
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(rs.pattern[1].pattern_params[1].number, 1);
}

TEST_F(Codes, ProfileMatchingPhaseKeepsItsAtomCodes) {
  fresh_run(1, 1);
  add_atom(1, "Fe1", "FE", {0.1f, 0, 0}, 0, 1);
  rs.phase[1].Jbt = 2;
  rs.atom[1].atom_param[1].code = 31.0f;
  pc::mod_codes();
  EXPECT_EQ(rs.atom[1].atom_param[1].number, 0);
  pc::restore_codes();
  pc::mod_codes();
  pc::restore_codes();
  EXPECT_EQ(rs.atom[1].atom_param[1].code, 31.0f);
}

TEST_F(Codes, AtomBlockKind) {
  struct block_case {
    int jbt, n_t;
    float imaginary;
    int kind;
  };
  const block_case cases[] = {{0, 0, 0, 0}, {0, 2, 0, 1}, {1, 1, 0.5f, 2}, {0, 4, 0, 3}, {4, 0, 0, 1}, {-4, 5, 0, 1}};
  for (const auto& c : cases) {
    fresh_run(1, 1);
    add_atom(1, "A1", "FE", {0, 0, 0}, 0, 1, c.n_t);
    rs.phase[1].Jbt = c.jbt;
    rs.atom[1].atom_param[10].value = c.imaginary;
    pc::mod_codes();
    EXPECT_EQ(rs.phase[1].atom_block_kind, c.kind) << c.jbt << " " << c.n_t;
  }
}

TEST_F(Codes, HelixImaginaryMomentMadePerpendicular) {
  // Components along the axes; the metric of the cell angles alone.
  fresh_run(1, 1);
  const int a = add_atom(1, "Mn1", "MMN2", {0, 0, 0}, 0, 1, 1);
  rs.phase[1].Jbt = 1;
  rs.phase[1].Hel = 1;
  auto& cell = rs.phase_pattern[1][1].prof_param;
  cell[9].value = 90.0f;
  cell[10].value = 100.0f;
  cell[11].value = 120.0f;
  auto& m = rs.atom[a].atom_param;
  const float r[3] = {1.5f, -0.5f, 2.0f}, im[2] = {0.7f, 1.1f};
  for (int k = 0; k < 3; ++k) m[static_cast<std::size_t>(6 + k)].value = r[k];
  m[9].value = im[0];
  m[10].value = im[1];
  m[8].code = 21.0f;
  m[11].code = 31.0f;
  pc::mod_codes();
  const double ca = std::cos(90.0 * M_PI / 180), cb = std::cos(100.0 * M_PI / 180), cg = std::cos(120.0 * M_PI / 180);
  const double G[3][3] = {{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}};
  const double I[3] = {im[0], im[1], m[11].value};
  double dot = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dot += r[i] * G[i][j] * I[j];
  EXPECT_NEAR(dot, 0.0, 1e-5);
  EXPECT_EQ(m[11].number, 0);
  EXPECT_EQ(m[11].multiplier, 0.0f);
}

TEST_F(Codes, SphericalHelixMomentsMadePerpendicular) {
  struct sph_case {
    float phr, thr, phi, thi;
  };
  // phi and theta of the real and imaginary parts (degrees)
  const sph_case cases[] = {{30, 60, 10, 70}, {0, 45, 100, 120}, {15, 20, 0, 150}};
  for (const auto& c : cases) {
    fresh_run(1, 1);
    const int a = add_atom(1, "Mn1", "MMN2", {0, 0, 0}, 0, 1, 1);
    rs.phase[1].Jbt = -1;
    rs.phase[1].Hel = 1;
    auto& m = rs.atom[a].atom_param;
    m[7].value = c.phr;
    m[8].value = c.thr;
    m[10].value = c.phi;
    m[11].value = c.thi;
    m[7].code = 21.0f;
    pc::mod_codes();
    auto unit = [](double ph, double th) {
      const double p = ph * M_PI / 180, t = th * M_PI / 180;
      return std::array<double, 3>{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    };
    const auto u = unit(m[7].value, m[8].value), v = unit(m[10].value, m[11].value);
    EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0.0, 1e-5) << c.thr << " " << c.thi;
    EXPECT_EQ(m[10].number, 0);
  }
}

}  // namespace
