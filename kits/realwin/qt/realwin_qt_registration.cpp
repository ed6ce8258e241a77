// Linked whole into a windowed program (CMake target realwin_program): makes the Qt 6
// backend available, so that initialize_realwin picks it when a display is available.
#include "realwin_internal.h"

namespace realwin::qt_detail {
std::unique_ptr<detail::backend> make_qt_backend();
}

namespace {
struct qt_registration {
  qt_registration() { realwin::detail::qt_backend_factory = &realwin::qt_detail::make_qt_backend; }
} registration;
}  // namespace
