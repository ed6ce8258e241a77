// The resolution tools of the Calculations menu (617 the Caglioti curve, 618 the IRF
// curves, 619 reading a resolution file) and the dialogs around them that the fits use:
// the diffractometer presets, the user's own U, V, W, Z, the choice of a resolution file
// and of its kind.
#pragma once

// One of the commands 617-619: true when it was one.
bool resolution_command(int command);

// The preset dialog: pv.my_diffracto(num_file_on_screen) and, for a listed instrument,
// the fit's U, V, W.
void dialog_box_diffractometer();
// The user's own U, V, W, Z: the fit's values 4-7, my_U .. my_Z and pv.click_on_ok.
void dialog_box_u_v_w();
// The two tools' parameter dialogs (limits in and out) and the tools themselves.
void dialog_box_caglioti_params(float& two_theta_min, float& two_theta_max);
void dialog_box_irf_hg_hl(float& two_theta_min, float& two_theta_max);
void fwhm_calculation();
void irf_calculation();
// (select_irf_file, declared in plotvue_services.h for the fit dialogs, is here too: the
// file dialog of a resolution file, its kind, then the reading with the information window.)
// The kind dialog: pv.IRESO (0 on Cancel), data_tof / data_2theta, pv.click_on_ok.
void select_ireso_value();
