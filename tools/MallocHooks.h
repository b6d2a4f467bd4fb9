#pragma once

// The C allocator's entry points of a whole program, replaced by glibc's own after a call to
// `aytumboNoteMalloc(bytes)` with the bytes asked for, which the including program defines (it
// runs on the allocating thread and must not allocate). Include in exactly one source file, and only where
// the C library is glibc and no sanitizer brings its own allocator. Shared by the host's allocation watch and
// the tests' allocation counter, so JUCE's containers (which call malloc and realloc directly) are seen as
// well as operator new.

#include <cstddef>
#include <cstdint>

void aytumboNoteMalloc(std::size_t bytes) noexcept;

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);

    void* malloc(std::size_t size)
    {
        aytumboNoteMalloc(size);
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        std::size_t bytes = 0;
        if (__builtin_mul_overflow(count, size, &bytes)) bytes = SIZE_MAX; // asked for, and refused
        aytumboNoteMalloc(bytes);
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        if (size > 0) aytumboNoteMalloc(size); // a realloc to 0 frees
        return __libc_realloc(p, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        aytumboNoteMalloc(size);
        return __libc_memalign(alignment, size);
    }

    void free(void* p)
    {
        __libc_free(p);
    }
}
