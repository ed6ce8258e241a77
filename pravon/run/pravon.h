// One run of a job: open its files, read the control file, set up the
// calculation, refine or search, write the output files and report the time.
#pragma once

// use_new_file 1 reads the generated <code>.new control file instead of
// <code>.pcr. Returns after a normal end or a divergence; every other failure
// ends the program inside the run (stop_cond with a nonzero flag).
void pravon(int use_new_file);

namespace pravon_run {

// Where new_run starts from.
enum class run_start {
  // The program's start: every unit but standard input and output closed,
  // the file table blank, messages on standard output, the clock and the
  // allocation check as built.
  program,
  // The next run of a sequential series: as program, but the file table,
  // the message channel, the sequential flag, the series' log units (33, 34),
  // the clock and the allocation check are kept.
  series,
};

// Returns every module's state to its start: the run's units closed, the
// arrays of the refinement state released (its memory count back to the
// fixed part, no pattern), the file-table error, the pattern readers' state
// and the format-reading error cleared.
void new_run(run_start from = run_start::program);

}  // namespace pravon_run
