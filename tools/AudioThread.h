#pragma once

// A host's audio thread that takes one job at a time from the message thread and runs it while
// the message thread waits. The plug-in sees its process calls on a thread of their own, as in a
// DAW, while the run stays one sequence of steps (and so repeatable from its seed).

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace aytumbo::host
{

class AudioThread
{
public:
    AudioThread();
    ~AudioThread();

    // Runs `job` on the audio thread and returns when it has finished. Message thread.
    void run(const std::function<void()>& job);

    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

private:
    void loop();

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr; // guarded by mutex; null when idle
    bool quit = false;
    std::thread thread;
};

} // namespace aytumbo::host
