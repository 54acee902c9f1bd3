/*
 * Gives a sprite its own shader state on a program supplied by the derived class, and holds one
 * reference to it until the scene exit or the destructor.
 */
#include "ui/ProgramSprite.h"

#include "engine/base/Log.h"
#include "engine/render/ShaderState.h"

ProgramSprite::~ProgramSprite() {
    if (_programState != nullptr) _programState->release();
}

bool ProgramSprite::initWithProgram(brisk::ImageFrame* frame, brisk::ShaderProgram* program) {
    if (frame == nullptr || !initWithFrame(frame)) return false;
    if (program == nullptr) {
        BRISK_LOG_ERROR("ProgramSprite: the sprite's program did not build");
        return false;
    }
    brisk::ShaderState* state = brisk::ShaderState::create(program);
    if (state == nullptr) return false;
    state->retain();
    _programState = state;
    setShaderState(state);
    return true;
}

void ProgramSprite::onExit() {
    if (_programState != nullptr) _programState->release();
    // Cleared so that the destructor or a second exit does not release the same reference twice.
    _programState = nullptr;
    Sprite::onExit();
}
