// The animation loop takes nothing from the host's heap: every allocation of this test binary
// is counted (tests/support/allocation_counter.c), and the count read before and after the loop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mesh/drawing.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/demo.h"
#include "shell/light.h"
#include "shell/scene.h"
#include "tests/support/allocation_counter.h"

namespace {

void PushKeys(const char* keys) {
  for (const char* key = keys; *key != '\0'; ++key)
    PcPushKey(CharacterKey(static_cast<uint8_t>(*key)));
}

// Both modes, the light turned behind the mesh (its marker then drawn first), a ramp change
// and every frame's turn: a frame per key, then Esc.
TEST(FrameAllocationTest, TheAnimationLoopAllocatesNothing) {
  StartDemoModules();
  ASSERT_TRUE(LoadScene(MODELS_DIR "/toro.asc"));
  Scene scene{};
  StartScene(scene, DrawWireframeMode);
  PushKeys("s                                                  \rmx\x1B");

  const unsigned long before = CountedAllocations;
  RunAnimation(scene);
  const unsigned long allocations = CountedAllocations - before;

  EXPECT_EQ(allocations, 0u);
  EXPECT_LT(Light.z, 0.0);
  EXPECT_EQ(BaseColor, 64);
  EXPECT_EQ(DrawMode, DrawWireframeMode);
#if EDITION_SORTED
  EXPECT_EQ(FrameCount, 55);
#endif
  EndScene(scene);
  UnloadScene();
}

// The blocks go through volatile pointers, so that the compiler cannot drop the pairs.
TEST(FrameAllocationTest, TheCountSeesAnAllocation) {
  const unsigned long before = CountedAllocations;
  void* volatile block = std::malloc(16);
  int* volatile number = new int(1);
  const unsigned long allocations = CountedAllocations - before;
  std::free(block);
  delete number;
  EXPECT_EQ(allocations, 2u);
}

}  // namespace
