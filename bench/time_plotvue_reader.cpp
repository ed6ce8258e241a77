// Driver of the timing scripts tools/time_plotvue_format1.py and tools/time_plotvue_lab_files.py:
// reads the file named on the command line through the plotting program's reading dispatcher
// in the format given (1 when none; 13 chooses its reader by the file's extension), with
// room for the points given (2 000 000 when none), and prints the seconds of the read and the number of points of the last pattern read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_ini.h"

using plotvue_params::pv;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: time_plotvue_reader FILE [FORMAT [MAXPOINTS]]\n");
    return 2;
  }
  pv.MaxCourbes = 4, pv.MaxPoints = argc > 3 ? std::atoi(argv[3]) : 2000000, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  init_param();
  pv.run_Plotvue_by_command_line = true;
  pv.file_name = argv[1];
  pv.Num_file_format = argc > 2 ? std::atoi(argv[2]) : 1;
  const auto start = std::chrono::steady_clock::now();
  lecture_fichier();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!pv.Lecture_ok) return 1;
  std::printf("%.6f %d\n", seconds, pv.nombre_de_points(pv.Npat));
  return 0;
}
