// sxr_state: the run's state block and the stop of a run.
#include "sxr_state.h"

#include "fortio.h"
#include "sxr_host.h"
#include "fortio_stop.h"

namespace sxredux {

void reset_state(reduction_state& rs) { rs = reduction_state{}; }

void stop_run(std::string_view message) {
  if (!message.empty()) say("(a)", message);
  fortio::stop_program(1);
}

}  // namespace sxredux
