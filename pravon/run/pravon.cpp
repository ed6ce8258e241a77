// One run of a job.
#include "pravon.h"

#include <cstdlib>
#include <string>

#include "TSLB_string_util.h"
#include "extinction_correction.h"
#include "fexpu.h"
#include "fsim_anl.h"
#include "fortio.h"
#include "fwrite_out.h"
#include "fxtal.h"
#include "pn_pcr.h"
#include "pnutil.h"
#include "pravon_2k.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"

namespace {

using pravon_inout::mess_cons;
using pravon_inout::stop_cond;

// One record on the listing (7) and the summary (8).
void both_listings(const std::string& line) {
  fortio::write_record(7, line);
  fortio::write_record(8, line);
}

// Looks at the flag that earlier steps leave behind, so it has to follow each step that may set
// it, before the next one relies on the result. new_run resets the flag.
void stop_on_file_error() {
  if (pravon_inout::inout_error_state.flag != 0) stop_cond(pravon_inout::inout_error_state.message, 1);
}

void write_findfmt_lines() {
  const auto& m = string_utilities::findfmt_message;
  // The second bound keeps the loop inside the message array even if the line count is larger.
  for (int i = 0; i < m.nlines && i < static_cast<int>(m.txt.size()); ++i) mess_cons(m.txt[i]);
}

void write_header() {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  both_listings("");
  both_listings("");
  both_listings(stars);
  both_listings(std::string(8, ' ') + pravon_2k::program_line());
  both_listings(stars);
  both_listings(std::string(23, ' ') + "M U L T I -- P A T T E R N");
  both_listings(std::string(12, ' ') + "Rietveld, Profile Matching & Integrated Intensity");
  both_listings(std::string(17, ' ') + "Refinement of X-ray and/or Neutron Data");
  both_listings("");
  both_listings("");
}

}  // namespace

// Takes a job from opening its files through reading, set-up and calculation to closing the
// listings. Errors found on the way go to stop_cond. A caller that runs several jobs calls new_run
// before each, as run_series does, because the state is shared.
void pravon(int use_new_file) {
  pravon_params::refinement_state_type& rs = pravon_params::refinement_state;
  // A job never inherits the per-pattern names of an earlier multi-pattern job.
  pravon_inout::pattern_suffix_mode = 0;

  pravon_util::ggtim(1);
  // Forgets write failures of an earlier run, so the check at the end concerns this run alone.
  fortio::clear_write_failure();
  pravon_inout::openfile(use_new_file == 1 ? -1 : 1, 1, 1);
  stop_on_file_error();
  pravon_inout::openfile(2, 1, 1);
  stop_on_file_error();

  write_header();
  std::string date, time;
  pravon_util::fecha(date, time);
  both_listings(pravon_util::run_date_text);
  both_listings("");
  const std::string start = " => START Date:" + pravon_util::date_text(date) + "  Time => " +
                            pravon_util::time_text(time);
  mess_cons(" ");
  mess_cons(start);
  both_listings(" => PCR file code: " + fortio::trim(pravon_inout::job_code));

  int status = 0;
  mess_cons(" => Reading control file *.PCR ...");
  read_pcr_mod::read_pcr();
  stop_on_file_error();
  if (string_utilities::findfmt_error_code != 0) {
    mess_cons(" Error reading the PCR file:");
    write_findfmt_lines();
    stop_cond(" Program interrupted", 1);
  }
  // Has to wait for the control file: new_run sets NPATT to 0, and the reading supplies the count.
  if (rs.NPATT > 1) pravon_inout::openfile(1000, 1, 1);

  write_out_mod::write_out();
  stop_on_file_error();
  // Only a positive code stops the run here, whereas after the reading any nonzero code does.
  if (string_utilities::findfmt_error_code > 0) {
    mess_cons(" Error during treating the content of the PCR file:");
    write_findfmt_lines();
    stop_cond(" Program interrupted", 1);
  }

  // The sign of Cry plays no part in the choice: 3 and -3 both select simulated annealing, 2 and
  // -2 the Monte-Carlo search, and other values, 0 included, go to iter.
  switch (std::abs(rs.Cry)) {
    case 3:
      simulated_annealing(1, rs.Nre);
      break;
    case 2:
      monte(1);
      break;
    default:
      iter(status, rs.n_refined);  // a divergence or singular matrix ends the program
      break;
  }
  // Only iter is handed status, so after the other two methods it is still 0 and exput always
  // runs.
  if (status == 0) exput(pravon_params::NPHT);
  if (extinction_correction::err_extinction != 0)
    mess_cons(fortio::fixlen(extinction_correction::err_extinction_mess, 120));

  pravon_util::ggtim(2);
  pravon_util::fecha(date, time);
  both_listings("");
  both_listings(" => Run finished at: " + pravon_util::run_date_text);
  mess_cons(" ");
  mess_cons(" => END   Date:" + pravon_util::date_text(date) + "  Time => " +
            pravon_util::time_text(time));
  // The listings are closed before the write-failure check, so the check comes after the last
  // output to them. Closing them also lets keep_result_files delete them.
  fortio::close(7);
  fortio::close(8);
  pravon_inout::stop_on_write_failure();
}

namespace pravon_run {

// Resets at two depths: both starts close units, release the arrays and clear the error and reader
// state, while a start outside a series also resets the file table, the clock and the allocation
// hook.
void new_run(run_start from) {
  const bool series = from == run_start::series;
  for (int unit = 1; unit <= 99; ++unit) {
    if (unit == fortio::unit_stdin || unit == fortio::unit_stdout) continue;
    // Units 33 and 34 carry the log of the two sequential variants. run_series goes on writing to
    // it between runs, so it must stay open.
    if (series && (unit == 33 || unit == 34)) continue;
    if (fortio::is_open(unit)) fortio::close(unit);
  }
  pravon_params::deallocate_all();
  // allocate_arrays adds each size to this total, so without the reset the sizes of successive
  // runs would pile up.
  pravon_params::refinement_state.memory_total = pravon_params::fixed_part_bytes;
  pravon_params::refinement_state.NPATT = 0;
  pravon_inout::inout_error_state = pravon_inout::error_state_type{};
  read_intens::reset_reader_state();
  string_utilities::findfmt_error_code = 0;
  string_utilities::init_findfmt(0);
  // The file table must survive within a series, since run_series sets only the data name and
  // extension of pattern 1 afresh.
  if (series) return;
  pravon_params::allocation_refused = nullptr;
  pravon_inout::reset_file_table();
  pravon_util::set_clock({});
}

}  // namespace pravon_run
