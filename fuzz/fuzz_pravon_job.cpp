// A whole refinement job in process on any input: the control file read, the
// run set up (data files read, reflections generated, codes treated) and one
// least-squares cycle, as the program runs a job. Whatever the input, the job
// must end in a stop of the run or go through, never crash, read out of
// bounds or hang.
//
// The input is the control file, optionally followed by further files of the
// job, each after a line "@@FILE <name>" (the name of letters, digits, "_"
// and "." only, written beside the control file): the seeds carry the
// bundled example's data file and the test jobs' reflection files so.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "fuzz_pravon.h"
#include "fwrite_out.h"
#include "fxtal.h"
#include "pn_irf.h"
#include "pn_pcr.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"

namespace {

const std::string& folder() {
  static const std::string dir = fuzz_pravon::scratch_folder("fuzz_pravon_job");
  return dir;
}

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  fuzz_pravon::quiet_engine(folder(), pravon_params::NPATT, 4000);
  // Room for the example's reflections and parameters: a job of the size of
  // the seeds gets through to its cycle.
  auto& rs = pravon_params::refinement_state;
  rs.MaxREFLT = 600;
  rs.MaxPARAM = 60;
  rs.MaxOVERL = 200;
  pravon_params::deallocate_all();
  pravon_params::allocate_arrays();
  static std::istringstream no_reply;
  fortio::redirect_unit(5, no_reply);
}

bool plain_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

// Writes the control file and the further files of the input, in a folder
// emptied of the files of the inputs before.
void write_job(std::string_view text) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder(), ec))
    if (e.path().filename() != "messages.txt") std::filesystem::remove_all(e.path(), ec);
  const std::string_view marker = "\n@@FILE ";
  std::size_t end = text.find(marker);
  std::ofstream(folder() + "job.pcr", std::ios::binary | std::ios::trunc) << text.substr(0, end);
  while (end != std::string_view::npos) {
    const std::size_t name_at = end + marker.size();
    const std::size_t line_end = text.find('\n', name_at);
    if (line_end == std::string_view::npos) return;
    const std::string_view name = text.substr(name_at, line_end - name_at);
    end = text.find(marker, line_end);
    if (!plain_name(name) || name == "job.pcr") continue;
    std::ofstream(folder() + std::string(name), std::ios::binary | std::ios::trunc)
        << text.substr(line_end + 1, end == std::string_view::npos ? std::string_view::npos : end - line_end - 1);
  }
}

// What the program's end closes, and the error states and readers' memory
// that a stopped job leaves behind (the next job starts as the program's
// loop over jobs starts one).
void end_job() {
  pravon_inout::close_units();
  pravon_inout::inout_error_state = pravon_inout::error_state_type{};
  read_intens::reset_reader_state();
  string_utilities::findfmt_error_code = 0;
  string_utilities::init_findfmt(0);
  instrumental_resolution::clear_irf_values();
  fortio::clear_write_failure();
}

// The job as the program's run does it, up to the end of the first cycle.
void run_job() {
  namespace io = pravon_inout;
  auto& rs = pravon_params::refinement_state;
  io::openfile(1, 1, 1);
  if (io::inout_error_state.flag != 0) return;
  io::openfile(2, 1, 1);
  if (io::inout_error_state.flag != 0) return;
  read_pcr_mod::read_pcr();
  if (io::inout_error_state.flag != 0 || string_utilities::findfmt_error_code != 0) return;
  if (rs.NPATT > 1) io::openfile(1000, 1, 1);
  write_out_mod::write_out();
  if (io::inout_error_state.flag != 0 || string_utilities::findfmt_error_code > 0) return;
  // Global searches run many configurations: their set-up is the part
  // fuzzed.
  if (std::abs(rs.Cry) >= 2) return;
  rs.NCY = 1;
  int status = 0;
  iter(status, rs.n_refined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare();
  write_job(std::string_view(reinterpret_cast<const char*>(data), size));
  namespace io = pravon_inout;
  io::job_code = folder() + "job";
  io::pattern_data_file[1] = folder() + "job";
  io::pattern_data_ext[1].clear();
  try {
    run_job();
  } catch (const io::program_stop&) {
  }
  end_job();
  return 0;
}
