/*
 * Keeps a running count of heap bytes in use and the highest value it reached, fed by sanitizer
 * hooks or by replacement allocation functions. Took raises the count and then the peak; Gave
 * lowers only the count, so a peak outlasts later frees. Reset saves the current level as the base
 * from which PeakAbove measures, so it comes first.
 */
#include "tests/support/HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_PEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_PEAK_SANITIZER 1
#endif
#endif

#if defined(HEAP_PEAK_SANITIZER)
// The sanitizer runtime's allocator interface (GCC ships the functions without their header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#endif

namespace {

std::atomic<int64_t> current{0};
std::atomic<int64_t> peak{0};
std::atomic<int64_t> base{0};

void Took(size_t n) {
    const int64_t now = current.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed) +
                        static_cast<int64_t>(n);
    int64_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so with now at 900 the loop ends if another thread has
    // already stored 950.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void Gave(size_t n) {
    current.fetch_sub(static_cast<int64_t>(n), std::memory_order_relaxed);
}

#if defined(HEAP_PEAK_SANITIZER)

void OnMalloc(const volatile void* p, size_t) {
    if (p) Took(__sanitizer_get_allocated_size(p));
}
void OnFree(const volatile void* p) {
    if (p && __sanitizer_get_ownership(p)) Gave(__sanitizer_get_allocated_size(p));
}
const bool installed = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);

#endif

}  // namespace

#if !defined(HEAP_PEAK_SANITIZER)

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

static void* Noted(void* p) {
    if (p) Took(malloc_usable_size(p));
    return p;
}

void* malloc(size_t n) {
    return Noted(__libc_malloc(n));
}
void* calloc(size_t count, size_t n) {
    return Noted(__libc_calloc(count, n));
}
void free(void* p) {
    // The size must be read while the block is still live.
    if (p) Gave(malloc_usable_size(p));
    __libc_free(p);
}
void* realloc(void* p, size_t n) {
    const size_t before = p ? malloc_usable_size(p) : 0;
    void* moved = __libc_realloc(p, n);
    // A failed resize leaves the old block allocated, so it stays counted; a null result for size
    // zero counts as a free. Subtracting before Noted adds keeps growth from 24 to 104 usable
    // bytes from peaking at 128.
    if (moved || n == 0) Gave(before);
    return moved ? Noted(moved) : moved;
}
void* memalign(size_t alignment, size_t n) {
    return Noted(__libc_memalign(alignment, n));
}
void* aligned_alloc(size_t alignment, size_t n) {
    return Noted(__libc_memalign(alignment, n));
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = Noted(p);
    return 0;
}
}

#endif

namespace HeapPeak {

size_t Current() {
    return static_cast<size_t>(current.load());
}

void Reset() {
    const int64_t now = current.load();
    base.store(now);
    peak.store(now);
}

size_t PeakAbove() {
    const int64_t rise = peak.load() - base.load();
    // With base 1000 and peak 1600 this gives 600, even after those bytes are freed.
    return rise > 0 ? static_cast<size_t>(rise) : 0;
}

}  // namespace HeapPeak
