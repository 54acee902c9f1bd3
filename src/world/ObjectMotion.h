#pragma once

#include "engine/base/Counted.h"
#include "engine/math/Vec2.h"

class ResourceObjectMotion;

// One segment of a level object's looping path: for a time inside the segment it gives a position
// (scene points) and a rotation (degrees). The plain segment stands at its origin and only turns; the
// line and arc segments are ObjectMotionParallel and ObjectMotionCircle. The segment's time is eased by
// "speedType" (linear, accelerating, decelerating, both), which maps 0 to 0 and the duration to the
// duration, so chained segments meet without a jump. Owners chain the segments (start and end times)
// and evaluate them from the game clock each frame; nothing is integrated.
class ObjectMotion : public brisk::Counted {
public:
    // Null for a null resource, an unknown "motionType", or a duration that is not positive and finite
    // (its easing and the chain's loop would divide by it).
    static ObjectMotion* create(ResourceObjectMotion* resource);

    // Evaluates the segment at absolute path time t (eased from the start time).
    void updateMotion(float t);
    virtual void motionStep(float u);

    const brisk::Vec2& getPosition() const { return position_; }
    float getRotation() const { return rotation_; }
    float getDuration() const { return duration_; }
    float getStartTime() const { return startTime_; }
    float getEndTime() const { return endTime_; }
    void setStartTime(float t) { startTime_ = t; }
    void setEndTime(float t) { endTime_ = t; }

    ObjectMotion() = default;
    ~ObjectMotion() override = default;

protected:
    virtual void init(const ResourceObjectMotion& resource);

    float acceleration_ = 0.0f;
    float startSpeed_ = 0.0f;
    float rotationOrigin_ = 0.0f;
    float rotationSpeed_ = 0.0f;
    brisk::Vec2 origin_;
    int speedType_ = 0;
    float duration_ = 1.0f;
    float startTime_ = 0.0f;
    float endTime_ = 0.0f;
    brisk::Vec2 position_;
    float rotation_ = 0.0f;
};

// A straight segment: from the origin at "motionSpeed" points per second along "motionAngle".
class ObjectMotionParallel : public ObjectMotion {
public:
    void motionStep(float u) override;

protected:
    void init(const ResourceObjectMotion& resource) override;

private:
    brisk::Vec2 velocity_;
};

// An arc of "motionRadius" points about the origin, from "motionAngle" at "motionSpeed" degrees per
// second.
class ObjectMotionCircle : public ObjectMotion {
public:
    void motionStep(float u) override;

protected:
    void init(const ResourceObjectMotion& resource) override;

private:
    float startAngle_ = 0.0f;
    float angularSpeed_ = 0.0f;
    float radius_ = 0.0f;
};
