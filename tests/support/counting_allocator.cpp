/*
 * Replaces the global operator new and delete in their plain, array, nothrow and aligned forms.
 * Each form of new passes through admit, which counts the call and decides whether it fails,
 * before memory is taken from the C runtime. Plain and aligned blocks keep separate release paths,
 * because on Windows they come from different function pairs. The counter and the failure budget
 * are shared by the whole program.
 */
#include "counting_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Relaxed is enough: only the total matters, and the counter is read on the
// thread that made the calls it is interested in.
std::atomic<std::uint64_t> allocations{0};
// Negative: never fail. Only tests on one thread set it.
std::atomic<long> successesLeft{-1};

// Counts the call; false when it is to fail.
bool admit() {
    // Counted before the check below, so a call that is made to fail adds one as well.
    allocations.fetch_add(1, std::memory_order_relaxed);
    long left = successesLeft.load(std::memory_order_relaxed);
    // Zero is not counted down further, so failures go on until failAllocationsAfter sets a new
    // budget: with 2, two calls take it to 1 and then 0, and the third fails.
    if (left == 0) {
        return false;
    }
    if (left > 0) {
        successesLeft.store(left - 1, std::memory_order_relaxed);
    }
    return true;
}

void* allocate(std::size_t size) {
    // malloc(0) may return null, which allocateOrThrow would take for a failure, so an empty
    // request gets one byte.
    return admit() ? std::malloc(size == 0 ? 1 : size) : nullptr;
}

void* allocateOrThrow(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (!admit()) {
        return nullptr;
    }
    const auto a = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    // Windows' C runtime has no aligned_alloc; its own pair frees with _aligned_free.
    return _aligned_malloc(size == 0 ? 1 : size, a);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    // With an alignment of 16, a size of 20 rounds up to 32; a size of 0 stays 0 and gets one
    // whole alignment unit instead.
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
#endif
}

// Has to match the branch taken in allocateAligned. Null is a no-op on both platforms.
void releaseAligned(void* p) {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    if (void* p = allocateAligned(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

std::uint64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void failAllocationsAfter(long successes) {
    successesLeft.store(successes, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The sized forms can ignore the size, since free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    releaseAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    releaseAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    releaseAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    releaseAligned(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    releaseAligned(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    releaseAligned(p);
}
