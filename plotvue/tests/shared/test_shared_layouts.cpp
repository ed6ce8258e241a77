// The layouts both the refinement program and the plotting program read: the silicon
// example in each of them gives the same points through read_intens::readint and through
// the plotting program's dispatcher.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "fortio.h"
#include "fortio_stop.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"

namespace fs = std::filesystem;

namespace {

namespace pp = pravon_params;

struct points {
  std::vector<float> x, y;
  std::string stopped;  // what the refinement program wrote when its read stopped it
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
  rs.pattern[1].Uni = ins == 14 ? 1 : 0;  // time of flight in microseconds
  read_intens::reset_reader_state();
  points r;
  {
    fortio::capture_output out;
    try {
      read_intens::readint(1);
    } catch (const fortio::program_stop&) {
      r.stopped = out.text();
    }
  }
  for (int u : {7, 8, 2, 5}) fortio::close(u);
  if (!r.stopped.empty()) return r;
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

class SharedLayouts : public plotvue_test::reading_test {
 protected:
  // The file through the plotting program's dispatcher (its first pattern) and through
  // read_intens: the same points.
  void expect_same_points(const fs::path& source, int plotvue_format, int ins) {
    auto& pv = plotvue_params::pv;
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(read(source.string(), plotvue_format)) << boxes_text();
    const points r = read_intens_of(source, ins);
    ASSERT_EQ(r.stopped, "");
    ASSERT_EQ(static_cast<int>(r.x.size()), pv.nombre_de_points(1));
    for (int i = 1; i <= pv.nombre_de_points(1); ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      ASSERT_NEAR(r.x[k], pv.X(i, 1), 1e-4) << i;
      ASSERT_FLOAT_EQ(r.y[k], pv.Y(i, 1)) << i;
    }
  }
};

TEST_F(SharedLayouts, BothProgramsReadTheSamePoints) {
  const layout cases[] = {
      {"si_cu.dat", 2, 0},    {"si_cu.uxd", 9, 9},    {"si_cu.udf", 13, 13}, {"si_cu.csv", 13, 13},
      {"si_cu.jcp", 13, 13},  {"si_cu.xrdml", 13, 13}, {"si_cu.gsa", 11, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    expect_same_points(fs::path(plotvue_test::examples_dir()) / c.file, c.plotvue_format, c.ins);
  }
}

// The instrument layouts on the fixed-column fixtures (implied decimals, blank fields,
// last partial lines, short records: tests/data/readers/fixed), and small files of the
// cases where the two readers differed: format 4's parameter line in fixed columns and its
// last partial line, format 8's point count, format 14's fac_y line and RALF binning,
// JCAMP-DX's NPOINTS, UDF's count, XRDML counts over several lines, CSV's count, a UXD
// file without "_2THETA=".
TEST_F(SharedLayouts, InstrumentAndVendorCasesReadAlike) {
  const fs::path fixed = fs::path(PLOTVUE_DATA) / "readers" / "fixed";
  const layout fixtures[] = {
      {"format2.dat", 2, 0},  {"format3.dat", 3, 1},   {"format5.dat", 5, 4},   {"format6.dat", 6, 5},
      {"format7.dat", 7, 6},  {"format10.dat", 10, 11}, {"gsas_std.gsa", 11, 12}, {"gsas_esd.gsa", 11, 12},
  };
  for (const auto& c : fixtures) {
    SCOPED_TRACE(c.file);
    expect_same_points(fixed / c.file, c.plotvue_format, c.ins);
  }

  // Format 8: 10 0.1 12.46 holds trunc(24.6 + 1.005) = 25 points (+ 1.5 would read 26 and
  // take the first σ as a count); counts then σ, 10F8.0.
  std::string psi = "title\nline 2\n10 0.1 12.46\n";
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 25; ++i) {
      char field[16];
      std::snprintf(field, sizeof field, "%8d", row == 0 ? 100 + 7 * i : 10 + i % 4);
      psi += field;
      if (i % 10 == 9 || i == 24) psi += "\n";
    }
  }
  struct {
    const char* name;
    int plotvue_format, ins;
    std::string text;
  } files[] = {
      // The refinement program's header (set count, labels, first and numor) is text to
      // the plotting program; start "    5000" is 5.000 in F8.3, a bank line follows.
      {"d1b.dat", 4, 3,
       "    1\n label one         label two title\n    1  4711\n"
       "           1.       2.     5000    2.000    3.000    4.000    5.000    6.000       20    8.000       9.      10. \n"
       "  13\n"
       " 1     500 2     510 1 1.25E+3 1     520 2         1     540 2     550 1     560 1     570 1     580\n"
       " 2     590 1     600 3     610\n         1\n"},
      {"psi.dat", 8, 8, psi},
      {"tof.dat", 14, 14,
       "ralf bank\nfac_y 10\nBANK 1 4 4 RALF 2000 20 2000 0.001 FXYE\n2000 4 0.5\n2020 4 0.5\n2060 8 1\n"
       "2100 6 1\n"},
      {"ten.jcp", 13, 13,
       "## TITLE= ten points\n## FIRSTX= 10.0\n## LASTX= 10.9\n## DELTAX= 0.1\n## NPOINTS= 10\n"
       "## XYDATA= X++<Y..Y>\n"
       "   10.000      1.000      2.000      3.000      4.000      5.000\n"
       "   10.500      6.000      7.000      8.000      9.000     10.000\n## END=\n"},
      // 10 to 10.15 by 0.02: trunc(7.5 + 1.2) = 8 points (+ 1.5 would ask for 9).
      {"count.udf", 13, 13,
       "SampleIdent,s,/\nDataAngleRange,10.0000,10.1500,/\nScanStepSize,0.0200,/\nRawScan\n"
       "       1,       2,       3,       4,       5,       6,       7,       8/\n"},
      {"lines.xrdml", 13, 13,
       "<xrdMeasurements>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.00</startPosition>\n"
       "<endPosition>10.50</endPosition>\n</positions>\n<intensities unit=\"counts\">1 2 3\n4 5\n6"
       "</intensities>\n</xrdMeasurements>\n"},
      // Fewer records than "No. of points": the records read.
      {"few.csv", 13, 13,
       "[Measurement conditions]\nData angle range,10.0000,10.4000\nScan step size,0.1\nNo. of points,5\n"
       "[Scan points]\nAngle,Intensity\n10.0,16\n10.1,25\n10.2,36\n"},
      {"start.uxd", 9, 9, "_START=12.5\n_STEPSIZE=0.25\n_STEPTIME=1\n_COUNTS\n 10 20 30 40\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    expect_same_points(write_file(f.name, f.text), f.plotvue_format, f.ins);
  }
}

}  // namespace
