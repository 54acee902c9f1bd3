#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceUnit.h"
#include "level/ResourceVector.h"

class EditorSkillView;  // the level editor's view; no behaviour in the game

// A skill pickup: its kind (0 gives the ball a shield), a place and an optional looped path.
class ResourceSkill : public ResourceUnit {
public:
    static constexpr std::int32_t kShieldSkill = 0;

    explicit ResourceSkill(const rapidjson::Value& value);
    explicit ResourceSkill(const std::string& name);
    ~ResourceSkill() override = default;

    void setEditorView(EditorSkillView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorSkillView* editorView = nullptr;
    std::int32_t type = kShieldSkill;
    brisk::Vec2 position;
    bool motionOn = false;
    float motionTimeFix = 0.0f;
    ResourceVector<ResourceObjectMotion> motions;
};
