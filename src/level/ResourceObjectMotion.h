#pragma once

#include "engine/math/Vec2.h"
#include "level/ResourceUnit.h"

// One segment of an element's path ("motions"): fixed, straight or circular, with its own rotation,
// duration and time mapping. Plain data; the gameplay world builds its path objects from it. Values are
// kept as read, also a motionType or speedType outside the known ones (the world skips those).
class ResourceObjectMotion : public ResourceUnit {
public:
    enum MotionType { kFixed = 0, kStraight = 1, kCircle = 2 };
    enum SpeedType { kUniform = 0, kAccelerateIn = 1, kAccelerateOut = 2, kAccelerateInOut = 3 };

    explicit ResourceObjectMotion(const rapidjson::Value& value);
    explicit ResourceObjectMotion(const std::string& name);
    ~ResourceObjectMotion() override = default;

    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    bool autoRotate = false;
    float rotateOrigin = 0.0f;   // degrees at the start of the segment
    float rotateSpeed = 0.0f;    // degrees per second of segment time
    std::int32_t motionType = kFixed;
    std::int32_t speedType = kUniform;
    float motionTime = 1.0f;     // seconds of game clock
    brisk::Vec2 motionOrigin;    // absolute scene point
    float motionAngle = 0.0f;    // degrees, clockwise from +x
    float motionSpeed = 0.0f;    // points per second (straight) or degrees per second (circle)
    float motionRadius = 0.0f;   // scene points
};
