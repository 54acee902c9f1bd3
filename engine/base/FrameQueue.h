#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brisk {

// Work that other threads (HTTP client, JVM threads) hand to the frame thread (the GL thread).
// `post` may be called from any thread; the stage calls `runPending` once at the start of every frame,
// so a job posted during frame N runs at the start of frame N+1 at the latest.
class FrameQueue {
public:
    using Job = std::function<void()>;

    static FrameQueue& shared();

    void post(Job job);
    // Runs the jobs posted so far, in order; jobs posted while running wait for the next call.
    // Returns how many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

    // The thread that runs frames; set by the stage (or a test) once, before frames start.
    void setFrameThread(std::thread::id id);
    bool isFrameThread() const;
    // True when frames have a thread and the caller is another one: frame-thread-only calls assert on it.
    // Lock-free, for checks on busy paths.
    bool isOffFrameThread() const;

private:
    mutable std::mutex mutex_;
    std::vector<Job> jobs_;
    std::atomic<std::thread::id> frameThread_{};
};

}  // namespace brisk
