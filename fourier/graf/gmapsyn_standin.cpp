// Stand-in of the viewer's plot mode: it says in the kit's transcript that it
// was entered.
#include "gmapsyn_viewer_entry.h"
#include "winteracter.h"

namespace menu_plot {
void menu_plotting() { winteracter::program_note("stand-in: plot mode"); }
}  // namespace menu_plot
