#include "bench/support/AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATION_COUNTER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOCATION_COUNTER_SANITIZER 1
#endif
#endif

#if defined(ALLOCATION_COUNTER_SANITIZER)
// The sanitizer owns malloc and operator new (a replacement would run before its shadow memory exists):
// its allocator reports every block it hands out, whichever function asked.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace {

std::atomic<long> allocations{0};
__attribute__((tls_model("initial-exec"))) thread_local long threadAllocations = 0;

#if !defined(ALLOCATION_COUNTER_SANITIZER)
void Trace();
#endif
void Note() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
#if !defined(ALLOCATION_COUNTER_SANITIZER)
    Trace();
#endif
}

#if !defined(ALLOCATION_COUNTER_SANITIZER)
// Without the sanitizer, a trace is the raw return addresses (resolve them with addr2line).
__attribute__((tls_model("initial-exec"))) thread_local bool tracing = false;
void Trace() {
    if (!tracing) return;
    tracing = false;
    void* frames[32];
    const int n = backtrace(frames, 32);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    (void)!write(STDERR_FILENO, "\n", 1);
    tracing = true;
}
#endif

void* BulletAlloc(size_t size) {
    return std::malloc(size);
}

void BulletFree(void* p) {
    std::free(p);
}

#if defined(ALLOCATION_COUNTER_SANITIZER)
__attribute__((tls_model("initial-exec"))) thread_local bool tracing = false;
void OnMalloc(const volatile void*, size_t) {
    Note();
    if (tracing) {
        // Printing allocates too: those blocks are not traced.
        tracing = false;
        __sanitizer_print_stack_trace();
        tracing = true;
    }
}
void OnFree(const volatile void*) {}
const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#else
const bool hooked = true;
#endif

// Before anything of Bullet runs, so that every block it frees came from this allocator.
const bool installed = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), hooked);

}  // namespace

#if !defined(ALLOCATION_COUNTER_SANITIZER)

namespace {

void* Take(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* TakeAligned(std::size_t size, std::size_t alignment) {
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

// The C allocation functions are replaced too, so that a library's own malloc is counted as well as
// operator new (which takes its blocks from malloc here): each block is counted once, where it is taken.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    Note();
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t n) {
    Note();
    return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) {
    Note();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    Note();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    Note();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    Note();
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

void* operator new(std::size_t size) {
    return Take(size);
}
void* operator new[](std::size_t size) {
    return Take(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return TakeAligned(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return TakeAligned(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#endif

namespace AllocationCounter {

bool Installed() {
    return installed;
}

long Count() {
    return allocations.load(std::memory_order_relaxed);
}

long ThisThreadCount() {
    return threadAllocations;
}

bool TraceThisThread(bool on) {
#if defined(ALLOCATION_COUNTER_SANITIZER)
    tracing = on;
    return true;
#else
    // The first backtrace loads the unwinder, which allocates: take it before tracing.
    void* frame[1];
    backtrace(frame, 1);
    tracing = on;
    return true;
#endif
}

}  // namespace AllocationCounter
