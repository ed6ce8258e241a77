// TEMPORARY stand-in for the sequential-results part of R6's pn_cyc module
// (pravon/pn_cyc.h there): the block of one run appended to <code>.seq.
// Deleted when the real module lands (its header of the same name in
// pravon/ then takes over).
#pragma once

#include <string>
#include <vector>

namespace pn_cyc {

struct seq_phase {
  float R_Bragg = 0.0f, R_F = 0.0f;
  float volume = 0.0f, volume_variance = 0.0f;
  float weight_fraction = 0.0f, weight_fraction_sigma = 0.0f;
};
struct seq_block {
  std::string data_file;  // pattern 1's data file, without extension
  int n_refined = 0, npatt = 0, nph = 0, processed = 0;
  std::vector<float> temperature;  // per pattern
  std::vector<int> numor;          // per pattern
  float chi2 = 0.0f;
  std::vector<seq_phase> phases;
  std::vector<std::string> names;  // per refined parameter
  std::vector<float> values, sigmas;
};
// The lines of one block (a parameter whose uncertainty exceeds twice its
// value is written as 0 with uncertainty 1).
std::vector<std::string> seq_lines(const seq_block& b);
// Appends one block to <job code>.seq (unit 35, created when missing).
void write_seq_block(const seq_block& b);

}  // namespace pn_cyc
