/*
 * Runs posted jobs on a bounded set of threads that share one deque, one mutex and two condition
 * variables. post() wakes a worker through wake_, and the worker that finishes the last job wakes
 * waitIdle() through idle_. The mutex is dropped while a job runs, so a job may itself post.
 */
#include "engine/base/WorkerQueue.h"

#include <algorithm>

namespace brisk {

WorkerQueue& WorkerQueue::shared() {
    static WorkerQueue queue(kSharedThreads);
    return queue;
}

WorkerQueue::WorkerQueue(int threads) : threadCount_(std::max(1, threads)) {}

WorkerQueue::~WorkerQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerQueue::post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
        if (threads_.size() < static_cast<std::size_t>(threadCount_)) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void WorkerQueue::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void WorkerQueue::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Counted under the same lock as the pop, so waitIdle() never sees an empty queue while a
        // job is in flight.
        ++running_;
        lock.unlock();
        job();
        job = nullptr;  // what the job holds goes on this thread, before it counts as done
        lock.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace brisk
