#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "level/ResourceBucket.h"
#include "level/ResourceCheckPoint.h"
#include "level/ResourceChest.h"
#include "level/ResourceFood.h"
#include "level/ResourceGuide.h"
#include "level/ResourceMonster.h"
#include "level/ResourceSkill.h"
#include "level/ResourceUnit.h"
#include "level/ResourceVector.h"
#include "level/ResourceWind.h"

class InfoLevel;

// The tree of one level, read from the root object of its level file: eight element lists, the ball's
// start, the world's borders and the background settings. Never changed after it is built (apart from
// `infoLevel`, which the play scene sets). Borders are put in order while reading, so borderL <= borderR
// and borderB <= borderT always hold.
class ResourceLevel : public ResourceUnit {
public:
    static constexpr const char* resourceType = "Level/";
    static constexpr std::int32_t kDefaultBorder = 1000;
    static constexpr std::int32_t kDefaultCloud = 2;
    static constexpr float kDefaultFinishY = 1280.0f;
    static constexpr float kDefaultCloudSpeedX = -32.0f;

    explicit ResourceLevel(const rapidjson::Value& value);
    explicit ResourceLevel(const std::string& name);
    ~ResourceLevel() override = default;

    // The "scene" a level document names, read as the tree reads it (0 when it names none), without
    // building the tree: what the start asks for ahead depends on it.
    static std::int32_t sceneOf(const rapidjson::Value& value);
    // The text keys of the guides a level document holds, read as the tree reads its guides, without
    // building the tree: the start prepares their glyphs ahead.
    static std::vector<std::string> guideTextsOf(const rapidjson::Value& value);

    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;
    const char* getResourceType() const override { return resourceType; }

    InfoLevel* infoLevel = nullptr;  // not owned; set by the play scene

    // Destroyed in the reverse order (chests first), each releasing its elements first to last.
    ResourceVector<ResourceBucket> buckets;
    ResourceVector<ResourceMonster> monsters;
    ResourceVector<ResourceFood> foods;
    ResourceVector<ResourceWind> winds;
    ResourceVector<ResourceCheckPoint> checkpoints;
    ResourceVector<ResourceGuide> guides;
    ResourceVector<ResourceSkill> skills;
    ResourceVector<ResourceChest> chests;

    brisk::Vec2 starting;
    brisk::Vec2 finishing{0.0f, kDefaultFinishY};
    std::int32_t borderL = -kDefaultBorder;
    std::int32_t borderR = kDefaultBorder;
    std::int32_t borderB = -kDefaultBorder;
    std::int32_t borderT = kDefaultBorder;
    std::int32_t scene = 0;
    brisk::Vec2 sceneAncher;
    brisk::Vec2 sceneMoved;
    brisk::Rgb8 sceneColor = brisk::Rgb8::white();
    std::int32_t cloud = kDefaultCloud;
    brisk::Vec2 cloudSpeed{kDefaultCloudSpeedX, 0.0f};
    brisk::Rgb8 cloudColor = brisk::Rgb8::white();
    std::int32_t windSkin = 0;
};
