#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Size.h"

// Everything that styles a value label in one record: font, colours, shadow, outline, text box and
// alignment. Plain and copyable; `init` puts back the defaults.
class NimbelLabelSetting {
public:
    static constexpr const char* kDefaultFont = "ui/cfont_light.ttf";
    static constexpr float kDefaultFontSize = 28.0f;

    NimbelLabelSetting() { init(); }
    void init();

    std::string fontFile;
    brisk::Rgba8 textColor;
    float fontSize = kDefaultFontSize;
    brisk::Size shadowOffset;  // (0, 0): no shadow
    brisk::Rgba8 shadowColor;
    int outlineSize = 0;  // below 1: no outline
    brisk::Rgba8 outlineColor;
    brisk::Size dimensions;  // the width is also the maximum line width
    int hAlignment = 0;      // 0 left, 1 centre, 2 right
    int vAlignment = 0;      // 0 top, 1 centre, 2 bottom
};
