// The monitor of a native build with SDL2: the window, made by the window module that the host's
// loader finds (module_finder.h), with the PC's keyboard to push its keys to.
#include "pc/backends/monitor.h"
#include "pc/backends/window/module_finder.h"
#include "pc/keyboard.h"

namespace {

const PcWindowKeyboard Keyboard = {PcPushKey};

}  // namespace

std::unique_ptr<PcBackend> PcCreateMonitorBackend(const std::string& title, std::string& reason) {
  const PcWindowModuleCreator create = PcFindWindowModule(reason);
  if (create == nullptr) return nullptr;
  return std::unique_ptr<PcBackend>(create(Keyboard, title, reason));
}

bool PcMonitorAlwaysThere() {
  return false;
}
