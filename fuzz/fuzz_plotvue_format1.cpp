// libFuzzer target of the plotting program's reading dispatcher with its free-format
// reader (format 1), the instrument-layout readers (formats 2 to 8, 10, 14, 51 to 55), GSAS (11), CPI (12), UXD (9, 56),
// the laboratory X-ray files of format 13 and the buffer and
// reflections files: any bytes read into patterns within their capacities or are
// refused, never a crash, hang or write out of bounds.  The first byte chooses the
// file's extension (the layouts .chi and .int depend on it) and the kind of file; for a
// ".dat" file the second byte chooses the format (1 to 12, 14 or 54 to 57), for a
// format-13 file the extension (.udf, .jcp, .csv, .xrdml or none).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_plotvue.h"
#include "fuzz_plotvue_read.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_ini.h"

using plotvue_params::pv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzz_plotvue::scratch_folder("fuzz_plotvue_format1");
  [[maybe_unused]] static const bool ready = fuzz_plotvue::start(6);
  if (size == 0) return 0;
  static const char* extensions[] = {".xy", ".chi", ".int", ".dat", ".udf", ".buf", ".txt", ""};
  const unsigned choice = data[0];
  std::string file = folder + "/data" + extensions[choice % 8];
  int format = (choice % 8) == 4 ? 13 : 1;
  std::size_t skip = 1;
  if ((choice % 8) == 4 && size > 1) {
    static const char* vendor[] = {".udf", ".jcp", ".csv", ".xrdml", ""};
    file = folder + "/data" + vendor[data[1] % 5];
    skip = 2;
  }
  if ((choice % 8) == 3 && size > 1) {
    static constexpr int formats[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 54, 55, 9, 11, 12, 56, 57, 51, 52, 53};
    format = formats[data[1] % 20];
    skip = 2;
  }
  const int loaded = static_cast<int>((choice >> 3) % 4);
  if ((choice % 8) == 5 || (choice % 8) == 6) {
    fuzz_plotvue::write_input(file, data + skip, size - skip);
    pv.Npat = pv.nb_pattern_to_plot = loaded;
    pv.fichier_tampon = false;
    pv.data_tof = (choice & 0x80) != 0;
    pv.run_Plotvue_by_command_line = true;
    pv.file_name = file;
    pv.Num_file_format = format;
  }
  if ((choice % 8) == 5) {
    lecture_fichier_tampon();
    if (pv.nb_pattern_to_plot < 0 || pv.nb_pattern_to_plot > pv.MaxCourbes) __builtin_trap();
    return 0;
  }
  if ((choice % 8) == 6) {
    pvu_file::read_reflections_file();
    if (pv.Lecture_ok && pv.nombre_de_points(pv.nb_pattern_to_plot + 1) > pv.hkl.size()) __builtin_trap();
    return 0;
  }
  fuzz_plotvue::read_and_check(file, format, data + skip, size - skip, loaded, (choice & 0x80) != 0);
  return 0;
}
