// The Fourier program's maps: the synthesis rules on one-reflection maps, the
// silicon and rock-salt densities against cctbx's fft_map and their
// Patterson maps against numpy, the peaks at the atom sites, the distances,
// and the binary map file as scipy and a gfortran reader read it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "four_fft.h"
#include "fourier_test_util.h"
#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace {

using fourier_test::fs;
using fourier_test::read_control;
using fourier_test::scratch;
using fourier_test::write_file;
using records = std::vector<std::vector<std::uint8_t>>;

// The map of a control file and its reflections, one value per x along a
// for y = z = 0.
std::vector<float> map_along_a(const std::string& inp, const std::string& fou) {
  write_file("job.fou", fou);
  read_control(inp, true);
  EXPECT_FALSE(fs.err);
  four_fft::do_fft(fs);
  EXPECT_FALSE(fs.err);
  return std::vector<float>(fs.rho.begin(), fs.rho.begin() + fs.grid[0]);
}

TEST(Synthesis, OneReflectionMapsFollowTheSignAndStorageRules) {
  scratch dir("synthesis");
  const float pi2 = static_cast<float>(2.0 * M_PI);
  struct map_case {
    std::string group, fou, extra;
    float amplitude, phase_deg, offset;  // rho(x) = offset + amplitude cos(2 pi x + phase)
  };
  const map_case cases[] = {
      // P1, (1 0 0), Fobs 10, phase 0, V 100: 0.1 cos(2 pi x).
      {"P 1", "1 0 0 10 9 0\n", "", 0.1f, 0.0f, 0.0f},
      // (-1 0 0) is stored at (1 0 0), conjugated: the map keeps its sign of x.
      {"P 1", "-1 0 0 10 9 30\n", "", 0.1f, 30.0f, 0.0f},
      // In P-1 both operators reach the same index; the later one's
      // (conjugated) value stays.
      {"P -1", "1 0 0 10 9 30\n", "", 0.1f, 30.0f, 0.0f},
      // F000 and the scale: K (F000 + ...), F000 not divided by V.
      {"P 1", "1 0 0 10 9 0\n", "f000 2 3\n", 0.3f, 0.0f, 6.0f},
      // Fcal synthesis and the difference map.
      {"P 1", "1 0 0 10 4 0\n", "four fcal\n", 0.04f, 0.0f, 0.0f},
      {"P 1", "1 0 0 10 4 60\n", "four diff\n", 0.06f, -60.0f, 0.0f},
      // The reflection (0 0 0) lands at the origin and adds to F000.
      {"P 1", "1 0 0 10 9 0\n0 0 0 50 50 0\n", "", 0.1f, 0.0f, 0.5f},
      // Filters: a negative Fobs fails nsig*sigma <= Fobs; s = smin is kept.
      {"P 1", "1 0 0 10 9 0\n2 0 0 -5 9 0\n", "", 0.1f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    const std::string inp = "cell 10 1 10 90 90 90\nspgr " + c.group + "\nfour fobs\nfile fou job.fou\n" + c.extra;
    const std::vector<float> row = map_along_a(inp, c.fou);
    const int nx = fs.grid[0];
    for (int i = 0; i < nx; ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(nx);
      const float expected = c.offset + c.amplitude * std::cos(pi2 * x + c.phase_deg * pi2 / 360.0f);
      EXPECT_NEAR(row[static_cast<std::size_t>(i)], expected, 1e-6f) << c.group << " " << c.fou << c.extra << " x=" << x;
    }
  }
  EXPECT_EQ(fs.reflections_used, 1);
  // Patterson: (F^2, 0) takes no phase shift from the translations, since
  // |F(hR)|^2 = |F(h)|^2. In P 21 the operator (-x, y+1/2, -z) brings
  // (0 1 1) to (0 1 -1), stored as (0 -1 1) with +F^2, not -F^2.
  write_file("job.fou", "0 1 1 3 3 0\n");
  read_control("cell 10 10 1 90 90 90\nspgr P 21\nfour patt fosq\nfile fou job.fou\n", true);
  four_fft::do_fft(fs);
  EXPECT_NEAR(fs.rho[0], 2 * 9.0f / 100.0f, 1e-6f);
  EXPECT_EQ(fs.map_step, (std::array<float, 3>{1.0f / fs.grid[0], 1.0f / fs.grid[1], 1.0f / fs.grid[2]}));
}

// The map of a .bin file, first index fastest.
std::vector<float> map_of(const records& r, const std::array<int, 3>& g) {
  std::vector<float> rho(static_cast<std::size_t>(g[0] * g[1] * g[2]));
  for (int i = 0; i < g[0]; ++i)
    for (int j = 0; j < g[1]; ++j) {
      const auto& rec = r[static_cast<std::size_t>(10 + i * g[1] + j)];
      fortio::le_reader rd(rec);
      for (int k = 0; k < g[2]; ++k) rho[static_cast<std::size_t>(i + g[0] * (j + g[1] * k))] = rd.f32();
    }
  return rho;
}

struct job_case {
  const char* code;
  float bond;         // shortest distance in the listing
  int atoms, peaks;
};
const job_case jobs[] = {{"si", 2.3517f, 1, 1}, {"nacl", 2.8200f, 2, 2}};

TEST(Examples, DensityAgreesWithCctbxAndPattersonWithNumpy) {
  for (const auto& job : jobs) {
    scratch dir(std::string("dens_") + job.code);
    fourier_test::copy_example(job.code);
    ASSERT_EQ(fourier_test::run({job.code}).status, 0);
    const records r = four_operations::read_unformatted_records(std::string(job.code) + ".bin");
    ASSERT_GT(r.size(), 11u);
    const std::array<int, 3> g{32, 32, 32};
    const std::vector<float> rho = map_of(r, g);
    // The Patterson map of the same reflections.
    std::string inp = fourier_test::read_file(std::string(job.code) + ".inp");
    inp.replace(inp.find("four fobs"), 9, "four patt fosq");
    write_file("patt.inp", inp);
    ASSERT_EQ(fourier_test::run({"patt"}).status, 0);
    const std::vector<float> patt = map_of(four_operations::read_unformatted_records("patt.bin"), g);
    const auto rows = test_fixture::load_keyed_rows(std::string("fourier/map_") + job.code + ".txt");
    int n = 0;
    for (const auto& [kind, v] : rows) {
      const std::size_t p = static_cast<std::size_t>((v[0] - 1) + 32 * ((v[1] - 1) + 32 * (v[2] - 1)));
      // Only one member of each Friedel pair is summed, without F000:
      // 2 (rho/K - F000) = rho_ref - F(000)/V.
      if (kind == "rho") {
        EXPECT_NEAR(2.0 * rho[p], v[3], 2e-4 * 60) << job.code << " " << v[0] << " " << v[1] << " " << v[2];
      } else if (kind == "patt") {
        EXPECT_NEAR(2.0 * patt[p], v[3], 2e-4 * 4000) << job.code << " patt " << v[0];
      }
      ++n;
    }
    EXPECT_GT(n, 600);
  }
}

TEST(Examples, PeaksSitOnTheAtomsAndTheListingHoldsTheBonds) {
  for (const auto& job : jobs) {
    scratch dir(std::string("peaks_") + job.code);
    fourier_test::copy_example(job.code);
    ASSERT_EQ(fourier_test::run({job.code}).status, 0);
    ASSERT_EQ(fs.npeaks_found, job.peaks);
    ASSERT_EQ(fs.atoms.natoms, job.atoms);
    // Every peak is an image of one atom's site (within 0.05 A), and every
    // atom has its peak.
    for (int k = 1; k <= job.atoms; ++k) {
      bool matched = false;
      for (const auto& line : test_fixture::file_lines(std::string(job.code) + ".pks")) {
        float x, y, z;
        if (std::sscanf(line.c_str(), " Pk_%*d %f %f %f", &x, &y, &z) != 3) continue;
        for (int op = 0; op < fs.spacegroup.multiplicity; ++op) {
          auto im = crystallographic_symmetry::applyso(fs.spacegroup.operators[static_cast<std::size_t>(op)],
                                                       fs.atoms.atom(k).x);
          float d2 = 0.0f;
          const float xyz[3] = {x, y, z};
          for (int a = 0; a < 3; ++a) {
            const float d = xyz[a] - im[a] - std::round(xyz[a] - im[a]);
            d2 += d * d * fs.cell.cell[a] * fs.cell.cell[a];
          }
          if (std::sqrt(d2) < 0.05f) matched = true;
        }
      }
      EXPECT_TRUE(matched) << job.code << " atom " << k;
    }
    const std::string listing = fourier_test::read_file(std::string(job.code) + ".fout");
    EXPECT_NE(listing.find(fortio::edit("F9.4", job.bond)), std::string::npos) << job.code;
  }
}

TEST(BinaryFile, RecordsMatchScipyAndGfortranReadersAndTheLibraryImages) {
  for (const auto& job : jobs) {
    scratch dir(std::string("bin_") + job.code);
    fourier_test::copy_example(job.code);
    ASSERT_EQ(fourier_test::run({job.code}).status, 0);
    const records r = four_operations::read_unformatted_records(std::string(job.code) + ".bin");
    const auto rows = test_fixture::load_keyed_rows(std::string("fourier/bin_") + job.code + ".txt");
    std::size_t sizes = 0;
    for (const auto& [kind, v] : rows) {
      if (kind == "size") {
        ASSERT_LE(static_cast<std::size_t>(v[0]), r.size());
        EXPECT_EQ(r[static_cast<std::size_t>(v[0]) - 1].size(), static_cast<std::size_t>(v[1])) << "record " << v[0];
        ++sizes;
      } else if (kind == "gfortran_grid" || kind == "grid") {
        EXPECT_EQ(fs.grid, (std::array<int, 3>{int(v[0]), int(v[1]), int(v[2])}));
      } else if (kind == "gfortran_counts" || kind == "counts") {
        EXPECT_EQ(fs.atoms.natoms, int(v[0]));
        EXPECT_EQ(fs.npeaks_found, int(v[1]));
      } else if (kind == "gfortran_stats" || kind == "stats") {
        EXPECT_FLOAT_EQ(fs.rho_min, float(v[0]));
        EXPECT_FLOAT_EQ(fs.rho_max, float(v[1]));
        EXPECT_NEAR(fs.rho_average, float(v[2]), 1e-6);
        EXPECT_FLOAT_EQ(fs.rho_sigma, float(v[3]));
      } else if (kind == "rho") {
        const auto& rec = r[static_cast<std::size_t>(10 + (v[0] - 1) * 32 + (v[1] - 1))];
        fortio::le_reader rd(std::span<const std::uint8_t>(rec).subspan(static_cast<std::size_t>(4 * (v[2] - 1)), 4));
        EXPECT_FLOAT_EQ(rd.f32(), float(v[3]));
      } else if (kind == "gfortran_columns") {
        EXPECT_EQ(fs.columns[0], int(v[0]));
        EXPECT_EQ(fs.list_option, int(v[9]));
      }
    }
    // 10 header records, 32 x 32 map records, and the merged atoms.
    EXPECT_EQ(sizes, r.size());
    EXPECT_EQ(r.size(), 10u + 32 * 32 + 2);
    // Records 3, 4, 6 and 13 are the library's images.
    const auto cell = crystal_types::write_image(fs.cell);
    EXPECT_TRUE(std::equal(cell.begin(), cell.end(), r[2].begin()));
    const auto spg = crystallographic_symmetry::write_image(fs.spacegroup);
    EXPECT_TRUE(std::equal(spg.begin(), spg.end(), r[3].begin() + 20));
    EXPECT_EQ(std::string(r[3].begin(), r[3].begin() + 20), fs.spacegroup_symbol);
    for (int k = 1; k <= fs.atoms.natoms; ++k) {
      const auto img = atom_module::write_image(fs.atoms.atom(k));
      EXPECT_TRUE(std::equal(img.begin(), img.end(), r[5].begin() + 292 * (k - 1)));
    }
    atom_module::atom_list_type back;
    atom_module::allocate_atom_list(1, back);
    atom_module::read_image(std::span<const std::uint8_t, 292>(r.back().data(), 292), back.atom(1));
    EXPECT_EQ(fortio::trim(back.atom(1).lab), fortio::trim(fs.atoms.atom(1).lab));
    EXPECT_EQ(std::string(r[1].begin(), r[1].end()), "04.04");
  }
}

// The file is the map's transpose in x and z, made in tiles: grids that
// end tiles part way (x or z below, at or just past a tile of 16 values)
// must give every value at its place. Each value of the map is its own
// index, so that a value in the wrong place shows.
TEST(BinaryFile, EveryDensityRecordHoldsTheMapsRunAlongZ) {
  const std::array<int, 3> grids[] = {{45, 37, 29}, {5, 3, 40}, {16, 2, 16}, {33, 4, 17}, {2, 2, 1}};
  for (const auto& g : grids) {
    scratch dir("bin_tiles");
    write_file("job.fou", "1 0 0 10 9 0\n");
    read_control("cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\nfile bin\n", true);
    ASSERT_FALSE(fs.err);
    fs.grid = g;
    fs.rho.resize(static_cast<std::size_t>(g[0] * g[1] * g[2]));
    for (std::size_t k = 0; k < fs.rho.size(); ++k) fs.rho[k] = static_cast<float>(k);
    four_operations::generate_filebin(fs);
    ASSERT_FALSE(fs.err);
    const records r = four_operations::read_unformatted_records("job.bin");
    ASSERT_EQ(r.size(), 10u + static_cast<std::size_t>(g[0] * g[1])) << g[0] << " " << g[1] << " " << g[2];
    EXPECT_EQ(map_of(r, g), fs.rho) << g[0] << " " << g[1] << " " << g[2];
  }
}

TEST(BinaryFile, WithoutAtomsOrPeaksTheRecordsAreEmptyOrAbsent) {
  scratch dir("bin_empty");
  write_file("job.fou", "1 0 0 10 9 0\n");
  write_file("job.inp", "cell 8 16 32 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\nfile bin\ngrid 8 16 32\n");
  ASSERT_EQ(fourier_test::run({"job"}).status, 0);
  const std::string bytes = fourier_test::read_file("job.bin");
  const records r = four_operations::read_unformatted_records("job.bin");
  ASSERT_EQ(r.size(), 10u + 8 * 16);
  EXPECT_EQ(r[4], (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(r[5].empty());  // stored as the two markers 0 and 0
  EXPECT_EQ(r[10].size(), 4u * 32);
  // Record 2 takes 13 bytes on disk; record 8 ends with the peak count 0.
  const std::string rec2(bytes.begin() + 88, bytes.begin() + 101);
  EXPECT_EQ(rec2, std::string("\x05\0\0\0" "04.04" "\x05\0\0\0", 13));
  EXPECT_EQ(std::vector<std::uint8_t>(r[7].end() - 4, r[7].end()), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // A run without "file bin" writes none.
  write_file("job.inp", "cell 8 16 32 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\n");
  std::filesystem::remove("job.bin");
  ASSERT_EQ(fourier_test::run({"job"}).status, 0);
  EXPECT_FALSE(fortio::file_exists("job.bin"));
}

}  // namespace
