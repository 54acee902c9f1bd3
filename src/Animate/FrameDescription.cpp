/*
 * Reads a JSON text into a description in one pass, checking each member's type before use. Only a
 * failed parse or a root that is not an object gives false; a missing or mistyped member just
 * leaves its default.
 */
#include "Animate/FrameDescription.h"

#include <rapidjson/document.h>

#include "engine/base/JsonReader.h"

bool FrameDescription::parse(const std::string& text, FrameDescription& out) {
    // Cleared first, so a reused description keeps nothing from an earlier text, even on failure.
    out = FrameDescription{};
    rapidjson::Document doc;
    if (!brisk::JsonReader::parse(doc, text) || !doc.IsObject()) return false;

    auto texture = doc.FindMember("texture");
    if (texture != doc.MemberEnd()) {
        if (texture->value.IsString()) {
            out.atlases.emplace_back(texture->value.GetString(), texture->value.GetStringLength());
        } else if (texture->value.IsArray()) {
            for (const auto& item : texture->value.GetArray()) {
                if (item.IsString()) out.atlases.emplace_back(item.GetString(), item.GetStringLength());
            }
        }
    }
    auto delay = doc.FindMember("delay");
    if (delay != doc.MemberEnd() && delay->value.IsNumber()) {
        out.delay = static_cast<float>(delay->value.GetDouble());
    }
    auto frames = doc.FindMember("frames");
    if (frames != doc.MemberEnd() && frames->value.IsArray()) {
        for (const auto& item : frames->value.GetArray()) {
            // A skipped element leaves no gap: later names move up one place.
            if (item.IsString()) out.frames.emplace_back(item.GetString(), item.GetStringLength());
        }
    }
    return true;
}
