#include "pc/backends/headless.h"

namespace {

class HeadlessBackend final : public PcBackend {
 public:
  void EnterGraphics() override {}
  void LeaveGraphics() override {}
  void Show(const uint8_t*, const uint8_t*) override {}
  void Poll() override {}
  void Shutdown() override {}
};

}  // namespace

PcBackend* PcCreateHeadlessBackend() {
  return new HeadlessBackend;
}
