// Links the Winteracter and the console variants of io_messages together: a routine of
// each variant pulls both in, and their common routines collide (the link must fail).
#include "TSLB_io_mess.h"

int main() {
  io_messages::warning_message("Winteracter variant");
  io_messages::print_mess("console variant");
  return 0;
}
