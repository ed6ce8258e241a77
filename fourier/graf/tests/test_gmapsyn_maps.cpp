// Loading binary maps into the viewer: the header fields and the extended
// grid of the copy path, peaks, storage reuse, the stale-map rule, damaged
// and oversized files, maps of the project's fourier against the values
// scipy reads from them, and ASCII maps converted into binary maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_test_maps.h"
#include "test_fixture.h"
#include "winteracter_headless.h"

namespace {

namespace fsys = std::filesystem;
namespace hl = winteracter::headless;
namespace go = gmapsyn_operations;
using namespace gmapsyn_parametros;
using ::testing::HasSubstr;
using test_fixture::read_file;
using test_fixture::write_file;

// The message boxes of the transcript.
std::vector<std::string> boxes() {
  // The transcript is scanned afresh on each call, so a test sees the boxes raised up to that
  // moment. Expecting exactly one box works in the loops over damaged files because fresh_viewer
  // runs before each row; without that the boxes of earlier rows would be counted too.
  std::vector<std::string> b;
  for (const auto& l : hl::transcript())
    if (l.rfind("message_box", 0) == 0) b.push_back(l);
  return b;
}

// The viewer keeps its state in globals such as gmapsyn_state, map_data and fourier_input, so
// every test starts from a fresh viewer. Tests that load several files in a loop call fresh_viewer
// again themselves when an old error flag or map would blur the result.
class GmapsynMaps : public ::testing::Test {
 protected:
  void SetUp() override { gmapsyn_test::fresh_viewer(); }
};

TEST_F(GmapsynMaps, CopyPathTakesTheStoredCellAndClosesIt) {
  test_fixture::scratch dir("gm_copy");
  gmapsyn_test::map_spec spec;
  gmapsyn_test::write_map("job.bin", spec);
  gmapsyn_test::load("job.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  EXPECT_TRUE(boxes().empty());

  const auto& f = fourier_input;
  EXPECT_EQ(f.title, "Analytic test map");
  EXPECT_EQ(f.grid, (std::array<int, 3>{8, 6, 5}));
  EXPECT_FLOAT_EQ(f.cell.cell[2], 7.0f);
  EXPECT_EQ(f.spgr_symbol, "P 1");
  EXPECT_EQ(gmapsyn_state.input_file, "job.inp");
  EXPECT_EQ(gmapsyn_state.binary_file, "job.bin");
  EXPECT_EQ(f.reflection_file, "job.fou");
  EXPECT_EQ(f.columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
  EXPECT_EQ(f.synthesis, 1);
  EXPECT_FLOAT_EQ(f.s_max, 2.0f);
  ASSERT_EQ(f.atoms.natoms, 1);
  EXPECT_EQ(f.atoms.atom(1).lab.substr(0, 2), "O1");
  EXPECT_FLOAT_EQ(map_data.rho_average, 0.25f);
  EXPECT_FLOAT_EQ(map_data.rho_sigma, 0.75f);

  const auto& m = map_data;
  float lo = 1e9f, hi = -1e9f;
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 7; ++j)
      for (int k = 1; k <= 6; ++k) {
        // rhonew has one more plane than rho along each axis, and that plane repeats the first
        // one. On the 8 x 6 x 5 grid, rhonew(9, 2, 6) must therefore equal rho(1, 2, 1). The
        // repeated points add no new values, so the extremes gathered here are those of the stored
        // cell.
        const int i1 = i == 9 ? 1 : i, j1 = j == 7 ? 1 : j, k1 = k == 6 ? 1 : k;
        ASSERT_EQ(m.rhonew(i, j, k), m.rho(i1, j1, k1)) << i << " " << j << " " << k;
        lo = std::min(lo, m.rho(i1, j1, k1));
        hi = std::max(hi, m.rho(i1, j1, k1));
      }
  // Indices start at 1, and index i stands for the fraction (i - 1)/N: point (3, 2, 4) lies at
  // 2/8, 1/6, 3/5. Three different fractions on three different axis lengths would expose a
  // swapped axis or an index shifted by one.
  EXPECT_FLOAT_EQ(m.rho(3, 2, 4), gmapsyn_test::analytic(2.0 / 8, 1.0 / 6, 3.0 / 5));
  // The stored extremes (-9, 9) give way to those of the grid.
  EXPECT_EQ(m.rho_min, lo);
  EXPECT_EQ(m.rho_max, hi);
  EXPECT_EQ(view_settings.true_shape, (std::array<bool, 3>{}));
}

TEST_F(GmapsynMaps, LoadShowsTheProgressDialogAndOpensTheMenus) {
  test_fixture::scratch dir("gm_progress");
  gmapsyn_test::write_map("job.bin", {});
  // Item 40005 is switched off first so that finding it enabled at the end proves the load did it.
  // The transcript is cleared just before loading so that only the progress steps of this load are
  // counted.
  winteracter::set_menu_enabled(40005, false);
  hl::clear_transcript();
  gmapsyn_test::load("job.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  const std::string t = hl::transcript_text();
  EXPECT_THAT(t, HasSubstr("Loading..."));
  // One step of the bar per whole percent, ending at 100.
  int steps = 0;
  std::string last;
  for (const auto& l : hl::transcript())
    if (l.find("set_progress ") != std::string::npos) {
      ++steps;
      last = l;
    }
  // Whole percents from 0 to 100 give at most 101 steps. The lower bound is looser, so a bar that
  // skips some percents still passes, while one that jumps straight to the end does not.
  EXPECT_LE(steps, 101);
  EXPECT_GE(steps, 50);
  EXPECT_THAT(last, HasSubstr("100"));
  for (int id : {40005, 40011, 40021, 40022, 40027, 40028}) EXPECT_TRUE(winteracter::menu_enabled(id)) << id;
}

// Each flag answers to one angle: the rows show the first flag following the third angle and the
// last flag following the second, while the middle one is set only where the first angle is 80. A
// deviation of 0.00005 degrees counts as a right angle. The viewer is not refreshed between rows,
// so each load must also clear flags: the last row expects none right after a row that set all
// three.
TEST_F(GmapsynMaps, TrueShapeFlagsFollowTheCellAngles) {
  test_fixture::scratch dir("gm_shape");
  struct row {
    std::array<float, 6> cell;
    std::array<bool, 3> shape;
  } rows[] = {
      {{5, 6, 7, 90, 90, 90}, {false, false, false}},
      {{5, 6, 7, 90, 110, 90}, {false, false, true}},
      {{5, 5, 7, 90, 90, 120}, {true, false, false}},
      {{5, 6, 7, 80, 95, 110}, {true, true, true}},
      {{5, 6, 7, 90.00005f, 90, 90}, {false, false, false}},
  };
  for (const auto& r : rows) {
    gmapsyn_test::map_spec spec;
    spec.cell = r.cell;
    gmapsyn_test::write_map("job.bin", spec);
    gmapsyn_test::load("job.bin");
    ASSERT_FALSE(gmapsyn_state.error_flag);
    EXPECT_EQ(view_settings.true_shape, r.shape) << r.cell[3] << " " << r.cell[4] << " " << r.cell[5];
  }
}

TEST_F(GmapsynMaps, AtomsOfTheFileOrItsMergedPeakList) {
  test_fixture::scratch dir("gm_atoms");
  gmapsyn_test::map_spec none;
  none.atom_labels = {};
  gmapsyn_test::write_map("none.bin", none);
  gmapsyn_test::load("none.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  EXPECT_EQ(fourier_input.atoms.natoms, 0);

  // The peak list already contains the two atoms, so it replaces the atom list and is not appended
  // to it: five entries are expected, not 2 + 5 = 7.
  gmapsyn_test::map_spec peaks;
  peaks.atom_labels = {"Si1", "O1"};
  peaks.peak_labels = {"Si1", "O1", "PK1", "PK2", "PK3"};
  gmapsyn_test::write_map("peaks.bin", peaks);
  gmapsyn_test::load("peaks.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  EXPECT_EQ(fourier_input.n_peaks, 5);
  ASSERT_EQ(fourier_input.atoms.natoms, 5);
  EXPECT_EQ(fourier_input.atoms.atom(5).lab.substr(0, 3), "PK3");
}

TEST_F(GmapsynMaps, StorageIsKeptForTheSameGridOnly) {
  test_fixture::scratch dir("gm_storage");
  gmapsyn_test::write_map("a.bin", {});
  gmapsyn_test::load("a.bin");
  // The addresses are kept only for comparison. Equal addresses after the second load show that
  // the arrays were refilled in place, which holds only if the loader does not reallocate when the
  // grid is unchanged.
  const float* rho = map_data.rho.v.data();
  const float* rhonew = map_data.rhonew.v.data();
  gmapsyn_test::map_spec same;
  same.title = "same grid";
  gmapsyn_test::write_map("b.bin", same);
  gmapsyn_test::load("b.bin");
  EXPECT_EQ(map_data.rho.v.data(), rho);
  EXPECT_EQ(map_data.rhonew.v.data(), rhonew);
  gmapsyn_test::map_spec other;
  other.grid = {4, 9, 3};
  gmapsyn_test::write_map("c.bin", other);
  gmapsyn_test::load("c.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  EXPECT_EQ(map_data.rho.n, (std::array<int, 3>{4, 9, 3}));
  EXPECT_EQ(map_data.rhonew.n, (std::array<int, 3>{5, 10, 4}));
  // The far corner is closed along all three axes at once: 5, 10 and 4 each exceed their axis of
  // 4, 9 and 3 by one and wrap to 1.
  EXPECT_EQ(map_data.rhonew(5, 10, 4), map_data.rho(1, 1, 1));
}

TEST_F(GmapsynMaps, AnInputFileLoadsOnlyTheMapItsRunWrote) {
  test_fixture::scratch dir("gm_stale");
  gmapsyn_test::write_map("job.bin", {});  // left by an earlier run
  auto& s = gmapsyn_state;
  s.file_kind = 0;
  s.input_file = "job.inp";
  s.binary_file = "job.bin";
  int runs = 0;
  // This stands in for the real program: it reports a finished run that wrote no map while job.bin
  // from before still lies in the directory. A loader that only looked for the file would show the
  // old density as if it belonged to this input.
  go::run_fourier = [&] {
    ++runs;
    s.fourier_done = true;
    s.map_written = false;  // this run wrote no map
  };
  go::prep_plotting(false);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(s.error_flag);
  EXPECT_FALSE(map_data.rho.allocated());
  EXPECT_TRUE(boxes().empty());  // the run's own message says why

  // After "Fourier Program" the loader does not run it again.
  s.map_written = true;
  // The error flag is still set from the refused load, so this call must clear it as well as load
  // the map. The run counter staying at 1 shows that passing true skips the hook.
  go::prep_plotting(true);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(s.error_flag);
  EXPECT_FALSE(winteracter::menu_enabled(40005));
  // The hook is a global that captures the local counter by reference, so it must be emptied
  // before the test returns, or a later call would touch a dead variable. The checks after the
  // hook is set are all EXPECT, which do not leave the function early, so this line is reached
  // even when one fails.
  go::run_fourier = nullptr;
}

// The offsets of the records of a map file.
std::vector<std::size_t> record_starts(const std::string& bytes) {
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    starts.push_back(pos);
    std::uint32_t n = 0;
    // Each record is a 4-byte length, the data, and the same length again, which is why the next
    // record starts n + 8 bytes on: 80 bytes of data at offset 0 put it at 88. The length is
    // assembled low byte first, and the cast to unsigned char keeps bytes of 0x80 and above from
    // being sign-extended.
    for (int b = 0; b < 4; ++b) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + b])) << (8 * b);
    pos += n + 8;
  }
  return starts;
}

TEST_F(GmapsynMaps, DamagedFilesNameTheirRecord) {
  test_fixture::scratch dir("gm_damaged");
  gmapsyn_test::map_spec spec;
  spec.peak_labels = {"O1", "PK1"};
  const std::string good = gmapsyn_test::map_bytes(spec);
  const auto at = record_starts(good);
  // Ten header records, 8 * 6 records of density and two for the peaks make 60. The fixed indices
  // below rest on this count: at[10] is the first density record, at[58] the peak count and at[59]
  // the peak list. A change of the default grid or of the header layout moves them.
  ASSERT_EQ(at.size(), 10u + 8 * 6 + 2);
  const std::size_t density = at[10], peaks = at[58];
  const auto cut = [&](std::size_t n) { return good.substr(0, n); };
  // A record marker changed to claim 4 bytes less than the record holds.
  const auto shrunk = [&](std::size_t record) {
    // Only the low byte of the leading marker changes; the data, the trailing marker and the file
    // size stay as they were, so the two markers disagree. Nothing is borrowed from the next byte,
    // so the record chosen must have a length whose low byte is at least 4.
    std::string b = good;
    b[at[record]] = static_cast<char>(static_cast<unsigned char>(b[at[record]]) - 4);
    return b;
  };
  // The message tells a missing part from a malformed one. Where a count or grid size announces
  // more than the file still holds, the announcing record is named: a cut in the density gives the
  // grid size, a cut at the peak list gives the number of peaks. Where the data is there but a
  // marker is wrong, the data record itself is named, as with record 20, which lies among the
  // density records.
  struct row {
    const char* what;
    std::string bytes;
    const char* message;
  } rows[] = {
      {"empty file", "", "(Title)"},
      {"cut inside the title", cut(30), "(Title)"},
      {"cut at the release", cut(at[1]), "Incompatible version Fourier-Gmapsyn - rerun Fourier with *.inp file"},
      {"cut at the cell", cut(at[2]), "(Cell...)"},
      {"cell record short", shrunk(2), "(Cell...)"},
      {"cut at the space group", cut(at[3]), "(Symmetry...)"},
      {"cut inside the space group", cut(at[3] + 5000), "(Symmetry...)"},
      {"cut at the atom count", cut(at[4]), "(Number of Atoms ...)"},
      {"cut at the atoms", cut(at[5]), "(Number of Atoms ...)"},
      {"atom record short", shrunk(5), "(Atoms information...)"},
      {"cut at the files", cut(at[6]), "(Files...)"},
      {"cut at the variables", cut(at[7]), "(Variables...)"},
      {"cut at the grid", cut(at[8]), "(Grid size of FFT...)"},
      {"cut at the statistics", cut(at[9]), "(Statistics...)"},
      {"cut at the density", cut(density), "(Grid size of FFT...)"},
      {"cut inside the density", cut(density + 300), "(Grid size of FFT...)"},
      {"density record short", shrunk(20), "(Density Map...)"},
      {"cut at the peak count", cut(peaks), "(Number of Peaks ...)"},
      {"cut at the peaks", cut(at[59]), "(Number of Peaks ...)"},
      {"peak record short", shrunk(59), "(Peaks information...)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    gmapsyn_test::fresh_viewer();
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the load opens it.
    std::ofstream("job.bin", std::ios::binary) << r.bytes;
    gmapsyn_test::load("job.bin");
    EXPECT_TRUE(gmapsyn_state.error_flag);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_THAT(b[0], HasSubstr(r.message));
    // Reading must never alter the file, even one that is refused.
    EXPECT_EQ(read_file("job.bin"), r.bytes);
  }
  gmapsyn_test::fresh_viewer();
  gmapsyn_test::load("no such map.bin");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_THAT(boxes()[0], HasSubstr("Error opening the binary file"));
}

TEST_F(GmapsynMaps, AHeaderClaimingATrillionPointsIsRefusedBeforeAnyStorage) {
  test_fixture::scratch dir("gm_huge");
  gmapsyn_test::map_spec spec;
  std::string bytes = gmapsyn_test::map_bytes(spec);
  const auto at = record_starts(bytes);
  // Record 9 begins with Nx, Ny, Nz.
  for (int a = 0; a < 3; ++a) {
    const std::uint32_t n = 10000;
    // The offset skips the 4-byte marker of the record and then 4 bytes per axis. 10000 is 0x2710,
    // so the bytes written are 0x10, 0x27, 0, 0. Record lengths are untouched, so the framing
    // stays valid and only the claimed size, 10^12 points, can give the file away.
    for (int b = 0; b < 4; ++b) bytes[at[8] + 4 + 4 * a + b] = static_cast<char>(n >> (8 * b));
  }
  std::ofstream("job.bin", std::ios::binary) << bytes;
  gmapsyn_test::load("job.bin");
  EXPECT_TRUE(gmapsyn_state.error_flag);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_THAT(boxes()[0], HasSubstr("(Grid size of FFT...)"));
  // Both arrays must still be unallocated: the size has to be weighed against the file before any
  // memory is requested, not after a failed allocation.
  EXPECT_FALSE(map_data.rho.allocated());
  EXPECT_FALSE(map_data.rhonew.allocated());
}

// ---------------------------------------------------- maps of the project's fourier

struct fourier_job {
  const char* code;
  const char* folder;   // of examples/
  const char* fixture;  // of tests/data/
  // Three lengths followed by three angles; the test compares them with the separate cell and ang
  // arrays through the offset 3 + k.
  std::array<float, 6> cell;
  std::array<int, 3> grid;
  const char* title;
  std::array<bool, 3> shape;
};

TEST_F(GmapsynMaps, MapsOfTheProjectsFourierMatchWhatScipyReads) {
  const std::string examples = std::string(TESS_DATA_DIR) + "/../../examples/";
  const fourier_job jobs[] = {
      {"si", "fourier", "fourier/bin_si.txt", {5.431f, 5.431f, 5.431f, 90, 90, 90}, {32, 32, 32},
       "silicon, fd-3m (origin choice 2)", {}},
      {"nacl", "fourier", "fourier/bin_nacl.txt", {5.64f, 5.64f, 5.64f, 90, 90, 90}, {32, 32, 32},
       "sodium chloride, fm-3m", {}},
      {"mono", "gmapsyn", "gmapsyn/bin_mono.txt", {7.25f, 5.62f, 9.08f, 90, 110, 90}, {32, 32, 64},
       "zn s o2, p 21/c, beta = 110 deg", {false, false, true}},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.code);
    test_fixture::scratch dir(std::string("gm_fourier_") + job.code);
    // The copies go to names relative to the scratch directory, so it must be set up before them.
    // The program run next and the load after it use the same relative names.
    for (const char* ext : {".inp", ".fou"})
      fsys::copy_file(examples + job.folder + "/" + job.code + ext, std::string(job.code) + ext);
    ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {std::string(job.code) + ".inp"}), 0);
    gmapsyn_test::fresh_viewer();
    gmapsyn_test::load(std::string(job.code) + ".bin");
    ASSERT_FALSE(gmapsyn_state.error_flag);
    const auto& f = fourier_input;
    EXPECT_THAT(f.title, HasSubstr(job.title)) << f.title;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(f.cell.cell[k], job.cell[k]);
      EXPECT_FLOAT_EQ(f.cell.ang[k], job.cell[3 + k]);
    }
    EXPECT_EQ(f.grid, job.grid);
    EXPECT_EQ(view_settings.true_shape, job.shape);
    EXPECT_EQ(f.synthesis, 1);
    EXPECT_EQ(gmapsyn_state.input_file, std::string(job.code) + ".inp");
    EXPECT_EQ(gmapsyn_state.binary_file, std::string(job.code) + ".bin");
    EXPECT_EQ(f.reflection_file, std::string(job.code) + ".fou");

    const auto rows = test_fixture::load_keyed_rows(job.fixture);
    const auto counts = rows.find("counts");
    ASSERT_NE(counts, rows.end());
    EXPECT_EQ(f.n_peaks, static_cast<int>(counts->second[1]));
    // Not every fixture has to carry a merged row; where there is none, the atom count goes
    // unchecked.
    if (const auto merged = rows.find("merged"); merged != rows.end()) {
      EXPECT_EQ(f.atoms.natoms, static_cast<int>(merged->second[0]));
    }
    const auto stats = rows.find("stats");
    ASSERT_NE(stats, rows.end());
    EXPECT_FLOAT_EQ(map_data.rho_average, static_cast<float>(stats->second[2]));
    EXPECT_FLOAT_EQ(map_data.rho_sigma, static_cast<float>(stats->second[3]));
    // The copy path keeps the stored extremes.
    EXPECT_FLOAT_EQ(map_data.rho_min, static_cast<float>(stats->second[0]));
    EXPECT_FLOAT_EQ(map_data.rho_max, static_cast<float>(stats->second[1]));
    int compared = 0;
    // Each row holds three indices counted from 1 and the density at that point. A fixture without
    // such rows would let this loop pass with nothing compared, which is what the count after it
    // guards against.
    for (auto [it, end] = rows.equal_range("rho"); it != end; ++it, ++compared) {
      const auto& v = it->second;
      EXPECT_FLOAT_EQ(map_data.rho(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])),
                      static_cast<float>(v[3]));
    }
    EXPECT_GT(compared, 100);
  }
}

// The bundled jobs: silicon's map with its tetrahedron, and the ASCII map of
// silicon converted and loaded.
TEST_F(GmapsynMaps, TheBundledSiliconExamples) {
  test_fixture::scratch dir("gm_examples");
  const std::string examples = std::string(TESS_DATA_DIR) + "/../../examples/";
  for (const char* name : {"fourier/si.inp", "fourier/si.fou", "gmapsyn/si.enl", "gmapsyn/si_ascii.asc"})
    fsys::copy_file(examples + name, fsys::path(name).filename());
  ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {"si.inp"}), 0);
  gmapsyn_test::load("si.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  gmapsyn_state.codefile = "si";
  go::calculate_bonds();
  ASSERT_FALSE(gmapsyn_state.error_flag);
  const auto& m = molecule_data;
  // One centre atom and its four neighbours. Entry 0 is the centre, so the distances are taken
  // from entry 1 on, and each must be a quarter of the cell's body diagonal: 5.431 * 1.73205 / 4 =
  // 2.3517.
  ASSERT_EQ(m.molecule_count, 5);
  for (int k = 1; k < 5; ++k) {
    float d2 = 0;
    for (int c = 0; c < 3; ++c) d2 += std::pow(m.at_bonds_o[k][c] - m.at_bonds_o[0][c], 2.0f);
    EXPECT_NEAR(std::sqrt(d2), 5.431f * std::sqrt(3.0f) / 4, 1e-4f) << k;
  }
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.at_bonds_o[0][c], 0.0f, 1e-5f);  // the centre atom

  // The second half needs an empty viewer, or the map and atoms loaded from si.bin could stand in
  // for those of the conversion.
  gmapsyn_test::fresh_viewer();
  const std::string before = read_file("si_ascii.asc");
  gmapsyn_state.file_kind = 2;
  gmapsyn_state.ascii_file = "si_ascii.asc";
  go::prep_plotting();
  ASSERT_FALSE(gmapsyn_state.error_flag);
  EXPECT_EQ(read_file("si_ascii.asc"), before);
  EXPECT_EQ(fourier_input.grid, (std::array<int, 3>{16, 16, 16}));
  // The full symmetry of a face-centred cubic group such as this one: 48 point operations times 4
  // lattice points.
  EXPECT_EQ(map_data.space_group.multiplicity, 192);
  // The densities of the text, z fastest, one line per (x, y) at its end.
  const auto lines = test_fixture::text_lines(before);
  ASSERT_GE(lines.size(), 256u);
  for (int i = 1; i <= 16; ++i)
    for (int j = 1; j <= 16; ++j) {
      std::istringstream values(lines[lines.size() - 256 + static_cast<std::size_t>((i - 1) * 16 + (j - 1))]);
      for (int k = 1; k <= 16; ++k) {
        float v = 0;
        values >> v;
        ASSERT_EQ(map_data.rho(i, j, k), v) << i << " " << j << " " << k;
      }
    }
}

// ------------------------------------------------------------- ASCII maps

// An ASCII map of the analytic density on the grid of spec, with
// tweak(lines) applied to its lines.
std::string ascii_map(const gmapsyn_test::map_spec& s, int peaks = 0) {
  // The position of each line matters, because the tests of bad maps replace lines by number.
  // Counted from 0: 2 cell lengths, 3 angles, 4 space group, 5 Hall symbol, 6 atom count, 7 and 8
  // atoms, 9 to 12 file names with the last one blank, 13 and 14 variables, 15 grid, 16
  // statistics, and the density from 17 on.
  std::ostringstream o;
  o << s.title << "\n04.04\n";
  o << s.cell[0] << " " << s.cell[1] << " " << s.cell[2] << "\n" << s.cell[3] << " " << s.cell[4] << " " << s.cell[5]
    << "\n";
  o << "P 1\nP 1\n2\n";
  o << "Si1 Si 0.125 0.125 0.125 0.46 1.0\nO2 O 0.5 0.25 0 1.5 0.5\n";
  o << "job.inp\njob.bin\njob.fou\n\n";
  o << "1 2 3 4 5 0 6 0 0  3  2.0 2.5\n";
  o << "12.5 1.0 1 0.0 2.0 0.0 " << peaks << "\n";
  o << s.grid[0] << " " << s.grid[1] << " " << s.grid[2] << " -2 2  0 1 0 1 0 1  " << 1.0 / s.grid[0] << " "
    << 1.0 / s.grid[1] << " " << 1.0 / s.grid[2] << "\n";
  o << "0.01 0.5\n";
  // Nine significant digits are enough to bring any float back unchanged from text, which lets the
  // tests compare densities exactly. The header above keeps the default six digits.
  o.precision(9);
  for (int i = 0; i < s.grid[0]; ++i)
    for (int j = 0; j < s.grid[1]; ++j) {
      for (int k = 0; k < s.grid[2]; ++k)
        o << " "
          << gmapsyn_test::analytic(static_cast<double>(i) / s.grid[0], static_cast<double>(j) / s.grid[1],
                                    static_cast<double>(k) / s.grid[2]);
      o << "\n";
    }
  return o.str();
}

TEST_F(GmapsynMaps, AnAsciiMapConvertsBesideItselfAndLoads) {
  test_fixture::scratch dir("gm_ascii");
  gmapsyn_test::map_spec spec;
  spec.cell = {5.1f, 6.2f, 7.3f, 90.0f, 103.5f, 90.0f};
  fsys::create_directories("maps.d");
  // Both names contain a dot on purpose: the one in the directory must survive, while the file
  // name is cut at its first dot, so the map becomes maps.d/job.bin.
  write_file("maps.d/job.v2.asc", ascii_map(spec));
  auto& s = gmapsyn_state;
  s.file_kind = 2;
  s.ascii_file = "maps.d/job.v2.asc";
  go::prep_plotting();
  ASSERT_FALSE(s.error_flag) << hl::transcript_text();
  EXPECT_TRUE(fsys::exists("maps.d/job.bin"));
  // No partial file may remain once the conversion has succeeded.
  EXPECT_FALSE(fsys::exists("maps.d/job.bin.part"));
  // The names stored in the map replace the program's.
  EXPECT_EQ(s.binary_file, "job.bin");
  const auto& f = fourier_input;
  EXPECT_EQ(f.title, spec.title);
  EXPECT_FLOAT_EQ(f.cell.ang[1], 103.5f);
  EXPECT_EQ(view_settings.true_shape, (std::array<bool, 3>{false, false, true}));
  ASSERT_EQ(f.atoms.natoms, 2);
  EXPECT_EQ(f.atoms.atom(2).lab.substr(0, 2), "O2");
  EXPECT_FLOAT_EQ(f.atoms.atom(2).x[1], 0.25f);
  EXPECT_FLOAT_EQ(f.atoms.atom(2).occ, 0.5f);
  EXPECT_EQ(f.list_option, 3);
  EXPECT_FLOAT_EQ(f.d_max, 2.5f);
  EXPECT_FLOAT_EQ(f.f000, 12.5f);
  EXPECT_FLOAT_EQ(map_data.rho_sigma, 0.5f);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 6; ++j)
      for (int k = 1; k <= 5; ++k)
        ASSERT_EQ(map_data.rho(i, j, k), gmapsyn_test::analytic((i - 1) / 8.0, (j - 1) / 6.0, (k - 1) / 5.0));
}

TEST_F(GmapsynMaps, BinaryNamesOfAsciiMaps) {
  const std::pair<const char*, const char*> rows[] = {
      {"si_ascii.asc", "si_ascii.bin"},
      {"job.v2.asc", "job.bin"},
      {"maps.d/job.asc", "maps.d/job.bin"},
      {"/data/run.1/si.asc.old", "/data/run.1/si.bin"},
      {"noext", "noext.bin"},
  };
  for (const auto& [asc, bin] : rows) EXPECT_EQ(go::ascii_map_binary_name(asc), bin) << asc;
}

TEST_F(GmapsynMaps, BadAsciiMapsNameTheItemAndLeaveTheOldMap) {
  test_fixture::scratch dir("gm_ascii_bad");
  gmapsyn_test::map_spec spec;
  const std::string good = ascii_map(spec);
  const auto lines = test_fixture::text_lines(good);
  const auto without_last_value = [&] {
    // Every density is written with a space before it, so erasing from the last space removes
    // exactly the last value and its line end. The grid has 8 * 6 * 5 = 240 values, hence the
    // expected complaint about value 240 of 240.
    std::string t = good;
    t.erase(t.find_last_of(' '));
    return t + "\n";
  };
  const auto replace_line = [&](std::size_t n, const std::string& text) {
    std::string t;
    for (std::size_t k = 0; k < lines.size(); ++k) t += (k == n ? text : lines[k]) + "\n";
    return t;
  };
  struct row {
    const char* what;
    std::string text;
    const char* item;
  } rows[] = {
      {"empty", "", "Title: missing"},
      {"cut after the cell", good.substr(0, good.find("P 1")), "Space-group symbol: missing"},
      {"a word for a cell length", replace_line(2, "5 six 7"), "Cell: not a number"},
      {"an unknown Hall symbol", replace_line(5, "Q 9 z"), "Hall symbol"},
      {"an atom without occupancy", replace_line(7, "Si1 Si 0.125 0.125 0.125 0.46"), "Atom 1"},
      {"a negative atom count", replace_line(6, "-3"), "Number of atoms"},
      {"a missing density value", without_last_value(), "Density value 240 of 240: missing"},
      {"a value too many", good + "0.5\n", "end of the map"},
      {"a zero grid", replace_line(15, "0 6 5 -2 2 0 1 0 1 0 1 0.125 0.1 0.2"), "Grid size"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The refresh comes before the file kind and name are set, since it resets the viewer's state.
    // The old job.bin is written anew for each row, so its survival is tested against every kind
    // of bad text: the target may be replaced only after the whole text has been read, including
    // the check that nothing follows the last density.
    gmapsyn_test::fresh_viewer();
    write_file("job.bin", "an old map");
    write_file("job.asc", r.text);
    gmapsyn_state.file_kind = 2;
    gmapsyn_state.ascii_file = "job.asc";
    go::prep_plotting();
    EXPECT_TRUE(gmapsyn_state.error_flag);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_THAT(b[0], HasSubstr("Error reading the Ascii File...("));
    EXPECT_THAT(b[0], HasSubstr(r.item));
    EXPECT_EQ(read_file("job.bin"), "an old map");
    EXPECT_FALSE(fsys::exists("job.bin.part"));
    EXPECT_FALSE(map_data.rho.allocated());
  }
}

TEST_F(GmapsynMaps, AnAsciiMapAnnouncingPeaksConvertsButDoesNotLoad) {
  test_fixture::scratch dir("gm_ascii_peaks");
  // The header announces four peaks but the text ends with the density. The converter carries the
  // count over, and the loader then misses the list and names the count, as for a binary map cut
  // at its peaks. The converted file stays on disk although the load is refused.
  write_file("job.asc", ascii_map({}, 4));
  gmapsyn_state.file_kind = 2;
  gmapsyn_state.ascii_file = "job.asc";
  go::prep_plotting();
  EXPECT_TRUE(gmapsyn_state.error_flag);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_THAT(boxes()[0], HasSubstr("Error reading the binary file...(Number of Peaks ...)"));
  EXPECT_TRUE(fsys::exists("job.bin"));
}

}  // namespace
