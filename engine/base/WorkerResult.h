#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/base/WorkerQueue.h"

namespace brisk {

// A value made on the shared worker threads for the thread that asked for it (a document read ahead, a
// description parsed ahead). `start` posts the making: a function that fills the value and tells
// whether it succeeded. The asking thread reads the value only once it is made (`value` waits), so
// the worker and the asker never touch it at once. Held through a shared pointer, which the job holds
// too: the result may be dropped while it is still being made.
template <typename T>
class WorkerResult {
public:
    using Make = std::function<bool(T&)>;

    static std::shared_ptr<WorkerResult> start(Make make) {
        auto result = std::make_shared<WorkerResult>();
        WorkerQueue::shared().post([result, make = std::move(make)] {
            const bool ok = make(result->value_);
            std::lock_guard<std::mutex> lock(result->mutex_);
            result->ok_ = ok;
            result->done_ = true;
            result->doneSignal_.notify_all();
        });
        return result;
    }
    // One that is done at once, failed: nothing to make (a file that is not there).
    static std::shared_ptr<WorkerResult> failed() {
        auto result = std::make_shared<WorkerResult>();
        result->done_ = true;
        return result;
    }

    // Blocks until the making is done; true when it succeeded.
    bool wait() const {
        std::unique_lock<std::mutex> lock(mutex_);
        doneSignal_.wait(lock, [this] { return done_; });
        return ok_;
    }
    bool done() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    // The value, for the asking thread (waits for it first).
    T& value() {
        wait();
        return value_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable doneSignal_;
    bool done_ = false;
    bool ok_ = false;
    T value_{};
};

}  // namespace brisk
