// read_pcr_mod: the reader of the control file (.pcr) of the refinement
// program, which fills the refinement state (pravon_params) for one run.
//
// The file is read from unit 1, record by record, mostly through the
// library's field reader (string_utilities::findfmt) with one field template
// per record; a few records are read whole. Every reader returns at once when
// string_utilities::findfmt_error_code is nonzero, leaving the code and the
// diagnosis lines in findfmt_message for the run, which stops with them:
// code -2 (the first line unreadable), the field reader's own codes, or 100
// for the reader's own diagnoses (limits, unreadable names). The resolution
// file's failures are in pravon_inout::inout_error_state instead.
//
// Layouts: the single-pattern layout (no NPATT line; one pattern whose fields
// share the long records) and the multi-pattern layout (an NPATT line,
// separate global and per-pattern records).
#pragma once

#include <functional>
#include <string_view>

namespace read_pcr_mod {

// Reads the whole control file, open on unit 1, for one run.
void read_pcr();
// From the number of refined parameters to the closing blocks: the pattern
// instrument and background records, the phases, the parameter limits, the
// Monte-Carlo, simulated-annealing or single-crystal records and the linear
// restraints.
void read_phases();
// The header records of phase iph (name, commands, phase line, extension,
// contributions, distance request, space group), then its symmetry records;
// nat receives the phase's atom count.
void read_phcond(int iph, int& nat);
// The symmetry records of phase iph after its space-group line (symbol: the
// symbol of that line, 20 characters); nmag the largest number of magnetic
// or displacement matrices per operator (8).
void read_symmetry(int iph, std::string_view symbol, int nmag = 8);
// The nat atom records of phase iph and its multiple-cell transformation.
void read_phatom(int iph, int nat);
// The profile records of phase iph for every pattern it takes part in, its
// propagation vectors and its chirality record.
void read_phprof(int iph);
// The soft distance, angle and moment constraints of phase iph, with the
// atom labels resolved to atom numbers.
void read_constrain(int iph);
// The special reflections of phase iph in pattern ipat.
void read_special_refl(int iph, int ipat);

// The control-file writer: writes the run's state back as a control file,
// record by record as the readers above read it, with the two plot numbers
// of the closing record. Pcr = 1 rewrites the file read on unit 1 (or
// <code>.pcr); any other Pcr writes <code>.new. The file is written beside
// its target first and renamed over it only when every record was written
// and no value overflowed its field; otherwise the target is untouched, the
// failure is reported and, for Pcr = 1, the state goes to <code>.new with
// Pcr 2. When <code>.new cannot be written, findfmt_error_code is 100 with
// one message line. The changes made to the state before writing (signs of
// Nba, Ratio and muR, the bank value, the one layout cleared for a title
// without "COMM", Irf 2 of profile-matching phases in the multi layout,
// rigid-body angles back to degrees, the codes restored) stay.
void write_pcr(int Iscale, int Idif);
// The end of a run: nothing with Pcr = 0; otherwise write_pcr, after Pcr
// became 2 (with three warning lines) for a run whose final chi2 is not
// below 1.2 times the initial one, unless it is a global optimisation
// (|Cry| >= 2), has Pcr = 2 already, a pattern in use with |Job| > 1, or
// runs in sequential mode. The caller closes the control file afterwards.
void update_control_file(int Iscale, int Idif);
// What the last write_pcr achieved: 0 its target written; 1 the control file
// kept as it was and the state written to <code>.new (a failed rewrite or a
// value too wide for its field); 2 <code>.new written with a value too wide
// for its field; 3 nothing written.
extern int write_outcome;
// Test seam: when set and true for (temporary file, record number from 1),
// the writing of that record fails as a full disk would.
extern std::function<bool(std::string_view path, int record)> write_failure;

// Label tests of rigid-body atom groups (length: the label's length to use).
// is_first: the number read from the label's second character on (or, when
// that is no digit 1-9, from its third) is 1. is_free: no digit 1-9 among
// the characters.
bool is_first(std::string_view label, int length);
bool is_free(std::string_view label, int length);

}  // namespace read_pcr_mod
