// pvu_series - a sequential refinement from the plotting program: the series run by the
// console build of the refinement program (command 95), the plot of its results file
// (96) and the following of one reflection through its runs (97, and the previous/next
// reflection buttons through plot_following_hkl).
#pragma once

#include <string>

// The commands 95, 96 and 97 (with their log lines); false for any other number.
bool series_command(int command);

// ---- the series (command 95)
void run_pn_cyc();
// The dialog "Cyclic mode of PRAVON:"; click_on_ok is 1 when every field was taken.
void get_pncyc_arguments(std::string& data_code, std::string& extension, int& first, int& last,
                         char& save_prf, char& save_hkl, char& save_mic, char& save_dis, char& plot_results,
                         int& plot_reflections);
// The format of number n written without leading zeros, "(a,i<d>,a)", and its digit count
// d: 1-8 for 1 to 99999999, 9 for any other n.
void forma(int n, std::string& format, int& digits);

// ---- the results plot (command 96)
void plot_seq();
// Reads file_type.SEQ into one pattern per quantity and offers the choice of curves.
void lecture_seq_file();
void dialog_box_select_files_seq();

// ---- reflection following (command 97)
void select_pncyc_hkl_file();
// The reflections of the list scroll_name.PNCYC_hkl, the choice, the plot.
void lecture_pncyc_hkl_list();
void hkl_list_dialog_box();
// The followed reflection over all runs of the list, as pattern 1.
void read_pncyc_hkl_file();
