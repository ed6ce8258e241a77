// Reading and writing fourier's input file (.inp) from and into the input
// values of gmapsyn_parametros.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace gmapsyn_fourier {

// Reads directives from the opened input file until "end", its end or the
// first bad directive (error_flag set, what came before is kept); the stream
// is not closed. Lines are read whole and lower-cased as fourier reads them.
void lee_datos(std::istream& in);

// The lines of the input file for the current values, in fourier's language.
void write_input(std::ostream& out);

// Asks for the file name (and for the reflection file when none is set),
// writes the input file and closes it; input_file is updated. A cancelled
// selector sets cancelled and keeps input_changed.
void fourier_filesave();

// The name of the map that fourier writes for this input: the input's name up
// to and including its first "." followed by "bin", or the lower-cased name
// of a "file bin" line; blank when the input asks for no map. The file is
// read by the reader's rules without touching the input values.
std::string planned_map_name(const std::string& input_file);

// The input-data dialog. tab absent: a new input, every tab empty; -1: the
// title (Edit > Title); else the tab to open on, filled from the values. OK
// takes every tab or, when one is refused, none; Cancel sets cancelled and
// leaves the values as they were. A confirmed edit sets input_changed.
void gui_fourierdata(std::optional<int> tab = std::nullopt);

// The tabs of the dialog, each called with a mode word of which the first
// letter counts: "init", "write", "read", "modify", "button".
void dialogtab_datafile(const std::string& mode);
void dialogtab_cellparam(const std::string& mode);
void dialogtab_spacegroup(const std::string& mode);
void dialogtab_fourierfft(const std::string& mode);
void dialogtab_atoms(const std::string& mode);
void dialogtab_reflections(const std::string& mode);
void dialogtab_searchpeaks(const std::string& mode);
void dialogtab_listinfo(const std::string& mode);

// Asks for a data file with the open-file selector, starting in work_folder;
// the current folder stays. The name comes without its folder when it lies in
// the current one; blank when cancelled.
std::string select_data_file(const std::string& filter, const std::string& title);

}  // namespace gmapsyn_fourier
