// Test support for the pattern readers: a pattern read from a fixture of
// tests/data/read_intens in a scratch folder, the listing, summary and .rpa
// files open as in a run, and the expected values of the independent readers.
// Compiled once (read_intens_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "pravon_init.h"
#include "pravon_test_support.h"

namespace pravon_test {

namespace pp = pravon_params;

// What a pattern holds after reading.
struct pattern_result {
  int npts = 0;
  float thmin = 0, step = 0, thmax = 0, var_ratio = 0;
  int const_step = 0, numor = 0, bank = 0;
  float tsample = 0;
  std::vector<float> x, y, var;
  std::vector<int> iww;
  float x_next = 0;  // TXV(NPTS + 1)
};

inline fs::path fixture(const std::string& name) { return fs::path(TESS_DATA_DIR) / "read_intens" / name; }

// The expected pattern of a <file>.ref fixture (tools/read_intens_reference.f90).
pattern_result reference(const std::string& name);

// The rows "x y" of a two-column fixture.
std::vector<std::pair<double, double>> xy_rows(const std::string& name);

bool close_to(double a, double b, double rel = 2e-6);

class reader_test : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    pp::refinement_state_type& rs = pp::refinement_state;
    rs.MaxPOINT = 1000;
    rs.MaxREFLT = 10;
    rs.MaxPARAM = 10;
    rs.MaxOVERL = 10;
    rs.NPATT = 1;
    pp::allocate_arrays();
    pravon_init::init_val();
    fortio::open(7, "job.out", fortio::file_status::replace);
    fortio::open(8, "job.sum", fortio::file_status::replace);
    fortio::open(2, "job.rpa", fortio::file_status::replace);
  }
  // Pattern p reads the fixture, copied into the scratch folder under the
  // data-file name and with its extension.
  void use(int p, const std::string& name, int ins, const std::string& data = "d1") {
    const std::string ext = fs::path(name).extension().string();
    fs::copy_file(fixture(name), data + ext, fs::copy_options::overwrite_existing);
    pravon_inout::pattern_data_file[p] = data;
    pravon_inout::pattern_data_ext[p] = ext;
    pp::refinement_state.pattern[p].Ins = ins;
  }
  // Pattern p reads a file already written in the scratch folder.
  void use_written(int p, const std::string& data, const std::string& ext, int ins) {
    pravon_inout::pattern_data_file[p] = data;
    pravon_inout::pattern_data_ext[p] = ext;
    pp::refinement_state.pattern[p].Ins = ins;
  }
  pattern_result read(int p) {
    fortio::capture_output out;
    read_intens::readint(p);
    messages_ = out.lines();
    return result(p);
  }
  static pattern_result result(int p) {
    const pp::pattern_state& pt = pp::refinement_state.pattern[p];
    pattern_result r;
    r.npts = pt.NPTS;
    r.thmin = pt.Thmin;
    r.step = pt.Step;
    r.thmax = pt.Thmax;
    r.var_ratio = pt.var_ratio;
    r.const_step = pt.const_step;
    r.numor = pt.Numor;
    r.tsample = pt.Tsample;
    r.bank = read_intens::bank_number;
    for (int i = 1; i <= pt.NPTS; ++i) {
      r.x.push_back(pp::TXV(i, p));
      r.y.push_back(pp::Y(i, p));
      r.var.push_back(pp::VAR(i, p));
      r.iww.push_back(pp::IWW(i, p));
    }
    r.x_next = pp::TXV(pt.NPTS + 1, p);
    return r;
  }
  // The messages of a read that stops the run.
  std::vector<std::string> stops(int p) {
    fortio::capture_output out;
    EXPECT_THROW(read_intens::readint(p), pravon_inout::program_stop);
    return out.lines();
  }
  std::vector<std::string> listing() {
    fortio::flush(7);
    return file_lines("job.out");
  }
  std::vector<std::string> rpa() {
    fortio::flush(2);
    return file_lines("job.rpa");
  }
  std::vector<std::string> messages_;
};

// Every value of got agrees with the expected pattern.
void expect_pattern(const pattern_result& got, const pattern_result& want, bool ranges = true);

}  // namespace pravon_test
