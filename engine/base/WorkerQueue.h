#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brisk {

// Work taken off the frame thread: jobs run in the order they were posted, on a few threads of the
// queue's own, made on the first post and joined when the queue ends (the shared queue at process exit;
// jobs not yet started are dropped then). A job touches only what it was handed; its results go back
// through state it shares with its poster, or through the FrameQueue.
class WorkerQueue {
public:
    using Job = std::function<void()>;

    // The process's queue (kSharedThreads threads): picture decodes, documents read ahead.
    static WorkerQueue& shared();
    static constexpr int kSharedThreads = 3;

    explicit WorkerQueue(int threads);
    ~WorkerQueue();
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Any thread.
    void post(Job job);
    // Blocks until every job posted so far has run.
    void waitIdle();

private:
    void work();

    const int threadCount_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
};

}  // namespace brisk
