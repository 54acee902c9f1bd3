#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Size.h"

// One label style: TrueType font and size, text and outline colours, outline width and an optional
// drop shadow. A plain record, copied by value. A label applies it as: font from `font`, text centred
// with no line-width limit; text colour; outline from `outlineColor` and `outlineSize` (below 1: none);
// and the shadow from its three fields only when `shadow` is set.
class LabelConfig {
public:
    static constexpr const char* kDefaultFontFile = "fonts/almonte.ttf";
    static constexpr int kDefaultFontSize = 24;
    static constexpr int kNoOutline = -1;

    // The TrueType font description a label is made from: file and size, everything else at the
    // plain defaults (glyphs loaded on demand, no distance field, no outline inside the font, no
    // italics, bold, underline or strike-through).
    struct FontDescription {
        enum class Glyphs { OnDemand, Custom };
        std::string fontFilePath;
        float fontSize = 0.0f;
        Glyphs glyphs = Glyphs::OnDemand;
        std::string customGlyphs;
        bool distanceField = false;
        int outlineSize = 0;
        bool italics = false;
        bool bold = false;
        bool underline = false;
        bool strikethrough = false;

        bool operator==(const FontDescription& o) const {
            return fontFilePath == o.fontFilePath && fontSize == o.fontSize && glyphs == o.glyphs &&
                   customGlyphs == o.customGlyphs && distanceField == o.distanceField &&
                   outlineSize == o.outlineSize && italics == o.italics && bold == o.bold &&
                   underline == o.underline && strikethrough == o.strikethrough;
        }
    };

    // The built-in default style: "fonts/almonte.ttf" at 24, opaque white text, opaque black outline
    // colour with no outline, no shadow (opaque black, no offset, radius 0).
    LabelConfig();
    LabelConfig(const std::string& fontFile, int fontSize, brisk::Rgba8 textColor, brisk::Rgba8 outlineColor,
                int outlineSize, bool shadow, brisk::Rgba8 shadowColor, brisk::Size shadowOffset, int shadowBlurRadius);

    bool hasOutline() const { return outlineSize >= 1; }
    bool operator==(const LabelConfig& o) const;
    bool operator!=(const LabelConfig& o) const { return !(*this == o); }

    FontDescription font;
    int fontSize;
    brisk::Rgba8 textColor;
    brisk::Rgba8 outlineColor;
    int outlineSize;
    bool shadow;
    brisk::Rgba8 shadowColor;
    brisk::Size shadowOffset;
    int shadowBlurRadius;
};
