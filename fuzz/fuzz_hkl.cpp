// The reflection-file reader of the refinement program: the input's first byte
// chooses the layout (Irf 1, 2 or 3), whether the phase is magnetic and
// whether it has a propagation vector; the rest is the phase's .hkl file. A
// stop of the run is the reader's refusal; anything else (a crash, an
// out-of-bounds access, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "fuzz_pravon.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;

const std::string& folder() {
  static const std::string dir = fuzz_pravon::scratch_folder("fuzz_hkl");
  return dir;
}

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  fuzz_pravon::quiet_engine(folder(), 1, 3000);
  auto& rs = pp::refinement_state;
  rs.MaxREFLT = 200;
  rs.MaxPARAM = 10;
  rs.Nph = 1;
  pp::allocate_arrays();
  auto& pat = rs.pattern[1];
  pat.Uni = 0;
  pat.Job = 1;
  pat.lambda1 = 1.5406f;
  pat.Thmin = 5.0f;
  pat.Step = 0.05f;
  pat.Thmax = 150.0f;
  pat.Wdt = 2.0f;
  pat.const_step = 1;
  pat.NPTS = 2901;
  for (int i = 1; i <= pat.NPTS; ++i) pp::TXV(i, 1) = 5.0f + 0.05f * (i - 1);
  pat.work_W = {0.0f, 0.01f, 0.01f};
  auto& phase = rs.phase[1];
  crystal_types::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, phase.phase_cell);
  crystallographic_symmetry::set_spacegroup("P m -3 m", phase.phase_spacegroup);
  for (int i = 0; i < 3; ++i) pp::cellx.metric[i][i] = phase.phase_cell.GR[i][i];
  auto& pps = rs.phase_pattern[1][1];
  pps.contrib = 1;
  pps.Npr = 5;
  pps.cell_volume = phase.phase_cell.cell_vol;
  pps.prof_param[pp::prof_slot::Scale].value = 1.0f;
  phase.phase_kvectors[1][1].value = 0.5f;
  pravon_inout::job_code = folder() + "job";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  prepare();
  fuzz_pravon::write_input(folder() + "job1.hkl", data, size);
  fortio::open(7, folder() + "job.out", fortio::file_status::replace);
  auto& rs = pp::refinement_state;
  auto& phase = rs.phase[1];
  auto& pps = rs.phase_pattern[1][1];
  const int mode = data[0];
  pps.Irf = 1 + mode % 3;
  phase.Jbt = (mode / 3) % 2 == 1 ? 1 : 2;
  phase.Nvk = (mode / 6) % 2;
  phase.Sol = (mode / 12) % 2;
  pps.n_refl = 0;
  pravon_inout::inout_error_state = {};
  try {
    reflections_mod::reflec(1, rs.MaxREFLT, 1);
  } catch (const pravon_inout::program_stop&) {
  }
  fortio::close(15);
  fortio::close(7);
  return 0;
}
