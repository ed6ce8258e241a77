// The plotting program's help texts and warnings.
#pragma once

// "! No data on screen!" (title "WARNING !"), and its log lines when the log is on.
void warning_no_file();
