/*
 * Passes jobs from any thread to the one that runs them in batches, with a mutex around the job
 * list and an atomic thread id marking the frame thread.
 */
#include "engine/base/FrameQueue.h"

namespace brisk {

FrameQueue& FrameQueue::shared() {
    static FrameQueue* queue = new FrameQueue();  // outlives every thread that may still post
    return *queue;
}

void FrameQueue::post(Job job) {
    if (!job) return;
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
}

std::size_t FrameQueue::runPending() {
    std::vector<Job> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the list out releases the lock before the jobs run, so a job may itself post
        // without deadlocking.
        batch.swap(jobs_);
    }
    for (Job& job : batch) job();
    return batch.size();
}

std::size_t FrameQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void FrameQueue::setFrameThread(std::thread::id id) { frameThread_.store(id); }

bool FrameQueue::isFrameThread() const { return frameThread_.load() == std::this_thread::get_id(); }

bool FrameQueue::isOffFrameThread() const {
    std::thread::id frames = frameThread_.load(std::memory_order_relaxed);
    // A default id means no frame thread is set yet, and then the answer is false for every
    // caller.
    return frames != std::thread::id() && frames != std::this_thread::get_id();
}

}  // namespace brisk
