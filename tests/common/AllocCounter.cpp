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
thread_local bool counting = false;
thread_local long allocations = 0;

inline void noteAllocation() noexcept
{
    if (counting) ++allocations;
}

#if AYTUMBO_COUNT_MALLOC
inline void noteAllocationInNew() noexcept {}
#else
inline void noteAllocationInNew() noexcept
{
    noteAllocation();
}
#endif

void* allocate(std::size_t size)
{
    noteAllocationInNew();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    noteAllocationInNew();
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
} // namespace

#if AYTUMBO_COUNT_MALLOC
#include "tools/MallocHooks.h"

void aytumboNoteMalloc() noexcept
{
    noteAllocation();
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
    noteAllocationInNew();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocationInNew();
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
ScopedAllocationCounter::ScopedAllocationCounter() : start(allocations), wasCounting(counting)
{
    counting = true;
}
ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}
long ScopedAllocationCounter::count() const
{
    return allocations - start;
}
} // namespace testalloc
