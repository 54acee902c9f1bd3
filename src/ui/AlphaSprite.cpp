/*
 * Makes sprites that share one shader program, each setting "alpha" on its own program state. The
 * create functions resolve their argument to a frame and lead to init, which builds the program on
 * first use.
 */
#include "ui/AlphaSprite.h"

#include "core/GLProgramFree.h"
#include "engine/render/ShaderState.h"
#include "ui/KitEngine.h"

brisk::ShaderProgram* AlphaSprite::_gl_program = nullptr;

AlphaSprite* AlphaSprite::create(brisk::ImageFrame* frame, float a, float b) {
    return brisk::createInitialised<AlphaSprite>(frame, a, b);
}

AlphaSprite* AlphaSprite::create(const std::string& frameName, float a, float b) {
    return create(kit::frameByName(frameName), a, b);
}

AlphaSprite* AlphaSprite::createWithPicture(const std::string& fileName, float a, float b) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    return frame != nullptr ? create(frame, a, b) : nullptr;
}

bool AlphaSprite::init(brisk::ImageFrame* frame, float, float) {
    // While the pointer is null, each init tries to create the program again.
    if (_gl_program == nullptr) {
        _gl_program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_AlphaEdit);
    }
    if (!initWithProgram(frame, _gl_program)) return false;
    // Must follow initWithProgram, because setAlpha does nothing without a program state.
    setAlpha(0.0f);
    return true;
}

void AlphaSprite::setAlpha(float alpha) {
    if (_programState != nullptr) _programState->setFloat("alpha", alpha);
}
