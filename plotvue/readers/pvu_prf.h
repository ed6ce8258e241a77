// pvu_prf - reading the outputs of refinements and peak fits: the refinement program's
// profile file (.prf) in its four layouts, the peak-fit result file (.xrf), the profiles of
// three outside refinement programs, and the microstructure files (.MIC, .WHP, .ASS,
// _PF.IPC) with their two plots.
//
// A profile fills patterns 1 to 4 (1 Yobs, 2 Ycalc, 3 the difference placed by the host,
// 4 the reflections: X(i, 4) the position, Y(i, 4) the height of its mark), whatever the
// pattern counters hold; per reflection i: num_phase(i), hkl(i) "(  h  k  l)", I_vect_K(i),
// and for the "3111" layout Codage_reflexion(i) and num_lamda(i).  The peak-fit result
// fills five patterns (4 the background, 5 the fitted peaks).
//
// Field names: pv.file_name the file, pv.Num_file_format its format (100-104 profiles,
// 201-204 microstructure files), pv.Lecture_ok the outcome.
#pragma once

#include <string>
#include <string_view>

namespace pvu_prf {

// The X-scale correction of an abscissa read from a profile, by the first X kind set
// (data_2theta, data_tof, data_energy) and the header constants GLB1, GLB8, GLB9:
// 2θ − (zero + c1·cos θ + c2·sin 2θ); the linear part dtt1·d of the time of flight, d
// solving t = zero + dtt1·d + dtt2·d²; energy − zero; unchanged without a kind.
float corrected_x(float x);

// The indices of a reflection as they are written on the plot: "(" h k l in three
// characters each ")".
std::string hkl_text(int h, int k, int l);

// Lists the .prf files of the folder of pv.file_name (the current folder when it has
// none), sorted by name without regard to case, into prf_file_name(1..nb_prf_in_folder)
// (names without their folder, which becomes the working folder); with two
// or more, index_prf is the position of the file just read (compared without regard to
// case; 0 when absent), multi_prf_in_folder is set and the previous/next buttons enabled.
void dir_prf_files();

// Sorts the points of a single-crystal profile by increasing X (X(.., 4) keeps the order
// of the file; hkl and num_phase follow the points).
void sort_single_crystal_data();

// The "! Erroneous format!" box; clears Lecture_ok.
void trash_erroneous_format();

// The modification time of the last profile read ("YYYY-MM-DD hh:mm:ss", local time).
extern std::string prf_file_time;

}  // namespace pvu_prf

namespace pvu_mic {
// The resolution-limited records of the last .MIC file read (not plotted).
extern int resolution_limited;
}  // namespace pvu_mic

// Reads pv.file_name in the refinement-output format pv.Num_file_format (100 to 104).
void lecture_rietveld_file();
// Reads pv.file_name in the microstructure format pv.Num_file_format (201 to 204) into
// one more pattern.
void lecture_mic_file();
// The Williamson-Hall points (d*, β*) of the microstructure patterns become size-strain
// points (β*/d*², (β*/d*)²), and back.
void change_from_whp_to_ass();
void change_from_ass_to_whp();
// Writes the current pattern as a .WHP or .ASS file (asks for its name).
void save_as_mic_file();
// The plot-type dialog of single-crystal profiles (the program's dialogs).
void select_plot_type();
