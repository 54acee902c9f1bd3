/*
 * Puts every field back to its default, so a reused record keeps nothing of an earlier style.
 */
#include "platform/NimbelLabelSetting.h"

void NimbelLabelSetting::init() {
    fontFile = kDefaultFont;
    textColor = brisk::Rgba8::white();
    fontSize = kDefaultFontSize;
    shadowOffset = brisk::Size();
    shadowColor = brisk::Rgba8::black();
    outlineSize = 0;
    outlineColor = brisk::Rgba8::black();
    dimensions = brisk::Size();
    hAlignment = 0;
    vAlignment = 0;
}
