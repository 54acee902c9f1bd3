#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"
#include "level/ResourceUnit.h"

class EditorCheckPointView;  // the level editor's view; no behaviour in the game

// A checkpoint: where the ball restarts after touching it, and the level progress it records.
class ResourceCheckPoint : public ResourceUnit {
public:
    explicit ResourceCheckPoint(const rapidjson::Value& value);
    explicit ResourceCheckPoint(const std::string& name);
    ~ResourceCheckPoint() override = default;

    void setEditorView(EditorCheckPointView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorCheckPointView* editorView = nullptr;
    brisk::Vec2 position;
    std::int32_t progress = 0;
};
