// sxr_run: the steps of one run in order.
#include "sxr_run.h"

#include "fortio.h"
#include "sxr_host.h"
#include "fortio_stop.h"
#include "sxr_control.h"
#include "sxr_layouts.h"
#include "sxr_merge.h"
#include "sxr_output.h"
#include "sxr_state.h"
#include "twin_mod.h"
#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"

namespace sxredux {

namespace {

// Carries a run through its phases: settings and files, reading and sorting, reduction, closing.
// Any step may end the run by throwing program_stop, which sxredux_main catches and turns into the
// exit status. finish_run follows in both cases, since the file units and the comparison
// tolerances live outside the state object and would otherwise carry over into a later run in the
// same process.
void banner() {
  say("(a)", "       ===============================");
  say("(a)", "       DATA REDUCTION PROGRAM: Sxredux");
  say("(a)", "       ===============================");
  say("(a)", "       Version: 12-3-2005");
  say("(a)", "       ");
}

void open_output(int unit, const std::string& name) {
  if (!fortio::open(unit, name, fortio::file_status::replace).ok())
    stop_run(" => File: " + name + " cannot be opened for writing!");
}

}  // namespace

void setup_run(reduction_state& rs, std::span<const std::string> args) {
  // The caller may pass in a state already used by an earlier run, so it is cleared before
  // anything is read into it. The twin law is kept outside the state and needs its own reset.
  reset_state(rs);
  twin_mod::reset_twinlaw();
  reduction_settings& s = rs.set;
  if (!args.empty()) open_control_file(rs, args[0]);
  banner();
  // The flag is false after the reset, so only open_control_file can have set it.
  if (s.control_mode)
    read_control_settings(rs);
  else
    read_prompt_settings(rs);
  check_settings(rs);

  // The tolerance is global to the math library and is set on both paths, so the run does not
  // depend on an earlier value.
  if (s.epsil_given) {
    math_gen::set_epsg(s.epsil);
    say("(a,f8.4)", " => Epsilon for integer/real comparisons set to: ", s.epsil);
  } else {
    s.epsil = 0.01f;
    math_gen::set_epsg(s.epsil);
    say("(a,f8.4)", " => Default value of Epsilon for integer/real comparisons : ", s.epsil);
  }

  // Opened ahead of the outputs: a missing reflection file then stops the run before open_output
  // replaces the results of an earlier one.
  if (!fortio::open(lun_hkl, s.reflection_file, fortio::file_status::old, fortio::file_position::asis,
                    fortio::file_action::read)
           .ok())
    stop_run(" => File: " + s.reflection_file + " not found!");
  if (!s.scale_given) s.scale = 1.0f;
  open_output(lun_out, output_name(rs, ".out"));
  open_output(lun_int, output_name(rs, ".int"));
  open_output(lun_rej, output_name(rs, ".rej"));
}

void read_and_sort(reduction_state& rs) {
  read_reflections(rs);
  const int n = static_cast<int>(rs.obs.size());
  say("(a,i6)", " => Total number of reflections read: ", n);
  // Two observations stop the run, three go on; the last line read helps to find where reading
  // ended.
  if (n < 3) {
    say("(a)", " => The number of reflections is TOO LOW! ... there is a problem!");
    stop_run(" => Last read line: " + fortio::trim(rs.last_line));
  }
  sort_reflections(rs);
}

void reduce(reduction_state& rs) {
  write_listing_header(rs);
  write_layout_description(rs);
  if (rs.zero_observations > 0) {
    // The layout gives them a small sigma: their weight then outweighs every
    // other observation of their reflection.
    const std::string w = " => Warning: " + std::to_string(rs.zero_observations) +
                          " observation(s) with I = 0 and sigma = 0 were given the layout's small intensity and sigma:"
                          " they dominate the weighted mean of their reflections!";
    say("(a)", w);
    fortio::write(lun_out, "(a)", w);
  }
  // The order matters: the merge uses the symmetry and scale prepared here, the intensity file
  // needs the groups, and the report needs the domain rejects counted while that file is written.
  prepare_merge(rs);
  merge_reflections(rs);
  write_intensity_file(rs);
  write_final_report(rs);
}

void finish_run() {
  // After an early stop some of these units may never have been opened.
  for (int unit : {lun_red, lun_hkl, lun_out, lun_int, lun_rej}) fortio::close(unit);
  math_gen::set_epsg_default();
  math_3d::set_eps_default();
}

int sxredux_main(std::span<const std::string> args) {
  reduction_state rs;
  return sxredux_main(rs, args);
}

int sxredux_main(reduction_state& rs, std::span<const std::string> args) {
  int status = 0;
  // Forgets a failure recorded by an earlier run in the same process, which would fail this one.
  fortio::clear_write_failure();
  try {
    setup_run(rs, args);
    read_and_sort(rs);
    reduce(rs);
  } catch (const fortio::program_stop& stop) {
    status = stop.status;
  }
  finish_run();
  // A file cut short (a full disk) fails the run: the intensity file goes on
  // to the refinement program.
  std::string file, what;
  // Asked only after the units are closed, as buffered output may first fail on closing.
  if (fortio::write_failure(file, what)) {
    say("(a)", " => Error writing file: " + file + " (" + what + ")");
    say("(a)", " Output files incomplete");
    // A status set by an earlier stop is kept.
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace sxredux
