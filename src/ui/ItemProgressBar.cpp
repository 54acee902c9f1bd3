/*
 * Draws a progress value by moving one shader uniform, the border, across the picture's span in
 * its texture. Setting a frame picks a program by orientation, makes a new state and works out the
 * span; showProgress then turns a 0 to 1 value into a border inside it. Animated runs go through
 * runProgressStep, which is scheduled by runProgressTo and ends in setProgress. Compiled programs
 * are shared between bars, while each bar owns its state.
 */
#include "ui/ItemProgressBar.h"

#include <cmath>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "ui/ShiningSprite.h"

namespace {

const char* const kNoBarProgram = "ItemProgressBar: no progress program, bars draw their picture plainly";

}  // namespace

ItemProgressBar* ItemProgressBar::create(brisk::ImageFrame* fill, brisk::ImageFrame* back) {
    return brisk::createInitialised<ItemProgressBar>(fill, back);
}

ItemProgressBar* ItemProgressBar::create(const std::string& fill, const std::string& back) {
    return createNamed<ItemProgressBar>(fill, back);
}

ItemProgressBar* ItemProgressBar::createWithPicture(const std::string& fillFile, const std::string& backFile) {
    return createFromPictures<ItemProgressBar>(fillFile, backFile);
}

ItemProgressBar::~ItemProgressBar() {
    if (_programState != nullptr) _programState->release();
}

brisk::ShaderProgram* ItemProgressBar::useProgram(ProgressProgram& slot, const char* fragment, const char* failure) {
    if (!slot.tried) {
        // Marked before the build, so a program that fails is neither compiled nor logged again
        // for later bars.
        slot.tried = true;
        slot.program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragment);
        if (slot.program != nullptr) {
            slot.border = slot.program->uniformLocation("_border");
            slot.alpha = slot.program->uniformLocation("_alpha");
            slot.center = slot.program->uniformLocation("_center");
        } else {
            BRISK_LOG_ERROR("%s", failure);
        }
    }
    // Copied on every call, as each bar keeps its own locations. After a failed build they are -1
    // and the setters do nothing.
    _borderLocation = slot.border;
    _alphaLocation = slot.alpha;
    return slot.program;
}

brisk::ShaderProgram* ItemProgressBar::createGLProgramX() {
    // A function-local static, so all bars using this method share one compiled program.
    static ProgressProgram upright;
    return useProgram(upright, GLProgramFree::_GL_ProgressBarX, kNoBarProgram);
}

brisk::ShaderProgram* ItemProgressBar::createGLProgramY() {
    static ProgressProgram turned;
    return useProgram(turned, GLProgramFree::_GL_ProgressBarY, kNoBarProgram);
}

bool ItemProgressBar::renewStateForFrame(brisk::ImageFrame* frame) {
    if (frame == nullptr || frame->texture() == nullptr) return false;
    renewState(frame->rotated() ? createGLProgramY() : createGLProgramX());
    return true;
}

// Uniform values belong to the state, so border and alpha must be set again after this. The caller
// must also pass the new state to setShaderState.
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
    if (!renewStateForFrame(frame)) return;
    const brisk::Rect rect = frame->rect();
    const brisk::Size texture = frame->texture()->contentSize();
    if (!frame->rotated()) {
        // Converts the frame's pixels to texture coordinates: a frame at x 256, 128 wide, in a
        // 1024 wide texture gives offset 0.25 and extent 0.125, so half progress puts the border
        // at 0.3125.
        _borderOffset = rect.origin.x / texture.width;
        _borderExtent = rect.size.width / texture.width;
    } else {
        // Stored turned: the frame's width runs down the texture's vertical axis.
        _borderOffset = rect.origin.y / texture.height;
        _borderExtent = rect.size.width / texture.height;
    }
    // No frame edge lies beyond 1.0 in texture coordinates, so the bar starts full, matching the
    // initial _progress of 1.
    setBorder(1.0f);
}

bool ItemProgressBar::init(brisk::ImageFrame* fill, brisk::ImageFrame* back) {
    if (fill == nullptr || !brisk::Sprite::initWithFrame(fill)) return false;
    initGLPStateByFrame(fill);
    if (back != nullptr) {
        // Alpha governs the unfilled part: 0 hides it so the back picture shows through, 1 keeps
        // it greyed. It has to follow initGLPStateByFrame, which creates the state it is written
        // to.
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

void ItemProgressBar::showProgress(float value, float start, float span) {
    if (!(value > 0.0f)) {  // also NaN
        _progress = 0.0f;
        setBorder(start);
    } else if (value > 1.0f) {
        _progress = 1.0f;
        setBorder(start + span);
    } else {
        _progress = value;
        setBorder(start + span * value);
    }
}

void ItemProgressBar::viewProgress(float value) { showProgress(value, _borderOffset, _borderExtent); }

void ItemProgressBar::setProgress(float value) {
    // Stops the run first, or its next step would overwrite the value set here.
    unschedule(&ItemProgressBar::runProgressStep);
    viewProgress(value);
}

// Already false inside the completion callback, because the last step unschedules itself before
// calling it.
bool ItemProgressBar::isProgressRunning() const { return isScheduled(&ItemProgressBar::runProgressStep); }

void ItemProgressBar::runProgressTo(float duration, float target, Callback callback) {
    unschedule(&ItemProgressBar::runProgressStep);
    // Replaces the callback of an interrupted run, which is then never called.
    _callback = std::move(callback);
    if (target > 1.0f) target = 1.0f;
    // The negated comparisons also turn NaN into 0. A zero duration still waits for the first
    // scheduled step, so the callback does not run inside this call.
    if (!(target >= 0.0f)) target = 0.0f;
    if (!(duration >= 0.0f)) duration = 0.0f;
    _runStart = _progress;
    _runTarget = target;
    _runDuration = duration;
    _runElapsed = 0.0f;
    // Going from 0.2 to 0.8 in 2 s gives direction 1 and speed 0.3, so 0.35 is shown after 0.5 s.
    // When start and target are equal the speed is 0 and the sign has no effect.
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
    // Unschedules before the callback runs, so a new run started there is not cancelled. It also
    // lands on the exact target, whatever the last frame's overshoot.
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
    // The sprite must be given the new state, since initGLPStateByFrame has released the bar's
    // reference to the previous one.
    setShaderState(_programState);
}
