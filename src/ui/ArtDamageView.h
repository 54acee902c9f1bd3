#pragma once

#include "engine/render/SpriteBatch.h"

class ArtFont;
namespace brisk {
class Texture;
}

// A number drawn from the kit's digit font in one sprite batch, centred on the node's origin. Colour and
// opacity go to every digit; the batch's own stay as they are.
class ArtDamageView : public brisk::SpriteBatch {
public:
    static constexpr const char* kDigitSheet = "Skins/BulletSkins";
    static constexpr std::size_t kCapacity = 29;

    // Loads the digit sheet and the font "damage_0_<d>.png" once; missing frames leave digits out.
    static void preloadFont();
    static void releaseFont();
    static ArtFont* getDigitFont() { return _damage_font; }

    static ArtDamageView* create(int value);
    static ArtDamageView* create(ArtFont* font, brisk::Texture* texture, int value);
    ~ArtDamageView() override = default;

    virtual bool init(ArtFont* font, brisk::Texture* texture, int value);
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const brisk::Rgb8& color) override;

    ArtDamageView() = default;

private:
    static ArtFont* _damage_font;
    static brisk::Texture* _damage_texture;
};
