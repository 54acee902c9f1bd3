/*
 * Shows an integer as a row of digit sprites in one batch. preloadFont fills the shared font and
 * texture, and create(int) passes them to init. Before preloadFont, or after releaseFont,
 * create(int) therefore yields an empty view.
 */
#include "ui/ArtDamageView.h"

#include <string>

#include "core/GameIOTools.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "ui/ArtFont.h"
#include "ui/KitEngine.h"

ArtFont* ArtDamageView::_damage_font = nullptr;
brisk::Texture* ArtDamageView::_damage_texture = nullptr;

void ArtDamageView::preloadFont() {
    // Only the font marks the work as done: if it could not be created, the next call loads the
    // sheet and tries again.
    if (_damage_font != nullptr) return;
    if (GameIOTools* io = GameIOTools::getInstance()) _damage_texture = io->loadFrameRes(kDigitSheet);
    ArtFont* font = ArtFont::create();
    if (font == nullptr) return;
    // This reference keeps the font alive between views; releaseFont gives it back.
    font->retain();
    _damage_font = font;
    for (int d = 0; d <= 9; ++d) {
        // For d = 7 the character '7' gets the frame "damage_0_7.png".
        font->insertChar(static_cast<char>('0' + d), kit::frameByName("damage_0_" + std::to_string(d) + ".png"));
    }
}

void ArtDamageView::releaseFont() {
    if (_damage_font != nullptr) _damage_font->release();
    _damage_font = nullptr;
    _damage_texture = nullptr;
}

ArtDamageView* ArtDamageView::create(int value) { return create(_damage_font, _damage_texture, value); }

ArtDamageView* ArtDamageView::create(ArtFont* font, brisk::Texture* texture, int value) {
    return brisk::createInitialised<ArtDamageView>(font, texture, value);
}

// A texture without a font also succeeds, as a batch with no digits.
bool ArtDamageView::init(ArtFont* font, brisk::Texture* texture, int value) {
    // Without the digit sheet there is no texture to batch: the view stays empty.
    if (texture == nullptr) return SpriteBatch::init();
    SpriteBatch::init(texture, kCapacity);
    if (font == nullptr) return true;
    // The row is centred on the view.
    font->layOutRow(this, std::to_string(value), -0.5f);
    return true;
}

// Reaches only the digits present at the time of the call, so a child added later keeps its own
// opacity.
void ArtDamageView::setOpacity(std::uint8_t opacity) {
    for (brisk::Node* child : children()) child->setOpacity(opacity);
}

void ArtDamageView::setColor(const brisk::Rgb8& color) {
    for (brisk::Node* child : children()) child->setColor(color);
}
