#include "pvu_xspace.h"

#include "plotvue_params.h"
#include "plotvue_services.h"

using plotvue_params::pv;

namespace {

void q_to_native() {
  if (pv.data_tof) {
    passage_d_q_q_d();
    passage_d_tof();
  } else if (pv.data_energy) {
    passage_q_energy();
  } else {
    passage_q_2theta();
  }
}

void native_to_q() {
  if (pv.data_tof) {
    passage_tof_d();
    passage_d_q_q_d();
  } else if (pv.data_energy) {
    passage_energy_q();
  } else {
    passage_2theta_q();
  }
}

}  // namespace

void back_to_native() {
  switch (pv.X_space) {
    case 2: q_to_native(); break;
    case 3:
      if (pv.data_tof) passage_d_tof();
      else if (pv.data_energy) passage_energy_d_d_energy();
      else passage_d_2theta();
      break;
    case 5: multiplication_x(0.5f); [[fallthrough]];
    case 4:
      passage_s_q();
      q_to_native();
      break;
    default: break;
  }
}

void native_to_shown() {
  switch (pv.X_space) {
    case 2:
      native_to_q();
      pv.legend_X.text = "Q (\xC5-1)";
      break;
    case 3:
      if (pv.data_tof) passage_tof_d();
      else if (pv.data_energy) passage_energy_d_d_energy();
      else passage_2theta_d();
      pv.legend_X.text = "d (\xC5)";
      break;
    case 4:
    case 5:
      if (!pv.PN_Xtal) native_to_q();
      passage_q_s();
      if (pv.X_space == 5) {
        multiplication_x(2.0f);
        pv.legend_X.text = "s = 1 / d (\xC5-1)";
      } else {
        pv.legend_X.text = "sin Theta / lambda (\xC5-1)";
      }
      break;
    default: break;
  }
}
