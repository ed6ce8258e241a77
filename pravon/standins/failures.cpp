// TEMPORARY: the failure switch of the stand-ins (see pravon_standins.h).
#include <cstdlib>

#include "pravon_standins.h"

namespace pravon_standins {

std::optional<std::string> failure_override;

bool fails(std::string_view what) {
  if (failure_override) return *failure_override == what;
  const char* env = std::getenv("PRAVON_STANDIN_FAIL");
  return env != nullptr && what == env;
}

}  // namespace pravon_standins
