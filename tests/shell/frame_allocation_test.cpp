// The animation loop takes nothing from the host's heap: every allocation of this test binary
// passes through the replacements below (under AddressSanitizer, which owns the allocator,
// through its allocation hook), which count while the loop runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "mesh/drawing.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/startup.h"

namespace {

bool counting = false;
int allocations = 0;

void Count() {
  if (counting) ++allocations;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime's hook, declared here: GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(  // NOLINT(bugprone-reserved-identifier)
    void (*onAllocate)(const volatile void*, size_t), void (*onFree)(const volatile void*));

namespace {

void OnAllocate(const volatile void*, size_t) {
  Count();
}
void OnFree(const volatile void*) {}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);

}  // namespace

#else

// The C library's own allocator, which the replacements pass every request on to.
extern "C" {
void* __libc_malloc(size_t size);                // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(size_t count, size_t size);  // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* block, size_t size);  // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* block);                   // NOLINT(bugprone-reserved-identifier)
}

extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  Count();
  return __libc_realloc(block, size);
}
}

void* operator new(size_t size) {
  Count();
  void* block = __libc_malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  __libc_free(block);
}
void operator delete[](void* block) noexcept {
  __libc_free(block);
}
void operator delete(void* block, size_t) noexcept {
  __libc_free(block);
}
void operator delete[](void* block, size_t) noexcept {
  __libc_free(block);
}

#endif

namespace {

void PushKeys(const char* keys) {
  for (const char* key = keys; *key != '\0'; ++key) PcPushKey(static_cast<uint8_t>(*key));
}

// Both modes, the light turned behind the mesh (its marker then drawn first), a ramp change
// and every frame's turn: a frame per key, then Esc.
TEST(FrameAllocationTest, TheAnimationLoopAllocatesNothing) {
  InitAngleTables();
  InitGraphics();
  Mesh = static_cast<MeshObject*>(PcGetMem(sizeof(MeshObject)));
  ASSERT_TRUE(LoadAndPrepareMesh(MODELS_DIR "/toro.asc", *Mesh));
  SetUpLightAndPalette();
  PushKeys("s                                                  \rmx\x1B");

  allocations = 0;
  counting = true;
  RunAnimation();
  counting = false;

  EXPECT_EQ(allocations, 0);
  EXPECT_LT(Light.z, 0.0);
  EXPECT_EQ(BaseColor, 64);
  EXPECT_EQ(DrawMode, DrawWireframeMode);
#if EDITION_SORTED
  EXPECT_EQ(FrameCount, 55);
#endif
  PcFreeMem(Mesh);
  Mesh = nullptr;
}

// The blocks go through volatile pointers, so that the compiler cannot drop the pairs.
TEST(FrameAllocationTest, TheCountSeesAnAllocation) {
  counting = true;
  allocations = 0;
  void* volatile block = std::malloc(16);
  int* volatile number = new int(1);
  counting = false;
  std::free(block);
  delete number;
  EXPECT_EQ(allocations, 2);
}

}  // namespace
