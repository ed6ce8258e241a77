// The output of the viewer: the view printed, or written as a Windows metafile or a
// PostScript file, and the current lattice section written as an ASCII file.
#pragma once

#include <string>
#include <utility>

namespace menu_plot {

void proc_print();
void proc_wmf();
void proc_ps();
void proc_ascii();

// The name proposed for an output with extension ext ("wmf", "ps", "asc"): the job's root
// name with the extension, or "gmapsyn.<ext>" without a job; at most 150 characters.
std::string proposed_output_name(const std::string& root, const std::string& ext);
// The name chosen in the file selector with the extension: appended to a file name without
// a ".", else put in place of what follows the first "." of the file name (the folders
// before it are kept whole).
std::string chosen_output_name(const std::string& chosen, const std::string& ext);
// The picture of a W x H window on a device of the given size: the window's proportions,
// as large as the device allows (a printer's page: within the square of its smaller side).
std::pair<int, int> picture_size(int window_width, int window_height, int device_width, int device_height,
                                 bool printer);

}  // namespace menu_plot
