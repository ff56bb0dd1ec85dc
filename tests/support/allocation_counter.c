/* Counts the allocations of the process it is linked into, or preloaded in: malloc and its kin
 * are replaced, each passing the request on to the C library's own allocator. Under
 * AddressSanitizer, which owns the allocator, its allocation hook counts instead. Read
 * CountedAllocations before and after what is measured. */
#include <stddef.h>

unsigned long CountedAllocations = 0;

#if defined(__SANITIZE_ADDRESS__)

/* The sanitizer runtime's hook, declared here: GCC ships no header for it. */
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));

static void OnAllocate(const volatile void* block, size_t size) {
  (void)block;
  (void)size;
  ++CountedAllocations;
}

static void OnFree(const volatile void* block) {
  (void)block;
}

__attribute__((constructor)) static void InstallHooks(void) {
  __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
}

#else

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  ++CountedAllocations;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  ++CountedAllocations;
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  ++CountedAllocations;
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  ++CountedAllocations;
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  ++CountedAllocations;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  ++CountedAllocations;
  *block = __libc_memalign(alignment, size);
  return *block != NULL ? 0 : 12; /* ENOMEM */
}

void free(void* block) {
  __libc_free(block);
}

#endif
