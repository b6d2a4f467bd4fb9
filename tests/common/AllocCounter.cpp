/*
 * Counts heap allocations per thread by replacing the global operator new and delete with versions
 * built on malloc, aligned_alloc and free, and by taking reports from the C allocator through
 * aytumboNoteMalloc where that is counted. Every path ends in noteAllocation, which adds to
 * thread-local totals only while the counting flag is set. ScopedAllocationCounter snapshots the
 * totals and sets the flag when it is made, reports the growth since then, and restores the
 * earlier flag when it ends, so nested counters each see their own span.
 */
#include "common/AllocCounter.h"

#include <cstdlib>
#include <new>

// Counting happens at the C allocator, so JUCE's containers (which call std::malloc and
// std::realloc directly) are seen as well as operator new. Sanitizer builds bring their own
// allocator: there only operator new is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define AYTUMBO_COUNT_MALLOC 0
#else
#define AYTUMBO_COUNT_MALLOC 1
#endif

namespace
{
// Thread-local, so allocations made by other threads never reach a counter on this one.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local std::size_t bytesRequested = 0;

inline void noteAllocation(std::size_t bytes) noexcept
{
    if (!counting) return;
    ++allocations;
    bytesRequested += bytes;
}

#if AYTUMBO_COUNT_MALLOC
// The malloc behind each new is already counted at the C allocator, so counting here too would
// count every new twice.
inline void noteAllocationInNew(std::size_t) noexcept {}
#else
inline void noteAllocationInNew(std::size_t bytes) noexcept
{
    noteAllocation(bytes);
}
#endif

void* allocate(std::size_t size)
{
    noteAllocationInNew(size);
    // malloc(0) may return null, which would look like failure and throw, so a zero-byte request
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    noteAllocationInNew(size);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at alignment 64
    // gives (100 + 63) / 64 * 64 = 128, and 0 bytes gives 64.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
} // namespace

#if AYTUMBO_COUNT_MALLOC
#include "tools/MallocHooks.h"

void aytumboNoteMalloc(std::size_t bytes) noexcept
{
    noteAllocation(bytes);
}
#endif

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocationInNew(size);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocationInNew(size);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return allocateAligned(size, align);
}
// Every new here comes from malloc or aligned_alloc, so each delete form just frees.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace testalloc
{
bool countsCAllocator() noexcept
{
    return AYTUMBO_COUNT_MALLOC != 0;
}

// wasCounting keeps the enclosing state, so an inner counter's end does not switch counting off
// for an outer one.
ScopedAllocationCounter::ScopedAllocationCounter()
    : start(allocations), startBytes(bytesRequested), wasCounting(counting)
{
    counting = true;
}
ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}
// Only growth since construction: 10 allocations at the start and 13 now gives 3, including those
// seen by nested counters.
long ScopedAllocationCounter::count() const
{
    return allocations - start;
}
std::size_t ScopedAllocationCounter::bytes() const
{
    return bytesRequested - startBytes;
}
} // namespace testalloc
