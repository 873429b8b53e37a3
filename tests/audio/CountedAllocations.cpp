/*
 * Counts malloc, calloc and realloc calls per thread while a counting object is alive. Under
 * AddressSanitizer a hook reports each allocation; otherwise the three functions are replaced here
 * and forward to glibc's own entry points. Both routes end in one thread-local counter, which the
 * constructor zeroes.
 */
#include "CountedAllocations.h"

#include <cstddef>

namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;

void noteAllocation() {
    if (t_counting) {
        ++t_allocations;
    }
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer's malloc cannot be replaced (its runtime allocates through it before main); it tells
// hooks of every allocation instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void onMalloc(const volatile void*, std::size_t) {
    noteAllocation();
}

void seeEveryAllocation() {
    // A function-local static, so the hook is registered once per process however many counters
    // are made.
    [[maybe_unused]] static const int hooked = __sanitizer_install_malloc_and_free_hooks(&onMalloc, nullptr);
}
}  // namespace

#else

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);

void* malloc(std::size_t size) {
    noteAllocation();
    // Calling malloc here instead would recurse into this replacement.
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    noteAllocation();
    return __libc_realloc(memory, size);
}
}

namespace {
void seeEveryAllocation() {}
}  // namespace

#endif

CountedAllocations::CountedAllocations() {
    seeEveryAllocation();
    // The counter belongs to the thread, so a second object made on it restarts the count for
    // both.
    t_allocations = 0;
    t_counting = true;
}

CountedAllocations::~CountedAllocations() {
    t_counting = false;
}

int CountedAllocations::count() const {
    return t_allocations;
}
