#pragma once

#include "engine/math/Vec2.h"
#include "level/ResourceUnit.h"

class EditorWindView;  // the level editor's view; no behaviour in the game

// A rectangular wind zone from `position` to `position` + `size`; inside it the world's gravity is
// 16 m/s² times the sum of the zones' forces.
class ResourceWind : public ResourceUnit {
public:
    static constexpr float kDefaultWidth = 720.0f;
    static constexpr float kDefaultHeight = 480.0f;

    explicit ResourceWind(const rapidjson::Value& value);
    explicit ResourceWind(const std::string& name);
    ~ResourceWind() override = default;

    void setEditorView(EditorWindView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorWindView* editorView = nullptr;
    brisk::Vec2 position;
    brisk::Vec2 size{kDefaultWidth, kDefaultHeight};  // width as "x", height as "y"
    brisk::Vec2 force;
};
