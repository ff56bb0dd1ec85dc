// The emulated PC's tests, each on a machine fresh from PcReset, so that none depends on what
// another left behind.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

class FreshMachine : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { PcReset(); }
  void OnTestEnd(const testing::TestInfo&) override { PcReset(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshMachine);
  return RUN_ALL_TESTS();
}
