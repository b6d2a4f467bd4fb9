#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a ScopedAllocationCounter is alive,
// and sums the bytes they asked for. The test programs replace the global operator new and, where
// countsCAllocator() says so, the C allocator's entry points (malloc, calloc, realloc and
// aligned_alloc) to feed it.
namespace testalloc
{

// False in sanitizer builds, whose allocator is the sanitizer's: there only operator new is seen.
bool countsCAllocator() noexcept;

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    long count() const;
    std::size_t bytes() const; // requested, not freed: a realloc counts its whole new size

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

private:
    long start;
    std::size_t startBytes;
    bool wasCounting;
};

} // namespace testalloc
