/*
 * A back end whose calls all succeed at once without looking at their frames, so Failure() has
 * only its default record to return.
 */
#include "pc/backends/headless.h"

namespace {

class HeadlessBackend final : public PcBackend {
 public:
  bool Open() override { return true; }
  bool Show(const PcFrame&) override { return true; }
  bool ShowText(const PcTextFrame&) override { return true; }
  bool Poll() override { return true; }
  const PcBackendFailure& Failure() const override { return none_; }

 private:
  PcBackendFailure none_;
};

}  // namespace

std::unique_ptr<PcBackend> PcCreateHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}
