/*
 * Hands the command line to run_plotvue and returns its result as exit status.
 */
#include "realwin_host.h"

int main(int argc, char** argv) { return plotvue_app::run_plotvue(argc, argv); }
