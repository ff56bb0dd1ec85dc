// What publishing is built of on every host, over its open, commit and abandon
// (pc/host/publish.h): the reasons in the programs' words, and a whole file published through a
// stdio stream. Includes nothing else of the PC.
#pragma once

#include <cstdio>
#include <string>

#include "pc/host/publish.h"

// The failure in the words of the programs' reports: the system's text for its errors, the
// programs' own for a name that no file may be put under.
const char* HostPublishReason(const HostPublishFailure& failure);

// A whole file published under `name` (in place where only the file is writable) through a stdio
// stream that `write` fills: true when `write` did and the file is under the name. On false nothing
// new is under the name; `failure` says why, but stays None when `write` returned false, which
// keeps its own account of it.
bool HostPublishThroughStream(const std::string& name, HostPublishFailure& failure,
                              bool (*write)(FILE* file, void* context), void* context);

template <typename Write>
bool HostPublishThroughStream(const std::string& name, HostPublishFailure& failure, Write write) {
  return HostPublishThroughStream(
      name, failure,
      [](FILE* file, void* context) { return (*static_cast<Write*>(context))(file); }, &write);
}
