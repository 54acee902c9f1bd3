/*
 * Turns a path segment's record into an object that computes position and rotation for a given
 * time. The factory picks the class by motion type and runs its init, which stores the record's
 * values and prepares the easing constants. updateMotion then converts path time into eased time
 * and calls the virtual motionStep, where each class works out its pose. Results stay in the
 * object until the next evaluation.
 */
#include "world/ObjectMotion.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "level/ResourceObjectMotion.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;

}  // namespace

ObjectMotion* ObjectMotion::create(ResourceObjectMotion* resource) {
    if (resource == nullptr) return nullptr;
    // Written as a negated comparison so that NaN is refused too.
    if (!(resource->motionTime > 0.0f) || !std::isfinite(resource->motionTime)) {
        BRISK_LOG_WARN("ObjectMotion: segment \"%s\" has no positive duration; skipped", resource->name.c_str());
        return nullptr;
    }
    ObjectMotion* motion = nullptr;
    switch (resource->motionType) {
        case ResourceObjectMotion::kFixed: motion = new (std::nothrow) ObjectMotion(); break;
        case ResourceObjectMotion::kStraight: motion = new (std::nothrow) ObjectMotionParallel(); break;
        case ResourceObjectMotion::kCircle: motion = new (std::nothrow) ObjectMotionCircle(); break;
        default: return nullptr;
    }
    if (motion == nullptr) return nullptr;
    motion->init(*resource);
    motion->autorelease();
    return motion;
}

void ObjectMotion::init(const ResourceObjectMotion& resource) {
    rotationOrigin_ = resource.rotateOrigin;
    rotationSpeed_ = resource.rotateSpeed;
    origin_ = resource.motionOrigin;
    speedType_ = resource.speedType;
    duration_ = resource.motionTime;
    // The constants make eased time end exactly at the duration. For a duration of 4, type 1 has
    // acceleration 0.5 and reaches 0.5 x 16 / 2 = 4. Type 2 starts at speed 2 and slows to 0. Type
    // 3 has acceleration 1 and peaks at speed 2 halfway.
    switch (speedType_) {
        case 1: acceleration_ = 2.0f / duration_; break;
        case 2: acceleration_ = 2.0f / duration_; startSpeed_ = acceleration_ * duration_; break;
        case 3: acceleration_ = 4.0f / duration_; startSpeed_ = acceleration_ * duration_ / 2.0f; break;
        default: break;
    }
    position_ = origin_;
    rotation_ = rotationOrigin_;
}

void ObjectMotion::updateMotion(float t) {
    const float x = t - startTime_;
    float u = x;
    switch (speedType_) {
        case 1: u = acceleration_ * x * x / 2.0f; break;
        case 2: u = startSpeed_ * x - acceleration_ * x * x / 2.0f; break;
        // Speeds up over the first half and slows down over the second. With duration 4, x = 2
        // gives 2 and x = 3 gives 2 + 2 - 0.5 = 3.5.
        case 3:
            if (x < duration_ / 2.0f) {
                u = acceleration_ * x * x / 2.0f;
            } else {
                const float y = x - duration_ / 2.0f;
                u = duration_ / 2.0f + startSpeed_ * y - acceleration_ * y * y / 2.0f;
            }
            break;
        default: break;
    }
    motionStep(u);
}

void ObjectMotion::motionStep(float u) {
    position_ = origin_;
    rotation_ = rotationSpeed_ * u + rotationOrigin_;
}

void ObjectMotionParallel::init(const ResourceObjectMotion& resource) {
    ObjectMotion::init(resource);
    const float a = resource.motionAngle * kDegreesToRadians;
    // The vertical part is negated, so an angle of 90 at speed 100 moves by about (0, -100) per
    // second.
    velocity_ = brisk::Vec2(resource.motionSpeed * std::cos(a), -resource.motionSpeed * std::sin(a));
}

void ObjectMotionParallel::motionStep(float u) {
    // The base step supplies the rotation; the position it sets is replaced on the next line.
    ObjectMotion::motionStep(u);
    position_ = origin_ + velocity_ * u;
}

void ObjectMotionCircle::init(const ResourceObjectMotion& resource) {
    ObjectMotion::init(resource);
    startAngle_ = resource.motionAngle;
    angularSpeed_ = resource.motionSpeed;
    radius_ = resource.motionRadius;
}

// The origin is the centre of the arc, not its first point. With start angle 0, speed 90 and
// radius 50, one second of eased time lies about (0, -50) from the origin.
void ObjectMotionCircle::motionStep(float u) {
    ObjectMotion::motionStep(u);
    const float theta = (angularSpeed_ * u + startAngle_) * kDegreesToRadians;
    position_ = origin_ + brisk::Vec2(radius_ * std::cos(theta), -radius_ * std::sin(theta));
}
