// The microstructure files: the refinement program's .MIC file, the Williamson-Hall and
// average size-strain data files (.WHP, .ASS) and the peak fit's intrinsic-profile file
// (_PF.IPC); the conversion between the two plots and the .WHP/.ASS writer.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_log.h"
#include "pvu_prf.h"
#include "pvu_prf_steps.h"

using plotvue_params::pv;
using pvu_file::unit1;
using namespace pvu_prf::steps;

namespace pvu_mic {

// Number of "<- Resolution limited" lines in the latest PNMIC read. lecture_fichier_pnmic sets it
// back to zero before its loop; the other readers of this namespace leave it alone, so after their
// reads it still holds the earlier count.
int resolution_limited = 0;

namespace {

// The pattern being read.
int slot() { return pv.Npat; }

// The two plot conversions use this range to pass over other patterns, so that a refinement
// profile loaded beside the microstructure data keeps its coordinates.
bool microstructure_format(int format) { return format >= 201 && format <= 204; }

// The Williamson-Hall point (d*, β*) as a size-strain point (β*/d*², (β*/d*)²).
void to_size_strain(float& x, float& y) {
  // Both new coordinates divide by x, so a point with d* near zero stays as it is. With d* = 0.5
  // and β* = 0.01, r is 0.02 and the point becomes (0.04, 0.0004). r has to be taken before x is
  // overwritten.
  if (std::fabs(x) < pv.eps) return;
  const float r = y / x;
  x = y / (x * x);
  y = r * r;
}

// The reflection label of a point: integral indices as the profiles write them, others
// (satellites) with two decimals.
std::string label_of(double h, double k, double l) {
  // The bound of 1000 keeps the casts to int in range as well as choosing the label form. Indices
  // 1.5, 0, 0 fail the whole-number test and give "(  1.50  0.00  0.00)".
  if (h == std::trunc(h) && k == std::trunc(k) && l == std::trunc(l) && std::fabs(h) < 1000 && std::fabs(k) < 1000 &&
      std::fabs(l) < 1000)
    return pvu_prf::hkl_text(static_cast<int>(h), static_cast<int>(k), static_cast<int>(l));
  return "(" + fortio::edit("F6.2", static_cast<float>(h)) + fortio::edit("F6.2", static_cast<float>(k)) +
         fortio::edit("F6.2", static_cast<float>(l)) + ")";
}

void set_indices(int n, double h, double k, double l) {
  // The clamp comes before the rounding so that a wild value in the file still fits an int. A
  // satellite index of 1.5 is stored as 2 here, while the label keeps its decimals. The entries go
  // by point number alone, not by pattern, so a later read with indices replaces them.
  pv.hkl_h(n) = static_cast<int>(std::lround(std::clamp(h, -1.0e6, 1.0e6)));
  pv.hkl_k(n) = static_cast<int>(std::lround(std::clamp(k, -1.0e6, 1.0e6)));
  pv.hkl_l(n) = static_cast<int>(std::lround(std::clamp(l, -1.0e6, 1.0e6)));
  pv.hkl(n) = label_of(h, k, l);
}

// Room for an index per point.
bool allocate_indices() {
  // Sized by MaxPoints, the same limit that room_for tests, so each point let through has its
  // entry. When grow_reflections returns false it has already shown the message and cleared
  // Lecture_ok.
  pv.hkl_h.allocate(pv.MaxPoints);
  pv.hkl_k.allocate(pv.MaxPoints);
  pv.hkl_l.allocate(pv.MaxPoints);
  return grow_reflections(pv.MaxPoints);
}

// The point loop's capacity: true while point n + 1 fits; past it the MaxPoints box is
// shown (once there is a point beyond the capacity) and the loop ends.
bool room_for(int n) {
  if (n < pv.MaxPoints) return true;
  pvu_file::increase_maxpoints();
  return false;
}

// The caller has passed the comment lines, so the first line read here is a data line, and its
// word count (2 or 5) decides the form of the whole file. Coordinates are stored as read, with no
// to_size_strain: each of the two file kinds already holds its own axes.
void lecture_fichier_whp_ass() {
  const int p = slot();
  std::string_view line;
  if (!unit1.next_line(line, 132)) {
    pv.trash_box = plotvue_host::current().message_box("!! Erroneous format !!", "");
    pv.Lecture_ok = false;
    return;
  }
  int fields = 0;
  macros::nombre_de_colonnes(line, fields);
  if (fields != 2 && fields != 5) {
    pv.trash_box = plotvue_host::current().message_box("!! Erroneous format !!", "");
    pv.Lecture_ok = false;
    return;
  }
  pv.hkl_indices = fields == 5;
  if (!allocate_indices()) return;
  // Back to the first data line.
  unit1.rewind();
  pvu_file::lecture_lignes_commentaires(unit1, pv.file_name);
  int n = 0;
  for (;;) {
    double v[5] = {};
    // The end of the file is the normal way out and leads to the success lines below; a status
    // other than that or zero ends the read with the error report.
    const int st = unit1.read_values(v, fields);
    if (st == fortio::iostat_end) break;
    if (st != 0) {
      pv.ier = st;
      macros::gestion_des_erreurs(pv.file_name);
      return;
    }
    if (!room_for(n)) break;
    ++n;
    pv.X(n, p) = static_cast<float>(v[0]);
    pv.Y(n, p) = static_cast<float>(v[1]);
    if (pv.hkl_indices) set_indices(n, v[2], v[3], v[4]);
  }
  pv.nombre_de_points(p) = n;
  pv.ier = 0;
  pv.Lecture_ok = true;
}

void lecture_fichier_pnmic() {
  const int p = slot();
  if (!allocate_indices()) return;
  resolution_limited = 0;
  // The two layouts differ only in the three indices, 3I6 against 3F6.2. Both take 18 columns, so
  // the fields after them stay in the same place.
  const fortio::format normal("(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)");
  const fortio::format satellite("(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)");
  const std::string message = "!! Erroneous PNMIC format !!";
  int n = 0;
  std::string_view line;
  while (unit1.next_line(line)) {
    // The blank line before the summary ends the list.
    if (fortio::trim(line).empty()) break;
    // Tested before the line is decoded, so such a line is counted but does not take a point
    // number.
    if (line.find("<- Resolution limited") != std::string_view::npos) {
      ++resolution_limited;
      continue;
    }
    if (fortio::adjustl(line).front() == '!') continue;
    float v[11] = {}, tail[6] = {};
    double h = 0, k = 0, l = 0;
    // Nine F10.4 fields, one F10.2 and one F10.4 fill the first 110 columns, so the indices are
    // the next 18. A decimal point among them marks a satellite. A line of 110 characters or less
    // gives an empty view and goes to the integer layout.
    const std::string_view indices = line.size() > 110 ? line.substr(110, 18) : std::string_view();
    bool ok = false;
    if (indices.find('.') != std::string_view::npos) {
      float r[3] = {};
      ok = fixed(line, satellite, message, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], r[0], r[1],
                 r[2], tail[0], tail[1], tail[2], tail[3], tail[4], tail[5]);
      h = r[0], k = r[1], l = r[2];
    } else {
      int i[3] = {};
      ok = fixed(line, normal, message, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], i[0], i[1],
                 i[2], tail[0], tail[1], tail[2], tail[3], tail[4], tail[5]);
      h = i[0], k = i[1], l = i[2];
    }
    if (!ok) return;
    const float s = v[0], beta = v[7];
    // A first value below eps ends the list, as the blank line does; the points stored so far are
    // kept.
    if (s < pv.eps) break;
    if (!room_for(n)) break;
    ++n;
    pv.X(n, p) = s;
    pv.Y(n, p) = beta;
    // X and Y are handed over by reference, so the stored point itself is converted.
    if (pv.ASS_plot) to_size_strain(pv.X(n, p), pv.Y(n, p));
    set_indices(n, h, k, l);
  }
  if (resolution_limited > 0 && pv.log_file) {
    write_log_file(" => " + std::to_string(resolution_limited) + " resolution-limited reflections of the " +
                   fortio::trim(pv.file_name) + " file are not plotted");
    write_log_file(" ");
  }
  pv.nombre_de_points(p) = n;
  pv.hkl_indices = true;
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// The word count of the first data line decides the form: 22 values when the three indices follow,
// otherwise 19 are read from each record and the index arrays are not touched.
void lecture_fichier_ipc() {
  const int p = slot();
  std::string_view line;
  if (!unit1.next_line(line, 256)) return void(read_error(fortio::iostat_bad_value, "Problem !"));
  int fields = 0;
  macros::nombre_de_colonnes(line, fields);
  pv.hkl_indices = fields == 22;
  if (pv.hkl_indices && !allocate_indices()) return;
  unit1.rewind();
  pvu_file::lecture_lignes_commentaires(unit1, pv.file_name);
  const int count = pv.hkl_indices ? 22 : 19;
  int n = 0;
  for (;;) {
    double v[22] = {};
    const int st = unit1.read_values(v, count);
    if (st == fortio::iostat_end) break;
    if (st != 0) return void(read_error(st, "!! Erroneous IPC format !!"));
    // A first value near zero closes the list before the record is stored.
    if (v[0] < pv.eps) break;
    if (!room_for(n)) break;
    ++n;
    // The Williamson-Hall point (d*, Beta*).
    pv.X(n, p) = static_cast<float>(v[1]);
    pv.Y(n, p) = static_cast<float>(v[14]);
    if (pv.hkl_indices) set_indices(n, v[19], v[20], v[21]);
    if (pv.ASS_plot) to_size_strain(pv.X(n, p), pv.Y(n, p));
  }
  pv.nombre_de_points(p) = n;
  pv.ier = 0;
  pv.Lecture_ok = true;
}

}  // namespace

}  // namespace pvu_mic

void lecture_mic_file() {
  auto& host = plotvue_host::current();
  pv.file_name = fortio::trim(fortio::adjustl(pv.file_name));
  const std::string path = pv.file_name;
  unit1.close();
  if (!unit1.open(path)) {
    pv.trash_box = host.message_box("! ERROR OPENING THE " + path + " FILE !", "");
    pv.Lecture_ok = false;
    return;
  }
  // With fichier_tampon set the caller has already chosen Npat, and this read neither raises it
  // nor lowers it after a failure. The check below covers both cases: slot Npat, or Npat + 1, has
  // to lie within 1 to MaxCourbes.
  const bool counted = !pv.fichier_tampon;
  if (pv.Npat + (counted ? 1 : 0) > pv.MaxCourbes || pv.Npat + (counted ? 1 : 0) < 1) {
    unit1.close();
    pv.trash_box = host.message_box("! No free pattern for the " + path + " file: Max_Patterns = " +
                                        std::to_string(pv.MaxCourbes) + " in Plotvue.set !",
                                    "");
    pv.Lecture_ok = false;
    return;
  }
  if (counted) {
    ++pv.Npat;
    ++pv.nb_pattern_to_plot;
    if (pv.nb_pattern_to_plot == 1) pv.num_file_on_screen = 1;
    pv.sup_file = pv.Npat != pv.MaxCourbes;
  }
  const int p = pv.Npat;
  pv.data_file(p).format = pv.Num_file_format;
  pv.data_file(p).name = path;
  pv.sup = 0;
  if (!pv.run_Plotvue_by_command_line) host.reading_data_box("read");
  pvu_file::lecture_lignes_commentaires(unit1, path);
  // The readers take their slot from pv.Npat, so it must be raised before this point. Formats 202
  // and 203 share the default reader.
  switch (pv.Num_file_format) {
    case 201: pvu_mic::lecture_fichier_pnmic(); break;
    case 204: pvu_mic::lecture_fichier_ipc(); break;
    default: pvu_mic::lecture_fichier_whp_ass(); break;
  }
  if (pv.sigma.allocated() && p <= pv.sigma.size()) pv.sigma(p) = false;
  pv.file_.PEAKMOD = false;
  pv.X_space = 0;
  unit1.close();
  // A failed read gives back the pattern counted above, so the next file takes the same slot.
  if (!pv.Lecture_ok) {
    if (counted) {
      --pv.Npat;
      --pv.nb_pattern_to_plot;
    }
    host.close_reading_data_box();
    return;
  }
  std::string name, folder;
  macros::get_name_directory(path, name, folder);
  pv.data_file(p).title = name;
  pv.data_directory = folder;
  // Formats 202 and 203 fix their axes whatever plot is chosen. Formats 201 and 204 follow
  // WHP_plot and ASS_plot, because their readers convert the points only when ASS_plot is set.
  // Legends the user has changed are kept.
  if (!pv.change_legende) {
    const int f = pv.Num_file_format;
    if (f == 202 || (f != 203 && pv.WHP_plot)) {
      pv.legend_X.text = pv.WHP_X_legende;
      pv.legend_Y.text = pv.WHP_Y_legende;
    } else if (f == 203 || pv.ASS_plot) {
      pv.legend_X.text = pv.ASS_X_legende;
      pv.legend_Y.text = pv.ASS_Y_legende;
    }
  }
  if (!pv.run_Plotvue_by_command_line) host.reading_data_box("process");
}

// The points are converted in place and nothing records that it was done, so a second call in a
// row would convert them again.
void change_from_whp_to_ass() {
  for (int p = 1; p <= std::min(pv.Npat, pv.nombre_de_points.size()); ++p) {
    if (!pvu_mic::microstructure_format(pv.data_file(p).format)) continue;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) pvu_mic::to_size_strain(pv.X(i, p), pv.Y(i, p));
  }
  pv.legend_X.text = pv.ASS_X_legende;
  pv.legend_Y.text = pv.ASS_Y_legende;
}

void change_from_ass_to_whp() {
  for (int p = 1; p <= std::min(pv.Npat, pv.nombre_de_points.size()); ++p) {
    if (!pvu_mic::microstructure_format(pv.data_file(p).format)) continue;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      float& x = pv.X(i, p);
      float& y = pv.Y(i, p);
      if (std::fabs(x) < pv.eps || y < 0) continue;
      const float d = std::sqrt(y) / x;
      y = y / x;
      x = d;
    }
  }
  pv.legend_X.text = pv.WHP_X_legende;
  pv.legend_Y.text = pv.WHP_Y_legende;
}

void save_as_mic_file() {
  std::string title, pattern, header;
  if (pv.WHP_plot) {
    title = "Save data as a file for a Williamson Hall plot";
    pattern = "*.WHP";
    header = "! beta_star (A-1) = f[d_star(A-1)]";
  } else if (pv.ASS_plot) {
    title = "Save data as a file for a Average Size-Strain plot";
    pattern = "*.ASS";
    header = "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]";
  } else {
    pv.trash_box = plotvue_host::current().message_box(
        "! Choose the Williamson-Hall or the size-strain plot before saving it !", "");
    return;
  }
  const int p = pv.num_file_on_screen;
  if (p < 1 || p > pv.Npat || p > pv.nombre_de_points.size()) return;
  std::string file;
  if (!plotvue_host::current().choose_file_to_save(file, title, pattern.substr(2) + " file", pattern)) return;
  file = fortio::trim(file);
  if (file.empty()) return;
  std::string name, folder;
  macros::get_name_directory(file, name, folder);
  // The extension is added only when the name has no dot at all, so "run1" becomes "run1.WHP" and
  // "run1.txt" stays.
  if (name.find('.') == std::string::npos) {
    file += pattern.substr(1);
    name += pattern.substr(1);
  }
  pv.fichier_reduit = name;
  pv.data_directory = folder;
  std::string text = "! data file: " + fortio::trim(pv.data_file(p).title) + "\n" + header + "\n!" +
                     std::string(64, '-') + "\n";
  // Points are written from the last to the first.
  for (int i = pv.nombre_de_points(p); i >= 1; --i) {
    text += "  " + fortio::edit("F12.5", pv.X(i, p)) + "  " + fortio::edit("F12.5", pv.Y(i, p));
    // The label loses its first and last characters, the parentheses, which leaves three bare
    // indices after the two coordinates: the five values per line that lecture_fichier_whp_ass
    // takes as a file with indices.
    if (pv.hkl_indices && i <= pv.hkl.size()) {
      const std::string label = fortio::trim(pv.hkl(i));
      text += "     " + (label.size() >= 2 ? label.substr(1, label.size() - 2) : std::string());
    }
    text += "\n";
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so the test below sees a full disk as well as a file that could
  // not be opened.
  out.close();
  if (!out)
    pv.trash_box = plotvue_host::current().message_box("! The " + file + " file could not be written !", "");
}
