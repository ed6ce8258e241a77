// The two hooks the least-squares cycle calls after each cycle, by the output
// switch Ls2 of the first pattern: the live plot (Ls2 = 4 or -4) and the poll
// of the stop-request file (Ls2 = -4). Both pass to the host (pravon_inout.h):
// the console build's writes one message line and polls nothing, the windowed
// build's draws the plot and reads the file.
//
// The stop-request file itself (pravon.tmp) is shared by both builds: its
// name, its one-line requests and the engine's writer.
#pragma once

#include <string>
#include <string_view>

// Live plot of the patterns after a cycle.
void plot_patterns(int cycle);
// Poll of the stop-request file after a cycle; may change the cycle counter
// (a finish request sets it to NCY + 1).
void pravon_stop(int& cycle);
// Replaces pravon.tmp with one line, text without trailing blanks.
void write_pravon_tmp(std::string_view text);

namespace pravon_stop_file {

// The file: "pravon.tmp" in the folder named by PRAVON, or in the current
// folder when PRAVON is unset or blank.
std::string name();

enum class request { none, stop, finish };
// The request the file holds now: its first line (256 characters), leading
// blanks removed, compared whole with "PRAVON STOP REQUIRED" and "PRAVON
// FINISH REQUIRED". A missing or unreadable file holds none. The file is left
// as it is.
request read();

}  // namespace pravon_stop_file
