#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/package/FramePainter.h"

// Builds the game's package from the sources under assets/src (see assets/src/README.md): draws and
// packs the atlases, writes the frame animations, tables, texts, label styles, ad configuration, body
// polygons, pictures, normal map, sounds and music, copies the fonts, and encodes levels and tables with
// the game's own codecs. Then it checks every level against the package it has just written, and draws
// each level's cover from the level.
//
// The output is a pure function of the sources and the fonts: no time stamps, fixed encoding seeds,
// sorted layouts, so two runs give the same bytes.
class PackageBuilder {
public:
    // The seed byte of the chained encoding: any value reads back, a fixed one keeps builds identical.
    static constexpr unsigned char kEncodingSeed = 0x5A;
    // The languages the texts are written for; the checker asks every guide text of them.
    static const std::vector<std::string>& languages();

    PackageBuilder(std::string sourceDir, std::string fontDir, std::string outputDir);

    // Everything; false when any step or any level check failed (each problem was printed to stderr).
    bool build();

    // Template expansion shared by the manifests: {"for": {"i": {"from": 0, "to": 7}, "tag": ["a", "b"]}}
    // gives one copy of the item per combination, with "{i}" and "{tag}" replaced in every string.
    using Vars = std::map<std::string, std::string>;
    static bool expand(const rapidjson::Value& item, const Vars& outer, std::vector<Vars>& out, std::string& error);
    static std::string substitute(const std::string& text, const Vars& vars);

private:
    bool clearOutput();
    // The writers record a failure through fail(), which build() reports, so a dropped result is no loss.
    bool writeFile(const std::string& relative, const std::vector<std::uint8_t>& bytes);
    bool writeFile(const std::string& relative, const std::string& text);
    [[nodiscard]] bool readJson(const std::string& relative, rapidjson::Document& out);
    bool fail(const std::string& message);

    bool buildPolygons();
    bool buildAtlases();
    bool buildAnimations();
    bool buildPictures();
    bool buildSounds();
    bool buildFonts();
    bool buildTables();
    bool buildTexts();
    bool buildAds();
    bool buildPlainFiles();
    bool buildLevels();
    bool checkLevels();
    // The level covers, drawn from the written levels through the game's renderer (CoverRenderer).
    bool buildCovers();

    // Draws one expanded frame item into `atlas` (name, "size" [w, h], "draw").
    bool drawFrames(const rapidjson::Value& items, const Vars& vars, const std::string& atlas,
                    std::vector<std::string>* names);
    bool writeAtlases();
    bool writeEncodedJson(const std::string& relativeStem, const std::string& text, bool withPlainTwin);

    std::string sourceDir_;
    std::string fontDir_;
    std::string outputDir_;
    FramePainter painter_;
    bool ok_ = true;

    struct AtlasSpec {
        bool pvr = false;
        bool rotate = true;
        std::vector<std::pair<std::string, Picture>> frames;
    };
    std::map<std::string, AtlasSpec> atlases_;
    std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> polygons_;  // per file, for drawing
    std::vector<std::string> levelFiles_;
};
