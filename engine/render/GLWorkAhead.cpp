/*
 * Keeps jobs in a deque and works them off from the front in a step that posts itself to
 * FrameQueue again while jobs are left, so an empty queue takes no part in a frame.
 */
#include "engine/render/GLWorkAhead.h"

#include <utility>

#include "engine/base/FrameQueue.h"

namespace brisk {

GLWorkAhead& GLWorkAhead::shared() {
    static GLWorkAhead* queue = new GLWorkAhead();  // never destroyed: jobs may hold GL objects past exit
    return *queue;
}

void GLWorkAhead::post(Job job) {
    Waiting waiting;
    waiting.job = std::move(job);
    waiting.dueStep = steps_ + kLeadFrames;
    jobs_.push_back(std::move(waiting));
    postStep();
}

void GLWorkAhead::postStep() {
    // However many jobs one frame posts, a single step is in flight; step() clears the flag first,
    // or nothing would run again.
    if (stepPosted_ || jobs_.empty()) return;
    stepPosted_ = true;
    FrameQueue::shared().post([] { GLWorkAhead::shared().step(); });
}

void GLWorkAhead::step() {
    stepPosted_ = false;
    ++steps_;
    std::int64_t spent = 0;
    while (spent < kFrameBudget && !jobs_.empty() && jobs_.front().dueStep <= steps_) {
        const std::int64_t cost = jobs_.front().job.cost();
        if (spent > 0 && spent + cost > kFrameBudget) break;
        // Taken off first: a job may post another.
        Job job = std::move(jobs_.front().job);
        jobs_.pop_front();
        job.run();
        spent += cost;
    }
    postStep();
}

void GLWorkAhead::clear() { jobs_.clear(); }

}  // namespace brisk
