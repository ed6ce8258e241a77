// libFuzzer target of the plotting program's readers of refinement outputs (the .prf
// layouts, the peak-fit result, the outside programs' profiles) and of microstructure
// files: any bytes read into patterns within their capacities or are refused, never a
// crash, hang or write out of bounds.  The first byte chooses the format (100-104,
// 201-204) and the single-crystal plot type.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_plotvue.h"
#include "plotvue_params.h"
#include "pvu_ini.h"
#include "pvu_prf.h"

using plotvue_params::pv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzz_plotvue::scratch_folder("fuzz_plotvue_profiles");
  [[maybe_unused]] static const bool ready = fuzz_plotvue::start(6);
  if (size == 0) return 0;
  static constexpr int formats[] = {100, 101, 102, 103, 104, 201, 202, 203, 204, 101, 101, 101};
  const unsigned choice = data[0];
  const int format = formats[choice % 12];
  const std::string file = folder + "/data" + (format < 200 ? ".prf" : ".mic");
  fuzz_plotvue::write_input(file, data + 1, size - 1);
  const int kind = static_cast<int>((choice >> 4) % 3);
  pv.F2calc_F2obs_plot = kind == 0;
  pv.sintheta_plot = kind == 1;
  pv.Flipping_ratio_plot = kind == 2;
  pv.sort_X_values = (choice & 0x40) != 0;
  pv.ASS_plot = (choice & 0x80) != 0;
  pv.WHP_plot = !pv.ASS_plot;
  pv.Npat = pv.nb_pattern_to_plot = 0;
  pv.fichier_tampon = false;
  pv.run_Plotvue_by_command_line = true;
  pv.file_name = file;
  pv.Num_file_format = format;
  if (format < 200) lecture_rietveld_file();
  else lecture_mic_file();
  if (pv.Npat < 0 || pv.Npat > pv.MaxCourbes) __builtin_trap();
  if (!pv.Lecture_ok && pv.Npat != 0) __builtin_trap();
  if (pv.Lecture_ok) {
    for (int p = 1; p <= pv.Npat; ++p)
      if (pv.nombre_de_points(p) < 0 || pv.nombre_de_points(p) > pv.MaxPoints) __builtin_trap();
    if (pv.NPHASE < 0 || pv.NPHASE > 16 || pv.nombre_de_regions_exclues < 0 || pv.nombre_de_regions_exclues > 100)
      __builtin_trap();
    if (format == 101 && !pv.PN_Xtal)
      for (int j = 1; j <= pv.nombre_de_points(4); ++j)
        if (j > pv.hkl.size() || pv.num_phase(j) < 1 || pv.num_phase(j) > 16) __builtin_trap();
  }
  return 0;
}
