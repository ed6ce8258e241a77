// pravon_util: the random seed, the timing of a run and its date texts.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace pravon_util {

// The platform clock as the timing needs it: a count that restarts at each
// local midnight, its counts per second, and the local date and time.
struct clock_reading {
  long long count = 0;
  long long rate = 1;
  int year = 0, month = 0, day = 0;
  int utc_minutes = 0;  // minutes from UTC
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// The clock in use: the system's local clock unless a test installs its own
// (an empty function restores the system clock).
using clock_source = std::function<clock_reading()>;
void set_clock(clock_source source);
clock_reading read_clock();

extern long long clock_start;  // clock count at ggtim mode 1
extern long long clock_rate;   // counts per second
// Last date query, 1..8: year, month, day, minutes from UTC, hour, minute,
// second, millisecond (element 0 unused).
extern std::array<int, 9> date_values;
// "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss", 70 characters.
extern std::string run_date_text;

// A nonzero seed initialises the library's random generator from it; 0 keeps
// the generator's own initialisation.
void init_ran(int seed);
// Mode 1 starts the clock; mode 2 reports the time since then (two blank
// message lines, the seconds and the minutes, also on the listing and the
// summary when they are open); other modes do nothing.
void ggtim(int mode);
// date: "yyyymmdd"; time: "hhmmss.sss". Stores date_values and run_date_text.
void fecha(std::string& date, std::string& time);
// The 10-character "dd/mm/yyyy" and 12-character "hh:mm:ss.sss" forms of
// fecha's date and time.
std::string date_text(const std::string& date);
std::string time_text(const std::string& time);

// ------------------------------------------ structure files of phase 1
// The SHELX instruction file <job>.ins (unit 21) of phase 1, with the
// wavelength and scattering-factor names of pattern k. Occupancies are
// normalised so that atom 1 has chemical occupancy 1; an atom 1 without
// occupancy leaves them as refined (with one warning).
void shelxf(int pattern);
// The control-file template <job>.inp (unit 21) of the Fourier program for
// phase 1, naming the .fou file of pattern k and its column layout.
void fourier_template(int pattern);

}  // namespace pravon_util

// ------------------------------------------------------- atom coordinate file
namespace pravon_util {
// The cell reduction of the atom file: each coordinate into [0, 0.99999)
// by whole cells (one in [0.99999, 1) becomes 0); shift, when given,
// receives the whole cells added. The single-step form lowers a coordinate
// at or above 0.99999 once, then raises a negative one once.
std::array<float, 3> reduce_to_cell(const std::array<float, 3>& x, std::array<float, 3>* shift);
std::array<float, 3> reduce_single_step(const std::array<float, 3>& x);
}  // namespace pravon_util

// The atom coordinate file <job><phase>.atm of a phase whose atoms follow the
// atom_offset atoms of the phases before it: every distinct image of every
// atom in the cell (or the multiple cell), in the layout Jdi selects. Works
// on a copy of the phase's symmetry: the run's state is left as it was. A
// file that cannot be opened or a singular multiple-cell matrix stops the
// run. Returns 0.
int atomcor(int phase, int atom_offset);
