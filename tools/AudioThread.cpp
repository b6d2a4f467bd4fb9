/*
 * Hands one job at a time to a worker thread through the shared `pending` pointer, and run()
 * blocks on the same condition variable until the worker clears it.
 */
#include "AudioThread.h"

namespace aytumbo::host
{

AudioThread::AudioThread() : thread([this] { loop(); }) {}

AudioThread::~AudioThread()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_all();
    thread.join();
}

void AudioThread::run(const std::function<void()>& job)
{
    std::unique_lock<std::mutex> lock(mutex);
    pending = &job;
    wake.notify_all();
    wake.wait(lock, [this] { return pending == nullptr; });
}

void AudioThread::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        wake.wait(lock, [this] { return quit || pending != nullptr; });
        if (pending == nullptr) return; // quit with nothing left to run
        // The job runs without the mutex held; `pending` stays set meanwhile, so a waiting run()
        // cannot return early.
        lock.unlock();
        (*pending)();
        lock.lock();
        pending = nullptr;
        wake.notify_all();
    }
}

} // namespace aytumbo::host
