#pragma once

#include <string>

#include "ui/ShiningObject.h"
#include "ui/SmartNode.h"

class ArtFont;
namespace brisk {
class ShaderState;
}

// A row of art-font glyphs showing a text. The alignment factor shifts the row by its width times the
// factor (-0.5 centres it on the node's origin, 0 starts it there, -1 ends it there). Every glyph draws
// with the label's program state (its own brightness state, or the shared grey one) and its colour.
class ArtLabel : public SmartNode, public ShiningObject {
public:
    static ArtLabel* create(ArtFont* font, float alignment);
    static ArtLabel* create(const std::string& fontName, float alignment);
    ~ArtLabel() override;

    virtual bool init(ArtFont* font, float alignment);
    // Characters without a glyph are skipped.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    float getRowWidth() const { return _rowWidth; }

    void setShaderState(brisk::ShaderState* state);
    brisk::ShaderState* shaderState() const { return _shaderState; }
    void setColor(const brisk::Rgb8& color) override;
    void viewGrey(bool grey) override;
    void startShining(float speed) override;
    void stopShining() override;
    void shiningStep(float dt);
    // Leaving the running scene lets go of the font and the own state: the label is not given text again.
    void onExit() override;

    ArtFont* getFont() const { return _font; }
    ArtLabel() = default;

protected:
    ArtFont* _font = nullptr;
    float _alignment = 0.0f;
    std::string _text;
    float _rowWidth = 0.0f;
    brisk::ShaderState* _shaderState = nullptr;
};
