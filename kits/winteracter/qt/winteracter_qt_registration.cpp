// Linked whole into a windowed program (CMake target winteracter_program): makes the Qt 6
// backend available, so that start_kit picks it when a display is available.
#include "winteracter_internal.h"

namespace winteracter::qt_detail {
std::unique_ptr<detail::backend> make_qt_backend();
}

namespace {
struct qt_registration {
  qt_registration() { winteracter::detail::qt_backend_factory = &winteracter::qt_detail::make_qt_backend; }
} registration;
}  // namespace
