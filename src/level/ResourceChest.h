#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceUnit.h"
#include "level/ResourceVector.h"

class EditorChestView;  // the level editor's view; no behaviour in the game

// A chest: a place, an optional looped path and the id under which the player's opened chests are kept.
class ResourceChest : public ResourceUnit {
public:
    explicit ResourceChest(const rapidjson::Value& value);
    explicit ResourceChest(const std::string& name);
    ~ResourceChest() override = default;

    void setEditorView(EditorChestView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorChestView* editorView = nullptr;
    brisk::Vec2 position;
    bool motionOn = false;
    float motionTimeFix = 0.0f;
    ResourceVector<ResourceObjectMotion> motions;
    std::int32_t id = -1;
};
