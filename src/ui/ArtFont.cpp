/*
 * Loads a font from a JSON object of characters and frame names, and builds rows of glyph sprites
 * from it. Data runs from create through initWithFile to insertChar, which takes one reference per
 * map entry; the destructor gives those references back. layOutRow then looks up each byte of a
 * text in that map and adds a sprite to the parent for it. Since the key is a single byte, a
 * multi-byte UTF-8 character is looked up as several separate ones.
 */
#include "ui/ArtFont.h"

#include <rapidjson/document.h>

#include <new>
#include <vector>

#include "engine/base/JsonReader.h"
#include "engine/platform/Files.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "ui/KitEngine.h"

ArtFont* ArtFont::create() { return brisk::createInitialised<ArtFont>(); }

ArtFont* ArtFont::create(const std::string& fileName) {
    if (!brisk::Files::shared().exists(fileName)) return nullptr;
    ArtFont* font = new (std::nothrow) ArtFont();
    if (font == nullptr) return nullptr;
    // initWithFile returns true on every path, an unparsable file included, so its result tells
    // nothing here.
    font->initWithFile(fileName);
    font->autorelease();
    return font;
}

bool ArtFont::initWithFile(const std::string& fileName) {
    const std::string text = brisk::Files::shared().readText(fileName);
    rapidjson::Document document;
    if (!brisk::JsonReader::parse(document, text) || !document.IsObject()) return true;  // an empty font
    for (const auto& member : document.GetObject()) {
        if (member.name.GetStringLength() == 0 || !member.value.IsString()) continue;
        insertChar(member.name.GetString()[0], kit::frameByName(member.value.GetString()));
    }
    return true;
}

ArtFont::~ArtFont() {
    for (auto& entry : frames_) entry.second->release();
}

brisk::ImageFrame* ArtFont::getFrame(char c) const {
    auto found = frames_.find(c);
    return found == frames_.end() ? nullptr : found->second;
}

void ArtFont::insertChar(char c, brisk::ImageFrame* frame) {
    if (frame == nullptr) return;
    auto found = frames_.find(c);
    if (found != frames_.end()) {
        if (found->second == frame) return;
        // The new reference is taken before the old one is given up, so the entry points at a held
        // frame throughout.
        frame->retain();
        found->second->release();
        found->second = frame;
        return;
    }
    frame->retain();
    frames_.emplace(c, frame);
}

float ArtFont::layOutRow(brisk::Node* parent, const std::string& text, float alignment,
                         const std::function<void(brisk::Sprite*)>& dress) const {
    std::vector<brisk::Sprite*> glyphs;
    float x = 0.0f;
    for (char c : text) {
        brisk::ImageFrame* frame = getFrame(c);
        // A character the font lacks takes no width, so its neighbours close up without a gap.
        if (frame == nullptr) continue;
        brisk::Sprite* glyph = brisk::Sprite::createWithFrame(frame);
        if (glyph == nullptr) continue;
        const float width = glyph->contentSize().width;
        glyph->setPositionX(x + width * 0.5f);
        parent->addChild(glyph);
        if (dress) dress(glyph);
        x += width;
        glyphs.push_back(glyph);
    }
    // The shift needs the full width, known only after the loop. Glyphs 10 and 20 wide sit at 5
    // and 20 with x ending at 30; an alignment of -0.5 moves them by -15 to -10 and 5.
    for (brisk::Sprite* glyph : glyphs) glyph->setPositionX(glyph->positionX() + x * alignment);
    return x;
}
