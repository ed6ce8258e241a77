// pvu_file - reading raw data files into patterns: the dispatcher lecture_fichier and its
// companions (comment lines, axis legends, the copy of the last pattern, the too-many-
// points warning), the buffer file of data-file names, the reflections file, and the
// free-format reader of format 1.
//
// Readers read "unit 1": the file as the dispatcher opened it, held in memory with a line
// position (data_unit).  They fill pattern pv.Npat (or patterns 1 to n), leave their σ
// in the staging column pvu_file::staged_sigY (not in sigY, whose first column belongs
// to pattern 1), and clear pv.Lecture_ok on failure after their own message.
//
// Field names: pv.file_name is the file to read, pv.Num_file_format its format,
// pv.Npat / pv.nb_pattern_to_plot the two pattern counters, pv.Lecture_ok the outcome.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pvu_file {

// ---- unit 1: the open data file
class data_unit {
 public:
  // Opens the file (status old, read access): false when it cannot be read.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return open_; }
  const std::string& path() const { return path_; }
  // Close and open again: back to the first line.
  void rewind() { position_ = line_ = 0; }
  // The next line (without its line end), cut to width characters; false at the end.
  bool next_line(std::string_view& line, std::size_t width = std::string_view::npos);
  // Skips n lines; false when the file ends first.
  bool skip(int n);
  // A free-format (list-directed) read of count values from the following lines: a line
  // with fewer values continues on the next ones, what a line holds beyond them is
  // skipped.  Returns the iostat: 0 read, -1 end of file, positive for a value that is no
  // number (values read before it are kept in out).
  int read_values(double* out, int count);
  // The same read on the text of one line (the first data line, already read).
  static int read_values_of(std::string_view line, double* out, int count);
  std::size_t line_number() const { return line_; }

 private:
  std::string path_, contents_;
  std::size_t position_ = 0, line_ = 0;
  bool open_ = false;
};
extern data_unit unit1;

// ---- module state beside plotvue_params
// The σ of the pattern just read (from the file or estimated), points 1..n at index i-1.
extern std::vector<float> staged_sigY;
// The format-57 reader adds its scans to the pattern count itself.
extern bool reader_counts_patterns;
// A format-53 file (70 counters) was read last.
extern bool spx_multi_loaded;
// The count of counters of the last format-52 read.
extern int k2r_counters;
// FWHM curves shown (set by the FWHM tools; they choose the Y legend).
extern bool fwhm_plot, irf_fwhm_plot;

// The formats whose reader is built; the others are refused with a message.
bool reader_available(int format);

// ---- companions
// Skips the leading comment lines of unit 1 (empty, "!" or "#" lines, up to 132
// characters each): unit 1 then stands on the first other line.
void lecture_lignes_commentaires(data_unit& unit, std::string_view path);
// Axis legends from the kind of data (nothing when pv.change_legende is set).
void definition_legendes();
// Makes the copy of the last pattern read the only pattern.
void get_data_file_features();
// The warning that a file holds more points than MaxPoints.
void increase_maxpoints();
// The extension used by the dispatcher: the text after the last "." of the file name
// (folders aside), empty when the name holds none.
std::string file_extension(std::string_view path);

// ---- readers
void lecture_fichier_format1();
// Instrument layouts: formats 2 (instrm0), 3 (1), 4 (3), 5 (4), 6 (5), 7 (6), 8 (8) and
// 10 (11); format 14, multi-bank time of flight.
void lecture_fichier_instrm0();
void lecture_fichier_instrm1();
void lecture_fichier_instrm3();
void lecture_fichier_instrm4();
void lecture_fichier_instrm5();
void lecture_fichier_instrm6();
void lecture_fichier_instrm8();
void lecture_fichier_instrm11();
void lecture_fichier_instrm14();
// GSAS banks (format 11) and CPI scans (format 12).
void read_gsas();
void data_cpi();
// UXD files: one scan (mode "single", format 9) or every scan ("multi", format 56).
void data_socabim(std::string_view mode);
// The counts/counts-per-second question was answered (once a run); the last step time read.
extern bool uxd_cps_asked;
extern float uxd_step_time;
// Single-crystal scans (format 57): each "FILE" block a pattern; the Q of its last point,
// its centre and |centre - first Q| per pattern (index p).
void read_k3q();
extern std::vector<std::array<float, 3>> qh_pat, qhc_pat, dif_pat;
// Laboratory X-ray files (format 13), by extension: .udf, .jcp (JCAMP-DX), .csv, .xrdml,
// and files without extension (older scans, each in its own pattern).
void data_panalytical_udf();
void data_panalytical_jcp();
void data_panalytical_csv();
void data_panalytical_xrdml();
void data_old_philips();
// Multi-detector files, a pattern per detector: format 51 (analysers), 52 (K2R, 50 or 20
// counters; counters in: 50, out: those read), 53 (HRSPX, 70 detectors).
void data_esrf_multi_analysers();
void read_k2r(int& counters);
void read_spx();
// Laboratory instruments: format 54 (M4A/M6A scans), 55 (K3P scans).
void data_m4a_m6a();
void read_k3p();
// The reflections file named in pv.file_name: positions and labels into the slot after
// the loaded patterns.
void read_reflections_file();

}  // namespace pvu_file

// The dispatcher: reads pv.file_name in format pv.Num_file_format into patterns.
void lecture_fichier();
// Reads the buffer file pv.file_name: the data files it lists into data_file(k).name.
void lecture_fichier_tampon();
