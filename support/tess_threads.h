// The count of threads (or processes) the environment variable TESS_THREADS
// asks of a program's parallel parts: a whole number from 1 to 1024, else 0
// (unset, empty, not a number, out of range); each part then takes its own
// default.
#pragma once

#include <cstdlib>

namespace tess_env {

inline int threads_asked() {
  const char* e = std::getenv("TESS_THREADS");
  if (!e) return 0;
  char* end = nullptr;
  const long v = std::strtol(e, &end, 10);
  return end != e && *end == '\0' && v >= 1 && v <= 1024 ? static_cast<int>(v) : 0;
}

}  // namespace tess_env
