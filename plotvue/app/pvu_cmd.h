// The plotting program's command line and its format numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The format number of a file name by its extension (the text after the last ".", in
// any case); format is left unchanged when nothing matches or there is no ".".
void get_numero_format(std::string_view name, int& format);
// flag = 1 for a number the command line accepts (-1, 1-14, 51-57, 100-104, 201-203).
void test_format(int number, int& flag);
// Reads the file the arguments name (the program's arguments, without its own name),
// opens the main window on it and runs the message loop; returns with
// run_Plotvue_by_command_line set only then.
void ligne_commande(const std::vector<std::string>& arguments);
