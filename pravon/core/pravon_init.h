// pravon_init: the default values of a run, set before the control file's job
// line is read (once per run, so once per data file in sequential mode).
#pragma once

namespace pravon_init {

// Calls init_val1 ... init_val6 in this order.
void init_val();
// Run switches, the run's model lists, linear restraints, basis functions and
// special reflections, and the pattern records (kept: Pat_Use, W_PAT).
void init_val1();
// Pattern instrument values.
void init_val2();
// Phase records (kept: Ang), phase-and-pattern records and the atom table.
void init_val3();
// The current cell cellx and the run's file-table error state (and the work
// data of the companion modules of later subsystems).
void init_val4();
// The intensity-correction switches and the factor table.
void init_val5();
// Defaults of pattern 1 and of phase 1 in pattern 1.
void init_val6();

}  // namespace pravon_init
