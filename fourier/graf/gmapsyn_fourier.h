// Reading and writing fourier's input file (.inp) from and into the input
// values of gmapsyn_parametros.
#pragma once

#include <istream>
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

}  // namespace gmapsyn_fourier
