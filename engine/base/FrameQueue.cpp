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
        batch.swap(jobs_);
    }
    for (Job& job : batch) job();
    return batch.size();
}

std::size_t FrameQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void FrameQueue::setFrameThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    frameThread_ = id;
}

bool FrameQueue::isFrameThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameThread_ == std::this_thread::get_id();
}

}  // namespace brisk
