#include "ui/ItemProgressBar.h"

#include <cmath>
#include <new>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "ui/KitEngine.h"
#include "ui/ShiningSprite.h"

namespace {

// One compiled program of the class with its uniform locations, built on first need.
struct BarProgram {
    brisk::ShaderProgram* program = nullptr;
    GLint border = -1;
    GLint alpha = -1;
    bool tried = false;
};

BarProgram gBarX;
BarProgram gBarY;

brisk::ShaderProgram* buildBar(BarProgram& slot, const char* fragment) {
    if (!slot.tried) {
        slot.tried = true;
        slot.program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragment);
        if (slot.program != nullptr) {
            slot.border = slot.program->uniformLocation("_border");
            slot.alpha = slot.program->uniformLocation("_alpha");
        } else {
            BRISK_LOG_ERROR("ItemProgressBar: no progress program, bars draw their picture plainly");
        }
    }
    return slot.program;
}

}  // namespace

ItemProgressBar* ItemProgressBar::create(brisk::ImageFrame* fill, brisk::ImageFrame* back) {
    return make<ItemProgressBar>(fill, back);
}

ItemProgressBar* ItemProgressBar::create(const std::string& fill, const std::string& back) {
    return create(kit::frameByName(fill), kit::frameByName(back));
}

ItemProgressBar* ItemProgressBar::createWithPicture(const std::string& fillFile, const std::string& backFile) {
    brisk::ImageFrame* fill = kit::frameOfPicture(fillFile);
    if (fill == nullptr) return nullptr;
    return create(fill, kit::frameOfPicture(backFile));
}

ItemProgressBar::~ItemProgressBar() {
    if (_programState != nullptr) _programState->release();
}

brisk::ShaderProgram* ItemProgressBar::createGLProgramX() {
    brisk::ShaderProgram* program = buildBar(gBarX, GLProgramFree::_GL_ProgressBarX);
    _borderLocation = gBarX.border;
    _alphaLocation = gBarX.alpha;
    return program;
}

brisk::ShaderProgram* ItemProgressBar::createGLProgramY() {
    brisk::ShaderProgram* program = buildBar(gBarY, GLProgramFree::_GL_ProgressBarY);
    _borderLocation = gBarY.border;
    _alphaLocation = gBarY.alpha;
    return program;
}

void ItemProgressBar::renewState(brisk::ShaderProgram* program) {
    if (_programState != nullptr) _programState->release();
    _programState = program != nullptr ? GLProgramStateFree::createFree(program) : nullptr;
}

void ItemProgressBar::setBorder(float border) {
    if (_programState != nullptr && _borderLocation >= 0) _programState->setFloat(_borderLocation, border);
}

void ItemProgressBar::setAlpha(float alpha) {
    if (_programState != nullptr && _alphaLocation >= 0) _programState->setFloat(_alphaLocation, alpha);
}

void ItemProgressBar::initGLPStateByFrame(brisk::ImageFrame* frame) {
    if (frame == nullptr || frame->texture() == nullptr) return;
    const brisk::Rect rect = frame->rect();
    const brisk::Size texture = frame->texture()->contentSize();
    brisk::ShaderProgram* program = nullptr;
    if (!frame->rotated()) {
        program = createGLProgramX();
        _borderOffset = rect.origin.x / texture.width;
        _borderExtent = rect.size.width / texture.width;
    } else {
        // Stored turned: the frame's width runs down the texture's vertical axis.
        program = createGLProgramY();
        _borderOffset = rect.origin.y / texture.height;
        _borderExtent = rect.size.width / texture.height;
    }
    renewState(program);
    setBorder(1.0f);
}

bool ItemProgressBar::init(brisk::ImageFrame* fill, brisk::ImageFrame* back) {
    if (fill == nullptr || !brisk::Sprite::initWithFrame(fill)) return false;
    initGLPStateByFrame(fill);
    if (back != nullptr) {
        setAlpha(0.0f);
        _backSprite = ShiningSprite::create(back);
        if (_backSprite != nullptr) {
            _backSprite->setPosition(contentSize().width * 0.5f, contentSize().height * 0.5f);
            addChild(_backSprite, -1);
        }
    } else {
        setAlpha(1.0f);
    }
    setShaderState(_programState);
    return true;
}

void ItemProgressBar::viewProgress(float value) {
    if (!(value > 0.0f)) {  // also NaN
        _progress = 0.0f;
        setBorder(_borderOffset);
    } else if (value > 1.0f) {
        _progress = 1.0f;
        setBorder(_borderOffset + _borderExtent);
    } else {
        _progress = value;
        setBorder(_borderOffset + _borderExtent * value);
    }
}

void ItemProgressBar::setProgress(float value) {
    unschedule(&ItemProgressBar::runProgressStep);
    viewProgress(value);
}

bool ItemProgressBar::isProgressRunning() const { return isScheduled(&ItemProgressBar::runProgressStep); }

void ItemProgressBar::runProgressTo(float duration, float target, Callback callback) {
    unschedule(&ItemProgressBar::runProgressStep);
    _callback = std::move(callback);
    if (target > 1.0f) target = 1.0f;
    if (!(target >= 0.0f)) target = 0.0f;
    if (!(duration >= 0.0f)) duration = 0.0f;
    _runStart = _progress;
    _runTarget = target;
    _runDuration = duration;
    _runElapsed = 0.0f;
    _runDirection = target - _runStart > 0.0f ? 1.0f : -1.0f;
    _runSpeed = duration > 0.0f ? std::fabs(target - _runStart) / duration : 0.0f;
    schedule(&ItemProgressBar::runProgressStep);
}

void ItemProgressBar::runProgressStep(float dt) {
    _runElapsed += dt;
    if (_runElapsed < _runDuration) {
        viewProgress(_runStart + _runDirection * _runElapsed * _runSpeed);
        return;
    }
    setProgress(_runTarget);
    if (_callback) {
        Callback run = _callback;  // the callback may start another run
        run();
    }
}

void ItemProgressBar::chagneSprite(brisk::ImageFrame* frame) {
    if (frame == nullptr) return;
    setFrame(frame);
    initGLPStateByFrame(frame);
    setShaderState(_programState);
}
