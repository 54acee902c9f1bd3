/*
 * Snapshots a node into a sprite and refines that picture over the following updates. init makes
 * the first capture and schedules update, which captures the picture on show, puts the result in
 * _current and keeps the replaced one in _previous for one more update. After two such passes it
 * unschedules itself. removeOut ends the passes early if need be and fades _current before the
 * mask goes. The blur state is static and shared by the masks, so each init writes its resolution
 * anew.
 */
#include "ui/BlurMask.h"

#include <cmath>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/math/Mat4.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"

GLProgramStateFree* BlurMask::_gl_program_state = nullptr;

BlurMask* BlurMask::create(brisk::Node* target) { return brisk::createInitialised<BlurMask>(target); }

BlurMask::BlurMask() {
    // The first mask to succeed builds the state, and the extra reference keeps it alive after
    // that mask is gone. If a step fails the pointer stays null, masks show their pictures without
    // the blur, and the next constructor tries again.
    if (_gl_program_state == nullptr) {
        brisk::ShaderProgram* program =
            GLProgramFree::createFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_SimpleBlur);
        if (program != nullptr) {
            _gl_program_state = GLProgramStateFree::createFree(program);
            if (_gl_program_state != nullptr) _gl_program_state->retain();
        }
    }
}

BlurMask::~BlurMask() = default;

bool BlurMask::init(brisk::Node* target) {
    if (target == nullptr || !Node::init()) return false;
    // capture uses _size for both the canvas and the picture's position, so it must be set before
    // the first capture.
    _size = brisk::Stage::shared().visibleSize();
    if (_gl_program_state != nullptr) _gl_program_state->setVec2("resolution", brisk::Vec2(_size.width, _size.height));
    brisk::Sprite* picture = capture(target);
    if (picture == nullptr) return false;
    if (_gl_program_state != nullptr) picture->setShaderState(_gl_program_state);
    _current = picture;
    addChild(picture);
    scheduleUpdate();
    _passCount = 0;
    return true;
}

brisk::Sprite* BlurMask::capture(brisk::Node* subject) {
    // The canvas gets whole numbers: a visible width of 1280.5 makes it 1280 wide.
    brisk::RenderCanvas* canvas = brisk::RenderCanvas::create(std::trunc(_size.width), std::trunc(_size.height),
                                                              brisk::PixelFormat::RGB888);
    if (canvas == nullptr) return nullptr;
    // The picture outlives its canvas in the sprite showing it, never drawn again.
    canvas->setKeepsContent(true);
    canvas->beginWithClear(brisk::RgbaF(0, 0, 0, 0));
    // The identity transform draws the subject as if it had no moved or scaled ancestors. Without
    // a current renderer only the clear colour ends up in the picture.
    if (brisk::Renderer* renderer = brisk::Renderer::current()) subject->visit(renderer, brisk::Mat4::identity(), 0);
    canvas->end();
    brisk::Sprite* picture = brisk::Sprite::createWithTexture(canvas->texture());
    if (picture != nullptr) picture->setPosition(_size.width * 0.5f, _size.height * 0.5f);
    return picture;
}

void BlurMask::update(float) {
    if (_previous != nullptr) {
        _previous->removeFromParent(true);
        _previous = nullptr;
    }
    // The count starts at 0, and the first two updates capture and raise it to 1 and 2. The third
    // only removes the last replaced picture, stops the updates and leaves the count at 3.
    if (_passCount >= 2) {
        unscheduleUpdate();
        ++_passCount;
        return;
    }
    // The shown picture becomes the previous one (freed next pass) only once its successor exists:
    // after a failed capture the mask keeps showing, and pointing at, the picture it has.
    brisk::Sprite* picture = capture(_current);
    if (picture != nullptr) {
        if (_passCount == 0) {
            if (_gl_program_state != nullptr) picture->setShaderState(_gl_program_state);
            picture->setScaleY(-picture->scaleY());  // flipped vertically
        }
        addChild(picture);
        _previous = _current;
        _current = picture;
    }
    // A failed capture counts as a pass too, so the updates end even if no capture succeeds.
    ++_passCount;
}

void BlurMask::removeOut() {
    // A further pass would replace _current and then remove the very picture that runs the fade.
    unscheduleUpdate();
    if (_current == nullptr) {
        removeFromParent(true);
        return;
    }
    _current->runAction(brisk::Sequence::create(
        {brisk::Ease::sineIn(brisk::Tween::fadeOut(kFadeOutSeconds)),
         brisk::Instant::call([this] { removeFromParent(true); })}));
}
