#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/package/FramePainter.h"
#include "tools/package/PackageBuilder.h"

namespace packagetest {

inline std::string packageDir() { return PACKAGE_DIR; }
inline std::string sourceDir() { return PACKAGE_SOURCE_DIR; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool readSourceJson(const std::string& relative, rapidjson::Document& doc) {
    const std::string text = readFile(sourceDir() + "/" + relative);
    doc.Parse(text.data(), text.size());
    return !doc.HasParseError();
}

// One frame the sources promise: its name, untrimmed size and recipe (with the series values filled in).
struct PromisedFrame {
    std::string name;
    int width = 0;
    int height = 0;
    std::string recipe;  // compact JSON of the expanded "draw"
};

// The frames of a "frames" list of the sources, series expanded the way the builder does.
inline void expandFrames(const rapidjson::Value& items, const PackageBuilder::Vars& outer, std::vector<PromisedFrame>& out) {
    for (const auto& item : items.GetArray()) {
        std::vector<PackageBuilder::Vars> expansions;
        std::string error;
        ASSERT_TRUE(PackageBuilder::expand(item, outer, expansions, error)) << error;
        for (const auto& vars : expansions) {
            PromisedFrame frame;
            frame.name = PackageBuilder::substitute(item["name"].GetString(), vars);
            double w = 0, h = 0;
            const auto& size = item["size"];
            auto number = [&](const rapidjson::Value& v, double& n) {
                if (v.IsString()) return evaluateExpression(PackageBuilder::substitute(v.GetString(), vars), n);
                return evaluateNumber(v, n);
            };
            ASSERT_TRUE(number(size[0], w) && number(size[1], h)) << frame.name;
            frame.width = static_cast<int>(std::lround(w));
            frame.height = static_cast<int>(std::lround(h));
            // The recipe as text with the series values in: braces of the JSON itself name no variable.
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            item["draw"].Accept(writer);
            frame.recipe = PackageBuilder::substitute(buffer.GetString(), vars);
            out.push_back(frame);
        }
    }
}

// Every atlas the sources make, with its promised frames: the atlas manifests and the animation atlases.
inline std::map<std::string, std::vector<PromisedFrame>> promisedAtlases() {
    std::map<std::string, std::vector<PromisedFrame>> atlases;
    const std::vector<std::string> manifests = {
        "balldeadboom", "frontscreen-0", "frontscreen-1", "gameplay-0", "gameplay-1", "gameplay-2", "gameplay-3",
        "gameplay-4",   "gameplay-5",    "gameplay-6",    "gameplay-7", "gameui-0",   "gameui-1",   "scene-0",
        "scene-1",      "scene-2",       "scene-3"};
    for (const std::string& m : manifests) {
        rapidjson::Document doc;
        EXPECT_TRUE(readSourceJson("atlases/" + m + ".json", doc)) << m;
        if (!doc.IsObject()) continue;
        expandFrames(doc["frames"], {}, atlases[doc["atlas"].GetString()]);
    }
    rapidjson::Document anims;
    EXPECT_TRUE(readSourceJson("animations.json", anims));
    for (const auto& item : anims["animations"].GetArray()) {
        std::vector<PackageBuilder::Vars> expansions;
        std::string error;
        EXPECT_TRUE(PackageBuilder::expand(item, {}, expansions, error)) << error;
        for (const auto& vars : expansions) {
            expandFrames(item["frames"], vars, atlases[PackageBuilder::substitute(item["atlas"].GetString(), vars)]);
        }
    }
    return atlases;
}

}  // namespace packagetest
