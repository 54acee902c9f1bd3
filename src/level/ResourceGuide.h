#pragma once

#include <string>

#include "engine/math/Vec2.h"
#include "level/ResourceUnit.h"

class EditorGuideView;  // the level editor's view; no behaviour in the game

// A guide text shown in the level: the tag of its localised text and where it stands.
class ResourceGuide : public ResourceUnit {
public:
    static constexpr const char* kDefaultText = "guide_tag_default";

    explicit ResourceGuide(const rapidjson::Value& value);
    explicit ResourceGuide(const std::string& name);
    ~ResourceGuide() override = default;

    void setEditorView(EditorGuideView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    EditorGuideView* editorView = nullptr;
    brisk::Vec2 position;
    std::string text = kDefaultText;
};
