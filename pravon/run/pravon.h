// One run of a job: open its files, read the control file, set up the
// calculation, refine or search, write the output files and report the time.
#pragma once

// use_new_file 1 reads the generated <code>.new control file instead of
// <code>.pcr. Returns after a normal end or a divergence; every other failure
// ends the program inside the run (stop_cond with a nonzero flag).
void pravon(int use_new_file);
