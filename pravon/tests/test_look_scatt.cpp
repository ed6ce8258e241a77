// Scattering-factor look-up: the species of an X-ray, a neutron and a
// magnetic (MPOL) set of phases with their listing lines, the coefficients
// against the library's tables, the stops, look_for and sfint.
#include <gtest/gtest.h>

#include "TSLB_chem_scatt.h"
#include "look_scatt.h"
#include "refinement_support.h"

namespace {

using namespace refinement_test;
namespace sct = scattering_chemical_tables;

class LookScatt : public pravon_test::scratch_test {};

// Phase 1: plain atoms with two spellings of one ion and two objects (one
// filled by oxygen, one by an element no table knows); phase 2: nuclear and
// magnetic (Jbt 10) with a magnetic and a plain atom; phase 3: magnetic
// (Jbt 1) with multipole objects and a tabulated ion.
void three_phases() {
  fresh_run(2, 3);
  add_atom(1, "Fe1", "Fe+3", {0, 0, 0}, 0, 1);
  add_atom(1, "Fe2", "FE+3", {0, 0, 0}, 0, 1);
  add_atom(1, "O1", "O", {0, 0, 0}, 0, 1);
  add_atom(1, "O2", "SPHS", {0, 0, 0}, 0, 1, 4);
  add_atom(1, "Zz1", "SPHE", {0, 0, 0}, 0, 1, 4);
  rs.phase[2].Jbt = 10;
  add_atom(2, "Fe3", "MFE3", {0, 0, 0}, 0, 1, 1);
  add_atom(2, "O3", "O", {0, 0, 0}, 0, 1);
  rs.phase[3].Jbt = 1;
  add_atom(3, "Mn2A", "MPOL", {0, 0, 0}, 0, 1, 1);
  add_atom(3, "Dy3", "MPOL", {0, 0, 0}, 0, 1, 1);
  add_atom(3, "O1", "MPOL", {0, 0, 0}, 0, 1, 1);
  add_atom(3, "Co1", "MCO2", {0, 0, 0}, 0, 1, 1);
}

std::vector<std::string> lookup_lines(int p, int radiation, int phases) {
  fortio::capture_output out(7);
  for (int ph = 1; ph <= phases; ++ph) look_scatt::lookup(p, ph, rs.phase[ph].Nat, 0, 3, radiation);
  return out.lines();
}

TEST_F(LookScatt, XraySpecies) {
  three_phases();
  const std::vector<std::string> expected = {
      " => Scattering coefficients from internal table",
      "",
      "",
      " => X-ray scattering coeff. (A1,B1,A2,...C,Dfp,Dfpp)",
      "",
      " fe+3   11.1764   4.6147   7.3863   0.3005   3.3948  11.6729   0.0724  38.5566   0.9707  -1.1790   3.2040",
      " o       3.0485  13.2771   2.2868   5.7011   1.5463   0.3239   0.8670  32.9089   0.2508   0.0470   0.0320",
      " SPHS   Form-factor of an user-supplied object",
      " SPHE   Form-factor of an user-supplied object",
      " => Scattering coefficients from internal table",
      "",
      "",
      " => X-ray scattering coeff. (A1,B1,A2,...C,Dfp,Dfpp)",
      "",
      " fe     11.7695   4.7611   7.3573   0.3072   3.5222  15.3535   2.3045  76.8805   1.0369  -1.1790   3.2040",
  };
  EXPECT_EQ(lookup_lines(1, 0, 2), expected);
  // The two spellings share a species; the object labelled O2 is filled by
  // oxygen, the one labelled Zz1 by no element (a unit scatterer, Dfp 1); the
  // magnetic atom of phase 2 scatters X-rays as its element.
  const int species[] = {1, 1, 2, -2, -3, 4, 2};
  for (int a = 1; a <= 7; ++a) EXPECT_EQ(rs.atom[a].ff_entry[1], species[a - 1]) << a;
  EXPECT_EQ(rs.pattern[1].n_species, 4);
  EXPECT_EQ(rs.phase[1].n_ff_objects, 2);
  const pp::species_entry& unit = rs.pattern[1].species[3];
  EXPECT_EQ(unit.Dfp, 1.0f);
  EXPECT_EQ(unit.species_coef[1], 0.0f);
  // The coefficients and the Cu K-alpha terms are the library's.
  for (int s = 1; s <= 4; ++s) {
    const pp::species_entry& sp = rs.pattern[1].species(s);
    if (s == 3) continue;
    int e = 0;
    for (int k = 1; k <= sct::xray_form_entries; ++k)
      if (sct::Xray_Form(k).symb == fortio::fixlen(sp.species_name, 4)) e = k;
    ASSERT_GT(e, 0) << sp.species_name;
    const auto& x = sct::Xray_Form(e);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(sp.species_coef(2 * i + 1), x.a[static_cast<std::size_t>(i)]);
      EXPECT_EQ(sp.species_coef(2 * i + 2), x.b[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(sp.species_coef[9], x.c);
    EXPECT_EQ(sp.Dfp, sct::Anomalous_ScFac(x.z).f_prime[2]);
    EXPECT_EQ(sp.Dfpp, sct::Anomalous_ScFac(x.z).f_double_prime[2]);
  }
}

TEST_F(LookScatt, NeutronAndMagneticSpecies) {
  three_phases();
  const std::vector<std::string> expected = {
      " => Scattering coefficients from internal table",
      "",
      " => Scattering lengths:",
      "",
      " Fe+3   0.9450",
      " FE+3   0.9450",
      " O      0.5803",
      " O2     SPHS   Form-factor of an user-supplied object",
      " => Fermi length of the Chemical Species of the object: O       0.5803",
      " Zz1    SPHE   Form-factor of an user-supplied object",
      " => Scattering coefficients from internal table",
      "",
      " => Scattering lengths:",
      "",
      " FE     0.9450",
      "",
      " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)",
      "",
      " MFE3    0.3972  13.2442   0.6295   4.9034  -0.0314   0.3496   0.0044",
      " => Scattering coefficients from internal table",
      "",
      "",
      " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)",
      "",
      " MPOL   Magnetic Form-factor of an user-supplied object",
      " MMN2 <j0>:    0.4220  17.6840   0.5948   6.0050   0.0043  -0.6090  -0.0219",
      " MMN2 <j2>:    2.0515  15.5560   1.8841   6.0630   0.4787   2.2320   0.0027",
      " MMN2 <j4>:   -0.7416  15.2550   0.3831   6.4690   0.3935   1.8000   0.0093",
      " MPOL   Magnetic Form-factor of an user-supplied object",
      " MDY3 <j0>:    0.1157  15.0732   0.3270   6.7991   0.5821   3.0202  -0.0249",
      " MDY3 <j2>:    0.2523  18.5170   1.0914   6.7360   0.9345   2.2080   0.0250",
      " MDY3 <j4>:   -0.2829   9.5250   0.0565   4.4290   0.2437   1.0660   0.0092",
      " MDY3 <j6>:   -0.0423   6.0380  -0.1248   2.2440   0.1359   1.2000   0.0188",
      " MPOL   Magnetic Form-factor of an user-supplied object",
      " MO1  <j0>:    0.1153  85.1973   0.5562  25.2522   0.3325   6.3621  -0.0046",
      " MCO2    0.4332  14.3553   0.5857   4.6077  -0.0382   0.1338   0.0179",
  };
  EXPECT_EQ(lookup_lines(2, 1, 3), expected);
  // Case is kept for neutrons: Fe+3 and FE+3 are two species; the plain atom
  // of the combined phase has no magnetic species.
  const int nuclear[] = {1, 2, 3, -3, -4, 5, 3};
  for (int a = 1; a <= 7; ++a) EXPECT_EQ(rs.atom[a].ff_entry[2], nuclear[a - 1]) << a;
  const int magnetic[] = {0, 0, 0, 0, 0, 6, 0, -7, -8, -9, 10};
  for (int a = 1; a <= 11; ++a) EXPECT_EQ(rs.atom[a].mag_ff_entry[2], magnetic[a - 1]) << a;
  EXPECT_EQ(rs.pattern[2].species[4].species_name, "ZZ  ");
  EXPECT_EQ(rs.pattern[2].species[4].Dfp, 0.0f);
  // Entry and coefficient groups of the multipole ions: MMN2 (entry 20)
  // <j0> <j2> <j4>; MDY3 (70) also <j6>; MO1 (97) <j0> only.
  const int entry[] = {20, 70, 97};
  for (int k = 0; k < 3; ++k) {
    const int s = 7 + k, e = entry[k];
    EXPECT_EQ(rs.mag_form_index(s), e);
    const auto& coef = rs.pattern[2].species(s).species_coef;
    EXPECT_EQ(coef[1], sct::Magnetic_Form(e).coef[0]);
    EXPECT_EQ(coef[8], e <= 95 ? sct::Magnetic_j2(e).coef[0] : 0.0f);
    EXPECT_EQ(coef[22], e >= 58 && e <= 95 ? sct::Magnetic_j6(e - 57).coef[0] : 0.0f);
  }
}

TEST_F(LookScatt, LaterPhaseReusesSpeciesAndUserSpeciesComeFirst) {
  fresh_run(1, 2);
  set_species(1, 1, "ni  ", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.5f, 0.25f);  // the control file's
  add_atom(1, "Ni1", "ni", {0, 0, 0}, 0, 1);
  add_atom(1, "O1", "O", {0, 0, 0}, 0, 1);
  add_atom(2, "O2", "o", {0, 0, 0}, 0, 1);
  fortio::capture_output out(7);
  look_scatt::lookup(1, 1, 2, 1, 3, 0);
  look_scatt::lookup(1, 2, 1, 1, 3, 0);
  EXPECT_EQ(rs.atom[1].ff_entry[1], 1);
  EXPECT_EQ(rs.atom[2].ff_entry[1], 2);
  EXPECT_EQ(rs.atom[3].ff_entry[1], 2);
  EXPECT_EQ(rs.pattern[1].n_species, 2);
}

TEST_F(LookScatt, StopsOnUnknownTypesAndTooManySpecies) {
  struct stop_case {
    const char* what;
    int radiation;
    const char* typ;
    std::vector<std::string> console;
  };
  const stop_case cases[] = {
      {"X-ray", 0, "Qq", {" => Scattering coefficients NOT FOUND for *Qq  *", " => Some scattering coefficients NOT FOUND"}},
      {"neutron", 1, "Qq", {" => scattering length NOT FOUND for *Qq  *", " => Some scattering length NOT FOUND"}},
  };
  for (const auto& c : cases) {
    fresh_run(1, 1);
    add_atom(1, "Q1", c.typ, {0, 0, 0}, 0, 1);
    fortio::capture_output out;
    EXPECT_THROW(look_scatt::lookup(1, 1, 1, 0, 3, c.radiation), pravon_inout::program_stop) << c.what;
    EXPECT_EQ(out.lines(), c.console) << c.what;
  }
  // Seventeen distinct elements.
  fresh_run(1, 1);
  const char* elements[] = {"H", "C", "N", "O", "F", "NA", "MG", "AL", "SI", "P", "S", "CL", "K", "CA", "TI", "V", "CR"};
  for (const char* e : elements) add_atom(1, e, e, {0, 0, 0}, 0, 1);
  fortio::capture_output out;
  EXPECT_THROW(look_scatt::lookup(1, 1, 17, 0, 3, 1), pravon_inout::program_stop);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{" => Maximum number of chemical species: 16", " => Too many chemical species"}));
}

TEST_F(LookScatt, LookForFillsNamedSpecies) {
  fresh_run(1, 1);
  set_species(1, 2, "CU+2", {}, -2.0f, 0.5f);
  look_scatt::look_for(2, 1);
  const pp::species_entry& sp = rs.pattern[1].species[2];
  EXPECT_EQ(sp.species_name, "cu+2");
  EXPECT_EQ(sp.Dfp, -2.0f);  // as the control file gave it
  int e = 0;
  for (int k = 1; k <= sct::xray_form_entries; ++k)
    if (sct::Xray_Form(k).symb == "cu+2") e = k;
  ASSERT_GT(e, 0);
  EXPECT_EQ(sp.species_coef[1], sct::Xray_Form(e).a[0]);
  EXPECT_EQ(sp.species_coef[9], sct::Xray_Form(e).c);
  set_species(1, 3, "XX", {}, 0, 0);
  fortio::capture_output out;
  EXPECT_THROW(look_scatt::look_for(3, 1), pravon_inout::program_stop);
}

TEST_F(LookScatt, TabulatedFactor) {
  fresh_run(1, 1);
  set_tabulated(1, 1, {{100, 8}, {200, 6}, {400, 2}});
  struct point {
    float x, f;
  };
  const point points[] = {{0, 8}, {100, 8}, {150, 7}, {200, 6}, {300, 4}, {399, 2.02f}, {400, 2}, {900, 2}};
  for (const auto& pt : points) {
    float f = -1;
    look_scatt::sfint(1, 1, pt.x, f);
    EXPECT_FLOAT_EQ(f, pt.f) << pt.x;
  }
  float f = -5;
  look_scatt::sfint(1, 1, std::nanf(""), f);
  EXPECT_EQ(f, -5.0f);
}

}  // namespace
