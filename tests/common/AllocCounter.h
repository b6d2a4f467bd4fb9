#pragma once

// Counts heap allocations made by the current thread while a ScopedAllocationCounter is alive.
// The test programs replace the global operator new to feed it.
namespace testalloc
{

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    long count() const;

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

private:
    long start;
    bool wasCounting;
};

} // namespace testalloc
