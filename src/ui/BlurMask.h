#pragma once

#include "engine/math/Size.h"
#include "ui/SmartNode.h"

namespace brisk {
class Sprite;
}
class GLProgramStateFree;

// Captures a node once and shows the capture blurred; over the next frames it captures its own picture
// twice more (once through the blur again, once plain) and then stands still. It can fade itself out.
class BlurMask : public SmartNode {
public:
    static constexpr float kFadeOutSeconds = 0.4f;

    static BlurMask* create(brisk::Node* target);
    BlurMask();
    ~BlurMask() override;

    virtual bool init(brisk::Node* target);
    void update(float dt) override;
    // Stops the passes, fades the picture out and then removes the mask.
    void removeOut();
    int getPassCount() const { return _passCount; }

    static GLProgramStateFree* _gl_program_state;

protected:
    // A picture of `subject` at the visible size, or null when no picture could be made.
    virtual brisk::Sprite* capture(brisk::Node* subject);

private:

    brisk::Size _size;
    brisk::Sprite* _current = nullptr;
    int _passCount = 0;
    brisk::Sprite* _previous = nullptr;
};
