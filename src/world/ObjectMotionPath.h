#pragma once

#include <vector>

#include "engine/base/Counted.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceVector.h"
#include "world/ObjectMotion.h"

// A level object's chain of path segments, looping with the period of their summed durations and
// evaluated at the game clock plus the object's time offset. Every view that follows a path (buckets,
// monsters, foods, chests, skills) keeps one. Segments that give no motion are skipped; a chain
// whose total is not positive and finite is left empty, so an evaluation never yields a position or
// rotation that is not finite.
class ObjectMotionPath {
public:
    // Replaces the chain by the segments of `motions`; answers whether any segment was kept.
    bool build(const ResourceVector<ResourceObjectMotion>& motions, float timeOffset);
    void clear();
    bool empty() const { return motions_.empty(); }
    std::size_t size() const { return motions_.size(); }
    float total() const { return total_; }
    float timeOffset() const { return timeOffset_; }
    ObjectMotion* at(std::size_t index) const { return index < motions_.size() ? motions_[index].get() : nullptr; }

    // Path time of a clock time: (offset + clock) modulo the total, in [0, total).
    float pathTime(float clock) const;
    // Evaluates the segment that covers path time t: the first whose end time is over t, else the last.
    // Null for an empty chain or when the result would not be finite.
    ObjectMotion* evaluateAt(float pathTime) const;
    ObjectMotion* evaluate(float clock) const { return evaluateAt(pathTime(clock)); }

private:
    std::vector<brisk::Retained<ObjectMotion>> motions_;
    float timeOffset_ = 0.0f;
    float total_ = 0.0f;
};
