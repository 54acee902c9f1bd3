/*
 * Creates sprites drawn through one shared blur program. The create functions lead to init, which
 * takes the program from getBlurProgram, built there on first request, and passes it to
 * initWithProgram. It then writes size, radius and sample number as uniforms of the program state.
 */
#include "ui/BlurSprite.h"

#include "core/GLProgramFree.h"
#include "engine/render/ShaderState.h"
#include "ui/KitEngine.h"

brisk::ShaderProgram* BlurSprite::_gl_program_b = nullptr;

BlurSprite* BlurSprite::create(brisk::ImageFrame* frame, float radius, float samples) {
    return brisk::createInitialised<BlurSprite>(frame, radius, samples);
}

BlurSprite* BlurSprite::create(const std::string& frameName, float radius, float samples) {
    return create(kit::frameByName(frameName), radius, samples);
}

BlurSprite* BlurSprite::createWithPicture(const std::string& fileName, float radius, float samples) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    return frame != nullptr ? create(frame, radius, samples) : nullptr;
}

brisk::ShaderProgram* BlurSprite::getBlurProgram() {
    // While the pointer is null each call tries to build the program again, so one failure does
    // not last.
    if (_gl_program_b == nullptr) {
        _gl_program_b = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_TextureBlur);
    }
    return _gl_program_b;
}

bool BlurSprite::init(brisk::ImageFrame* frame, float radius, float samples) {
    if (!initWithProgram(frame, getBlurProgram())) return false;
    // This has to follow a successful initWithProgram, since _programState is used without a null
    // test. A frame of 64 by 32 gives the resolution (64, 32).
    _programState->setVec2("resolution", brisk::Vec2(contentSize().width, contentSize().height));
    _programState->setFloat("blurRadius", radius);
    _programState->setFloat("sampleNum", samples);
    return true;
}
