// libFuzzer target of the plotting program's plot-file readers: the plot-description file
// (.pgf, keyword lines and the points of each pattern) and the plot-settings file (.pvu,
// lines by position and the table of data files).  Any bytes are read into the state
// within its arrays or refused, never a crash, hang or write out of bounds.  The first
// byte chooses the reader and whether every pattern keeps its own σ column.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_plotvue.h"
#include "plotvue_params.h"
#include "pvu_ini.h"
#include "pvu_plotfiles.h"

using plotvue_params::pv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzz_plotvue::scratch_folder("fuzz_plotvue_plot_files");
  [[maybe_unused]] static const bool ready = fuzz_plotvue::start(4);
  if (size == 0) return 0;
  const unsigned choice = data[0];
  const std::string file = folder + ((choice & 1) ? "/plot.pvu" : "/plot.pgf");
  fuzz_plotvue::write_input(file, data + 1, size - 1);
  pv.Npat = pv.nb_pattern_to_plot = 0;
  pv.sigma_arrays = (choice & 2) != 0;
  pv.file_name = file;
  if (choice & 1) lecture_fichier_pvu();
  else lecture_fichier_pgf();
  if (pv.Npat < 0 || pv.Npat > pv.MaxCourbes) __builtin_trap();
  if (pv.nombre_de_regions_exclues < 0 || pv.nombre_de_regions_exclues > pv.ALOW.size()) __builtin_trap();
  for (int p = 1; p <= pv.Npat; ++p)
    if (pv.nombre_de_points(p) < 0 || pv.nombre_de_points(p) > pv.MaxPoints) __builtin_trap();
  return 0;
}
