#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels of one drawn picture: straight (not premultiplied) RGBA, 8 bits a channel, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint8_t alphaAt(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};

// Draws the placeholder art of the package with cairo from a small JSON recipe:
//   {"shape": "bucket", "color": "#d04030", "color2": "#602010", "angle": 45, "text": "GO", "phase": 0.5, ...}
// Numbers may be given as arithmetic texts ("3*22.5", "(2+1)/8"), so a template frame can compute them
// from its series variables. Text is set in one TrueType font file through FreeType, never through the
// system's font configuration, so the same sources always give the same pixels.
class FramePainter {
public:
    explicit FramePainter(const std::string& fontPath);
    ~FramePainter();
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    [[nodiscard]] bool ready() const { return fontFace_ != nullptr; }
    // False with `error` set for an unknown shape or a malformed parameter.
    bool paint(const rapidjson::Value& recipe, int width, int height, Picture& out, std::string& error) const;

    // The shape names `paint` knows, for the manifest check.
    static const std::vector<std::string>& shapes();

private:
    void* library_ = nullptr;   // FT_Library
    void* face_ = nullptr;      // FT_Face
    void* fontFace_ = nullptr;  // cairo_font_face_t
};

// Numbers of the recipes: a JSON number, or a text holding + - * / and parentheses over decimals.
bool evaluateNumber(const rapidjson::Value& value, double& out);
bool evaluateExpression(const std::string& text, double& out);
