/*
 * Turns a text into glyph sprites under the label and gives them the label's shader state and
 * colour. init takes a reference to the font, and setString discards the old glyphs and builds new
 * ones through ArtFont::layOutRow. The look is therefore kept in the label and handed to each new
 * glyph, while setShaderState and setColor also update the existing ones. onExit gives up the font
 * and the state, which ends the label's use for text.
 */
#include "ui/ArtLabel.h"

#include "core/GLProgramStateFree.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "ui/ArtFont.h"
#include "ui/ArtFontCache.h"

ArtLabel* ArtLabel::create(ArtFont* font, float alignment) {
    return brisk::createInitialised<ArtLabel>(font, alignment);
}

ArtLabel* ArtLabel::create(const std::string& fontName, float alignment) {
    ArtFontCache* cache = ArtFontCache::getInstance();
    return create(cache ? cache->getFont(fontName) : nullptr, alignment);
}

ArtLabel::~ArtLabel() {
    if (_font != nullptr) _font->release();
}

bool ArtLabel::init(ArtFont* font, float alignment) {
    if (font == nullptr || !Node::init()) return false;
    _alignment = alignment;
    // No glyph exists yet, so this only stores the state that setString hands out later.
    setShaderState(createGLProgram());
    font->retain();
    _font = font;
    return true;
}

void ArtLabel::setString(const std::string& text) {
    _text = text;
    removeAllChildren(true);
    _rowWidth = 0.0f;
    // Without a font the text is still recorded, but the row stays empty with width 0.
    if (_font == nullptr) return;
    _rowWidth = _font->layOutRow(this, text, _alignment, [this](brisk::Sprite* glyph) {
        if (_shaderState != nullptr) glyph->setShaderState(_shaderState);
        glyph->setColor(color());
    });
}

void ArtLabel::setShaderState(brisk::ShaderState* state) {
    _shaderState = state;
    for (brisk::Node* child : children()) {
        if (auto* glyph = dynamic_cast<brisk::Sprite*>(child)) glyph->setShaderState(state);
    }
}

void ArtLabel::setColor(const brisk::Rgb8& color) {
    SmartNode::setColor(color);
    for (brisk::Node* child : children()) child->setColor(color);
}

void ArtLabel::viewGrey(bool grey) {
    if (grey == _grey) return;
    GLProgramStateFree* greyState = getGreyProgramState();
    // When no grey state can be had, the label keeps its own state, yet _grey still records the
    // request.
    setShaderState(grey && greyState != nullptr ? greyState : getOwnProgramState());
    _grey = grey;
}

void ArtLabel::startShining(float speed) {
    // The offset times the speed is minus a quarter turn at any speed; a speed of 0 skips the
    // division.
    beginShineClock(speed, speed != 0.0f ? -kQuarterTurn / speed : 0.0f);
    unschedule(&ArtLabel::shiningStep);
    schedule(&ArtLabel::shiningStep);
}

void ArtLabel::stopShining() { unschedule(&ArtLabel::shiningStep); }

void ArtLabel::shiningStep(float dt) { stepShineClock(dt, true); }

void ArtLabel::onExit() {
    if (_font != nullptr) _font->release();
    // Clearing the pointer keeps the destructor from releasing the font a second time.
    _font = nullptr;
    // The label and its glyphs let go of the state before deleteGLProgram, so none of them points
    // at it afterwards.
    setShaderState(nullptr);
    deleteGLProgram();
    SmartNode::onExit();
}
