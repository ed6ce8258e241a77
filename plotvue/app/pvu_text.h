// The plotting program's help texts and warnings: the documents of the docs folders shown
// in the editor or in instruction windows, the settings file, the About box.
#pragma once

#include <string>
#include <string_view>

// Opens the document (plotvue.ins, pravon.ins, ...) of the program's docs folder in the
// editor of the settings and waits until the editor ends; "<path> does not exist" when
// the document is missing.
void edit_user_guide(std::string_view document);
// Where edit_user_guide looks for the document: pravon.ins in the PRAVON folder's docs,
// every other document in the PLOTVUE folder's docs, the name alone without the folder.
std::string user_guide_path(std::string_view document);
// The settings file in a text window, or a summary of the array maxima when it is missing.
void plotvue_set();
// The About box's text: 15 lines joined by line feeds, at most 1024 characters.
std::string about_plotvue_text();
void text_about_plotvue();
// The lines of plotvue.ins from the one that starts with start_key (after its leading
// blanks) to the one before the line that starts with end_key, in the instructions window.
void plotvue_ins_text(std::string_view start_key, std::string_view end_key);
// The input instructions of the refinement program, the indexing program, Zelvard and
// SuperCELL in their windows.
void pravon_ins_affichage();
void windik_ins_affichage();
void treor_ins_affichage();
void supercell_ins_affichage();
// "! No data on screen!" (title "WARNING !"), and its log lines when the log is on.
void warning_no_file();
