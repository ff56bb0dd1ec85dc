// The one switch that refreshes the expected files the tests compare with (the drawing's golden
// pictures, the demo's frames, the table of runs every processor must give): UPDATE_EXPECTED=1
// in the environment has each test write what it got in place of the committed file, then
// compare with that. Look at what changed before committing it.
#pragma once

#include <cstdlib>
#include <string_view>

inline bool UpdatingExpectedFiles() {
  const char* update = std::getenv("UPDATE_EXPECTED");
  return update != nullptr && std::string_view(update) == "1";
}
