// The dispatcher used when the executable brings none of its own: it handles nothing, so
// the kit applies its reserved ids and ignores the rest.
#include "realwin.h"

__attribute__((weak)) bool rw_control(int& command, int& window, int& wparam, int& lparam) {
  (void)command;
  (void)window;
  (void)wparam;
  (void)lparam;
  return false;
}
