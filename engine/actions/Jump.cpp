/*
 * Moves a node along a straight line and adds a parabolic lift to its y. The origin and total
 * offset are fixed in start(), and update() computes each position from those and t alone, so
 * skipped or uneven steps do not build up error.
 */
#include "engine/actions/Jump.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace brisk {

Jump* Jump::to(float duration, const Vec2& position, float height, int jumps) {
    return createInitialised<Jump>(duration, position, height, jumps, false);
}

Jump* Jump::by(float duration, const Vec2& offset, float height, int jumps) {
    return createInitialised<Jump>(duration, offset, height, jumps, true);
}

bool Jump::init(float duration, const Vec2& value, float height, int jumps, bool relative) {
    if (jumps < 1) {
        BRISK_LOG_ERROR("Jump: %d jumps refused", jumps);
        return false;
    }
    value_ = value;
    height_ = height;
    jumps_ = jumps;
    relative_ = relative;
    return initInterval(duration);
}

Jump* Jump::clone() const { return createInitialised<Jump>(duration_, value_, height_, jumps_, relative_); }

Jump* Jump::reverse() const {
    if (!relative_) return nullptr;
    return createInitialised<Jump>(duration_, -value_, height_, jumps_, true);
}

void Jump::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->position();
    // An absolute end becomes an offset here, so update() treats both forms alike: from (10, 0) to
    // (110, 0) gives (100, 0).
    offset_ = relative_ ? value_ : value_ - from_;
}

void Jump::update(float t) {
    if (target_ == nullptr) return;
    if (t == 1.0f) {
        target_->setPosition(from_ + offset_);
        return;
    }
    // Within one hop, the height follows 4 h f (1 - f): 0 at both ends, h at the middle.
    float hops = t * static_cast<float>(jumps_);
    // The fraction of the current hop: with 2 jumps, t = 0.75 gives hops 1.5 and within 0.5, the
    // top of the second hop.
    float within = hops - std::floor(hops);
    float lift = height_ * 4.0f * within * (1.0f - within);
    target_->setPosition(from_.x + offset_.x * t, from_.y + offset_.y * t + lift);
}

}  // namespace brisk
