// The integrated-intensity reader of the refinement program: the input's
// first byte chooses the phase's data setting (time of flight or not, a
// propagation vector, the extinction model, magnetic or nuclear kind); the
// rest is the phase's .int file. A stop of the run is the reader's refusal;
// anything else (a crash, an out-of-bounds access, a hang) is a fault.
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
  static const std::string dir = fuzz_pravon::scratch_folder("fuzz_int");
  return dir;
}

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  fuzz_pravon::quiet_engine(folder(), 1, 20);
  auto& rs = pp::refinement_state;
  rs.MaxREFLT = 60;
  rs.Nph = 1;
  pp::allocate_arrays();
  auto& phase = rs.phase[1];
  crystal_types::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, phase.phase_cell);
  phase.spgr_symbol = fortio::fixlen("P 21/c", 20);
  crystallographic_symmetry::set_spacegroup("P 21/c", phase.phase_spacegroup);
  phase.Laue = crystallographic_symmetry::get_laue_num(phase.phase_spacegroup.laue_class);
  phase.phase_kvectors[1][1].value = 0.5f;
  auto& pps = rs.phase_pattern[1][1];
  pps.contrib = 1;
  pps.Irf = 4;
  pps.cell_volume = phase.phase_cell.cell_vol;
  pps.prof_param[pp::prof_slot::Scale].value = 1.0f;
  rs.pattern[1].W_PAT = 1.0f;
  pravon_inout::job_code = folder() + "job";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  prepare();
  fuzz_pravon::write_input(folder() + "job1.int", data, size);
  fortio::open(7, folder() + "job.out", fortio::file_status::replace);
  auto& rs = pp::refinement_state;
  auto& phase = rs.phase[1];
  auto& pps = rs.phase_pattern[1][1];
  const int mode = data[0];
  pps.Jtyp = mode % 2 == 1 ? -1 : 0;
  phase.Nvk = (mode / 2) % 2;
  phase.Ext_Model = (mode / 4) % 5;
  phase.Jbt = (mode / 20) % 2 == 1 ? 10 : 0;
  rs.pattern[1].Iwg = (mode / 40) % 2;
  phase.n_int_refl = 0;
  pravon_inout::inout_error_state = {};
  try {
    reflections_mod::read_integ_hkl(1, 1);
  } catch (const pravon_inout::program_stop&) {
  }
  fortio::close(15);
  fortio::close(7);
  return 0;
}
