// The console build's host of the engine (see pravon_inout.h): messages on
// standard output or the unit in message_channel, replies from standard input,
// stops as a message line, no live plot and no stop-request poll.
#pragma once

#include "pravon_inout.h"

namespace pravon_inout {

// The one console host of the program.
host& the_console_host();

}  // namespace pravon_inout
