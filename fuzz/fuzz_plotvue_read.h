// The reading step the plotting program's reader fuzz targets share: the bytes as a data
// file of one format after some loaded patterns, through the dispatcher, and the
// invariants every read keeps (pattern counts within the capacity, a failed read leaving
// the loaded patterns, or none after a read that replaces them; counts within MaxPoints).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "fuzz_plotvue.h"
#include "plotvue_params.h"
#include "pvu_file.h"

namespace fuzz_plotvue {

inline void read_and_check(const std::string& file, int format, const std::uint8_t* data, std::size_t size,
                           int loaded, bool tof) {
  using plotvue_params::pv;
  write_input(file, data, size);
  // The loaded patterns are ones a read kept: a failed read before may have left its
  // slot with a count the program never shows (the slot is not counted), which a pattern
  // really loaded never has.
  for (int p = 1; p <= loaded; ++p)
    if (pv.nombre_de_points(p) < 0 || pv.nombre_de_points(p) > pv.MaxPoints) pv.nombre_de_points(p) = 0;
  pv.Npat = pv.nb_pattern_to_plot = loaded;
  pv.fichier_tampon = false;
  pv.data_tof = tof;
  pv.run_Plotvue_by_command_line = true;
  pv.file_name = file;
  pv.Num_file_format = format;
  const int before = pv.Npat;
  lecture_fichier();
  if (pv.Npat < 0 || pv.Npat > pv.MaxCourbes) __builtin_trap();
  // A failed multi-scan UXD or K3Q read, or multi-detector read, has replaced the loaded
  // patterns: none is left.
  const bool replaces = format == 56 || format == 57 || (format >= 51 && format <= 53);
  if (!pv.Lecture_ok && pv.Npat != before && !(replaces && pv.Npat == 0)) __builtin_trap();
  if (pv.Lecture_ok)
    for (int p = 1; p <= pv.Npat; ++p)
      if (pv.nombre_de_points(p) < 0 || pv.nombre_de_points(p) > pv.MaxPoints) __builtin_trap();
}

// A target of one reader family: the first byte chooses the format of the list (or, for
// one format, the extension of the list), the loaded patterns (0 to 3) and time of
// flight; the other bytes are the file.
inline int read_family(const char* name, std::initializer_list<int> formats,
                       std::initializer_list<const char*> extensions, const std::uint8_t* data, std::size_t size) {
  static const std::string folder = scratch_folder(name);
  [[maybe_unused]] static const bool ready = start(6);
  if (size == 0) return 0;
  const unsigned choice = data[0];
  const int format = formats.begin()[choice % formats.size()];
  const char* ext = extensions.begin()[choice % extensions.size()];
  read_and_check(folder + "/data" + ext, format, data + 1, size - 1, static_cast<int>((choice >> 4) % 4),
                 (choice & 0x80) != 0);
  return 0;
}

}  // namespace fuzz_plotvue
