// The settings file plotvue.set: its reader, its writer and the command that opens
// another one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "macros.h"

// Reads the whole settings file named by pv.plotvue_file_setup (every section from its
// defaults when missing), then plotvue.dir.  show_irf_message: report a missing IRF file
// (start-up only).  Runs after allocate_arrays and init_param, before definition_couleurs.
void read_plotvue_set(bool show_irf_message);
// The second half of the reader: text colours, legends, fonts, the program lists, then
// plotvue.dir.  file is the settings file (empty when it does not exist).
void read_plotvue_set_suite(macros::text_lines& file, bool settings_exist);
// Reads the next line and sets colour from the colour text after its first ":".  ok
// false when there is no line or the text does not decode; both unchanged when the
// colour part is blank.
void read_color(macros::text_lines& file, int& colour, bool& ok);

// The lines the writer writes, from the state as it stands.
std::vector<std::string> plotvue_set_lines();
// Asks, then writes the settings file (through a temporary file beside it, renamed when
// complete; the previous file is kept under the ".bak" extension) and reports.  False
// when nothing was written.
bool save_plotvue_setup();
// Lets the user choose another settings file; on a choice, Reset reads it.
void open_settings_file();

// Program lists of the settings (RUN PROGRAMS, SYSTEM APPLICATIONS, WEB SITES, AFTER
// PRAVON RUN): reader and writer.
// The writer's Aw field: the text right-justified in w columns, or its first w characters.
std::string a_field(std::string_view text, std::size_t w);

void read_program_sections(macros::text_lines& file, bool settings_exist);
void write_program_sections(std::vector<std::string>& out);
