#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceUnit.h"
#include "level/ResourceVector.h"

class EditorBucketView;  // the level editor's view; no behaviour in the game

// One bucket of a level: its kind, place, turning or path, shot strength and gravity, camera target and
// the progress a catch in it reports. A bucket whose progress (unsigned) is over 99 is the level's goal:
// reading forces its kind, progress, timer, power, gravity and turning to the goal's values.
class ResourceBucket : public ResourceUnit {
public:
    static constexpr std::int32_t kGoalBucketType = 100;
    static constexpr std::uint32_t kLastOrdinaryProgress = 99;
    static constexpr std::uint32_t kGoalProgress = 100;
    static constexpr float kGoalPower = 2.0f;

    explicit ResourceBucket(const rapidjson::Value& value);
    // Every member at its default; the goal rule is not applied.
    explicit ResourceBucket(const std::string& name);
    ~ResourceBucket() override = default;

    void setEditorView(EditorBucketView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorBucketView* editorView = nullptr;
    std::int32_t bucketType = 0;
    std::uint32_t timer = 0;       // whole seconds before the bucket shoots by itself; 0: none
    std::uint32_t progress = 0;    // percent reported by a catch
    brisk::Vec2 position;
    brisk::Vec2 camera;
    bool cameraFollow = true;
    std::int32_t rotation = 0;     // rotation step, 16 to a turn
    bool autoRotate = false;
    float autoOrigin = 0.0f;
    float autoSpeed = 0.0f;
    float power = 1.0f;
    float gravity = 1.0f;
    bool motionOn = false;
    float motionTimeFix = 0.0f;
    std::int32_t otherValue = 0;
    ResourceVector<ResourceObjectMotion> motions;

private:
    void applyGoalRule();
};
