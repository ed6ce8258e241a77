// pvu_seq - the files of a sequential refinement as the plotting program reads them: the
// sequential-results file <code>.seq (one block per refinement), and the cyclic
// reflection list <data code>_pncyc.hkl that the program assembles from the per-run
// reflection files and then follows one reflection through.  Kit-free: the callers show
// the messages and fill the patterns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pvu_seq {

// ------------------------------------------------------- sequential results (.seq) --

// One quantity over the refinements: a point per refinement that gives it.
struct seq_curve {
  std::string name;
  std::vector<float> x;      // the refinement's external parameter (PARVAL real)
  std::vector<int> order;    // the refinement's file order (PARVAL integer)
  std::vector<float> y, sigma;
};

// The curves of a results file, in plotting order: the global chi2; per phase k the
// Bragg R, the RF, the cell volume and the weight fraction; then each refined parameter
// (followed by its name, so that blocks listing other parameters still line up).
struct seq_results {
  int refinements = 0;  // NEW_REFINEMENT blocks
  int phases = 0;       // the largest NPHASE
  std::vector<seq_curve> curves;
  // Blank when the file was read; else the message that refuses it (titled "Plotvue:").
  std::string error;
};

// Reads the lines of a results file.  Every block is measured on its own (its phase
// count, its phase lines after GLOBAL_CHI_2, its parameter lines up to the next
// NEW_REFINEMENT or the end of the file), so one refinement is enough.
seq_results read_seq_lines(const std::vector<std::string>& lines);
// The same from a file; a file that cannot be read gives an error text.
seq_results read_seq_file(const std::string& path);

// True when the external parameter does not vary (all X within 0.0001): the curves are
// then plotted against the file order.
bool constant_x(const seq_results& r);

// ------------------------------------------------- cyclic reflection list (.hkl) --

// The suffix "_<k>.hkl" of the per-run reflection files: the first k from 1 to 9 for which
// <stem>_<k>.hkl exists (stem: the first data file's name without its extension); blank
// when none does.
std::string reflection_file_suffix(const std::string& stem);

// One run of the series in the list.
struct pncyc_run {
  std::string data_file, hkl_file;
};
// The text of the cyclic reflection list: three header lines (count: the data files that
// exist), then for every run whose reflection file can be read its three "#" lines and
// the file's lines, trimmed.  The reflection files are read in the folder (blank: the
// current one); the "#" lines name the runs' files as given.
std::string pncyc_list_text(std::string_view pcr_name, int data_files, const std::vector<pncyc_run>& runs,
                            std::string_view folder = {});

// A reflection of a block: its indices (the propagation-vector index 0 without vectors)
// and the values of its line.
struct reflection_line {
  int h = 0, k = 0, l = 0, ivk = 0;
  float intensity = 0, sigma = 0, position = 0;
};
// One run's block: its count line's X value, whether it has propagation vectors, its
// reflection lines (those that could be read).
struct hkl_block {
  float x = 0;
  bool vectors = false;
  std::vector<reflection_line> reflections;
};
// The blocks of a cyclic reflection list, in order; fewer lines than a header and one
// block header ends with no block.
std::vector<hkl_block> read_pncyc_lines(const std::vector<std::string>& lines);
std::vector<hkl_block> read_pncyc_file(const std::string& path);

// The label of a reflection: "(", h, k, l (and the vector index when it is not 0), each
// in 4 columns, ")".
std::string reflection_label(const reflection_line& r, bool vectors);

// The followed reflection through the blocks: one point per block that lists its indices
// (the first line with them); missing holds the numbers (from 1) of the blocks without it.
struct followed_points {
  std::vector<float> x, y, sigma;
  std::vector<int> missing;
};
followed_points follow_reflection(const std::vector<hkl_block>& blocks, const reflection_line& which,
                                  bool position);

}  // namespace pvu_seq
