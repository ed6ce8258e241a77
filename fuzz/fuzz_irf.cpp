// The resolution-file reader on any input, in each layout (constant
// wavelength, the two tables, time of flight), for two patterns that share
// the file, with the listing and the instrumental widths of the tables.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fortio.h"
#include "fuzz_pravon.h"
#include "pn_irf.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace {

const std::string& folder() {
  // The path ends in a slash, so file names are appended to it directly.
  static const std::string dir = fuzz_pravon::scratch_folder("fuzz_irf");
  return dir;
}

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  // The 2 covers patterns 1 and 2 used below; each gets room for 20 points.
  fuzz_pravon::quiet_engine(folder(), 2, 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string file = folder() + "input.irf";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  namespace io = pravon_inout;
  namespace ir = instrumental_resolution;
  auto& rs = pravon_params::refinement_state;
  rs.Nph = 2;
  const int layouts[][2] = {{1, 0}, {-1, 0}, {4, 0}, {8, 0}, {5, 1}, {6, 1}};
  for (const auto& [res, uni] : layouts) {
    ir::clear_irf_values();
    // Both patterns are set before either is read, so reading pattern 1 already finds pattern 2
    // naming the same file.
    for (int p = 1; p <= 2; ++p) {
      rs.pattern[p] = pravon_params::pattern_state{};
      rs.pattern[p].Res = res;
      rs.pattern[p].Uni = uni;
      io::resolution_file[p] = file;
    }
    fortio::open(7, folder() + "listing.txt", fortio::file_status::replace);
    for (int p = 1; p <= 2; ++p) {
      // A flag left by an earlier layout or input must not end this loop.
      io::inout_error_state = io::error_state_type{};
      ir::read_irf(p);
      // Leaves only this layout: a failure on pattern 1 skips pattern 2, but unit 7 is still
      // closed.
      if (io::inout_error_state.flag != 0) break;
      ir::write_irf_info(p);
      if (uni == 0) {
        for (float tt : {5.0f, 45.0f, 120.0f}) {
          // Caught per angle, so a stop at 5 still lets 45 and 120 run.
          try {
            ir::apply_irf_cw(p, 2, 1, tt, 0.1f, 0.3f, 0.9f);
          } catch (const io::program_stop&) {
          }
        }
      }
    }
    fortio::close(7);
  }
  ir::clear_irf_values();
  return 0;
}
