/*
 * Builds a label style and compares two of them; the default constructor passes its values through
 * the full one, so the font description is filled in one place.
 */
#include "core/LabelConfig.h"

LabelConfig::LabelConfig()
    : LabelConfig(kDefaultFontFile, kDefaultFontSize, brisk::Rgba8::white(), brisk::Rgba8::black(), kNoOutline, false,
                  brisk::Rgba8::black(), brisk::Size(), 0) {}

LabelConfig::LabelConfig(const std::string& fontFile, int size, brisk::Rgba8 text, brisk::Rgba8 outline, int outlineWidth,
                         bool withShadow, brisk::Rgba8 shadowColour, brisk::Size offset, int blurRadius)
    : fontSize(size),
      textColor(text),
      outlineColor(outline),
      outlineSize(outlineWidth),
      shadow(withShadow),
      shadowColor(shadowColour),
      shadowOffset(offset),
      shadowBlurRadius(blurRadius) {
    font.fontFilePath = fontFile;
    // The size is held twice, as the integer `fontSize` and as this float. Later writes to one do
    // not reach the other, and operator== compares both.
    font.fontSize = static_cast<float>(size);
}

bool LabelConfig::operator==(const LabelConfig& o) const {
    return font == o.font && fontSize == o.fontSize && textColor == o.textColor && outlineColor == o.outlineColor &&
           outlineSize == o.outlineSize && shadow == o.shadow && shadowColor == o.shadowColor &&
           shadowOffset == o.shadowOffset && shadowBlurRadius == o.shadowBlurRadius;
}
