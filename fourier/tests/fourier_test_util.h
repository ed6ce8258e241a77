// Helpers of the Fourier program's tests: a scratch folder per case, small
// input files, the steps of a run and the listing they leave.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "fortio_binary.h"
#include "four_operations.h"
#include "four_parametros.h"
#include "test_fixture.h"

namespace fourier_test {

namespace fsys = std::filesystem;

using test_fixture::read_file;
using test_fixture::scratch;
using test_fixture::write_file;

// Copies a bundled example's files into the working folder.
inline void copy_example(const std::string& code) {
  const fsys::path dir = fsys::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "fourier";
  for (const char* ext : {".inp", ".fou"}) fsys::copy_file(dir / (code + ext), code + ext, fsys::copy_options::overwrite_existing);
}

// The run state the tests read and set.
inline four_parametros::fourier_state fs;

// The control file "job.inp" read (and checked, with check) as a run reads
// it; the listing written so far is returned. The state stays in fs.
inline std::string read_control(const std::string& inp, bool check) {
  write_file("job.inp", inp);
  const std::vector<std::string> args{"job"};
  four_operations::init_var(fs);
  four_operations::getinfo_command(fs, args);
  four_operations::open_files(fs);
  if (!fs.err) four_operations::load_data(fs);
  if (!fs.err && check) four_operations::testing_data(fs);
  const bool err = fs.err;
  four_operations::close_files(fs);
  fs.err = err;
  return read_file("job.fout");
}

// A whole run on the given arguments, standard output captured.
struct run_result {
  int status = 0;
  std::string console;
};
inline run_result run(const std::vector<std::string>& args) {
  fortio::capture_output out;
  run_result r;
  r.status = four_operations::fourier_main(args, fs);
  r.console = out.text();
  return r;
}

}  // namespace fourier_test
