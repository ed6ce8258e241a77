// sxr_merge: the preparation of the merge (scale factor, index
// transformation, space group, cell, twin law, Friedel law, star of k) and
// the merge of equivalent observations with its statistics.
//
// The walk takes the sorted observations in order. An observation that
// belongs to no group starts one unless it is systematically absent (then it
// goes to the reject file); the later observations within the sort-key
// window that belong to no group yet and are equivalent to it join it. Each
// observation joins one group at most. A group's sigma is the larger of the
// scatter of its members about the weighted mean and the mean sigma of its
// members.
#pragma once

#include <array>

#include "sxr_state.h"

namespace sxredux {

// Scale, transformation, symmetry and the headings of the detailed listing.
void prepare_merge(reduction_state& rs);
// The walk, the group values and the run statistics. With listing_threads()
// above 1 the walk runs on a thread of its own, the lines of the detailed
// listing are made on up to listing_threads() - 1 (at most 8) others (and by
// the walk's thread once it has walked, and the calling thread while it
// waits for them) and written, into a regular file each piece at its place
// by the thread that made it, elsewhere in order by the calling thread: the
// same bytes on any count. Threads that cannot be started leave their work
// to those that were, or to the calling thread alone.
void merge_reflections(reduction_state& rs);

// The threads of the merge: set_listing_threads(n) when n > 0, else the
// TESS_THREADS environment variable when it holds a positive count (1: the
// walk and its listing on the calling thread alone), else the machine's
// hardware threads up to 4.
int listing_threads();
void set_listing_threads(int n);
// Tests: the first n thread starts of the merge succeed and the later ones
// fail as a lack of resources makes them fail (n < 0: every one succeeds).
void set_thread_start_limit(int n);
// Tests: the threads that help the walk's thread form the classes are held
// this long before each slice of them they take, as a loaded machine may
// hold a thread off the processor (0: not held).
void set_slice_hold(int ms);
// Tests: the thread that takes the second piece of the listing is held this
// long before it makes it, and the thread that writes the first piece twice
// as long before it writes it (0: not held): the later pieces are then made
// before the second, and written into the file before the first.
void set_range_hold(int ms);

// The arm of the star whose vector, subtracted from h, leaves integral
// indices (0 when none) and those indices (the nearest integers of h when
// none fits).
int arm_of(reduction_state& rs, const rvec3& h, ivec3& fundamental);


}  // namespace sxredux
