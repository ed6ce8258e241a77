// The format-choice dialogs shown before a data file is chosen, and the format-10
// question on normalised counts.
//
// Each format dialog shows one radio button per format of its family (descriptions from
// the settings' tables pv.plotvue_data_file, pv.plotvue_raw_data_file, pv.prof_fit_file)
// and sets pv.Num_file_format: the chosen format, or 0 when nothing is chosen.  The caller
// takes the open dialog's filter from the same table entry.  The items are built at the
// first opening only, so the choice the user left is shown at the next one.
#pragma once

// Raw data, formats 1-14.  Cancel gives 0; OK without a selection keeps the format.
void dialog_box_format();
// Multi-detector and laboratory formats 51-57.
void dialog_box_format_raw_data();
// Refinement outputs 100-104; pv.click_on_ok tells whether the user confirmed, and the
// matching one of the pv.prof_fit_type flags is set.
void select_rietveld_format();
// Format 10 (INSTRM=11 files): normalised (1) or raw (0) counts; pv.click_on_ok tells
// whether the user confirmed (normalised is left as it was after Cancel).
void instrm11_data_type(int& normalised);

namespace pvu_box0 {
// Forgets the items of the three format dialogs (the next openings build them again
// from the remembered choices).
void reset_format_dialogs();
}  // namespace pvu_box0
