#pragma once

#include "engine/math/Vec2.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceUnit.h"
#include "level/ResourceVector.h"

class EditorFoodView;  // the level editor's view; no behaviour in the game

// A food the ball collects: a place and an optional looped path.
class ResourceFood : public ResourceUnit {
public:
    explicit ResourceFood(const rapidjson::Value& value);
    explicit ResourceFood(const std::string& name);
    ~ResourceFood() override = default;

    void setEditorView(EditorFoodView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorFoodView* editorView = nullptr;
    brisk::Vec2 position;
    bool motionOn = false;
    float motionTimeFix = 0.0f;
    ResourceVector<ResourceObjectMotion> motions;
};
