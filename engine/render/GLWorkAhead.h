#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace brisk {

// GL objects made ahead of their first use (programs, render targets), so that the frame which needs
// them does not make them all at once. A job runs on the GL thread at the start of a frame, from
// kLeadFrames frames after it was asked for, at most kJobsPerFrame a frame, in the order asked. The
// frames count from the first job in the queue, so the work lands in the same frames in every run that
// steps the same frames. A job that finds its object already made (its user came first) costs nothing
// and does not count against the frame. GL thread only.
class GLWorkAhead {
public:
    static constexpr int kLeadFrames = 8;
    static constexpr int kJobsPerFrame = 1;

    // A job returns whether it made anything (false: the object was there already).
    using Job = std::function<bool()>;

    static GLWorkAhead& shared();

    void post(Job job);
    // One frame's jobs (posted to the frame queue while jobs wait).
    void step();
    std::size_t waiting() const { return jobs_.size(); }
    // Drops the jobs not yet run.
    void clear();

private:
    struct Waiting {
        Job job;
        std::int64_t dueStep = 0;
    };

    GLWorkAhead() = default;
    void postStep();

    std::deque<Waiting> jobs_;
    std::int64_t steps_ = 0;
    bool stepPosted_ = false;
};

}  // namespace brisk
