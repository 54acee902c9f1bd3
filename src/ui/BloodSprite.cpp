/*
 * Creates sprites that share one fragment program and controls its "alpha" uniform. The create
 * functions lead to init, which loads the program into a static on first use, passes it to
 * initWithProgram and sets alpha to 0. Later changes go through setAlpha, which does nothing while
 * there is no program state.
 */
#include "ui/BloodSprite.h"

#include "core/GLProgramFree.h"
#include "engine/render/ShaderState.h"
#include "ui/KitEngine.h"

brisk::ShaderProgram* BloodSprite::_gl_program = nullptr;

BloodSprite* BloodSprite::create(brisk::ImageFrame* frame, float a, float b) {
    return brisk::createInitialised<BloodSprite>(frame, a, b);
}

BloodSprite* BloodSprite::create(const std::string& frameName, float a, float b) {
    return create(kit::frameByName(frameName), a, b);
}

BloodSprite* BloodSprite::createWithPicture(const std::string& fileName, float a, float b) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    return frame != nullptr ? create(frame, a, b) : nullptr;
}

bool BloodSprite::init(brisk::ImageFrame* frame, float, float) {
    // A null program is not remembered as a failure: the next init tries to load it again.
    if (_gl_program == nullptr) {
        _gl_program = GLProgramFree::createFreeWithFile(GLProgramFree::standardVertexSource(), kShaderFile);
    }
    if (!initWithProgram(frame, _gl_program)) return false;
    setAlpha(0.0f);
    return true;
}

void BloodSprite::setAlpha(float alpha) {
    if (_programState != nullptr) _programState->setFloat("alpha", alpha);
}
