// pravon_2k: the command line and the banner of the refinement program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pravon_2k {

// The program's arguments (1..n) as the entry received them.
void set_arguments(std::vector<std::string> args);
// Joins the arguments: each cut to 120 characters and trimmed, separated by
// one blank, left-adjusted. A line with a length keeps it (blank-padded or
// cut); an empty one takes the joined text. length, when given, receives the
// length of the trimmed line (0 without arguments).
void get_command(std::string& line, int* length = nullptr);
// The console banner, eight lines through mess_cons.
void header();
// The 58-character line naming the program and its version, between two pairs
// of asterisks, that every banner and listing header shows.
const std::string& program_line();

}  // namespace pravon_2k
