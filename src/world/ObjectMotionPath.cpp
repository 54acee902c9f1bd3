/*
 * Chains motion segments end to end and evaluates the one covering a given time. build assigns the
 * start and end times that evaluateAt searches, and pathTime folds the clock into the chain's
 * total length.
 */
#include "world/ObjectMotionPath.h"

#include <cmath>

#include "engine/base/Log.h"

bool ObjectMotionPath::build(const ResourceVector<ResourceObjectMotion>& motions, float timeOffset) {
    clear();
    timeOffset_ = std::isfinite(timeOffset) ? timeOffset : 0.0f;
    float total = 0.0f;
    for (ResourceObjectMotion* resource : motions) {
        ObjectMotion* motion = ObjectMotion::create(resource);
        if (motion == nullptr) continue;
        motion->setStartTime(total);
        total += motion->getDuration();
        motion->setEndTime(total);
        motions_.emplace_back(motion);
    }
    // Finite durations can still add up to infinity, which would make the modulo useless.
    if (!motions_.empty() && !(total > 0.0f && std::isfinite(total))) {
        BRISK_LOG_WARN("ObjectMotionPath: path of %zu segments has no usable length; no motion", motions_.size());
        motions_.clear();
        total = 0.0f;
    }
    total_ = total;
    return !motions_.empty();
}

void ObjectMotionPath::clear() {
    motions_.clear();
    total_ = 0.0f;
}

float ObjectMotionPath::pathTime(float clock) const {
    if (motions_.empty()) return 0.0f;
    float t = std::fmod(timeOffset_ + clock, total_);
    // fmod keeps the sign of its dividend: with offset -7, clock 0 and total 5 it gives -2, which
    // becomes 3.
    if (t < 0.0f) t += total_;
    return std::isfinite(t) ? t : 0.0f;
}

ObjectMotion* ObjectMotionPath::evaluateAt(float pathTime) const {
    if (motions_.empty()) return nullptr;
    // The last segment is the fallback for a time at or beyond the final end.
    ObjectMotion* chosen = motions_.back().get();
    for (const auto& motion : motions_) {
        if (motion->getEndTime() > pathTime) {
            chosen = motion.get();
            break;
        }
    }
    chosen->updateMotion(pathTime);
    const brisk::Vec2& p = chosen->getPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(chosen->getRotation())) return nullptr;
    return chosen;
}
