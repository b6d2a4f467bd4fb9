#pragma once

// A named pipe (FIFO) put where a program expects a file, and a watchdog that keeps a test from
// hanging when the code under test opens it anyway: opening a FIFO for reading waits for a
// writer. The call under test runs on the test's own thread (the message thread, for editors);
// when it has not returned after a generous bound, the watchdog opens the FIFO's write end and
// closes it again, which lets the blocked open return and the read see the end of the file, and
// the test then fails on `blocked()` instead of hanging CI.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fifotest
{

// Replaces whatever is at `file` by a FIFO; false when it cannot be made.
inline bool makeFifo(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    return ::mkfifo(file.getFullPathName().toRawUTF8(), 0644) == 0;
}

// Runs `call` on this thread while a watchdog releases `fifo` after `bound`. Returns true when
// the call finished by itself within the bound (the watchdog never had to step in).
inline bool answersAtOnce(const juce::File& fifo, const std::function<void()>& call,
                          std::chrono::seconds bound = std::chrono::seconds(20))
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, released = false;
    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (finished.wait_for(lock, bound, [&] { return done; })) return;
            // The call is stuck: be the writer it waits for until it returns.
            released = true;
            while (!done)
            {
                const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
            }
        });
    call();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    return !released;
}

} // namespace fifotest
