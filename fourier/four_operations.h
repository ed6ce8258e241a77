// four_operations: the Fourier program's files, command line, control file,
// checks and binary map file, and the pipeline of one run (fourier_main).
//
// Every output (listing, peaks file, binary map file) is written under a
// temporary name beside its target (the target's name followed by ".tmp") and
// renamed over the target only when complete, so a failed run never leaves a
// half-written file or passes an earlier run's file off as its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace four_parametros {
struct fourier_state;
}  // namespace four_parametros

namespace four_operations {

// Defaults of the state block.
void init_var(four_parametros::fourier_state& fs);
// The file names from the command line (the arguments after the program
// name); with none, or a blank first one, the names are asked for on the
// console.
void getinfo_command(four_parametros::fourier_state& fs, std::span<const std::string> args);
// Opens the control file and the listing.
void open_files(four_parametros::fourier_state& fs);
// Reads the control file directive by directive.
void load_data(four_parametros::fourier_state& fs);
// Checks what was read, reads the atom and reflection files, fixes the
// sin(theta)/lambda window and the grid.
void testing_data(four_parametros::fourier_state& fs);
// Writes the binary map file.
void generate_filebin(four_parametros::fourier_state& fs);
// Releases the map and the peaks.
void deallocating_array(four_parametros::fourier_state& fs);
// Closes the files; the finished listing replaces its target.
void close_files(four_parametros::fourier_state& fs);

// One run of the program: the steps in order up to the first error, then the
// release, the final summary and the closing of the files. Returns the exit
// status: 0 when every step and every output succeeded, 1 otherwise.
int fourier_main(std::span<const std::string> args);
// The same run on a state the caller keeps (tests look at it afterwards).
int fourier_main(std::span<const std::string> args, four_parametros::fourier_state& fs);

// The temporary name of an output file.
std::string staging_name(std::string_view target);
// Renames the finished temporary file over the target; false (the temporary
// file removed) when that fails.
bool commit_staged(std::string_view target);

// The records of an unformatted sequential file of 4-byte little-endian
// record markers, as the binary map file is written; empty when the file
// cannot be read or a record is cut short.
std::vector<std::vector<std::uint8_t>> read_unformatted_records(std::string_view file);

}  // namespace four_operations
