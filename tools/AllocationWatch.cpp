#include "AllocationWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define AYTUMBO_HOST_COUNTS_ALLOCATIONS 0
#else
#define AYTUMBO_HOST_COUNTS_ALLOCATIONS 1
#endif

namespace aytumbo::host::allocwatch
{
namespace
{
constexpr int kMaxFrames = 64;

// Address ranges of the plug-in's module and of the dynamic loader; written once before
// counting starts.
struct Range
{
    std::uintptr_t start = UINTPTR_MAX, end = 0;
    bool contains(const void* p) const noexcept
    {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        return a >= start && a < end;
    }
};
Range pluginRange, loaderRange;

thread_local bool counting = false;
thread_local long pluginCount = 0, hostCount = 0, loaderCount = 0;

// The first plug-in allocation's stack, kept for the report.
void* firstStack[kMaxFrames] = {};
std::atomic<int> firstStackFrames{0};

// The range of the loaded object whose file name is `fileName`, or whose load address is `base`.
struct ModuleSearch
{
    const char* fileName = nullptr;
    std::uintptr_t base = 0;
    Range range;
};

int findModule(dl_phdr_info* info, size_t, void* data)
{
    auto& search = *static_cast<ModuleSearch*>(data);
    if (search.fileName != nullptr)
    {
        const char* path = info->dlpi_name;
        if (path == nullptr) return 0;
        const char* slash = std::strrchr(path, '/');
        if (std::strcmp(slash != nullptr ? slash + 1 : path, search.fileName) != 0) return 0;
    }
    else if (std::uintptr_t(info->dlpi_addr) != search.base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const auto start = std::uintptr_t(info->dlpi_addr + segment.p_vaddr);
        search.range.start = std::min(search.range.start, start);
        search.range.end = std::max(search.range.end, std::uintptr_t(start + segment.p_memsz));
    }
    return 1;
}

#if AYTUMBO_HOST_COUNTS_ALLOCATIONS
thread_local bool inHook = false; // the stack walk itself may allocate: those are not counted

void noteAllocation() noexcept
{
    if (!counting || inHook) return;
    inHook = true;
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    // The loader first: its frames sit inside the plug-in's when the plug-in's code touches a
    // thread-local variable for the first time on this thread.
    bool loader = false, plugin = false;
    for (int i = 0; i < n; ++i)
    {
        loader = loader || loaderRange.contains(frames[i]);
        plugin = plugin || pluginRange.contains(frames[i]);
    }
    if (loader)
        ++loaderCount;
    else if (plugin)
    {
        ++pluginCount;
        int expected = 0;
        if (firstStackFrames.compare_exchange_strong(expected, -1))
        {
            std::memcpy(firstStack, frames, sizeof(void*) * size_t(n));
            firstStackFrames.store(n);
        }
    }
    else
        ++hostCount;
    inHook = false;
}
#endif

} // namespace

bool available() noexcept
{
    return AYTUMBO_HOST_COUNTS_ALLOCATIONS != 0;
}

bool watchModule(const juce::File& moduleFile)
{
    const auto name = moduleFile.getFileName().toStdString();
    ModuleSearch plugin;
    plugin.fileName = name.c_str();
    dl_iterate_phdr(findModule, &plugin);
    if (plugin.range.end <= plugin.range.start) return false;
    pluginRange = plugin.range;

    // The loader is the object that holds __tls_get_addr.
    Dl_info info{};
    if (auto* tlsGetAddr = dlsym(RTLD_DEFAULT, "__tls_get_addr");
        tlsGetAddr != nullptr && dladdr(tlsGetAddr, &info) != 0)
    {
        ModuleSearch loader;
        loader.base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        dl_iterate_phdr(findModule, &loader);
        loaderRange = loader.range;
    }

    // glibc loads its unwinder on the first walk.
    void* frames[4];
    backtrace(frames, 4);
    return true;
}

Scope::Scope() noexcept
{
    pluginCount = 0;
    hostCount = 0;
    loaderCount = 0;
    counting = true;
}

Scope::~Scope()
{
    counting = false;
}

Counts Scope::counts() const noexcept
{
    return {pluginCount, hostCount};
}

juce::String firstPluginAllocationStack()
{
    const int n = firstStackFrames.load();
    if (n <= 0) return {};
    juce::StringArray lines;
    for (int i = 0; i < n; ++i)
    {
        Dl_info info{};
        if (dladdr(firstStack[i], &info) != 0 && info.dli_fname != nullptr)
        {
            const auto offset = reinterpret_cast<std::uintptr_t>(firstStack[i]) -
                                reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            lines.add(juce::String(info.dli_fname) + " +0x" + juce::String::toHexString(juce::int64(offset)) +
                      (info.dli_sname != nullptr ? " " + juce::String(info.dli_sname) : juce::String()));
        }
        else
            lines.add(juce::String::toHexString(juce::pointer_sized_int(firstStack[i])));
    }
    return lines.joinIntoString("\n");
}

} // namespace aytumbo::host::allocwatch

#if AYTUMBO_HOST_COUNTS_ALLOCATIONS
// The C allocator of the whole process: glibc's, after a look at the caller.
#include "MallocHooks.h"

void aytumboNoteMalloc(std::size_t) noexcept
{
    aytumbo::host::allocwatch::noteAllocation();
}
#endif
