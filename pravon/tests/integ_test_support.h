// Test support of the integrated-intensity code: a run of one pattern with
// integrated-data phases, the listing open in the scratch folder, files of
// the job, and the fixtures of tools/make_integ_reference.py.
// Compiled once (integ_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reflections_test_support.h"

namespace integ_test {

using namespace refl_test;

inline constexpr int max_refl = 200;

// A fresh run: npatt patterns, nph phases, the listing (.out) and summary
// (.sum) open as job.out and job.sum, the job named "job".
void start(int nph = 1, int npatt = 1, int max_param = 20);

// A phase with a cell and a group, taking part in pattern p with Irf 4.
void phase(int ph, const std::array<float, 6>& cell, const std::string& group, int jbt = 0, int p = 1);

inline void write_text(const std::string& name, const std::string& text) { pravon_test::write_file(name, text); }

// A fixture file of TESS_DATA_DIR copied into the scratch folder, without its
// header line when it is a golden file.
void copy_fixture(const std::string& relpath, const std::string& name, bool golden);

// The index of the j-th reflection of the phase whose block follows `before`
// integrated reflections of the earlier phases.
inline int index_of(int j, int before = 0) { return rs().MaxREFLT - before - j + 1; }

// Lines of the listing so far.
std::vector<std::string> listing();

bool has_line(const std::vector<std::string>& lines, const std::string& piece);

}  // namespace integ_test
