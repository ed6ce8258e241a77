// A fit's "_PF.new" read back as an input file restores the fit state it was written from:
// range, counts, conditions, wavelengths, every value (to its printed decimals) and every
// refinement code, for both kinds of fit.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cw_fit_fixture.h"
#include "pvu_fit_input.h"
#include "pvu_pf_files.h"
#include "pvu_tof.h"
#include "pvu_tof_model.h"

using plot_test::pv;

namespace {

// Half a unit of the last printed decimal, plus a few roundings of a 32-bit value.
double printed(float value, int decimals) { return 0.5 * std::pow(10.0, -decimals) + 4.0 * std::fabs(value) * 1.2e-7; }

class NewFileReread : public cw_fit_test::fitted_fixture {};

TEST_F(NewFileReread, ConstantWavelengthStateComesBack) {
  namespace fit = cw_peak_fit;
  fitted_state(2);
  fit::inter = 1;
  fit::jobtyp = 1;
  fit::rla1 = 1.54056f;
  fit::rla2 = 1.54439f;
  fit::icont = 0;
  pv.create_IRF_file = true;
  // Refined values with more decimals than the file keeps, and codes of every kind.
  const float refined[] = {0.5123456f, 0.0123457f, 0.0045678f, 0.0212345f, -0.0123456f, 0.0098765f,
                           0.0012346f, 0.4512345f, 0.0009876f, 101.23456f, 79.87654f,
                           28.4432109f, 5012.3456f, 0.0123456f, -0.0234567f,
                           47.3021098f, 3001.7654f, -0.0012345f, 0.1234567f};
  for (int i = 0; i < 19; ++i) fit::vs.pv[static_cast<std::size_t>(i)] = refined[i];
  for (int i = 0; i < 19; ++i) fit::vs.code[static_cast<std::size_t>(i)] = (i * 7 + 3) % 4 == 0 ? 0 : 1;
  const auto before = fit::vs;
  ASSERT_TRUE(pvu_pf_files::write_new_file("si_cu_PF.new", {25, 1, 60, true, -2.5f}, 10, 1.25f));

  fit::vs = {};
  fit::c = {};
  fit::n_ba = 0;
  fit::bac_pos = {};
  fit::ain = fit::afin = fit::rla1 = fit::rla2 = 0;
  pv.create_IRF_file = false;
  const auto read = pvu_fit_input::read_cw_blocks(read_file("si_cu_PF.new"));
  ASSERT_EQ(read.blocks.size(), 1u);
  EXPECT_EQ(read.failure, pvu_fit_input::stop::none);
  pvu_fit_input::apply_cw_block(read.blocks[0]);

  EXPECT_EQ(fit::vs.np, before.np);
  EXPECT_FLOAT_EQ(fit::ain, 26.0f);
  EXPECT_FLOAT_EQ(fit::afin, 50.0f);
  EXPECT_EQ(fit::n_ba, 2);
  EXPECT_EQ(fit::npeakx, 2);
  EXPECT_FLOAT_EQ(fit::bac_pos[1], 50.0f);
  EXPECT_EQ(fit::c.icyc, 25);
  EXPECT_EQ(fit::c.iw, 1);
  EXPECT_EQ(fit::c.corrmax, 60);
  EXPECT_TRUE(fit::c.constr);
  EXPECT_FLOAT_EQ(fit::c.percent, -3.0f);  // written rounded, halves away from zero
  EXPECT_EQ(fit::itype, 10);
  EXPECT_EQ(fit::jobtyp, 1);
  EXPECT_TRUE(pv.create_IRF_file);
  EXPECT_NEAR(fit::rla1, 1.54056f, 1e-6);
  EXPECT_NEAR(fit::rla2, 1.54439f, 1e-6);
  EXPECT_TRUE(fit::asymmetry_on);
  // Decimals of each value in the file: globals F16.6, background F14.4, peaks F14.6,
  // F14.2, F14.6, F14.6.
  for (int i = 0; i < before.np; ++i) {
    const int decimals = i < 9 ? 6 : i < 11 ? 4 : (i - 11) % 4 == 1 ? 2 : 6;
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(fit::vs.pv[k], before.pv[k], printed(before.pv[k], decimals)) << "parameter " << i + 1;
    EXPECT_EQ(fit::vs.code[k], before.code[k]) << "parameter " << i + 1;
  }
}

TEST_F(NewFileReread, TimeOfFlightStateComesBack) {
  namespace td = tof_diffraction;
  td::reset();
  td::tof_init = 9312.5f;
  td::tof_fin = 10387.25f;
  td::nbac = 3;
  td::bac_pos[0] = 9312.5f;
  td::bac_pos[1] = 9850.0f;
  td::bac_pos[2] = 10387.25f;
  td::dtt = 7012.345678f;
  td::npeakx = 2;
  td::c.icyc = 40;
  td::c.iw = 1;
  td::c.corrmax = 70;
  td::c.percent = 12.5f;
  td::filecode = "tof";
  auto& vs = td::vs;
  vs.np = 6 + 3 + 12;
  for (int i = 0; i < vs.np; ++i) {
    vs.pv[static_cast<std::size_t>(i)] = 0.123457f * static_cast<float>(i + 1) - 0.9f;
    vs.code[static_cast<std::size_t>(i)] = i % 3 == 1 ? 0 : 1;
  }
  vs.pv[9] = 9500.12345f, vs.pv[10] = 3000.56789f, vs.pv[15] = 10123.4567f, vs.pv[16] = 812.3456f;
  pv.Npat = 1;
  pv.PN_format(1) = 10;
  pv.fichier_reduit = "tof.xy";
  const auto before = vs;
  const float x[2] = {9312.5f, 10387.25f}, y[2] = {10, 20};
  tof_output_files(2, x, y, y);

  td::reset();
  const auto read = pvu_fit_input::read_tof_blocks(read_file("tof_PF.new"));
  ASSERT_EQ(read.blocks.size(), 1u);
  pvu_fit_input::apply_tof_block(read.blocks[0]);
  EXPECT_EQ(td::vs.np, before.np);
  EXPECT_FLOAT_EQ(td::tof_init, 9312.5f);
  EXPECT_FLOAT_EQ(td::tof_fin, 10387.25f);
  EXPECT_EQ(td::nbac, 3);
  EXPECT_EQ(td::npeakx, 2);
  EXPECT_FLOAT_EQ(td::bac_pos[1], 9850.0f);
  EXPECT_NEAR(td::dtt, 7012.345678f, printed(7012.345678f, 6));
  EXPECT_EQ(td::c.icyc, 40);
  EXPECT_EQ(td::c.iw, 1);
  EXPECT_EQ(td::c.corrmax, 70);
  EXPECT_FLOAT_EQ(td::c.percent, 13.0f);
  EXPECT_EQ(td::itype, 10);
  // Every value is written with four decimals.
  for (int i = 0; i < before.np; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(td::vs.pv[k], before.pv[k], printed(before.pv[k], 4)) << "parameter " << i + 1;
    EXPECT_EQ(td::vs.code[k], before.code[k]) << "parameter " << i + 1;
  }
}

}  // namespace
