// The layouts both the refinement program and the plotting program read: the silicon
// example in each of them gives the same points through read_intens::readint and through
// the plotting program's dispatcher.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "fortio.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"

namespace fs = std::filesystem;

namespace {

namespace pp = pravon_params;

struct points {
  std::vector<float> x, y;
};

// The refinement program's read of the file as the data file of pattern 1, in the
// current (scratch) folder, with the listing, summary and .rpa files open as in a run.
points read_intens_of(const fs::path& source, int ins) {
  pp::refinement_state_type& rs = pp::refinement_state;
  rs.MaxPOINT = 6000;
  rs.MaxREFLT = 10;
  rs.MaxPARAM = 10;
  rs.MaxOVERL = 10;
  rs.NPATT = 1;
  pp::allocate_arrays();
  pravon_init::init_val();
  fortio::open(7, "job.out", fortio::file_status::replace);
  fortio::open(8, "job.sum", fortio::file_status::replace);
  fortio::open(2, "job.rpa", fortio::file_status::replace);
  const std::string ext = source.extension().string();
  fs::copy_file(source, "d1" + ext, fs::copy_options::overwrite_existing);
  pravon_inout::pattern_data_file[1] = "d1";
  pravon_inout::pattern_data_ext[1] = ext;
  rs.pattern[1].Ins = ins;
  read_intens::reset_reader_state();
  {
    fortio::capture_output out;
    read_intens::readint(1);
  }
  for (int u : {7, 8, 2, 5}) fortio::close(u);
  points r;
  for (int i = 1; i <= rs.pattern[1].NPTS; ++i) {
    r.x.push_back(pp::TXV(i, 1));
    r.y.push_back(pp::Y(i, 1));
  }
  return r;
}

struct layout {
  const char* file;
  int plotvue_format;
  int ins;  // the refinement program's INSTRM code
};

class SharedLayouts : public plotvue_test::reading_test {};

TEST_F(SharedLayouts, BothProgramsReadTheSamePoints) {
  const layout cases[] = {
      {"si_cu.dat", 2, 0},    {"si_cu.uxd", 9, 9},    {"si_cu.udf", 13, 13}, {"si_cu.csv", 13, 13},
      {"si_cu.jcp", 13, 13},  {"si_cu.xrdml", 13, 13}, {"si_cu.gsa", 11, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path source = fs::path(plotvue_test::examples_dir()) / c.file;
    // The plotting program.
    auto& pv = plotvue_params::pv;
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(read(source.string(), c.plotvue_format)) << boxes_text();
    // The refinement program.
    const points r = read_intens_of(source, c.ins);
    ASSERT_EQ(static_cast<int>(r.x.size()), pv.nombre_de_points(1));
    for (int i = 1; i <= pv.nombre_de_points(1); ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      ASSERT_NEAR(r.x[k], pv.X(i, 1), 1e-4) << i;
      ASSERT_FLOAT_EQ(r.y[k], pv.Y(i, 1)) << i;
    }
  }
}

}  // namespace
