// The limit on the memory the process may map (ulimit -v, or -d, which also bounds mappings), for
// the window's messages and for its choice of renderer.
#pragma once

#include <string>

#ifdef _WIN32
// Windows sets a process no such limit of its own.
inline std::string MemoryLimitText() {
  return {};
}
#else
#include <sys/resource.h>

// The lower of the two limits in megabytes; false when neither is set.
inline bool MemoryLimitMegabytes(rlim_t& megabytes) {
  bool limited = false;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit = {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    if (!limited || (limit.rlim_cur >> 20) < megabytes) megabytes = limit.rlim_cur >> 20;
    limited = true;
  }
  return limited;
}

// "límite de N MB, ulimit -v o -d", or empty without a limit.
inline std::string MemoryLimitText() {
  rlim_t megabytes = 0;
  if (!MemoryLimitMegabytes(megabytes)) return {};
  return "l\u00edmite de " + std::to_string(megabytes) + " MB, ulimit -v o -d";
}
#endif
