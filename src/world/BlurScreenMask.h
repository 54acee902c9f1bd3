#pragma once

#include "engine/render/RenderCanvas.h"

namespace brisk {
class RenderTarget;
class Sprite;
class TouchListener;
}
class GLProgramStateFree;

// A blurred snapshot of a node over the whole visible area that also blocks the touches below it. The
// snapshot is taken once and then blurred again one pass per frame, so showing it never stalls a frame.
// A pass cannot read the texture it draws into (undefined in GL ES 2), so the passes alternate between
// the mask's own texture and a second one of the same size, and the mask's sprite always shows the
// latest result. Weak devices get a 9-sample kernel instead of the 25-sample one.
class BlurScreenMask : public brisk::RenderCanvas {
public:
    // The 3 x 3 kernel of weak devices: offsets of 5 texels, weights (1, 2, 1) x (1, 2, 1) / 16.
    static const char* const kLightBlurSource;

    // Builds the blur program and the two textures ahead of the next mask's creation, over later frames
    // (brisk::GLWorkAhead), so that the frame making the mask does not.
    static void prepareAhead();
    static BlurScreenMask* create(brisk::Node* target, int passes);
    BlurScreenMask();
    ~BlurScreenMask() override;
    using brisk::RenderCanvas::init;
    virtual bool init(brisk::Node* target, int passes);

    // Captures the target (a camera render node in an effect shows its last picture) and starts the
    // passes. Nothing at all for a null target or fewer than one pass.
    void blurTargetOnce(brisk::Node* target, int passes);
    // Fades the picture out over `seconds`, then hides the mask.
    void viewFadeOut(float seconds);
    brisk::TouchListener* getTouchBlocker() const { return _touchBlocker; }

    void update(float dt) override;
    void onExit() override;

    int getRemainingPasses() const { return _remaining; }
    brisk::Sprite* getBlurSprite() const { return _blurSprite; }
    GLProgramStateFree* getBlurState() const { return _blurState; }
    // The texture holding the latest picture (the one the mask's sprite shows).
    brisk::Texture* getShownTexture() const;

private:
    brisk::Texture* textureAt(int index) const;

    brisk::TouchListener* _touchBlocker = nullptr;
    brisk::Sprite* _blurSprite = nullptr;
    GLProgramStateFree* _blurState = nullptr;
    brisk::RenderTarget* _second = nullptr;
    int _remaining = 0;
    int _shown = 0;  // 0: the mask's own texture, 1: the second one
    // The capture and the last pass are read back for a new GL context at the next update, when they
    // are drawn: a readback in their own frame would wait there for the GPU to draw them.
    brisk::RenderTarget* _toKeep = nullptr;
};
