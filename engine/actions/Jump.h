#pragma once

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace brisk {

// Moves the node in `jumps` parabolic hops of `height` points to an end position ("to") or by an
// offset ("by").
class Jump : public IntervalAction {
public:
    static Jump* to(float duration, const Vec2& position, float height, int jumps);
    static Jump* by(float duration, const Vec2& offset, float height, int jumps);
    Jump() = default;
    bool init(float duration, const Vec2& value, float height, int jumps, bool relative);

    Jump* clone() const override;
    // A "by" jump reverses; a "to" jump has none.
    Jump* reverse() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    Vec2 value_;
    float height_ = 0.0f;
    int jumps_ = 1;
    bool relative_ = true;
    Vec2 from_;
    Vec2 offset_;
};

}  // namespace brisk
