// The file-opening commands of the plotting program.
#include "pvu_dispatch.h"

bool open_command(int command) {
  (void)command;
  return false;
}
