#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace brisk {

// GL work done ahead of its first use (programs built, render targets made, pictures uploaded), spread
// over frames so that the frame which needs it does not do it all at once. The one queue of such work
// in the engine.
//
// A job runs on the GL thread at the start of a frame, from kLeadFrames frames after it was posted, in
// the order posted, within the frame's budget of kFrameBudget. Each job says what it would cost before
// it runs; a frame runs the due jobs until its budget is spent: the first job that costs anything always
// runs, a later one only if it fits in what is left, and the rest wait for the next frame. A job whose
// object is there already (its user came first and made it) costs nothing and leaves the frame to the
// jobs behind it. The frames count in the queue's own steps, so the work lands in the same frames in
// every run that steps the same frames. GL thread only.
class GLWorkAhead {
public:
    static constexpr int kLeadFrames = 8;
    // Costs are in pixels' worth of GL work: a picture's upload costs its pixels, a render target's
    // storage and clear its pixels, a program built or a few labels' glyphs rasterized kObjectCost
    // (about what a quarter Mpx's upload takes).
    // A frame's 2 Mpx (a few milliseconds on the software renderer) lets a level start's fade have all
    // its work up well before the level is built.
    static constexpr std::int64_t kFrameBudget = std::int64_t{2} << 20;
    static constexpr std::int64_t kObjectCost = std::int64_t{1} << 18;

    struct Job {
        // What running the job would cost now; 0 when its object is made already. May block (a picture
        // waits here for its decode).
        std::function<std::int64_t()> cost;
        // Makes the object; nothing when it is made already.
        std::function<void()> run;
    };

    static GLWorkAhead& shared();

    void post(Job job);
    std::size_t waiting() const { return jobs_.size(); }
    // Drops the jobs not yet run.
    void clear();

private:
    struct Waiting {
        Job job;
        std::int64_t dueStep = 0;
    };

    GLWorkAhead() = default;
    // One frame's jobs (posted to the frame queue while jobs wait).
    void step();
    void postStep();

    std::deque<Waiting> jobs_;
    std::int64_t steps_ = 0;
    bool stepPosted_ = false;
};

}  // namespace brisk
