// TEMPORARY stand-in for write_out_mod::write_out, until the run set-up is
// built: it reads the observed pattern of every pattern with data, as the
// set-up does before it builds anything from them. With the environment
// variable PRAVON_STANDIN_SETUP set to "lists" it also does what a pattern
// calculation needs of the set-up, without its listing: a calculated
// pattern gets its points from Thmin, Step and Thmax, the background is
// started (the polynomial, with the Debye-like terms for Nba written -1),
// the axial-divergence tables are prepared for profiles 7 and 12, the
// reflection list of every phase in every pattern it contributes to is
// built (generated for Irf 0 and -1, read for |Irf| 1 to 3) and the cell
// slots 6..11 are left holding the reciprocal metric coefficients A..F.
// Otherwise it sets NCY to 0, so that the least-squares cycles run none.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "TSLB_Profile_Finger.h"
#include "TSLB_cryst_types.h"
#include "reflections_mod.h"

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_standins.h"
#include "read_intens.h"

namespace write_out_mod {

void write_out() {
  using string_utilities::findfmt_error_code;
  using string_utilities::findfmt_message;
  {
    // Without reflection lists the cycles have nothing to calculate: none run.
    const char* setup = std::getenv("PRAVON_STANDIN_SETUP");
    if (setup == nullptr || std::string_view(setup) != "lists") pravon_params::refinement_state.NCY = 0;
  }
  if (pravon_standins::fails("write_out_inout")) {
    pravon_inout::inout_error_state.flag = 1;
    pravon_inout::inout_error_state.message =
        " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
        fortio::trim(pravon_inout::pattern_data_file[1]) + " Unit: 4";
    return;
  }
  if (pravon_standins::fails("write_out_field")) {
    findfmt_error_code = 100;
    findfmt_message.nlines = 1;
    findfmt_message.txt[0] = " Invalid JOBTYP ";
    return;
  }
  if (pravon_standins::fails("write_out_eof")) {
    findfmt_error_code = -1;
    return;
  }
  namespace pp = pravon_params;
  namespace ps = pp::prof_slot;
  pp::refinement_state_type& rs = pp::refinement_state;
  if (rs.Cry != 0) return;
  const char* setup = std::getenv("PRAVON_STANDIN_SETUP");
  const bool lists = setup != nullptr && std::string_view(setup) == "lists";
  for (int p = 1; p <= rs.NPATT; ++p) {
    auto& pat = rs.pattern[p];
    if (std::abs(pat.Job) < 2) {
      std::string name = fortio::trim(pravon_inout::pattern_data_file[p]);
      if (fortio::len_trim(pravon_inout::pattern_data_ext[p]) > 0) name += fortio::trim(pravon_inout::pattern_data_ext[p]);
      pravon_inout::mess_cons(" => Reading intensity file of pattern " + fortio::edit("I2", p) + "  " + name);
      read_intens::readint(p);
    } else if (lists) {
      pat.NPTS = static_cast<int>((pat.Thmax - pat.Thmin) / pat.Step + 1.5f);
      pat.const_step = 1;
      pat.NPTS = std::min(pat.NPTS, rs.MaxPOINT);
      for (int i = 1; i <= pat.NPTS; ++i) pp::TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    }
    if (!lists) continue;
    // The polynomial background, with the Debye-like terms of Nba -1.
    const auto b = [&](int k) { return pat.pattern_params[static_cast<std::size_t>(pp::glb_slot::Bkg + k - 1)].value; };
    if (pat.Nba == 0 || (pat.Nba == 1 && pat.Nba_sign == -1)) {
      for (int i = 1; i <= pat.NPTS; ++i) {
        const double x = pp::TXV(i, p), t = x / pat.Bkpos - 1.0;
        double bk = 0.0, tm = 1.0;
        for (int k = 1; k <= 9; ++k) {
          bk += b(k) * tm;
          tm *= t;
        }
        bk += b(10) / x + b(11) / (x * x) + b(12) / (x * x * x);
        if (pat.Nba == 1) {
          const double Q = 4.0 * 3.14159265358979 * std::sin(x * 3.14159265358979 / 360.0) / pat.lambda1;
          for (int j = 1; j <= 6; ++j) {
            const double A = pat.pattern_params[static_cast<std::size_t>(24 + j)].value;
            const double u = Q * pat.pattern_params[static_cast<std::size_t>(30 + j)].value;
            bk += std::abs(u) < 1.0e-4 ? A : A * std::sin(u) / u;
          }
        }
        pp::BK(i, p) = static_cast<float>(bk);
      }
    }
  }
  for (int ph = 1; ph <= rs.Nph && lists; ++ph) {
    for (int p = 1; p <= rs.NPATT; ++p) {
      auto& q = rs.phase_pattern[ph][p];
      if (q.contrib == 0) continue;
      auto& pat = rs.pattern[p];
      if ((q.Npr == 7 || q.Npr == 12) && !prof_finger::prof_val_ready) prof_finger::init_prof_val();
      crystal_types::crystal_cell_type cell;
      crystal_types::set_crystal_cell({q.cell_param[1], q.cell_param[2], q.cell_param[3]},
                                      {q.cell_param[4], q.cell_param[5], q.cell_param[6]}, cell);
      q.cell_volume = cell.cell_vol;
      const int l2 = pat.Ratio_neg != 0 ? ps::U_Lam2 : ps::U;
      for (int w = 1; w <= 2; ++w) {
        const int s0 = w == 1 ? ps::U : l2;
        pat.work_U[w] = q.prof_param[s0].value;
        pat.work_V[w] = q.prof_param[s0 + 1].value;
        pat.work_W[w] = q.prof_param[s0 + 2].value;
      }
      pat.work_X = q.prof_param[ps::X].value;
      pat.work_Y = q.prof_param[ps::Y].value;
      auto& m = pp::cellx.metric;
      m = {};
      m[0][0] = cell.GR[0][0];
      m[1][1] = cell.GR[1][1];
      m[2][2] = cell.GR[2][2];
      m[0][1] = 2.0f * cell.GR[0][1];
      m[0][2] = 2.0f * cell.GR[0][2];
      m[1][2] = 2.0f * cell.GR[1][2];
      for (int k = 1; k <= 6; ++k) pp::cellx.cell[static_cast<std::size_t>(k)] = q.cell_param[static_cast<std::size_t>(k)];
      const int irf = std::abs(q.Irf);
      if (irf == 0) reflections_mod::genera(p, rs.MaxREFLT, ph);
      else if (irf <= 3) reflections_mod::reflec(p, rs.MaxREFLT, ph);
      // The cell slots hold A..F of 1/d^2 during the calculation.
      const float A[6] = {m[0][0], m[1][1], m[2][2], m[1][2], m[0][2], m[0][1]};
      for (int k = 0; k < 6; ++k) q.prof_param[static_cast<std::size_t>(ps::Cell + k)].value = A[k];
    }
  }
}

}  // namespace write_out_mod
