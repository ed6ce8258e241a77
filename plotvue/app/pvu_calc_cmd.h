// The commands of the Calculations menu (601-610, 620, 6061, 6062) and of the Rietveld plot
// options (701-705), the wavelength change (511), the file summary (111) and the
// calculators of the Tools menu (1001-1003), with
// the dialogs and result windows around the computations of pvu_calc.
#pragma once

#include <string>

// One of these commands: true when it was one.
bool calc_command(int command);

// The tools with their dialogs.
void soustraction();
void enter_coef(int pattern);
void calcul_derivative();
void calcul_smoothing();
void calcul_fourier_filtering();
void data_normalization();
void change_wave_length();
void linear_fit();
// The integration of the region between two points of the shown pattern, picked with the
// mouse (the two picks are points 1 and 2 of the computed pattern).
void calcul_integration(int& i1, int& i2);
// Ends the integration mode: the results file closes, the result window goes.
void end_integration();

// The result windows.
void write_background_window(int n);
void write_peaks_window(int n);
void write_selected_points_window(int n);

// The calculators.
void molecular_weight();
void uc_volume();
void get_unit_cell_parameters(int& ok);
void volume_calculation(float& v);
void get_spg_info();
// The description of a group, its operators and reflection conditions, written to a file.
#include "TSLB_symmetry.h"
void write_space_group_listing(const crystallographic_symmetry::spacegroup_type& group, const std::string& file);
